/*
 * Checks how a scaffold places its slots, how its drawers open and close, and how its app bar lays
 * out the title and picks a leading button. Layout tests mount a tree in an offscreen host and
 * compare global rects with sums worked out from the view size. Drawer tests send drags, taps or
 * calls on ScaffoldState, settle the frames and then read the state, the rects and the change
 * callbacks. The last tests add a navigator, where an open drawer has to take a back request or a
 * pop before the page does.
 */
#include "kit/material/Scaffold.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

const auto kBody = valueKey(u"body");
const auto kBar = valueKey(u"bar");
const auto kFab = valueKey(u"fab");
const auto kNav = valueKey(u"nav");
const auto kDrawer = valueKey(u"drawer");

// Without a height the box sets none of its own, so its rect shows the room the scaffold gave the
// slot.
WidgetRef box(const KeyRef& key, std::optional<double> h = {}) {
    return make<SizedBox>({.key = key, .height = h, .child = make<ColoredBox>({.color = Colors::grey})});
}

TEST(Scaffold, SlotsAreLaidOutAroundTheBody) {
    OffscreenHost host({400, 600});
    host.setRoot(make<Scaffold>({
        .appBar = make<AppBar>({.key = kBar, .title = make<Text>({.data = u"Title"_s})}),
        .body = box(kBody),
        .floatingActionButton = make<FloatingActionButton>({.key = kFab, .onPressed = [] {}}),
        .bottomNavigationBar = box(kNav, 50),
    }));
    // The three heights fill the view: 56 for the bar, 494 for the body and 50 for the navigation
    // bar make 600.
    EXPECT_EQ(host.globalRect(kBar), Rect::fromLTWH(0, 0, 400, 56));
    EXPECT_EQ(host.globalRect(kBody), Rect::fromLTWH(0, 56, 400, 494));
    EXPECT_EQ(host.globalRect(kNav), Rect::fromLTWH(0, 550, 400, 50));
    // The button keeps 16 from the right edge and 16 from the navigation bar, whose top is at 550,
    // so its own top is 550 - 16 - 56 = 478.
    EXPECT_EQ(host.globalRect(kFab), Rect::fromLTWH(400 - 16 - 56, 550 - 16 - 56, 56, 56));
}

TEST(Scaffold, FloatingButtonLocations) {
    using L = FloatingActionButtonLocation;
    struct Case {
        L location;
        Offset topLeft;
    };
    // The button is 56 wide, so x is 16 at the start, 200 - 28 = 172 in the centre and 400 - 16 -
    // 56 = 328 at the end. Docked buttons straddle the navigation bar's top edge, 550 - 28 = 522,
    // and endTop straddles the app bar's lower edge, 56 - 28 = 28.
    const std::vector<Case> cases{
        {L::endFloat, {328, 478}},  {L::centerFloat, {172, 478}},  {L::startFloat, {16, 478}},
        {L::endDocked, {328, 522}}, {L::centerDocked, {172, 522}}, {L::endTop, {328, 28}},
    };
    for (const Case& c : cases) {
        OffscreenHost host({400, 600});
        host.setRoot(make<Scaffold>({
            .appBar = make<AppBar>({}),
            .body = box(kBody),
            .floatingActionButton = make<FloatingActionButton>({.key = kFab, .onPressed = [] {}}),
            .floatingActionButtonLocation = c.location,
            .bottomNavigationBar = box(kNav, 50),
        }));
        EXPECT_EQ(host.globalRect(kFab).topLeft(), c.topLeft) << int(c.location);
    }
}

TEST(Scaffold, AppBarSlotAddsTheStatusBarAndKeyboardShrinksTheBody) {
    OffscreenHost host({400, 600});
    // The insets stand for a status bar of 24 at the top and a keyboard of 200 at the bottom.
    host.setMediaQueryData(
        {.size = {400, 600}, .padding = EdgeInsets::only(0, 24), .viewInsets = EdgeInsets::only(0, 0, 0, 200)});
    auto show = [&](std::optional<bool> resize) {
        host.setRoot(make<Scaffold>(
            {.appBar = make<AppBar>({.key = kBar}), .body = box(kBody), .resizeToAvoidBottomInset = resize}));
    };
    // Leaving the option unset acts like true: the bar grows to 56 + 24 = 80 and the body keeps
    // 600 - 80 - 200 = 320.
    show(std::nullopt);
    EXPECT_EQ(host.globalRect(kBar).height(), 80);
    EXPECT_EQ(host.globalRect(kBody), Rect::fromLTWH(0, 80, 400, 320));
    // With resizing off the keyboard is ignored, and the body runs down to the view's end: 600 -
    // 80 = 520.
    show(false);
    EXPECT_EQ(host.globalRect(kBody), Rect::fromLTWH(0, 80, 400, 520));
}

TEST(Scaffold, DrawerOpensByEdgeDragAndClosesByTheScrim) {
    OffscreenHost host({400, 600});
    ViewGestures gestures(host.binding());
    std::vector<bool> changes;
    host.setRoot(make<GestureArenaScope>({
        .arena = &gestures.arena(),
        .child = make<Scaffold>({
            .appBar = make<AppBar>({}),
            .body = box(kBody),
            .drawer = make<Drawer>({.child = box(kDrawer)}),
            .onDrawerChanged = [&](bool open) { changes.push_back(open); },
        }),
    }));
    // The state is taken once and used for the whole test, which holds because the root is set
    // only once.
    auto* scaffold = host.findElementsOfType<Scaffold>().at(0)->stateBase();
    auto& state = *dynamic_cast<ScaffoldState*>(scaffold);
    EXPECT_FALSE(state.isDrawerOpen());
    // A closed drawer must not reach into the page from the left.
    EXPECT_LE(host.globalRect(kDrawer).right, 0);

    // The drag starts 5 from the left edge, which is near enough to catch the closed drawer.
    host.drag({5, 300}, {200, 0}, 10);
    host.pumpAndSettle();
    EXPECT_TRUE(state.isDrawerOpen());
    // The drawer settles at its full width and height, flush with the left edge, and does not stop
    // where the drag ended.
    EXPECT_EQ(host.globalRect(kDrawer), Rect::fromLTWH(0, 0, Drawer::kWidth, 600));
    // The scrim darkens the page beside the drawer.
    EXPECT_LT(host.pixel(380, 300).lightness(), 200);

    host.tap({380, 300});
    host.pumpAndSettle();
    EXPECT_FALSE(state.isDrawerOpen());
    // One opening and one closing, each reported once, although the drag moved the drawer in ten
    // steps.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // A drag that starts away from the edge opens nothing.
    host.drag({100, 300}, {200, 0}, 10);
    host.pumpAndSettle();
    EXPECT_FALSE(state.isDrawerOpen());
}

// The bar is given no leading widget, so the button that gets tapped is one it adds itself because
// the scaffold has a drawer.
TEST(Scaffold, AppBarMenuButtonOpensTheDrawer) {
    OffscreenHost host({400, 600});
    host.setRoot(make<Scaffold>({
        .appBar = make<AppBar>({.title = make<Text>({.data = u"T"_s})}),
        .body = box(kBody),
        .drawer = make<Drawer>({.child = box(kDrawer)}),
        .endDrawer = make<Drawer>({}),
    }));
    auto& state = *dynamic_cast<ScaffoldState*>(host.findElementsOfType<Scaffold>().at(0)->stateBase());
    // The centre of the 56 by 56 leading slot.
    host.tap({28, 28});
    host.pumpAndSettle();
    EXPECT_TRUE(state.isDrawerOpen());
    // Opening the end drawer while the start drawer is open has to close the latter, so the two
    // are never left open together.
    state.openEndDrawer();
    host.pumpAndSettle();
    EXPECT_FALSE(state.isDrawerOpen());
    EXPECT_TRUE(state.isEndDrawerOpen());
}

TEST(AppBar, TitlePlacementAndBottom) {
    struct Case {
        const char* name;
        std::optional<bool> centerTitle;
        bool leading;
        double titleLeft;
    };
    // At the start the title keeps 16 from the edge, or 56 + 16 = 72 after a leading widget.
    // Centred, its 40 are split around the middle of the 400 wide bar, giving 180.
    const std::vector<Case> cases{
        {"start", false, false, 16},
        {"after leading", false, true, 72},
        {"centred", true, false, 200 - 20},
    };
    const auto title = valueKey(u"title");
    for (const Case& c : cases) {
        OffscreenHost host({400, 300});
        host.setRoot(make<Align>({.alignment = Alignment::topCenter(),
                                  .child = make<AppBar>({
                                      .leading = c.leading ? make<SizedBox>({.width = 24}) : WidgetRef{},
                                      .title = make<SizedBox>({.key = title, .width = 40, .height = 20}),
                                      .centerTitle = c.centerTitle,
                                  })}));
        EXPECT_EQ(host.globalRect(title).left, c.titleLeft) << c.name;
    }
    // No host is needed here, since preferredSize() is asked of the widget itself: 56 for the bar
    // plus 30 for the bottom.
    AppBar withBottom({.bottom = make<PreferredSize>({.preferredSize = {0, 30}, .child = make<SizedBox>({})})});
    EXPECT_EQ(withBottom.preferredSize().height, 86);
}

// The title gets the room between the leading button (56) and the actions (48 each, in the bar's middle), 16 from
// either; centred it sits in the middle of the whole bar while that leaves it clear of both, else as close to the
// middle as it can.
TEST(AppBar, TitleLiesBetweenLeadingAndActionsAtEachWidth) {
    struct Case {
        double barWidth;
        bool centre;
        bool leading;
        int actions;
        double titleWidth;
        Rect title;
    };
    // Take the 400 wide bar with two actions: they start at 400 - 96 = 304, so the title must end
    // by 288. Centred, a 200 wide title would cover 100 to 300, so it moves left to 88. In the 300
    // wide bar the limits are 72 and 188, which cuts the title to 116. At 120 the right limit, 8,
    // lies left of 72, so the width becomes 0 and not negative. The top of 18 centres a height of
    // 20 in 56.
    const std::vector<Case> cases{
        {400, true, true, 1, 100, Rect::fromLTWH(150, 18, 100, 20)},  // fits in the middle
        {400, true, true, 2, 200, Rect::fromLTWH(88, 18, 200, 20)},   // pushed left of the actions
        {300, true, true, 2, 200, Rect::fromLTWH(72, 18, 116, 20)},   // squeezed between both
        {200, true, true, 2, 200, Rect::fromLTWH(72, 18, 16, 20)},    // barely any room
        {120, true, true, 2, 200, Rect::fromLTWH(72, 18, 0, 20)},     // none left
        {400, false, true, 1, 100, Rect::fromLTWH(72, 18, 100, 20)},  // at the start after the leading button
        {400, false, false, 1, 500, Rect::fromLTWH(16, 18, 320, 20)}, // at the start, up to the actions
        {400, true, false, 0, 100, Rect::fromLTWH(150, 18, 100, 20)}, // alone
        {800, true, true, 3, 300, Rect::fromLTWH(250, 18, 300, 20)},  // wide bar
    };
    const auto title = valueKey(u"title"), leading = valueKey(u"leading");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.barWidth << (c.centre ? " centred" : " start") << " leading " << c.leading
                                        << " actions " << c.actions << " title " << c.titleWidth);
        WidgetList actions;
        for (int i = 0; i < c.actions; ++i)
            actions.push_back(make<SizedBox>({.key = valueKey(i), .width = 48, .height = 48}));
        OffscreenHost host({c.barWidth, 56});
        host.setRoot(make<AppBar>({
            .leading = c.leading ? make<SizedBox>({.key = leading}) : WidgetRef{},
            .title = make<SizedBox>({.key = title, .width = c.titleWidth, .height = 20}),
            .actions = actions,
            .centerTitle = c.centre,
        }));
        EXPECT_EQ(host.globalRect(title), c.title);
        // The leading box asks for no size, so the 56 by 56 comes from the bar, whatever the bar's
        // width.
        if (c.leading) {
            EXPECT_EQ(host.globalRect(leading), Rect::fromLTWH(0, 0, 56, 56));
        }
        // Actions are packed against the right edge in list order: with two of them in a 400 wide
        // bar they start at 304 and 352. They keep their 48 even in the narrowest bar, so the
        // title alone gives way. The top of 4 centres them in 56.
        for (int i = 0; i < c.actions; ++i)
            EXPECT_EQ(host.globalRect(valueKey(i)), Rect::fromLTWH(c.barWidth - 48.0 * (c.actions - i), 4, 48, 48));
        // Even the case with no room for a title must lay out without an error recorded by the
        // host.
        EXPECT_TRUE(host.errors().empty());
    }
}

} // namespace

namespace {

TEST(AppBar, BackButtonOnAPageThatCanGoBack) {
    OffscreenHost host({400, 600});
    ViewGestures gestures(host.binding());
    auto nav = GlobalKey<NavigatorState>::create();
    // Both routes use the same builder, so a back button on the second page can only come from its
    // place in the navigator.
    auto scaffoldPage = [](BuildContext&) {
        return make<Scaffold>({.appBar = make<AppBar>({.title = make<Text>({.data = u"Page"_s})}), .body = box(kBody)});
    };
    host.setRoot(make<GestureArenaScope>(
        {.arena = &gestures.arena(),
         .child = make<Navigator>({.key = nav, .routes = {{u"/"_s, scaffoldPage}, {u"/second"_s, scaffoldPage}}})}));
    host.pumpAndSettle();
    EXPECT_EQ(host.findElement(valueKey(u"back-button"_s)), nullptr);
    nav->currentState()->pushNamed(u"/second"_s);
    host.pumpAndSettle();
    ASSERT_NE(host.findElement(valueKey(u"back-button"_s)), nullptr);
    host.tapKey(valueKey(u"back-button"_s));
    host.pumpAndSettle();
    // Back on the first page, which shows that the bar's button really popped the second route.
    EXPECT_EQ(nav->currentState()->routes().size(), 1u);
}

// A menu or a sheet over the first page is no page to go back to: the page's bar stays without a back button, even
// when the page builds again while it is open.
TEST(AppBar, NoBackButtonOnTheFirstPageUnderAPopup) {
    OffscreenHost host({400, 600});
    ViewGestures gestures(host.binding());
    auto nav = GlobalKey<NavigatorState>::create();
    host.setRoot(make<GestureArenaScope>(
        {.arena = &gestures.arena(),
         .child = make<Navigator>({.key = nav, .routes = {{u"/"_s, [](BuildContext&) {
                                                               return make<Scaffold>(
                                                                   {.appBar = make<AppBar>(
                                                                        {.title = make<Text>({.data = u"Page"_s})}),
                                                                    .body = box(kBody)});
                                                           }}}})}));
    host.pumpAndSettle();
    // Taken before the popup is pushed, since currentRoute() would then return the popup. The page
    // stays on the stack below it, so the pointer remains usable.
    auto* first = dynamic_cast<ModalRoute*>(nav->currentState()->currentRoute().get());
    ASSERT_TRUE(first);
    nav->currentState()->push(makePopupRoute({.builder = [](BuildContext&) { return box(valueKey(u"menu")); }}));
    host.pumpAndSettle();
    // Makes the covered page build again. Without this, the bar could merely be showing what it
    // built before the popup came.
    first->changedInternalState();
    host.pumpAndSettle();
    EXPECT_EQ(host.findElement(valueKey(u"back-button"_s)), nullptr);
    nav->currentState()->pop();
    host.pumpAndSettle();
    // Closing the popup must not bring up a back button either.
    EXPECT_EQ(host.findElement(valueKey(u"back-button"_s)), nullptr);
}

} // namespace

namespace {

// Passes on whether maybePop() handled the request. The navigator is held as a plain pointer
// across the co_await, so it has to outlive the task.
QCoro::Task<bool> askBack(NavigatorState* nav) {
    const bool handled = co_await nav->maybePop();
    co_return handled;
}

TEST(Scaffold, BackRequestClosesAnOpenDrawerBeforeLeavingThePage) {
    OffscreenHost host({400, 600});
    auto nav = GlobalKey<NavigatorState>::create();
    auto page = [](BuildContext&) {
        return make<Scaffold>({.body = box(kBody), .drawer = make<Drawer>({.child = box(kDrawer)})});
    };
    host.setRoot(make<Navigator>({.key = nav, .routes = {{u"/"_s, page}, {u"/second"_s, page}}}));
    nav->currentState()->pushNamed(u"/second"_s);
    host.pumpAndSettle();
    auto scaffolds = host.findElementsOfType<Scaffold>();
    // Both pages have a scaffold; the last one found belongs to the pushed page.
    auto& state = *dynamic_cast<ScaffoldState*>(scaffolds.back()->stateBase());
    state.openDrawer();
    host.pumpAndSettle();
    // The first request is reported as handled, yet it only closes the drawer: the route count
    // stays at 2.
    EXPECT_TRUE(testing_support::runTask(askBack(nav->currentState())));
    host.pumpAndSettle();
    EXPECT_FALSE(state.isDrawerOpen());
    EXPECT_EQ(nav->currentState()->routes().size(), 2u);
    // With the drawer closed, the same request now removes the page.
    testing_support::runTask(askBack(nav->currentState()));
    host.pumpAndSettle();
    EXPECT_EQ(nav->currentState()->routes().size(), 1u);
}

TEST(Scaffold, PopClosesAnOpenDrawerWithItsAnimationAndKeepsThePage) {
    struct Case {
        const char* name;
        bool secondPage; // the last route keeps its page on every pop; a pushed one goes at the second
        bool end;
    };
    // The two cases differ in both flags, so a drawer on either side is tried, once on the last
    // route and once on a pushed one.
    for (const Case& c :
         {Case{"first page, start drawer", false, false}, Case{"second page, end drawer", true, true}}) {
        SCOPED_TRACE(c.name);
        OffscreenHost host({400, 600});
        auto nav = GlobalKey<NavigatorState>::create();
        std::vector<bool> changes;
        // The builder refers to the case and to the list of changes, both of which outlast the
        // host of this pass.
        auto page = [&](BuildContext&) {
            WidgetRef drawer = make<Drawer>({.child = box(kDrawer)});
            // The same handler serves both sides, so the expected list is the same whichever
            // drawer the case uses.
            const auto changed = [&changes](bool open) { changes.push_back(open); };
            return make<Scaffold>({.body = box(kBody),
                                   .drawer = c.end ? WidgetRef{} : drawer,
                                   .endDrawer = c.end ? drawer : WidgetRef{},
                                   .onDrawerChanged = changed,
                                   .onEndDrawerChanged = changed});
        };
        // Only the page under test has the drawer.
        auto plain = [](BuildContext&) { return make<Scaffold>({.body = box(kBody)}); };
        // The casts are needed because the two lambdas have different types and the conditional
        // operator wants a common one.
        host.setRoot(make<Navigator>(
            {.key = nav,
             .routes = {{u"/"_s, c.secondPage ? WidgetBuilder(plain) : WidgetBuilder(page)}, {u"/second"_s, page}}}));
        NavigatorState& navigator = *nav->currentState();
        if (c.secondPage) navigator.pushNamed(u"/second"_s);
        host.pumpAndSettle();
        // The count with the page under test on top, 1 or 2, which has to hold through every pop
        // that only closes a drawer.
        const size_t routes = navigator.routes().size();
        auto& state = *dynamic_cast<ScaffoldState*>(host.findElementsOfType<Scaffold>().back()->stateBase());
        const auto open = [&] { return c.end ? state.isEndDrawerOpen() : state.isDrawerOpen(); };
        // How far the drawer shows on the page.
        const auto shown = [&] {
            const Rect r = host.globalRect(kDrawer);
            // Measured from the edge the drawer slides in from: its right side for the start
            // drawer, 400 less its left side for the end drawer. An empty rect counts as not
            // shown.
            return r.isEmpty() ? 0.0 : c.end ? 400 - r.left : r.right;
        };
        // The second round shows that a drawer closed by a pop can be opened and popped again.
        for (int round = 0; round < 2; ++round) {
            c.end ? state.openEndDrawer() : state.openDrawer();
            // True even on the last route, because the open drawer is something to pop, and
            // already before the first frame of its animation.
            EXPECT_TRUE(navigator.canPop());
            host.pumpAndSettle();
            ASSERT_EQ(shown(), Drawer::kWidth);
            EXPECT_TRUE(navigator.pop());
            // The state counts as closed as soon as pop() returns, while the drawer is still on
            // the page.
            EXPECT_FALSE(open());
            // This frame comes before the one that lets 100 ms pass, so that the closing animation
            // is caught midway.
            host.pump();
            host.pump(std::chrono::milliseconds(100));
            EXPECT_GT(shown(), 0); // still sliding out
            EXPECT_LT(shown(), Drawer::kWidth);
            host.pumpAndSettle();
            EXPECT_LE(shown(), 0);
            EXPECT_EQ(navigator.routes().size(), routes);
        }
        // Two rounds give two pairs. A closing reported both at the pop and at the end of the
        // animation would show up here as an extra false.
        EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
        // With no drawer open the answer depends on the routes alone: the last page refuses the
        // pop, and the pushed one leaves, so both cases end with one route.
        EXPECT_EQ(navigator.canPop(), c.secondPage);
        EXPECT_EQ(navigator.pop(), c.secondPage);
        host.pumpAndSettle();
        EXPECT_EQ(navigator.routes().size(), c.secondPage ? 1u : routes);
    }
}

} // namespace
