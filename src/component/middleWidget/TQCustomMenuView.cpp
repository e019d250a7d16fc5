/*
 * Lists the categories of the enclosing data holder and keeps the selected position in its own
 * state. build() looks up the holder, subscribes to its messages and has the list request its
 * entries by position. Selection changes come from two sides: a tap sets the position and
 * announces it through the holder, while an onMenuSelect message only sets it. As the tap's
 * message is of another kind, which the listener ignores, the view does not answer itself.
 */
#include "component/middleWidget/TQCustomMenuView.h"

#include "base/TextForm.h"
#include "component/middleWidget/TQDataResourceView.h"
#include "kit/material/Theme.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// A category's shown name: a missing one shows as empty, one of another kind by its text form.
QString categoryName(const Value& category, const std::optional<QString>& nameKey) {
    // A category that is no map, or an unset name key, also gives an empty name; the entry still
    // takes its place in the list.
    if (!category.isMap() || !nameKey) return {};
    const Value name = category.get(*nameKey);
    return name.isNull() ? QString() : base::textForm(name);
}

class CustomMenuState final : public kit::StateOf<TQCustomMenuView> {
public:
    kit::WidgetRef build(kit::BuildContext& context) override {
        TQDataResourceViewState& holder = TQDataResourceView::of(context);
        // The holder is found through the context, so the subscription is made here; the test for
        // an active one keeps rebuilds from adding a second listener.
        if (!streamSubscription_.active()) streamSubscription_ = subscribe(holder);
        // Comes after the subscription, so a view that shows nothing still follows the holder's
        // selection.
        if (!widget().props.vertical) return kit::SizedBox::shrink();
        // Data that is not a list gives a null pointer here and thus a list without entries.
        const base::List* categories = holder.data().asList();
        const kit::ThemeData& theme = kit::Theme::of(context);
        return kit::make<kit::ListView>(
            {.itemCount = categories ? static_cast<int>(categories->size()) : 0,
             .itemBuilder = [this, &holder, page = theme.scaffoldBackgroundColor, bar = theme.indicatorColor](
                                kit::BuildContext&, int i) { return entry(holder, i, page, bar); }});
    }

private:
    kit::StreamSubscription subscribe(TQDataResourceViewState& holder) {
        return holder.addListenner([this](const DataResourceEventData& message) {
            // Taps and other events travel over the same channel and must not change the selection
            // here.
            if (message.kind != DataResourceEvent::onMenuSelect) return;
            const Value& value = message.value;
            // An integer 2 selects the third entry; a value of another type clears the selection,
            // so that no entry is highlighted.
            setState([this, value] { selected_ = value.isInt() ? std::optional(value.toInt()) : std::nullopt; });
        });
    }

    kit::WidgetRef entry(TQDataResourceViewState& holder, int i, kit::Color page, kit::Color bar) {
        const base::List* categories = holder.data().asList();
        // The categories are read afresh for each entry and may be fewer than when the count was
        // taken: with 3 left, position 4 gives an empty box instead of reading past the end.
        if (!categories || i >= static_cast<int>(categories->size())) return kit::SizedBox::shrink();
        // False for every entry while nothing is selected, as an empty optional equals no number.
        const bool selected = selected_ == i;
        const kit::BorderSide none = kit::BorderSide::none();
        // The transparent right edge keeps the name centred against the bar.
        const kit::Border edges = selected ? kit::Border{.top = none,
                                                         .right = kit::BorderSide{kit::Color(0x00000000), 4},
                                                         .bottom = none,
                                                         .left = kit::BorderSide{bar, 4}}
                                           : kit::Border{};
        TQDataResourceViewState* channel = &holder;
        return kit::make<kit::TapTarget>(
            {.key = TQCustomMenuView::entryKey(i),
             .onActivate = [this, channel, i] { tapped(*channel, i); },
             .child = kit::make<kit::Container>(
                 {.height = 48,
                  .alignment = kit::Alignment::center(),
                  .decoration =
                      kit::BoxDecoration{.color = selected ? std::optional(page) : std::nullopt, .border = edges},
                  .child =
                      kit::make<kit::Text>({.data = categoryName((*categories)[i], widget().props.keyMenuName)})})});
    }

    void tapped(TQDataResourceViewState& holder, int i) {
        // The highlight moves before the others are told and waits for no reply. A tap on the
        // entry already selected is announced again.
        setState([this, i] { selected_ = i; });
        holder.sendMessage({DataResourceEvent::onMenuChangeFromClient, Value(i)});
    }

    // The first entry starts out highlighted without a message being sent for it.
    std::optional<std::int64_t> selected_ = 0;
    kit::StreamSubscription streamSubscription_;
};

} // namespace

std::unique_ptr<kit::State> TQCustomMenuView::createState() const {
    return std::make_unique<CustomMenuState>();
}

kit::KeyRef TQCustomMenuView::entryKey(int i) {
    return kit::valueKey(u"goodsMenuEntry"_s + QString::number(i));
}
