/*
 * Lets the user walk down a tree of records, one tab per level, until a record without children is
 * chosen. At the start the state links flat records into a tree by "parent_id", measures its depth
 * and sizes the levels, tabs and row memory from it. Tapping a record with children fills the next
 * level and moves on; tapping an end record reports its id and name and closes the panel. Tapping
 * an earlier tab goes back to that level and scrolls to the row chosen there. levels_, tabs_ and
 * rows_ share one index, and current_ says which level is shown.
 */
#include "component/middleWidget/AdminMultiTabsSelectM.h"

#include "base/TextForm.h"
#include "component/staticConst/Icons.h"
#include "component/widget/FormFamily.h"
#include "kit/animation/Curves.h"
#include "kit/material/ListTile.h"
#include "kit/material/Tabs.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Navigator.h"
#include "kit/scroll/ScrollController.h"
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

// The links are stored in the record maps themselves under this key, not in a separate tree.
const QString kChildKey = QStringLiteral("child");

Value childrenOf(const Value& record) {
    return record.isMap() ? record.get(kChildKey) : Value();
}

// Does nothing for a parent without a child list, so resetChildren() has to run on the records
// before any linking.
void appendChild(const Value& parent, const Value& child) {
    if (base::List* list = childrenOf(parent).asList()) list->append(child);
}

// Puts a new empty list in place of whatever the record held. Without this, starting again on the
// same records would append their children a second time.
void resetChildren(const Value& record) {
    if (base::Map* map = record.asMap()) map->insert(Value(kChildKey), Value(base::Ref<base::List>(new base::List)));
}

// Children by "parent_id", depth first. A record that is already on the path from the top is skipped, so a loop
// in the links can neither recurse without end nor put a record inside its own subtree.
void placeChildren(const std::vector<Value>& records, const Value& node, std::vector<const base::Map*>& path) {
    // The path holds the addresses of the maps, so the loop test goes by identity and not by equal
    // ids.
    path.push_back(node.asMap());
    const Value id = node.get(u"id"_s);
    for (const Value& r : records) {
        if (!r.isMap() || r.get(u"parent_id"_s) != id) continue;
        // A record with id 0 and parent_id 0, for example, matches itself as its own child and is
        // stopped here.
        if (std::find(path.begin(), path.end(), r.asMap()) != path.end()) continue;
        appendChild(node, r);
        placeChildren(records, r, path);
    }
    // Leaves just the ancestors of the node in hand on the path, and an empty path for the next
    // top record.
    path.pop_back();
}

// Counts the levels from this record to its deepest descendant, itself included. Called with depth
// 0, a record without children gives 1, and one whose only descendants are direct children gives
// 2.
int levelsBelow(const Value& record, int depth) {
    const base::List* children = childrenOf(record).asList();
    if (!children || children->isEmpty()) return depth + 1;
    int most = 0;
    for (const Value& c : *children)
        most = std::max(most, levelsBelow(c, depth + 1));
    return most;
}

class AdminMultiTabsSelectState final : public kit::StateOf<AdminMultiTabsSelectM> {
public:
    void initState() override {
        const AdminMultiTabsSelectM::Props& p = widget().props;
        const std::vector<Value> records = form_family::entries(p.listData);
        // All records are cleared before the first is linked, because linking one top record
        // reaches into records further along the list.
        for (const Value& r : records)
            resetChildren(r);
        std::vector<Value> top;
        std::vector<const base::Map*> path;
        // Top records are those whose "parent_id" equals the integer 0. A record that has another
        // parent_id and no chain up to a top record never appears in the panel.
        for (const Value& r : records)
            if (r.isMap() && r.get(u"parent_id"_s) == Value(std::int64_t(0))) {
                top.push_back(r);
                resetChildren(r);
                placeChildren(records, r, path);
            }
        // The extra record goes ahead of the others and is neither cleared nor linked, so it has a
        // next level only if it brings its own children.
        if (!p.extraData.isNull()) top.insert(top.begin(), p.extraData);
        int count = 0;
        for (const Value& r : top)
            count = std::max(count, levelsBelow(r, 0));
        // At least one level is kept even without records, so that build() can index
        // levels_[current_]. tabs_ and rows_ have exactly `count` entries and may be empty, which
        // is why other places compare current_ with tabs_.size() first.
        levels_.assign(static_cast<std::size_t>(std::max(count, 1)), {});
        tabs_.assign(static_cast<std::size_t>(count), QString());
        rows_.assign(static_cast<std::size_t>(count), 0);
        if (count > 0) tabs_[0] = u"请选择"_s;
        levels_[0] = std::move(top);
        // Created last, since the number of tabs must be known; it starts at index 0, as current_
        // does.
        tabController_ = kit::TabController::create(*context().scheduler(), count, 0);
    }
    void dispose() override { tabController_->dispose(); }

    kit::WidgetRef build(kit::BuildContext& context) override {
        const AdminMultiTabsSelectM::Props& p = widget().props;
        const kit::Color primary = kit::Theme::of(context).primaryColor;
        kit::BuildContext* ctx = &context;
        kit::WidgetList tabs;
        // Every level has its tab from the start; one not yet reached has an empty text, and
        // tabTapped() refuses it.
        for (const QString& t : tabs_)
            tabs.push_back(kit::make<kit::Tab>({.text = t}));
        const std::vector<Value>& shown = levels_[current_];
        // The panel takes 11/16 of the screen's height: 550 on a screen 800 high.
        return kit::make<kit::SizedBox>(
            {.height = kit::MediaQuery::of(context).size.height * 11 / 16,
             .child = kit::make<kit::Container>(
                 {.color = kit::Color(0xFFFFFFFF),
                  .child = kit::make<kit::Column>(
                      {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                       .children = {
                           kit::make<kit::Stack>(
                               {.alignment = kit::Alignment::center(),
                                .children = {kit::make<kit::Padding>(
                                                 {.padding = kit::EdgeInsets::symmetric(0, 16),
                                                  .child = kit::make<kit::Text>(
                                                      {.data = p.title,
                                                       .style = kit::TextStyle{.fontSize = 16,
                                                                               .fontWeight = kit::FontWeight::w700()},
                                                       .textAlign = kit::TextAlign::center})}),
                                             kit::make<kit::Positioned>(
                                                 {.right = 16,
                                                  .child = kit::make<kit::TapTarget>(
                                                      {.onActivate = [ctx] { closePanel(*ctx); },
                                                       .child = kit::make<kit::Icon>(
                                                           {.icon = iconDataFromJson(Value(u"close"_s)),
                                                            .size = 16,
                                                            .color = kit::Color(0xFF9E9E9E)})})})}}),
                           kit::make<kit::Divider>({.height = 1}),
                           kit::make<kit::TabBar>({.tabs = std::move(tabs),
                                                   .controller = tabController_,
                                                   .isScrollable = true,
                                                   .labelColor = primary,
                                                   .unselectedLabelColor = kit::Color(0xFF333333),
                                                   .onTap = [this](int t) { tabTapped(t); }}),
                           kit::make<kit::Divider>({.height = 1}),
                           kit::make<kit::Expanded>(
                               {.child = kit::make<kit::ListView>(
                                    {.scroll = {.controller = scroll_},
                                     .itemExtent = AdminMultiTabsSelectM::kRowHeight,
                                     .itemCount = static_cast<int>(shown.size()),
                                     .itemBuilder = [this, ctx, primary](kit::BuildContext&, int r) {
                                         return row(*ctx, r, primary);
                                     }})})}})})});
    }

private:
    // The route's result is true for the close icon and for a chosen record alike, so a choice is
    // told by onSelected and not by this result. Without a navigator above, nothing happens.
    static void closePanel(kit::BuildContext& context) {
        if (kit::NavigatorState* navigator = kit::Navigator::maybeOf(context))
            navigator->pop(kit::RouteResult(Value(true)));
    }

    QString nameOf(const Value& record) const {
        const Value v = record.isMap() ? record.get(widget().props.showKey) : Value();
        return v.isNull() ? QString() : base::textForm(v);
    }

    kit::WidgetRef row(kit::BuildContext& context, int r, kit::Color primary) {
        const Value record = levels_[current_][static_cast<std::size_t>(r)];
        const QString name = nameOf(record);
        // The marked row is found by name: the level's tab text is the chosen name. Rows of one
        // level that share this name are all marked. The size test covers a panel without tabs.
        const bool on = current_ < tabs_.size() && name == tabs_[current_];
        kit::WidgetList parts{kit::make<kit::Text>(
            {.data = name,
             .style = on ? std::optional(kit::TextStyle{.color = primary, .fontSize = 14}) : std::nullopt})};
        if (on) {
            parts.push_back(kit::make<kit::SizedBox>({.width = 8}));
            parts.push_back(kit::make<kit::Icon>(
                {.icon = iconDataFromJson(Value(u"check"_s)), .size = 20, .color = kit::Color(0xFF2196F3)}));
        }
        kit::BuildContext* ctx = &context;
        // The callback holds its own record and row number, so a tap does not have to look them up
        // in levels_, which may have changed since the row was built.
        return kit::make<kit::TapTarget>(
            {.onActivate = [this, ctx, r, record] { rowTapped(*ctx, r, record); },
             .child = kit::make<kit::Padding>({.padding = kit::EdgeInsets::symmetric(16, 0),
                                               .child = kit::make<kit::Row>({.children = std::move(parts)})})});
    }

    // Goes one level deeper or ends the choice, then brings the list and the tab bar in line with
    // current_.
    void rowTapped(kit::BuildContext& context, int r, const Value& record) {
        const QString name = nameOf(record);
        const base::List* children = childrenOf(record).asList();
        // The size test keeps the next index inside levels_, whose length was fixed at the start.
        if (children && !children->isEmpty() && current_ + 1 < levels_.size()) {
            setState([this, r, name, children] {
                // Name and row belong to the level being left, so they are stored before current_
                // moves. With three levels, tapping row 2 "X" on the first gives tabs "X", "请选择"
                // and an empty one, rows_[0] = 2, and X's children in levels_[1].
                tabs_[current_] = name;
                rows_[current_] = r;
                ++current_;
                levels_[current_].assign(children->begin(), children->end());
                tabs_[current_] = u"请选择"_s;
            });
        } else {
            // current_ stays where it is for an end record; its tab takes the chosen name.
            setState([this, name] {
                if (current_ < tabs_.size()) tabs_[current_] = name;
            });
            // The choice is reported before the panel closes. A record that is not a map gives a
            // null id.
            if (widget().props.onSelected)
                widget().props.onSelected(record.isMap() ? record.get(u"id"_s) : Value(), name);
            closePanel(context);
        }
        // A new level is read from its first row, so the list goes back to the top; without an
        // attached view there is nothing to scroll.
        if (scroll_->hasClients()) scroll_->animateTo(0, std::chrono::milliseconds(100), kit::Curves::ease);
        tabController_->animateTo(static_cast<int>(current_));
    }

    // A level counts as reached once its tab has a text. For any other tab the bar is put back on
    // the level shown, and the list stays unchanged.
    void tabTapped(int t) {
        const auto level = static_cast<std::size_t>(t);
        if (level >= tabs_.size() || tabs_[level].isEmpty()) {
            tabController_->setIndex(static_cast<int>(current_));
            return;
        }
        setState([this, level] { current_ = level; });
        // Each row is kRowHeight high, so the row number gives the offset directly: row 5 lies at
        // 240. A level without a choice has row 0 and goes to the top.
        if (scroll_->hasClients())
            scroll_->animateTo(rows_[level] * AdminMultiTabsSelectM::kRowHeight, std::chrono::milliseconds(10),
                               kit::Curves::ease);
    }

    std::shared_ptr<kit::TabController> tabController_;
    std::shared_ptr<kit::ScrollController> scroll_ = std::make_shared<kit::ScrollController>();
    // The records listed on each level; the first holds the top records and the others are filled
    // as the user goes down.
    std::vector<std::vector<Value>> levels_;
    std::vector<QString> tabs_;
    // The row last tapped on each level to go deeper, kept for the way back.
    std::vector<int> rows_;
    // Must stay below levels_.size(), since build() and row() index with it unchecked.
    std::size_t current_ = 0;
};

} // namespace

std::unique_ptr<kit::State> AdminMultiTabsSelectM::createState() const {
    return std::make_unique<AdminMultiTabsSelectState>();
}
