/*
 * Drives tab bars, tab views and a bottom navigation bar through an off-screen host with taps,
 * drags and controller calls, then checks indices, rectangles and pixels. TabPage is the shared
 * scene: a bar over three pages that find their controller through DefaultTabController. Other
 * tests create a TabController themselves on the host's scheduler and pass it in. Time moves when
 * a test pumps the host: a pump of some milliseconds looks into a running animation, and
 * pumpAndSettle runs it to its end, so final positions are read after settling.
 */
#include "kit/material/Tabs.h"
#include "kit/host/OffscreenHost.h"
#include "kit/scroll/ScrollNotification.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// A 300 x 400 window with a bar above a three-page view. Call show() before the other helpers,
// since they look for widgets that it mounts.
struct TabPage {
    OffscreenHost host{{300, 400}};
    // Built from the host's binding, so it must stay declared after host: members are initialised
    // in the order of declaration and destroyed in reverse.
    ViewGestures gestures{host.binding()};
    int rebuilds = 0;
    std::vector<double> scrolled{}; // the pages' offsets, as a listener above the view hears them

    // Can be called again to stand for a rebuild: it makes new widgets with the same structure and
    // the same keys, so state held in the tree, such as the default controller, has the chance to
    // survive.
    void show() {
        ++rebuilds;
        WidgetList tabs{}, pages{};
        for (int i = 0; i < 3; ++i) {
            tabs.push_back(make<Tab>({.text = QString::number(i)}));
            pages.push_back(make<ColoredBox>({.key = valueKey(i), .color = Colors::grey}));
        }
        // The arena of gestures is put above both the bar and the view, so that their recognisers
        // compete in the same one.
        host.setRoot(make<GestureArenaScope>({
            .arena = &gestures.arena(),
            .child = make<DefaultTabController>({
                .length = 3,
                .child = make<Column>({.children =
                                           {
                                               make<TabBar>({.key = valueKey(u"bar"), .tabs = tabs}),
                                               make<Expanded>({.child = make<NotificationListener<ScrollUpdateNotification>>({
                                                   .onNotification =
                                                       [this](const ScrollUpdateNotification& n) {
                                                           // The offset is in pixels: with pages 300 wide, page
                                                           // 0 rests at 0 and page 1 at 300.
                                                           scrolled.push_back(n.metrics.pixels);
                                                           return false;
                                                       },
                                                   .child = make<TabBarView>({.children = pages}),
                                               })}),
                                           }}),
            }),
        }));
    }
    // The scene owns no controller, so it is looked up from the bar's element, which lies below
    // DefaultTabController. The element is dereferenced unchecked, so the bar must be mounted.
    std::shared_ptr<TabController> controller() {
        Element* e = host.findElement(valueKey(u"bar"));
        return DefaultTabController::maybeOf(*e);
    }
    // Asks for a left edge of exactly 0, so a page still sliding does not count as shown. The
    // empty rectangle is ruled out first because its left edge could be 0 as well.
    bool pageShown(int i) { return !host.globalRect(valueKey(i)).isEmpty() && host.globalRect(valueKey(i)).left == 0; }
};

TEST(Tabs, TappingATabMovesTheControllerAndTheView) {
    TabPage page;
    page.show();
    EXPECT_EQ(page.host.sizeOf(valueKey(u"bar")), (Size{300, 48}));
    EXPECT_TRUE(page.pageShown(0));
    // Three equal tabs share 300, so the third spans 200 to 300 and x = 250 is its middle; y = 24
    // is half of the bar's height of 48.
    page.host.tap({250, 24});
    page.host.pump(std::chrono::milliseconds(100));
    // After 100 ms the move to the third tab is still running. Settling before this line would end
    // it and clear the flag.
    EXPECT_TRUE(page.controller()->indexIsChanging());
    page.host.pumpAndSettle();
    EXPECT_EQ(page.controller()->index(), 2);
    EXPECT_FALSE(page.controller()->indexIsChanging());
    EXPECT_TRUE(page.pageShown(2));
    // The indicator sits under the third tab.
    EXPECT_EQ(page.host.pixel(250, 47), ThemeData::light().indicatorColor.toQColor());
    // Row 47 is the last of the 48-high bar, where the indicator is painted. The first tab must
    // have lost it, which the pixel under the third tab alone would not show.
    EXPECT_NE(page.host.pixel(50, 47), ThemeData::light().indicatorColor.toQColor());
}

TEST(Tabs, ControllerSurvivesARebuild) {
    TabPage page;
    page.show();
    // Keeping this pointer keeps the first controller alive, so a replacement could not turn up at
    // the same address and pass the comparison below by chance.
    auto first = page.controller();
    page.host.tap({150, 24});
    page.host.pumpAndSettle();
    page.show();
    EXPECT_EQ(page.controller(), first);
    EXPECT_EQ(page.controller()->index(), 1);
    EXPECT_TRUE(page.pageShown(1));
}

TEST(Tabs, SwipingTheViewChangesTheTab) {
    TabPage page;
    page.show();
    // 200 of the page width of 300 is past the middle, so the view goes on to page 1.
    page.host.drag({250, 200}, {-200, 0}, 10);
    page.host.pumpAndSettle();
    EXPECT_EQ(page.controller()->index(), 1);
    // A short, slow drag springs back.
    page.host.pointerDown({100, 200});
    // Moves from 100 to 140 in steps of 10 px, each followed by 100 ms. That is 100 px a second
    // over 40 of 300 px: too slow for a flick and too short to turn the page by distance.
    for (int i = 1; i <= 4; ++i) {
        page.host.pointerMove({100.0 + 10 * i, 200});
        page.host.pump(std::chrono::milliseconds(100));
    }
    page.host.pointerUp();
    page.host.pumpAndSettle();
    EXPECT_EQ(page.controller()->index(), 1);
    EXPECT_TRUE(page.pageShown(1));
    // A quick flick the same way turns the page.
    page.host.drag({100, 200}, {40, 0}, 4);
    page.host.pumpAndSettle();
    // The flick covered the same 40 px as the slow drag above, so speed is what made the
    // difference.
    EXPECT_EQ(page.controller()->index(), 0);
}

TEST(Tabs, PagesScrollAsAPageViewInStepWithTheBar) {
    TabPage page;
    page.show();
    std::vector<double>& scrolled = page.scrolled;
    // A swipe held half way: the indicator stands between the first two tabs.
    page.host.pointerDown({250, 200});
    // The pointer ends at 250 - 180 = 70. That is 180 of 300 px, or 0.6 of a page, and the bounds
    // below leave room for a drag that starts to count a little late.
    for (int i = 1; i <= 6; ++i) {
        page.host.pointerMove({250.0 - 30 * i, 200});
        page.host.pump(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(scrolled.empty());
    EXPECT_GT(page.controller()->value(), 0.3);
    EXPECT_LT(page.controller()->value(), 0.7);
    // While the finger is down value() follows the pages, but index() waits for the release.
    EXPECT_EQ(page.controller()->index(), 0);
    page.host.pointerMove({40, 200});
    page.host.pump(std::chrono::milliseconds(100));
    page.host.pointerUp();
    page.host.pumpAndSettle();
    EXPECT_EQ(page.controller()->index(), 1);
    EXPECT_EQ(page.controller()->value(), 1);
    EXPECT_TRUE(page.pageShown(1));
    // A tab tap slides the pages over the page between.
    scrolled.clear();
    page.host.tap({50, 24});
    page.host.pump(std::chrono::milliseconds(150));
    // Page 0 comes in from the left: it starts at -300 and ends at 0, so 150 ms into the slide its
    // left edge lies strictly between.
    const Rect moving = page.host.globalRect(valueKey(0));
    EXPECT_GT(moving.left, -300);
    EXPECT_LT(moving.left, 0);
    page.host.pumpAndSettle();
    EXPECT_TRUE(page.pageShown(0));
    EXPECT_EQ(page.controller()->index(), 0);
    // Has to stop the test when it fails, because back() on an empty vector is undefined.
    ASSERT_FALSE(scrolled.empty());
    EXPECT_EQ(scrolled.back(), 0);
}

// Twelve tabs of 100 in a 300-wide scrollable bar: a far tab chosen by the controller comes to the middle.
TEST(Tabs, ScrollableBarBringsTheSelectedTabIntoView) {
    OffscreenHost host({300, 100});
    // On the host's scheduler, so that pumping the host moves the controller's animation as well.
    auto controller = TabController::create(host.binding().scheduler(), 12);
    WidgetList tabs{};
    for (int i = 0; i < 12; ++i)
        tabs.push_back(make<Tab>({.key = valueKey(i), .child = make<SizedBox>({.width = 68, .height = 20})}));
    host.setRoot(make<Align>({.alignment = Alignment::topLeft(),
                              .child = make<TabBar>({.tabs = tabs, .controller = controller, .isScrollable = true})}));
    host.pumpAndSettle();
    // A tab is 100 wide, 68 of content with 16 on either side, and the key finds the content
    // without that padding. As the padding is even, both have the same middle.
    EXPECT_EQ(host.globalRect(valueKey(0)).left, 16);
    // Tab 8 has its middle at 850, so a scroll of 700 brings it to 150. Tab 11 at 1150 would need
    // 1000, but the limit of 900 leaves it at 250. Tab 0 would need -100 and stays at 50 with a
    // scroll of 0. The cases share one bar, so each starts where the last one stopped.
    struct Case {
        int index;
        double centre; // the tab's middle on screen afterwards
    };
    // Tab i spans [100 i, 100 i + 100]; the bar scrolls at most 900.
    for (const Case c : {Case{8, 150}, Case{11, 250}, Case{0, 50}, Case{1, 150}}) {
        SCOPED_TRACE(c.index);
        controller->animateTo(c.index);
        host.pumpAndSettle();
        const Rect r = host.globalRect(valueKey(c.index));
        EXPECT_NEAR((r.left + r.right) / 2, c.centre, 0.5);
    }
}

// A label that grows after the bar was laid out widens its tab, in a scrollable bar, which sizes each tab to its
// label, as in a bar of equal shares.
TEST(Tabs, ALabelThatGrowsLaterWidensItsTab) {
    for (const bool scrollable : {true, false}) {
        SCOPED_TRACE(scrollable);
        OffscreenHost host({400, 100});
        auto controller = TabController::create(host.binding().scheduler(), 2);
        // Shared by the test and the builder. Setting it rebuilds the label from inside, without a
        // new root, so the bar is not handed new tabs and has to notice the growth through layout.
        auto width = std::make_shared<ValueNotifier<double>>(0.0);
        WidgetList tabs{};
        tabs.push_back(make<Tab>({.key = valueKey(0),
                                  .child = make<ListenableBuilder>(
                                      {.listenable = width, .builder = [width](BuildContext&, const WidgetRef&) {
                                           return make<SizedBox>({.width = width->value(), .height = 20});
                                       }})}));
        tabs.push_back(make<Tab>({.key = valueKey(1), .child = make<SizedBox>({.width = 40, .height = 20})}));
        host.setRoot(
            make<Align>({.alignment = Alignment::topLeft(),
                         .child = make<TabBar>({.tabs = tabs, .controller = controller, .isScrollable = scrollable})}));
        host.pumpAndSettle();
        width->setValue(80);
        host.pumpAndSettle();
        const Rect first = host.globalRect(valueKey(0)), second = host.globalRect(valueKey(1));
        EXPECT_GE(first.width(), 80);
        EXPECT_GE(second.left, first.right) << "the second tab moved over";
        // Taps at the new rectangles check that hits follow the new layout. Index 0 is already
        // selected here, so this tap shows that it does not land on the second tab; the next one
        // shows a real change.
        host.tap(first.center());
        host.pumpAndSettle();
        EXPECT_EQ(controller->index(), 0);
        host.tap(second.center());
        host.pumpAndSettle();
        EXPECT_EQ(controller->index(), 1);
    }
}

TEST(Tabs, ViewWithSwipingOffKeepsItsPage) {
    OffscreenHost host({300, 400});
    ViewGestures gestures{host.binding()};
    auto controller = TabController::create(host.binding().scheduler(), 2);
    host.setRoot(make<GestureArenaScope>(
        {.arena = &gestures.arena(),
         .child = make<TabBarView>({.controller = controller,
                                    .physics = std::make_shared<const NeverScrollableScrollPhysics>(),
                                    .children = {make<ColoredBox>({.key = valueKey(0), .color = Colors::grey}),
                                                 make<ColoredBox>({.key = valueKey(1), .color = Colors::blue})}})}));
    // In the swiping test 200 px were enough to turn a page of this width. Here 250 px must not
    // move it at all, because of the physics.
    host.drag({250, 200}, {-250, 0}, 10);
    host.pumpAndSettle();
    EXPECT_EQ(controller->index(), 0);
    EXPECT_EQ(host.globalRect(valueKey(0)).left, 0);
    // The controller still turns the pages.
    controller->animateTo(1);
    host.pumpAndSettle();
    EXPECT_EQ(host.globalRect(valueKey(1)).left, 0);
}

TEST(BottomNavigationBar, TapsReportTheirIndexAndTypeFollowsTheCount) {
    OffscreenHost host({400, 56});
    std::vector<int> taps;
    auto items = [](int n) {
        std::vector<BottomNavigationBarItem> v;
        for (int i = 0; i < n; ++i)
            v.push_back({.icon = make<SizedBox>({.width = 24, .height = 24}), .label = u"x"_s});
        return v;
    };
    // No type is given, so the bar picks it from the number of items.
    host.setRoot(make<BottomNavigationBar>({.items = items(3), .onTap = [&](int i) { taps.push_back(i); }}));
    // Three items share 400, about 133 each: x = 350 falls in the last one, from 267 on, and x =
    // 50 in the first. The order of the taps is kept in the vector.
    host.tap({350, 28});
    host.tap({50, 28});
    EXPECT_EQ(taps, (std::vector<int>{2, 0}));
    // Asked of the widget itself, without mounting it. Three and four items are the two sides of
    // the limit where the type changes.
    EXPECT_EQ(BottomNavigationBar({.items = items(3)}).effectiveType(), BottomNavigationBarType::fixed);
    EXPECT_EQ(BottomNavigationBar({.items = items(4)}).effectiveType(), BottomNavigationBarType::shifting);
}

} // namespace
