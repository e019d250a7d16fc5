/*
 * Draws the application centre from the groups of the menu service and sends taps back to it. The
 * page state listens for general updates and rebuilds everything through centreBody, while the
 * recent group is a widget with a listener of its own, so a new recent entry redraws that group
 * alone. Clearing the recent entries goes through a dialog and a coroutine that waits for its
 * answer. Both listeners are held by a member object whose destructor removes them.
 */
#include "host/widgets/WAppCenter.h"

#include "host/services/AppCenterGroups.h"
#include "host/services/QoMenu.h"
#include "host/widgets/WAppSearcher.h"
#include "host/widgets/WMenuItem.h"
#include "host/widgets/WSearcherBoxEx.h"
#include "kit/material/Dialogs.h"
#include "kit/scroll/RenderSliverList.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/scroll/ScrollView.h"
#include "kit/scroll/Scrollbar.h"
#include "kit/scroll/Slivers.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

// Kept to one line with an ellipsis, so a long title cannot make its header taller.
WidgetRef centreText(const QString& text, double size, std::optional<FontWeight> weight = std::nullopt,
                     Color color = Color(0xFF333333)) {
    return make<Text>({.data = text,
                       .style = TextStyle{.color = color, .fontSize = size, .fontWeight = weight},
                       .overflow = TextOverflow::ellipsis,
                       .maxLines = 1});
}

// Runs on after the caller has returned, so it takes its arguments by value, and the service as a
// pointer with a weak token that tells whether the pointer may still be used.
QCoro::Task<void> clearWhenConfirmed(base::Completer<RouteResult> chosen, QoMenu* menu, std::weak_ptr<int> alive) {
    const RouteResult result = co_await chosen;
    // The order matters: an empty result, as left by a tap beside the dialog, has to be ruled out
    // before the cast, which throws on an empty value. The cast also needs the buttons to pop
    // exactly a bool; 取消 pops false and ends here too.
    if (alive.expired() || !result.has_value() || !std::any_cast<bool>(result)) co_return;
    menu->clearMenuHistory();
}

// Emptying the recent entries asks first, in a dialog that 取消 and a tap beside it close alike; 取消 opens focused.
void askToClear(BuildContext& context, QoMenu& menu) {
    // Makes one dialog button that closes the dialog with `clear` as its result. The key is
    // captured as a bare pointer and read when the button is built, so callers must pass a string
    // literal. The Builder supplies a context inside the dialog, from which the navigator to pop
    // is found.
    const auto button = [](const char16_t* key, bool clear, const QString& label) {
        return make<Builder>({.builder = [key, clear, label](BuildContext& c) -> WidgetRef {
            BuildContext* at = &c;
            return make<TextButton>({.key = valueKey(QString::fromUtf16(key)),
                                     .autofocus = !clear,
                                     .onPressed = [at, clear] { Navigator::of(*at).pop(clear); },
                                     .child = make<Text>({.data = label})});
        }});
    };
    auto chosen =
        showDialog(context, {.builder = [button](BuildContext&) -> WidgetRef {
                       return make<AlertDialog>({.title = make<Text>({.data = u"提示"_s}),
                                                 .content = make<Text>({.data = u"确定要清空最近使用记录吗？"_s}),
                                                 .actions = {button(u"appCentreClearCancel", false, u"取消"_s),
                                                             button(u"appCentreClearConfirm", true, u"确定"_s)}});
                   }});
    // Does not wait: this function returns while the dialog is still open, and the coroutine acts
    // on the answer later.
    TqNorm::spawn(clearWhenConfirmed(std::move(chosen), &menu, menu.lifetime()));
}

// Makes the band above a group. The expanded title pushes 清空, present only on a clearable group,
// to the far end of the row.
WidgetRef groupTitle(QoMenu& menu, const AppCenterGroup& group) {
    WidgetList row{make<Expanded>({.child = centreText(group.title, 16, FontWeight::w700())})};
    // The Builder is there for its context, which the dialog needs and this function is not given.
    // The same handler serves the keyboard and the tap.
    if (group.clearable)
        row.push_back(make<Builder>({.builder = [&menu](BuildContext& c) -> WidgetRef {
            BuildContext* at = &c;
            const auto ask = [at, &menu] { askToClear(*at, menu); };
            return make<TapFocus>(
                {.onActivate = ask,
                 .child = make<GestureDetector>({.key = valueKey(u"appCentreClear"),
                                                 .onTap = ask,
                                                 .child = centreText(u"清空"_s, 13, {}, Color(0xFF1677FF))})});
        }}));
    return make<ColoredBox>(
        {.color = Color(0xFFF2F3F5),
         .child = make<Padding>({.padding = EdgeInsets::symmetric(16, 8), .child = make<Row>({.children = row})})});
}

// Makes the tile of one entry. The handler copies the item reference, since a tap comes long after
// this call has returned.
WidgetRef tile(QoMenu& menu, const MenuItemRef& item) {
    return make<WMenuItem>({.key = valueKey(u"appCentreTile"_s + QString::number(item->id)),
                            .text = item->text,
                            .badgeText = item->badgeTitle,
                            .onTap =
                                [&menu, item] {
                                    // The badge is marked as seen before the entry is opened, and
                                    // whatever the outcome of opening it, because the selection
                                    // runs as a spawned task that is not awaited.
                                    menu.markBadgeSeen(*item);
                                    TqNorm::spawn(menu.menuSelect(item));
                                },
                            .badgeColor = Color(appCenterBadgeColor(item->badgeColor)),
                            .icon = menu.iconOf(*item)});
}

// Puts the tiles in a grid under a header that sticks while its group is scrolled through. With a
// width of 416, the padding leaves 400: four tiles with three gaps of 8 are 94 wide each, while
// three tiles would be 128 wide, over the limit of 96.
WidgetRef groupSliver(QoMenu& menu, const AppCenterGroup& group) {
    WidgetList tiles;
    for (const auto& item : group.tiles)
        tiles.push_back(tile(menu, item));
    return make<SliverStickyHeader>(
        {.header = groupTitle(menu, group),
         .sliver =
             make<SliverPadding>({.padding = EdgeInsets::symmetric(8, 0),
                                  .sliver = make<SliverGrid>(
                                      {.gridDelegate = std::make_shared<SliverGridDelegateWithMaxCrossAxisExtent>(
                                           SliverGridDelegateWithMaxCrossAxisExtent::Props{
                                               .maxCrossAxisExtent = 96, .crossAxisSpacing = 8, .childAspectRatio = 1}),
                                       .delegate = std::make_shared<SliverChildListDelegate>(
                                           SliverChildListDelegate::Props{.children = tiles})})})});
}

// A listener of the menu service, removed when the view that holds it goes: from the service it was registered
// with, which may have been replaced (or be gone) since.
class MenuListening {
public:
    // Meant to be called once per object: a second call would overwrite the token, and the first
    // registration could then no longer be removed. An unset group asks for the general updates, a
    // set one for the updates of that group.
    void listen(std::function<void()> rebuild, std::optional<EMenuBuild> group) {
        QoMenu& menu = QoMenu::it();
        token_ = menu.addListener(std::move(rebuild), group);
        menu_ = &menu;
        alive_ = menu.lifetime();
    }
    ~MenuListening() {
        // A null pointer means that listen was never called. The token is checked before the
        // pointer is used, as the service may have been destroyed first.
        if (menu_ && !alive_.expired()) menu_->removeListener(token_);
    }

private:
    QoMenu* menu_ = nullptr;
    // Watches the service without keeping it alive.
    std::weak_ptr<int> alive_;
    int token_ = 0;
};

// The recent group rebuilds on its own when an entry is added to non-empty recent entries; whether it is listed
// at all is the whole centre's choice.
class RecentGroup : public StatefulWidget {
public:
    RecentGroup() = default;
    std::unique_ptr<State> createState() const override;
};

class RecentGroupState : public StateOf<RecentGroup> {
public:
    void initState() override {
        listening_.listen(
            [this] {
                // The listener stays registered until the state is destroyed, so a signal may
                // arrive while the state is not in the tree; it is then dropped.
                if (mounted()) setState();
            },
            EMenuBuild::history);
    }
    // Asks the service for the group again on each build instead of keeping a copy, so a signal
    // needs to carry no data. The screen size is cut to whole pixels: a width of 411.4 is passed
    // as 411.
    WidgetRef build(BuildContext& context) override {
        QoMenu& menu = QoMenu::it();
        const Size size = MediaQuery::of(context).size;
        return groupSliver(menu, appCenterRecentGroup(menu, int(size.width), int(size.height)));
    }

private:
    MenuListening listening_;
};

std::unique_ptr<State> RecentGroup::createState() const {
    return std::make_unique<RecentGroupState>();
}

WidgetRef centreBody(BuildContext& context, const std::shared_ptr<ScrollController>& scroll);

// Rebuilds whole on a general update of the menu service.
class WAppCenterState : public StateOf<WAppCenter> {
public:
    void initState() override {
        listening_.listen(
            [this] {
                if (mounted()) setState();
            },
            std::nullopt);
    }
    WidgetRef build(BuildContext& context) override { return centreBody(context, scroll_); }

private:
    MenuListening listening_;
    // Shared by the list and its scroll bar, which reads the list's extent from it at the first frame.
    std::shared_ptr<ScrollController> scroll_ = std::make_shared<ScrollController>();
};

// Always scrollable, with its scroll bar in sight.
WidgetRef groupList(WidgetList slivers, const std::shared_ptr<ScrollController>& scroll) {
    return make<Scrollbar>(
        {.key = valueKey(u"appCentreScrollbar"_s),
         .controller = scroll,
         .thumbVisibility = true,
         .child = make<CustomScrollView>(
             {.scroll = {.controller = scroll, .physics = std::make_shared<const AlwaysScrollableScrollPhysics>()},
              .slivers = std::move(slivers)})});
}

// Builds the page from top to bottom: heading, search strip, then the scrolling groups. It keeps
// nothing itself; the scroll controller comes from the state, so the same one is used across
// rebuilds.
WidgetRef centreBody(BuildContext& context, const std::shared_ptr<ScrollController>& scroll) {
    QoMenu& menu = QoMenu::it();
    const Size size = MediaQuery::of(context).size;
    WidgetList slivers;
    // For the recent kind only its presence in the list counts here. Its widget takes no arguments
    // and fetches the tiles itself, which is what lets it rebuild without the rest of the page.
    for (const auto& group : appCenterGroups(menu, int(size.width), int(size.height)))
        slivers.push_back(group.kind == kAppCenterRecentKind ? std::make_shared<RecentGroup>()
                                                             : groupSliver(menu, group));
    const WidgetRef header =
        make<Padding>({.padding = EdgeInsets::fromLTRB(12, 10, 12, 10),
                       .child = make<Row>({.children = {make<Icon>({.icon = IconData::material(0xe5c3), .size = 24}),
                                                        make<SizedBox>({.width = 8}),
                                                        centreText(u"应用中心"_s, 18, FontWeight::w700())}})});
    // The strip only opens the searcher (a tap, or Enter with the focus on it): the box in it takes no input.
    const auto openSearcher = [&context] { WAppSearcher::open(context); };
    // TapFocus takes the keyboard and GestureDetector the tap, both with the same handler. The
    // detector has to be opaque: IgnorePointer takes the box out of hit testing, so no child would
    // otherwise report a hit.
    const WidgetRef search =
        make<Padding>({.padding = EdgeInsets::fromLTRB(4, 4, 4, 0),
                       .child = make<TapFocus>(
                           {.key = valueKey(u"appCentreSearchFocus"),
                            .onActivate = openSearcher,
                            .indicatorRadius = BorderRadius::circular(20),
                            .child = make<GestureDetector>(
                                {.key = valueKey(u"appCentreSearch"),
                                 .behavior = HitTestBehavior::opaque,
                                 .onTap = openSearcher,
                                 .child = make<IgnorePointer>(
                                     {.child = make<WSearcherBoxEx>(
                                          {.hintText = u"搜索小程序、文档、解决方案..."_s, .inert = true})})})})});
    // The expanded list gets the height left by the other rows; a scroll view needs such a bound
    // inside a column.
    return make<ColoredBox>(
        {.color = Color(0xFFFFFFFF),
         .child = make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                                .children = {header, search, make<Expanded>({.child = groupList(slivers, scroll)}),
                                             make<SizedBox>({.height = 8})}})});
}

} // namespace

std::unique_ptr<State> WAppCenter::createState() const {
    return std::make_unique<WAppCenterState>();
}
