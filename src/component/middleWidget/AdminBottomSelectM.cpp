/*
 * Shows a bottom sheet with a title bar and a scrolling list from which one or several entries are
 * picked. The state takes its entries and starting selection from the props, and build() draws a
 * row for each entry. In single mode a tap reports the choice and closes the sheet; in multi mode
 * taps toggle identities and 完成 reports them. The close icon closes without calling onResult.
 */
#include "component/middleWidget/AdminBottomSelectM.h"

#include "component/staticConst/Icons.h"
#include "component/widget/FormFamily.h"
#include "kit/material/ListTile.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Navigator.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Selection is kept as identities, not as rows: identity() turns an entry into its id, and both
// highlighting and toggling compare those ids.
class AdminBottomSelectState final : public kit::StateOf<AdminBottomSelectM> {
public:
    // The only place that fills entries_ and keyed_, so the rows stay as they were at the start.
    // selection_ must be a list in multi mode, because tapped() uses it without a null check.
    void initState() override {
        const AdminBottomSelectM::Props& p = widget().props;
        entries_ = form_family::entries(p.listData);
        keyed_ = p.idKey && !p.idKey->isEmpty();
        if (p.isMulti) {
            // Toggles work on the very list the descriptor holds, so that they show in `selectedId` at once and stay
            // after the close icon; without one the sheet toggles a list of its own, handed over by 完成.
            selection_ = p.selectedId.asList() ? p.selectedId : Value(base::Ref<base::List>(new base::List));
        } else {
            selection_ = p.selectedId;
        }
    }

    kit::WidgetRef build(kit::BuildContext& context) override {
        const AdminBottomSelectM::Props& p = widget().props;
        // The sheet takes eleven sixteenths of the screen height: 800 gives 550.
        const double height = kit::MediaQuery::of(context).size.height * 11 / 16;
        kit::WidgetList header{kit::make<kit::SizedBox>(
            {.width = std::numeric_limits<double>::infinity(),
             .child = kit::make<kit::Padding>(
                 {.padding = kit::EdgeInsets::symmetric(0, 16),
                  .child = kit::make<kit::Text>(
                      {.data = p.title,
                       .style = kit::TextStyle{.fontSize = 16, .fontWeight = kit::FontWeight::w700()},
                       .textAlign = kit::TextAlign::center})})})};
        kit::BuildContext* ctx = &context;
        auto closeIcon = tappable([ctx] { close(*ctx, false); },
                                  kit::make<kit::Icon>({.icon = iconDataFromJson(Value(u"close"_s)), .size = 24}));
        // Multi mode needs the right corner for 完成, so the close icon moves to the left; single
        // mode keeps it on the right.
        if (p.isMulti) {
            header.push_back(kit::make<kit::Positioned>({.left = 16, .child = closeIcon}));
            header.push_back(kit::make<kit::Positioned>(
                {.right = 16,
                 .child =
                     tappable([this, ctx] { done(*ctx); },
                              kit::make<kit::Text>({.data = u"完成"_s, .style = kit::TextStyle{.fontSize = 16}}))}));
        } else {
            header.push_back(kit::make<kit::Positioned>({.right = 16, .child = closeIcon}));
        }
        const kit::Color primary = kit::Theme::of(context).primaryColor;
        return kit::make<kit::SizedBox>(
            {.height = height,
             .child = kit::make<kit::Column>(
                 {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                  .children = {
                      kit::make<kit::Container>({.color = kit::Color(0xFFFFFFFF),
                                                 .child = kit::make<kit::Stack>({.alignment = kit::Alignment::center(),
                                                                                 .children = std::move(header)})}),
                      kit::make<kit::Divider>({.height = 1}),
                      kit::make<kit::Expanded>(
                          {.child = kit::make<kit::Container>(
                               {.color = kit::Color(0xFFFFFFFF),
                                .child = kit::make<kit::ListView>(
                                    {.itemExtent = 48,
                                     .itemCount = static_cast<int>(entries_.size()),
                                     .itemBuilder = [this, ctx, primary](kit::BuildContext&, int i) {
                                         return row(*ctx, i, primary);
                                     }})})})}})});
    }

private:
    static kit::WidgetRef tappable(std::function<void()> onTap, kit::WidgetRef child) {
        return kit::make<kit::TapTarget>({.onActivate = std::move(onTap), .child = std::move(child)});
    }

    // A choice pops the route with true and the close icon pops it without a result, so the opener
    // can tell them apart. With no navigator found, nothing happens.
    static void close(kit::BuildContext& context, bool chosen) {
        if (kit::NavigatorState* navigator = kit::Navigator::maybeOf(context))
            chosen ? navigator->pop(kit::RouteResult(Value(true))) : navigator->pop();
    }

    // With a key, a map entry is known by the value under that key; an entry that is not a map, or
    // any entry without a key, stands for itself.
    Value identity(const Value& entry) const {
        return keyed_ && entry.isMap() ? entry.get(*widget().props.idKey) : entry;
    }

    // Multi mode looks for the id in the list, single mode compares it with the one stored id.
    // Entries with equal ids are therefore highlighted together.
    bool selected(const Value& entry) const {
        const Value id = identity(entry);
        if (const base::List* list = selection_.asList(); list && widget().props.isMulti)
            return std::find(list->begin(), list->end(), id) != list->end();
        return !widget().props.isMulti && selection_ == id;
    }

    // The check icon is present in unselected rows too, with opacity 0, so selecting a row does
    // not change its set of children. The tap callback keeps its own copy of the entry.
    kit::WidgetRef row(kit::BuildContext& context, int i, kit::Color primary) {
        const Value entry = entries_[static_cast<std::size_t>(i)];
        const bool on = selected(entry);
        kit::BuildContext* ctx = &context;
        return tappable(
            [this, ctx, entry] { tapped(*ctx, entry); },
            kit::make<kit::Padding>(
                {.padding = kit::EdgeInsets::symmetric(16, 0),
                 .child = kit::make<kit::Row>(
                     {.children = {kit::make<kit::Text>(
                                       {.data = form_family::entryLabel(entry, widget().props.showKey),
                                        .style = on ? std::optional(kit::TextStyle{.color = primary, .fontSize = 14})
                                                    : std::nullopt}),
                                   kit::make<kit::SizedBox>({.width = 8}),
                                   kit::make<kit::Opacity>(
                                       {.opacity = on ? 1.0 : 0.0,
                                        .child = kit::make<kit::Icon>({.icon = iconDataFromJson(Value(u"check"_s)),
                                                                       .size = 20,
                                                                       .color = kit::Color(0xFF2196F3)})})}})}));
    }

    // Single mode calls onResult before closing, with the id first and the whole entry second.
    void tapped(kit::BuildContext& context, const Value& entry) {
        const AdminBottomSelectM::Props& p = widget().props;
        if (!p.isMulti) {
            selection_ = identity(entry);
            if (p.onResult) p.onResult(selection_, entry);
            close(context, true);
            return;
        }
        base::List* list = selection_.asList();
        const Value id = identity(entry);
        // Toggles the id: with [1, 3], tapping 3 leaves [1] and tapping 2 gives [1, 3, 2]. Doing
        // it inside setState gets the rows redrawn.
        setState([list, id] {
            const auto at = std::find(list->begin(), list->end(), id);
            if (at != list->end())
                list->removeAt(at - list->begin());
            else
                list->append(id);
        });
    }

    // Hands over the ids in selection order but the entries in list order: ids [3, 1] over entries
    // 1, 2, 3 give entries 1 and 3. An id without a matching entry stays in the first argument and
    // adds nothing to the second. With nothing selected, onResult still runs, with an empty list
    // of entries.
    void done(kit::BuildContext& context) {
        auto chosen = base::Ref<base::List>(new base::List);
        for (const Value& entry : entries_)
            if (selected(entry)) chosen->append(entry);
        if (widget().props.onResult) widget().props.onResult(selection_, Value(chosen));
        close(context, true);
    }

    std::vector<Value> entries_;
    bool keyed_ = false;
    // A list of ids in multi mode, possibly shared with the props; otherwise a single id.
    Value selection_;
};

} // namespace

std::unique_ptr<kit::State> AdminBottomSelectM::createState() const {
    return std::make_unique<AdminBottomSelectState>();
}
