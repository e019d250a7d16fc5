/*
 * Checks an ink well's splash, highlight, hover tint and tap callbacks by feeding pointer events
 * to an offscreen host and moving its clock by hand. Pumps let time pass for timers and
 * animations; results are read from the state object, from pixels or from what the callbacks
 * recorded. The hold before a release and the wait after it decide which callback fires, so the
 * order of pointer calls and pumps is part of each case.
 */
#include "kit/material/InkWell.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/MouseRegion.h"

#include <gtest/gtest.h>

using namespace kit;
using std::chrono::milliseconds;

namespace {

// The handlers capture `this`, so a `Well` has to stay where it was built while its tree is alive.
struct Well {
    OffscreenHost host{{200, 200}};
    std::vector<std::string> log;

    void show(bool longPress = false, bool doubleTap = false) {
        // With the highlight transparent, a pixel shows the splash over white and nothing of the
        // pressed tint.
        InkResponse::Props p{.highlightColor = Colors::transparent, .splashColor = Colors::red};
        p.onTap = [this] { log.push_back("tap"); };
        if (longPress) p.onLongPress = [this] { log.push_back("long"); };
        if (doubleTap) p.onDoubleTap = [this] { log.push_back("double"); };
        p.child = make<SizedBox>({.width = 200, .height = 200});
        host.setRoot(make<ColoredBox>({.color = Colors::white, .child = make<InkWell>(std::move(p))}));
    }
    // Needs `show` first: with no well in the tree, `at(0)` throws.
    InkResponseState& state() {
        return *dynamic_cast<InkResponseState*>(host.findElementsOfType<InkResponse>().at(0)->stateBase());
    }
};

TEST(InkWell, SplashGrowsOnTheClockAndFadesAfterTheTap) {
    Well w;
    w.show();
    w.host.pointerDown({20, 20});
    w.host.pump();
    EXPECT_EQ(w.state().splashCount(), 1u);
    EXPECT_TRUE(w.state().highlighted());
    w.host.pump(milliseconds(100));
    const double early = w.state().splashRadius();
    w.host.pump(milliseconds(300));
    const double later = w.state().splashRadius();
    EXPECT_GT(early, 0);
    EXPECT_GT(later, early);
    // The distance from the press at (20, 20) to the far corner (200, 200) is about 254.6; 400 ms
    // into the press the splash has yet to reach it.
    EXPECT_LT(later, std::hypot(180, 180));
    const QColor splash = w.host.pixel(25, 25);
    // The pixel lies about 7 from the press, within the grown splash. Red over white leaves red
    // high and pulls green down, which tells a splash from bare background.
    EXPECT_GT(splash.red(), 200);
    EXPECT_LT(splash.green(), 200);

    w.host.pointerUp();
    // Without a double-tap handler the tap is logged at the release itself, before another pump.
    EXPECT_EQ(w.log, (std::vector<std::string>{"tap"}));
    EXPECT_FALSE(w.state().highlighted());
    w.host.pumpAndSettle();
    EXPECT_EQ(w.state().splashCount(), 0u);
    EXPECT_EQ(w.host.pixel(25, 25), QColor(Qt::white));
}

TEST(InkWell, CancelledTapFadesWithoutTapping) {
    Well w;
    w.show();
    w.host.pointerDown({20, 20});
    w.host.pump(milliseconds(50));
    w.host.pointerCancel();
    w.host.pumpAndSettle();
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(w.state().splashCount(), 0u);
}

TEST(InkWell, LongPressAndDoubleTap) {
    struct Case {
        const char* name;
        bool longPress, doubleTap;
        std::vector<std::pair<int, int>> taps; // (hold ms, wait ms after release)
        std::vector<std::string> expected;
    };
    // With a double-tap handler a single tap is held back until the wait for a second runs out:
    // 100 ms between taps still pairs them, 400 ms gives two taps.
    const std::vector<Case> cases{
        {"held past the timeout", true, false, {{600, 0}}, {"long"}},
        {"short press with a long-press handler", true, false, {{100, 0}}, {"tap"}},
        {"two quick taps", false, true, {{20, 100}, {20, 400}}, {"double"}},
        {"two slow taps", false, true, {{20, 400}, {20, 400}}, {"tap", "tap"}},
    };
    for (const Case& c : cases) {
        Well w;
        w.show(c.longPress, c.doubleTap);
        for (auto [hold, wait] : c.taps) {
            w.host.pointerDown({50, 50});
            w.host.pump(milliseconds(hold));
            w.host.pointerUp();
            w.host.pump(milliseconds(wait));
        }
        EXPECT_EQ(w.log, c.expected) << c.name;
    }
}

// A callback may replace the whole tree, taking the well, its props and the callback itself away while it runs.
TEST(InkWell, ACallbackThatReplacesTheTreeRunsToItsEnd) {
    using Replace = std::function<void()>;
    struct Case {
        const char* name;
        std::function<void(InkResponse::Props&, const Replace&)> bind;
        std::vector<std::pair<int, int>> taps; // (hold ms, wait ms after release)
    };
    const std::vector<Case> cases{
        {"tap", [](InkResponse::Props& p, const Replace& r) { p.onTap = r; }, {{20, 0}}},
        {"double tap",
         [](InkResponse::Props& p, const Replace& r) {
             p.onTap = [] {};
             p.onDoubleTap = r;
         },
         {{20, 100}, {20, 400}}},
        {"tap after the double tap's wait",
         [](InkResponse::Props& p, const Replace& r) {
             p.onTap = r;
             p.onDoubleTap = [] {};
         },
         {{20, 400}}},
        {"long press",
         [](InkResponse::Props& p, const Replace& r) {
             p.onTap = [] {};
             p.onLongPress = r;
         },
         {{600, 0}}},
        {"tap down, with a long press to arm",
         [](InkResponse::Props& p, const Replace& r) {
             p.onTapDown = [r](const TapDownDetails&) { r(); };
             p.onLongPress = [] {};
         },
         {{20, 0}}},
        {"highlight",
         [](InkResponse::Props& p, const Replace& r) {
             p.onTap = [] {};
             p.onHighlightChanged = [r](bool) { r(); };
         },
         {{20, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OffscreenHost host({200, 200});
        int replaced = 0;
        // Counts after the replacement, from a callback whose well is gone by then.
        const Replace replace = [&host, &replaced] {
            host.setRoot(make<ColoredBox>({}));
            // The captured references live in the closure, so reaching `replaced` after `setRoot`
            // depends on the running callback being kept alive.
            ++replaced;
        };
        InkResponse::Props p{.splashColor = Colors::red};
        c.bind(p, replace);
        p.child = make<SizedBox>({.width = 200, .height = 200});
        host.setRoot(make<InkWell>(std::move(p)));
        for (auto [hold, wait] : c.taps) {
            host.pointerDown({50, 50});
            host.pump(milliseconds(hold));
            host.pointerUp();
            host.pump(milliseconds(wait));
        }
        // One call in each case: after the swap, the release and later pumps meet a tree without a
        // well, so the highlight case gets no second call for its end.
        EXPECT_EQ(replaced, 1);
        EXPECT_TRUE(host.errors().empty());
    }
}

TEST(InkWell, DisabledWellShowsNoInk) {
    OffscreenHost host({100, 100});
    // No callback is set, which leaves the well disabled; a splash colour alone does not enable
    // it.
    host.setRoot(make<InkWell>({.splashColor = Colors::red, .child = make<SizedBox>({.width = 100, .height = 100})}));
    host.pointerDown({50, 50});
    host.pump(milliseconds(100));
    auto* s = dynamic_cast<InkResponseState*>(host.findElementsOfType<InkResponse>().at(0)->stateBase());
    EXPECT_EQ(s->splashCount(), 0u);
    host.pointerUp();
}

TEST(InkWell, HoverTint) {
    OffscreenHost host({100, 100});
    // Built on the host's binding before the hover, and declared after the host so that it is
    // destroyed first.
    MouseTracker tracker(host.binding());
    host.setRoot(make<ColoredBox>(
        {.color = Colors::white,
         .child = make<InkWell>(
             {.hoverColor = Colors::blue, .onTap = [] {}, .child = make<SizedBox>({.width = 100, .height = 100})})}));
    host.hover({50, 50});
    host.pump();
    EXPECT_EQ(host.pixel(10, 10), Colors::blue.toQColor());
}

} // namespace
