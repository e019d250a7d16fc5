/*
 * Drives a navigator through its stack operations, route lookup, results, back handling and page
 * transitions, and checks each from outside. Most tests mount a NavScene, act on its navigator
 * state and pump frames before they look at the tree. The stack changes as soon as a call is made,
 * while pages come and go over later frames, so many checks compare the two at chosen moments.
 * Time moves only by the durations given to pump(), which lets a test stop halfway through a
 * transition.
 */
#include "NavHarness.h"
#include "kit/material/Theme.h"

#include <QtCore/Qt>

namespace navtest {
namespace {

using namespace Qt::Literals::StringLiterals;

using Names = std::vector<std::string>;

TEST(Navigator, StackOperationsReachObserversInOrder) {
    // One operation on a fresh scene that holds only "/", with the stack, bottom first, and the
    // observer entries it must leave.
    struct Case {
        const char* what;
        std::function<void(NavigatorState&)> run;
        Names stack;
        Names log;
    };
    const std::vector<Case> cases = {
        {"push", [](NavigatorState& n) { n.pushNamed(u"/a"_s); }, {"/", "/a"}, {"push /a<-/"}},
        {"pop", [](NavigatorState& n) { n.pushNamed(u"/a"_s), n.pop(); }, {"/"}, {"push /a<-/", "pop /a->/"}},
        {"pop keeps the last route", [](NavigatorState& n) { EXPECT_FALSE(n.pop()); }, {"/"}, {}},
        {"replacement",
         [](NavigatorState& n) { n.pushNamed(u"/a"_s), n.pushReplacementNamed(u"/b"_s); },
         {"/", "/b"},
         {"push /a<-/", "replace /a=>/b"}},
        {"push and remove all",
         [](NavigatorState& n) {
             // The new route is pushed before the others go, so its entry names /a as the route
             // below. The removals then run from the top down: /a with "/" below it, then "/" with
             // nothing below, logged as "remove //-".
             n.pushNamed(u"/a"_s);
             n.pushNamedAndRemoveUntil(u"/b"_s, [](Route&) { return false; });
         },
         {"/b"},
         {"push /a<-/", "push /b<-/a", "remove /a//", "remove //-"}},
        {"push and remove until the first",
         [](NavigatorState& n) {
             n.pushNamed(u"/a"_s);
             // The predicate names the route to stop at, and that route stays: "/" is the first
             // one, so only /a is removed.
             n.pushNamedAndRemoveUntil(u"/b"_s, [](Route& r) { return r.isFirst(); });
         },
         {"/", "/b"},
         {"push /a<-/", "push /b<-/a", "remove /a//"}},
        {"pop until",
         [](NavigatorState& n) {
             n.pushNamed(u"/a"_s), n.pushNamed(u"/b"_s), n.pushNamed(u"/c"_s);
             // Each route that goes gets a pop entry of its own, /c and then /b, and /a, which
             // matches, is kept.
             n.popUntil([](Route& r) { return r.settings().name == u"/a"; });
         },
         {"/", "/a"},
         {"push /a<-/", "push /b<-/a", "push /c<-/b", "pop /c->/b", "pop /b->/a"}},
        {"remove a route below",
         [](NavigatorState& n) {
             n.pushNamed(u"/a"_s), n.pushNamed(u"/b"_s);
             // Index 0 is the bottom route, so this takes out /a while /b stays on top.
             n.removeRoute(n.routes()[1]);
         },
         {"/", "/b"},
         {"push /a<-/", "push /b<-/a", "remove /a//"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NavScene s;
        s.show({});
        // Drops the entry for the initial "/", so the log holds just the steps of the case.
        s.observer->log.clear();
        c.run(s.nav());
        s.host.pumpAndSettle();
        EXPECT_EQ(s.stack(), c.stack);
        EXPECT_EQ(s.observer->log, c.log);
        // Only the top route is looked at, after settling, so a transition cannot blur the answer.
        EXPECT_TRUE(s.shows(QString::fromStdString(c.stack.back())));
        EXPECT_EQ(s.nav().canPop(), c.stack.size() > 1);
    }
}

TEST(Navigator, DeepInitialRouteStacksItsParents) {
    // Every leading part of the path becomes a name, and a trailing slash counts as one more:
    // "/list/" gives three names, not two.
    EXPECT_EQ(Navigator::initialRouteNames(u"/list/"_s), (std::vector<QString>{u"/"_s, u"/list"_s, u"/list/"_s}));
    EXPECT_EQ(Navigator::initialRouteNames(u"/"_s), (std::vector<QString>{u"/"_s}));
    NavScene s;
    // The parts of "/a/b" are "/", "/a" and "/a/b". The generator has no route for "/a", which is
    // skipped without an error, so "/a/b" is pushed directly over "/".
    s.show({.initialRoute = u"/a/b"_s, .onGenerateRoute = [](const RouteSettings& st) -> RouteRef {
                if (st.name == u"/a") return {};
                return pageRoute(st.name);
            }});
    EXPECT_EQ(s.stack(), (Names{"/", "/a/b"}));
    EXPECT_EQ(s.observer->log, (Names{"push /<--", "push /a/b<-/"}));
    EXPECT_TRUE(s.shows(u"/a/b"_s));
    // The route below is hidden by the opaque page and not built.
    EXPECT_FALSE(s.shows(u"/"_s));
}

TEST(Navigator, UnknownInitialRouteFallsBackToTheHome) {
    NavScene s;
    // The harness generator returns no route for this name, which leaves "/" alone on the stack
    // rather than an error.
    s.show({.initialRoute = u"/missing"_s});
    EXPECT_EQ(s.stack(), (Names{"/"}));
}

TEST(Navigator, NamesFromTheTableThenTheGeneratorThenTheUnknownHandler) {
    NavScene s;
    // The table's page is keyed "table", whereas the harness generator would have keyed it
    // "/table". Finding "table" therefore proves that the table was asked first. For "/missing"
    // the generator returns null and the unknown handler's route is used.
    s.show({.routes = {{u"/table"_s, [](BuildContext&) { return page(u"table"_s); }}},
            .onUnknownRoute = [](const RouteSettings& st) { return pageRoute(u"unknown:"_s + st.name); }});
    s.nav().pushNamed(u"/table"_s);
    s.host.pumpAndSettle();
    EXPECT_TRUE(s.shows(u"table"_s));
    s.nav().pushNamed(u"/missing"_s);
    s.host.pumpAndSettle();
    EXPECT_EQ(s.stack().back(), "unknown:/missing");
}

TEST(Navigator, NameWithoutAnyRouteIsAnError) {
    NavScene s;
    s.show({});
    // The error comes before the stack is touched, so the navigator stays usable on "/".
    EXPECT_THROW(s.nav().pushNamed(u"/missing"_s), NavigatorError);
    EXPECT_EQ(s.stack(), (Names{"/"}));
}

TEST(Navigator, PopHandsItsResultToThePusher) {
    NavScene s;
    s.show({});
    // The push returns a completer that stays open as long as the route is on the stack.
    auto pushed = s.nav().pushNamed(u"/a"_s, (u"args"_s));
    EXPECT_EQ(std::any_cast<QString>(s.nav().currentRoute()->settings().arguments), u"args"_s);
    EXPECT_FALSE(pushed.isCompleted());
    s.nav().pop(42);
    EXPECT_EQ(resultOf<int>(pushed), 42);

    // A replaced route ends too: its pusher receives the result given with the replacement, while
    // the empty argument before it belongs to the new route.
    auto replaced = s.nav().pushNamed(u"/b"_s);
    s.nav().pushReplacementNamed(u"/c"_s, {}, (u"gone"_s));
    EXPECT_EQ(resultOf<QString>(replaced), u"gone"_s);
}

// Pages and pop-ups still open when their navigator goes are removed with no value: whoever waits for them goes on
// and ends, so that its frame, which holds the route's completer, and the routes are freed.
TEST(Navigator, RoutesStillOpenWhenTheNavigatorGoesCompleteWithNoValue) {
    auto ended = std::make_shared<std::vector<bool>>();
    // A weak pointer, so the test itself does not keep the route alive; its expiry shows that
    // nothing else does either.
    std::weak_ptr<Route> page;
    {
        NavScene s;
        s.show({});
        // The coroutine reads the captured vector through this lambda object, so the lambda has to
        // live until both waits have resumed. The completer is a parameter by value and so lives
        // in the coroutine's frame.
        auto waitFor = [ended](base::Completer<RouteResult> c) -> QCoro::Task<void> {
            RouteResult r = co_await c;
            ended->push_back(r.has_value());
        };
        // The returned task is dropped: the coroutine has already run up to its co_await and
        // carries on by itself once the route completes.
        waitFor(s.nav().pushNamed(u"/a"_s));
        waitFor(s.nav().pushNamed(u"/b"_s));
        page = s.nav().currentRoute();
        EXPECT_TRUE(ended->empty());
        // Another root takes the navigator out of the tree with /a and /b still open above the
        // home page.
        s.host.setRoot(make<SizedBox>({}));
        s.host.pump();
    }
    // Two entries mean that both waits ended, and false means that each got an empty result.
    EXPECT_EQ(*ended, (std::vector<bool>{false, false}));
    EXPECT_TRUE(page.expired());
}

TEST(Navigator, BackGuardRefusesThePop) {
    NavScene s;
    bool allow = false;
    int asked = 0;
    int disposed = 0;
    s.show({.routes = {{u"/guarded"_s, [&](BuildContext&) {
                            // The guard answers through a task, so the pop can only be decided
                            // once it has finished; maybePop() is awaited for that reason.
                            return make<WillPopScope>({.onWillPop = [&]() -> QCoro::Task<bool> {
                                                           ++asked;
                                                           co_return allow;
                                                       },
                                                       .onDispose = [&] { ++disposed; },
                                                       .child = page(u"guarded"_s)});
                        }}}});
    s.nav().pushNamed(u"/guarded"_s);
    s.host.pumpAndSettle();
    // True means that the request was dealt with, not that a route was popped: the guard refuses
    // here and the page stays.
    EXPECT_TRUE(testing_support::runTask(s.nav().maybePop()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s.stack().back(), "/guarded");
    allow = true;
    EXPECT_TRUE(testing_support::runTask(s.nav().maybePop()));
    s.host.pumpAndSettle();
    EXPECT_EQ(s.stack(), (Names{"/"}));
    // Disposal follows the page leaving, not the refused attempt before it.
    EXPECT_EQ(disposed, 1);
    // The first route leaves the request to an enclosing navigator.
    EXPECT_FALSE(testing_support::runTask(s.nav().maybePop()));
}

TEST(Navigator, TransitionsRunOnTheManualClock) {
    NavScene s;
    s.show({});
    s.nav().push(pageRoute(u"/slide"_s, PageTransition::slideFromRight));
    s.host.pump();
    // The scene is 200 wide, so a left edge at 200 puts the page just outside the right border on
    // its first frame.
    EXPECT_NEAR(s.host.globalRect(valueKey((u"/slide"_s))).left, 200, 1e-6);
    EXPECT_TRUE(s.shows(u"/"_s)); // still visible underneath while the page comes in
    s.host.pump(150ms);
    const double mid = s.host.globalRect(valueKey((u"/slide"_s))).left;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 200);
    // This brings the time to 300 ms, when the page has arrived; after one more frame the covered
    // page must be offstage.
    s.host.pump(150ms);
    s.host.pump();
    EXPECT_DOUBLE_EQ(s.host.globalRect(valueKey((u"/slide"_s))).left, 0);
    EXPECT_FALSE(s.shows(u"/"_s)); // hidden below an opaque page once it is in

    s.nav().pop();
    s.host.pump();
    EXPECT_TRUE(s.shows(u"/"_s));
    // The route leaves the stack at once, although its page stays in the tree until the exit has
    // run.
    EXPECT_EQ(s.stack(), (Names{"/"}));
    EXPECT_TRUE(s.shows(u"/slide"_s)); // on its way out
    s.host.pump(300ms);
    s.host.pump();
    EXPECT_FALSE(s.shows(u"/slide"_s));
}

// Quick repeated taps on what opens a page open it once: while the page comes in, the page below takes no taps;
// once it is in, or after it went again, taps reach what they land on.
TEST(Navigator, APageComingInTakesTheTapsMeantForThePageBelow) {
    NavScene s;
    int opened = 0;
    s.show({.routes = {{u"/"_s, [&](BuildContext& context) -> WidgetRef {
                            // Looked up while building, since the tap handler has no context of
                            // its own; the pointer is good for as long as the navigator is
                            // mounted.
                            NavigatorState* nav = Navigator::maybeOf(context);
                            return make<GestureDetector>(
                                {.behavior = HitTestBehavior::opaque,
                                 .onTap =
                                     [&opened, nav] {
                                         ++opened;
                                         nav->push(pageRoute(u"/next"_s, PageTransition::slideFromRight));
                                     },
                                 .child = page(u"/"_s)});
                        }}}});
    // Near the left edge, which a page sliding in from x = 200 covers last. The second and third
    // taps would thus land on the page below if it still took input.
    const Offset left{20, 150};
    s.host.tap(left);
    s.host.pump(16ms);
    s.host.tap(left);
    s.host.pump(16ms);
    s.host.tap(left);
    s.host.pump(16ms);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(s.stack(), (Names{"/", "/next"}));
    s.host.pumpAndSettle();
    s.nav().pop();
    s.host.pumpAndSettle();
    // With the new page gone the same spot must open it again, which shows that the block does not
    // outlast the route.
    s.host.tap(left);
    s.host.pump(16ms);
    EXPECT_EQ(opened, 2);
}

TEST(Navigator, ReplacedPageStaysUnderTheEntranceThenGoes) {
    NavScene s;
    s.show({});
    s.nav().pushNamed(u"/old"_s);
    s.host.pumpAndSettle();
    s.nav().pushReplacement(pageRoute(u"/new"_s, PageTransition::slideFromRight));
    s.host.pump();
    s.host.pump(150ms);
    // Halfway through the entrance /old still fills the space beside the incoming page, though the
    // stack no longer lists it.
    EXPECT_TRUE(s.shows(u"/old"_s));
    EXPECT_EQ(s.stack(), (Names{"/", "/new"}));
    s.host.pumpAndSettle();
    // Looks for the element instead of using shows(), because a page merely kept offstage would be
    // wrong here.
    EXPECT_EQ(s.host.findElement(valueKey(u"/old"_s)), nullptr);
}

// In the iOS style the page below moves a third of its width to the left as a page comes in, and back on pop.
TEST(Navigator, CupertinoTransitionMovesThePageBelow) {
    NavScene s;
    s.show({.onGenerateRoute = [](const RouteSettings& st) -> RouteRef {
        return pageRoute(st, PageTransition::cupertino);
    }});
    s.host.pumpAndSettle();
    const auto home = valueKey(u"/"_s);
    EXPECT_DOUBLE_EQ(s.host.globalRect(home).left, 0);
    s.nav().push(pageRoute(u"/next"_s, PageTransition::cupertino));
    s.host.pump();
    s.host.pump(150ms);
    const double below = s.host.globalRect(home).left;
    const double above = s.host.globalRect(valueKey(u"/next"_s)).left;
    EXPECT_LT(below, 0);
    // A third of the 200 wide scene is about 66.7, so halfway the page below must lie between
    // -66.7 and 0. The same bounds hold on its way back after the pop.
    EXPECT_GT(below, -200.0 / 3);
    EXPECT_GT(above, 0);
    EXPECT_LT(above, 200);
    s.host.pumpAndSettle();
    s.nav().pop();
    s.host.pump();
    s.host.pump(150ms);
    const double returning = s.host.globalRect(home).left;
    EXPECT_LT(returning, 0);
    EXPECT_GT(returning, -200.0 / 3);
    s.host.pumpAndSettle();
    EXPECT_DOUBLE_EQ(s.host.globalRect(home).left, 0);
    // The theme picks the transition by platform: iOS gets the cupertino one, and the default
    // theme slides from the right.
    EXPECT_EQ(ThemeData{.platform = TargetPlatform::iOS}.pageTransition(), PageTransition::cupertino);
    EXPECT_EQ(ThemeData{}.pageTransition(), PageTransition::slideFromRight);
}

TEST(Navigator, CoveredPageWithoutKeptStateIsNotBuilt) {
    NavScene s;
    // Only /dropped gives up its state when covered. With /top over both, "/" keeps its element
    // offstage while /dropped has none and is built afresh once /top is popped.
    s.show({.onGenerateRoute = [](const RouteSettings& st) -> RouteRef {
        const QString name = st.name;
        return makePageRoute({.settings = st,
                              .builder = [name](BuildContext&) { return page(name); },
                              .transition = PageTransition::none,
                              .maintainState = name != u"/dropped"_s});
    }});
    s.nav().pushNamed(u"/dropped"_s);
    s.nav().pushNamed(u"/top"_s);
    s.host.pumpAndSettle();
    EXPECT_EQ(s.host.findElement(valueKey(u"/dropped"_s)), nullptr);
    EXPECT_NE(s.host.findElement(valueKey(u"/"_s)), nullptr); // kept, offstage
    s.nav().pop();
    s.host.pumpAndSettle();
    EXPECT_TRUE(s.shows(u"/dropped"_s));
}

TEST(Navigator, FadeTransitionFollowsTheController) {
    NavScene s;
    s.show({});
    s.nav().push(pageRoute(u"/fade"_s, PageTransition::fade));
    s.host.pump();
    s.host.pump(150ms);
    // Exactly one Opacity widget may be in the tree, or the one read below might not be the
    // fade's. At 150 ms the fade stands at half.
    const auto found = s.host.findElementsOfType<Opacity>();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(static_cast<const Opacity&>(found.front()->widget()).props.opacity, 0.5, 1e-9);
}

TEST(Navigator, NestedNavigatorsPopInnerFirstThenOuter) {
    NavScene s;
    auto inner = GlobalKey<NavigatorState>::create();
    auto innerObserver = std::make_shared<RecordingObserver>();
    // The inner navigator prefixes its names, so its first route is "inner/" and the one pushed
    // later "inner/two", which keeps its pages apart from the outer ones.
    s.show({.routes = {{u"/app"_s, [&](BuildContext&) {
                            return make<Navigator>(
                                {.key = inner,
                                 .onGenerateRoute =
                                     [](const RouteSettings& st) { return pageRoute(u"inner"_s + st.name); },
                                 .observers = {innerObserver}});
                        }}}});
    s.nav().pushNamed(u"/app"_s);
    s.host.pumpAndSettle();
    inner->currentState()->pushNamed(u"/two"_s);
    s.host.pumpAndSettle();
    // Starting from the inner navigator's own context, the lookup with true reaches the outer one,
    // which is also its parent.
    EXPECT_EQ(&Navigator::of(*inner->currentContext(), true), &s.nav());
    EXPECT_EQ(inner->currentState()->parentNavigator(), &s.nav());

    // Back is sent to the outer navigator but goes to the inner one first, which goes from two
    // routes to one; the outer stack is unchanged.
    EXPECT_TRUE(testing_support::runTask(s.nav().handleBack()));
    s.host.pumpAndSettle();
    EXPECT_EQ(inner->currentState()->routes().size(), 1u);
    EXPECT_EQ(s.stack(), (Names{"/", "/app"}));

    // The inner navigator is down to its last route and cannot pop, so the outer one drops /app.
    // After that nothing is left to pop and the next request returns false.
    EXPECT_TRUE(testing_support::runTask(s.nav().handleBack()));
    s.host.pumpAndSettle();
    EXPECT_EQ(s.stack(), (Names{"/"}));
    EXPECT_FALSE(testing_support::runTask(s.nav().handleBack()));
}

} // namespace
} // namespace navtest
