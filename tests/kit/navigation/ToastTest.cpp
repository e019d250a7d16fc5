/*
 * Checks where attached popups are placed and how the toast service shows, stacks, groups and
 * closes its entries. The service wraps the navigator in its own layer and also watches it through
 * an observer, so that entries bound to a page can close when routes change. Tests show an entry,
 * then pump time by hand to pass through its fade in, its stay and its fade out. A close is known
 * at once to a loading handle, while the entry itself is counted until its fade out has been
 * pumped. The last tests cover the service each host brings and the handover between layers.
 */
#include "NavHarness.h"

#include "kit/popup/ToastService.h"
#include "kit/widgets/Text.h"

namespace navtest {
namespace {

using namespace Qt::Literals::StringLiterals;
using D = PreferDirection;

TEST(AttachedPlacement, PrefersItsDirectionAndFallsBackWithoutRoom) {
    const Rect area = Rect::fromLTWH(0, 0, 400, 300);
    const Size size{100, 50};
    struct Case {
        Rect target;
        D preferred;
        // The first is the gap away from the target on the chosen side, the second a shift along
        // it. With bottomCenter, 10 and 5, a target ending at y 145 and centred on x 190 gives top
        // 145 + 10 = 155 and left 190 - 50 + 5 = 145. With rightBottom the gap of 4 runs
        // horizontally: 200 + 4 = 204.
        double vOffset, hOffset;
        D chosen;
        Rect rect;
    };
    // As wide as the popup, so the left and right variants would coincide; the 20 by 20 targets
    // below tell them apart. There topLeft lines up the right edges (200 - 100 = 100) and topRight
    // the left edges (180). Likewise leftTop lines up the bottom edges (145 - 50 = 95) and
    // rightBottom the top edges (125).
    const Rect mid = Rect::fromLTWH(150, 125, 100, 50);
    // The fallback rows follow from the 400 by 300 area. Below a target ending at y 290 the popup
    // would reach 340, so it goes above, at 270 - 50 = 220. To the right from x 350 it would reach
    // 450, so it ends at the target's right edge instead: 370 - 100 = 270. Centred on x 390 it
    // would reach 440, so it is pushed back to 300 and keeps its direction.
    const std::vector<Case> cases = {
        {mid, D::topLeft, 0, 0, D::topLeft, Rect::fromLTWH(150, 75, 100, 50)},
        {Rect::fromLTWH(180, 125, 20, 20), D::topLeft, 0, 0, D::topLeft, Rect::fromLTWH(100, 75, 100, 50)},
        {Rect::fromLTWH(180, 125, 20, 20), D::topCenter, 0, 0, D::topCenter, Rect::fromLTWH(140, 75, 100, 50)},
        {Rect::fromLTWH(180, 125, 20, 20), D::topRight, 0, 0, D::topRight, Rect::fromLTWH(180, 75, 100, 50)},
        {Rect::fromLTWH(180, 125, 20, 20), D::bottomCenter, 10, 5, D::bottomCenter, Rect::fromLTWH(145, 155, 100, 50)},
        {Rect::fromLTWH(180, 125, 20, 20), D::leftCenter, 0, 0, D::leftCenter, Rect::fromLTWH(80, 110, 100, 50)},
        {Rect::fromLTWH(180, 125, 20, 20), D::leftTop, 0, 0, D::leftTop, Rect::fromLTWH(80, 95, 100, 50)},
        {Rect::fromLTWH(180, 125, 20, 20), D::rightBottom, 4, 0, D::rightBottom, Rect::fromLTWH(204, 125, 100, 50)},
        // No room above: below instead.
        {Rect::fromLTWH(180, 10, 20, 20), D::topCenter, 0, 0, D::bottomCenter, Rect::fromLTWH(140, 30, 100, 50)},
        // No room below: above instead.
        {Rect::fromLTWH(180, 270, 20, 20), D::bottomRight, 0, 0, D::topRight, Rect::fromLTWH(180, 220, 100, 50)},
        // No room to the left of the window edge: to the right instead.
        {Rect::fromLTWH(30, 125, 20, 20), D::leftCenter, 0, 0, D::rightCenter, Rect::fromLTWH(50, 110, 100, 50)},
        // Extending to the right would leave the window: extends to the left.
        {Rect::fromLTWH(350, 100, 20, 20), D::bottomRight, 0, 0, D::bottomLeft, Rect::fromLTWH(270, 120, 100, 50)},
        // Centred near the edge: pushed back inside.
        {Rect::fromLTWH(380, 100, 20, 20), D::bottomCenter, 0, 0, D::bottomCenter, Rect::fromLTWH(300, 120, 100, 50)},
        // A point target, as the toasts use.
        {Rect::fromLTWH(200, 270, 0, 0), D::bottomCenter, 0, 0, D::topCenter, Rect::fromLTWH(150, 220, 100, 50)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Names the failing row by its index.
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        const AttachedPlacement p = placeAttached(c.target, size, area, c.preferred, c.vOffset, c.hOffset);
        EXPECT_EQ(p.direction, c.chosen);
        EXPECT_EQ(p.rect, c.rect);
    }
}

// Adds a toast service of its own to the navigation scene. Call open() before showing anything,
// since it mounts the layer that displays the entries.
struct ToastScene : NavScene {
    ToastService service;
    // The navigator is the child of the service's layer, so toasts lie above its pages and outlive
    // a page change unless told to close. Without the service's observer in the list, the service
    // would not hear of route changes and entries meant to close with a page would stay.
    void open() {
        host.setRoot(
            make<GestureArenaScope>({.arena = &gestures.arena(),
                                     .child = service.overlayBuilder(make<Navigator>(
                                         {.key = key,
                                          .onGenerateRoute = [](const RouteSettings& st) { return pageRoute(st); },
                                          .observers = {observer, service.navigatorObserver()}}))}));
        host.pump();
    }
    // Gives the strings of all mounted Text widgets in the order the host finds them. The cast
    // holds because the search is by that very type. The pages used here add no text, so the
    // result is what the toasts show.
    std::vector<QString> texts() {
        std::vector<QString> shown;
        for (Element* e : host.findElementsOfType<Text>())
            shown.push_back(static_cast<const Text&>(e->widget()).props.data);
        return shown;
    }
};

TEST(Toast, TextToastClosesItselfAfterItsTime) {
    ToastScene s;
    s.open();
    int closed = 0;
    s.service.showText({.text = u"saved"_s, .onClose = [&] { ++closed; }});
    s.host.pump();
    EXPECT_EQ(s.texts(), (std::vector<QString>{u"saved"_s}));
    // Still short of the 2 s a text toast stays, so the entry must be there.
    s.host.pump(1900ms);
    EXPECT_EQ(s.service.entryCount(), 1);
    s.host.pump(100ms); // 2 s: the fade out starts
    s.host.pump(300ms);
    // The fade has run its 300 ms; this further frame lets the finished entry drop out before it
    // is counted.
    s.host.pump();
    EXPECT_EQ(s.service.entryCount(), 0);
    EXPECT_TRUE(s.texts().empty());
    EXPECT_EQ(closed, 1);
    // The returned close function is not null even then, so a caller can keep and call it without
    // a check.
    EXPECT_TRUE(s.service.showText({.text = {}}) != nullptr); // an empty text shows nothing
    EXPECT_EQ(s.service.entryCount(), 0);
}

TEST(Toast, TextToastsStackTheNewestLowest) {
    ToastScene s;
    s.open();
    s.service.showText({.text = u"one"_s});
    s.service.showText({.text = u"two"_s});
    // Both toasts must have reached their places but not yet their 2 s, after which they would
    // fade and leave nothing to measure.
    s.host.pumpAndSettle(16ms, 30);
    const auto texts = s.host.findElementsOfType<Text>();
    ASSERT_EQ(texts.size(), 2u);
    const double first =
        texts[0]->findRenderObject() ? static_cast<RenderBox*>(texts[0]->findRenderObject())->localToGlobal({}).dy : 0;
    // Global y grows downwards, so the newer toast has the larger value.
    const double second = static_cast<RenderBox*>(texts[1]->findRenderObject())->localToGlobal({}).dy;
    EXPECT_LT(first, second);
}

TEST(Toast, OnlyOneEntryPerGroupKey) {
    ToastScene s;
    s.open();
    std::vector<int> closed;
    // No frame is pumped between the three, so an entry can be replaced before it was ever built,
    // and its onClose still runs. Showing 1 closes 0 and showing 2 closes 1, which leaves 2 open
    // and the list at {0, 1}.
    for (int i = 0; i < 3; ++i)
        s.service.showAnimated({.contentBuilder = [](const CloseFunc&) { return make<SizedBox>({}); },
                                .groupKey = u"tip"_s,
                                .onlyOne = true,
                                .onClose = [&closed, i] { closed.push_back(i); }});
    // Another key without onlyOne: it neither closes the tip nor is closed by it.
    s.service.showAnimated(
        {.contentBuilder = [](const CloseFunc&) { return make<SizedBox>({}); }, .groupKey = u"other"_s});
    s.host.pumpAndSettle();
    EXPECT_EQ(s.service.groupCount(u"tip"_s), 1);
    EXPECT_EQ(s.service.groupCount(u"other"_s), 1);
    EXPECT_EQ(closed, (std::vector<int>{0, 1}));
}

TEST(Toast, LoadingShowsProgressBlocksInputAndClosesAll) {
    ToastScene s;
    int taps = 0;
    s.open();
    // The page counts taps over its whole area, and having no transition it is in place after one
    // pump.
    s.nav().push(makePageRoute(
        {.builder =
             [&](BuildContext&) { return make<GestureDetector>({.onTap = [&] { ++taps; }, .child = page(u"home"_s)}); },
         .transition = PageTransition::none}));
    s.host.pump();
    s.observer->log.clear();

    LoadingHandle first = s.service.showLoading({.text = u"wait"_s});
    // A second loading does not replace the first: both texts are shown, and 0.25 reads as 25%.
    LoadingHandle second = s.service.showLoading({.progress = 0.25});
    s.host.pump(300ms);
    EXPECT_EQ(s.texts(), (std::vector<QString>{u"wait"_s, u"25%"_s}));
    // The handle changes the indicator that is already open; one frame later it reads 50%.
    second.update(0.5);
    s.host.pump();
    EXPECT_EQ(s.texts().back(), u"50%"_s);
    // Near the corner, away from the indicators: the whole window is blocked, not just the part
    // they cover.
    s.host.tap({10, 10});
    EXPECT_EQ(taps, 0);

    s.service.closeAllLoading();
    // Both handles report closed before any frame is pumped, although the entries still have their
    // fade out to run.
    EXPECT_FALSE(first.isOpen());
    EXPECT_FALSE(second.isOpen());
    // One frame starts the fade out, 300 ms carry it through and the last frame removes the
    // entries.
    s.host.pump();
    s.host.pump(300ms);
    s.host.pump();
    EXPECT_EQ(s.service.entryCount(), 0);
    s.host.tap({10, 10});
    EXPECT_EQ(taps, 1);
    first.close();               // closing again does nothing
    LoadingHandle{}.update(0.3); // an inert handle only keeps the value
}

// A tap that shows a loading indicator (a request sent) blocks the taps that follow at once, before the next frame
// has built the indicator: a save pressed twice in quick succession is sent once. Once it closes, taps pass again.
TEST(Toast, LoadingBlocksInputFromTheMomentItIsShown) {
    ToastScene s;
    int taps = 0;
    LoadingHandle loading;
    s.open();
    s.nav().push(makePageRoute({.builder =
                                    [&](BuildContext&) {
                                        return make<GestureDetector>({.onTap =
                                                                          [&] {
                                                                              // Counts first and shows the loading second, so taps
                                                                              // tells how many taps reached the page.
                                                                              ++taps;
                                                                              loading = s.service.showLoading();
                                                                          },
                                                                      .child = page(u"home"_s)});
                                    },
                                .transition = PageTransition::none}));
    s.host.pump();
    const Offset at{10, 10};
    // The release of the first round shows the loading, and the next press follows with no pump
    // between. A block that began only with the built indicator would let that press through to
    // the page.
    for (int i = 0; i < 3; ++i) {
        s.host.pointerDown(at);
        s.host.pump(20ms);
        s.host.pointerUp();
    }
    s.host.pump();
    EXPECT_EQ(taps, 1);
    s.service.closeAllLoading();
    s.host.pumpAndSettle();
    s.host.tap(at);
    // This tap showed a loading again, which has to be closed before the text toast can be tried
    // on its own.
    EXPECT_EQ(taps, 2);
    s.service.closeAllLoading();
    s.host.pumpAndSettle();
    // A text toast lets the taps right after it through.
    s.service.showText({.text = u"saved"_s});
    s.host.pointerDown(at);
    s.host.pump(20ms);
    s.host.pointerUp();
    EXPECT_EQ(taps, 3);
}

// A wait that goes on shows what its caller gives for it (what is awaited, a way out) once its patience has run out,
// not before; one that ends in time never shows it.
TEST(Toast, ALongWaitShowsWhatItsCallerGivesForItAfterItsPatience) {
    // The same wait twice, once left open and once closed just before its patience ends.
    for (const bool endsInTime : {false, true}) {
        SCOPED_TRACE(endsInTime);
        ToastScene s;
        s.open();
        LoadingHandle loading = s.service.showLoading(
            {.patience = 5000ms, .overdue = [] { return make<Text>({.data = u"not answered yet"_s}); }});
        // 100 ms before the patience of 5000 ms runs out. The further 200 ms below bring the wait
        // to 5100 ms, past it.
        s.host.pump(4900ms);
        EXPECT_TRUE(s.texts().empty());
        // Closing must also cancel the pending overdue content, or it would appear 100 ms later
        // over a wait that has ended.
        if (endsInTime) loading.close();
        s.host.pump(200ms);
        s.host.pump();
        EXPECT_EQ(s.texts(), endsInTime ? std::vector<QString>{} : std::vector<QString>{u"not answered yet"_s});
        EXPECT_EQ(loading.isOpen(), !endsInTime);
    }
}

TEST(Toast, RouteChangeClosesWhatDoesNotCrossPages) {
    ToastScene s;
    s.open();
    LoadingHandle loading = s.service.showLoading();
    s.service.showText({.text = u"stays"_s});
    s.host.pump(300ms);
    s.nav().pushNamed(u"/next"_s);
    // Closed by the push itself, before any frame. The pumps that follow only let it fade out.
    EXPECT_FALSE(loading.isOpen());
    s.host.pump(300ms);
    s.host.pump();
    // Only 600 ms have passed in all, so the text toast is still within its 2 s and what remains
    // is not a matter of timing.
    EXPECT_EQ(s.service.entryCount(), 1);
    EXPECT_EQ(s.texts(), (std::vector<QString>{u"stays"_s}));
}

// A prompt belongs to the page it was shown over: a dialog over that page closing, or another page coming and going,
// leave it; the page leaving the navigator closes it (its application closed under it), as pushing a page that
// replaces the whole stack does.
TEST(Toast, APromptGoesWithThePageItWasShownOver) {
    // Three ways for the page to leave. Each case starts with the initial route at index 0 and
    // /app at index 1, with /app on top.
    const std::vector<std::pair<const char*, std::function<void(NavigatorState&)>>> leavings{
        {"popped", [](NavigatorState& n) { n.pop(); }},
        {"removed under a dialog",
         [](NavigatorState& n) {
             showGeneralDialog(n.context(), {.pageBuilder = [](BuildContext&, const AnimationRef<double>&) {
                                   return make<SizedBox>({.width = 10, .height = 10});
                               }});
             // Index 1 is /app, now under the dialog at index 2. The page goes although it is not
             // the top route, so watching pops alone would miss it.
             n.removeRoute(n.routes().at(1));
         }},
        {"replaced with the whole stack",
         [](NavigatorState& n) { n.pushNamedAndRemoveUntil(u"/signIn"_s, [](Route&) { return false; }); }},
    };
    for (const auto& [how, leave] : leavings) {
        SCOPED_TRACE(how);
        ToastScene s;
        s.open();
        s.nav().pushNamed(u"/app"_s);
        s.host.pumpAndSettle();
        int prompts = 0;
        // Both prompts share one counter and differ only in closeWithRoute. It is captured by
        // reference, so it must live until the last onClose has run.
        const auto prompt = [&s, &prompts](bool withRoute) {
            s.service.showAnimated({.contentBuilder = [](const CloseFunc&) { return make<Text>({.data = u"问"_s}); },
                                    .passThrough = false,
                                    .closeWithRoute = withRoute,
                                    .onClose = [&prompts] { ++prompts; }});
        };
        prompt(true);
        prompt(false);
        s.host.pumpAndSettle();
        // A dialog over the page, and a page over it, come and go.
        showGeneralDialog(s.nav().context(), {.pageBuilder = [](BuildContext&, const AnimationRef<double>&) {
                              return make<SizedBox>({.width = 10, .height = 10});
                          }});
        s.host.pumpAndSettle();
        // Ends the dialog and pushes the next page without a frame between them, so both changes
        // reach the service back to back.
        s.nav().pop();
        s.nav().pushNamed(u"/other"_s);
        s.host.pumpAndSettle();
        s.nav().pop();
        s.host.pumpAndSettle();
        // Neither the dialog nor the other page was the one the prompts were shown over, so both
        // are still open.
        EXPECT_EQ(s.service.entryCount(), 2);
        leave(s.nav());
        s.host.pumpAndSettle();
        // Exactly one close: the prompt bound to /app, and that one only once.
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(s.service.entryCount(), 1) << "the prompt that does not close with its page stays";
    }
}

TEST(Toast, AttachedViewSitsAtItsTargetAndClosesOnATapOutside) {
    ToastScene s;
    s.open();
    int inside = 0, closed = 0;
    // The target ends at y 120 and starts at x 20. With bottomRight the 80 by 40 menu lies
    // directly below it, left edges together, and covers x 20 to 100 and y 120 to 160.
    CloseFunc close = s.service.showAttached(
        {.attachedBuilder =
             [&](const CloseFunc&) {
                 return make<GestureDetector>(
                     {.onTap = [&] { ++inside; },
                      .child = make<SizedBox>({.key = valueKey(u"menu"_s),
                                               .width = 80,
                                               .height = 40,
                                               .child = make<ColoredBox>({.color = Colors::white})})});
             },
         .target = Rect::fromLTWH(20, 100, 60, 20),
         .preferDirection = PreferDirection::bottomRight,
         .onClose = [&] { ++closed; }});
    s.host.pumpAndSettle();
    EXPECT_EQ(s.host.globalRect(valueKey(u"menu"_s)), Rect::fromLTWH(20, 120, 80, 40));
    // Inside the menu: its own handler gets the tap and the view stays open. The next tap, at
    // (150, 250), is outside.
    s.host.tap({40, 140});
    s.host.pumpAndSettle();
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(closed, 0);
    s.host.tap({150, 250});
    s.host.pumpAndSettle();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(s.host.findElement(valueKey(u"menu"_s)), nullptr);
    // The close function may outlive its view; calling it late must not run onClose a second time.
    close(); // after it has gone
    EXPECT_EQ(closed, 1);
}

TEST(Toast, TapOutsideClosesOnRelease) {
    ToastScene s;
    s.open();
    int closed = 0;
    s.service.showAttached(
        {.attachedBuilder = [](const CloseFunc&) { return make<SizedBox>({.width = 10, .height = 10}); },
         .onClose = [&] { ++closed; }});
    s.host.pumpAndSettle();
    // Pressing and releasing are kept apart, with 500 ms between them, to show which of the two
    // closes the view.
    s.host.pointerDown({150, 250});
    s.host.pump(500ms);
    EXPECT_EQ(closed, 0); // held down: still open, so the pointer's targets stay
    s.host.pointerUp();
    s.host.pumpAndSettle();
    EXPECT_EQ(closed, 1);
}

TEST(Toast, KeepsClearOfTheKeyboard) {
    ToastScene s;
    s.open();
    s.service.showAnimated({.contentBuilder = [](const CloseFunc&) {
        // Aligned to the bottom, so the bar's lower edge shows directly how much height the toast
        // layer leaves.
        return make<Align>({.alignment = Alignment::bottomCenter(),
                            .child = make<SizedBox>({.key = valueKey(u"bar"_s), .width = 50, .height = 20})});
    }});
    s.host.pumpAndSettle();
    EXPECT_EQ(s.host.globalRect(valueKey(u"bar"_s)).bottom, 300);
    // Changes a copy of the current data, so everything but the bottom inset stays as it was. An
    // inset of 100 in a window 300 high moves the bar's lower edge to 200.
    MediaQueryData d = s.host.binding().mediaQueryData();
    d.viewInsets = EdgeInsets::fromLTRB(0, 0, 0, 100);
    s.host.setMediaQueryData(d);
    s.host.pump();
    EXPECT_EQ(s.host.globalRect(valueKey(u"bar"_s)).bottom, 200);
}

} // namespace
} // namespace navtest

namespace navtest {
namespace {

TEST(ToastLayer, EveryHostCarriesItsOwnServiceAndAnInnerLayerShowsNothingTwice) {
    // Taken before a host exists, to compare with the instance found once the host has gone.
    ToastService& program = ToastService::instance();
    {
        OffscreenHost host({300, 200});
        EXPECT_EQ(&ToastService::instance(), &host.toasts()) << "a host's service is the program's while it lives";
        // Wraps the root in a second layer of the service the host already displays. If both
        // layers showed its entries, the text would be found twice.
        host.setRoot(ToastService::instance().overlayBuilder(make<ColoredBox>({.color = Colors::white})));
        ToastService::instance().showText({.text = u"once"_s});
        host.pumpAndSettle();
        EXPECT_EQ(host.findElementsOfType<Text>().size(), 1u) << "the host's layer shows it; the inner one passes";
        // Never pumped or closed, so it is still open when the host is destroyed at the end of
        // this block.
        ToastService::instance().showText({.text = u"left open"_s});
    }
    EXPECT_EQ(&ToastService::instance(), &program);
    EXPECT_EQ(program.entryCount(), 0) << "a closed host's toasts never reach the next";
}

TEST(ToastLayer, ALayerThatReplacesAnotherTakesItsEntriesOver) {
    OffscreenHost host({300, 200});
    ToastService service;
    // The layer sits under a Padding here and under an Align later. The differing root type makes
    // the tree build a new layer instead of updating the old one.
    host.setRoot(make<Padding>({.child = service.overlayBuilder(make<ColoredBox>({.color = Colors::white}))}));
    service.showText({.text = u"kept"_s});
    host.pumpAndSettle();
    host.setRoot(make<Align>({.child = service.overlayBuilder(make<ColoredBox>({.color = Colors::white}))}));
    host.pumpAndSettle();
    // Exactly one text: the toast was neither lost with the old layer nor shown twice by the new
    // one.
    EXPECT_EQ(host.findElementsOfType<Text>().size(), 1u);
}

} // namespace
} // namespace navtest
