#include "kit/material/InkWell.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/MouseRegion.h"

#include <gtest/gtest.h>

using namespace kit;
using std::chrono::milliseconds;

namespace {

struct Well {
    OffscreenHost host{{200, 200}};
    std::vector<std::string> log;

    void show(bool longPress = false, bool doubleTap = false) {
        InkResponse::Props p{.highlightColor = Colors::transparent, .splashColor = Colors::red};
        p.onTap = [this] { log.push_back("tap"); };
        if (longPress) p.onLongPress = [this] { log.push_back("long"); };
        if (doubleTap) p.onDoubleTap = [this] { log.push_back("double"); };
        p.child = make<SizedBox>({.width = 200, .height = 200});
        host.setRoot(make<ColoredBox>({.color = Colors::white, .child = make<InkWell>(std::move(p))}));
    }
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
    EXPECT_LT(later, std::hypot(180, 180));
    const QColor splash = w.host.pixel(25, 25);
    EXPECT_GT(splash.red(), 200);
    EXPECT_LT(splash.green(), 200);

    w.host.pointerUp();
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

TEST(InkWell, DisabledWellShowsNoInk) {
    OffscreenHost host({100, 100});
    host.setRoot(make<InkWell>({.splashColor = Colors::red, .child = make<SizedBox>({.width = 100, .height = 100})}));
    host.pointerDown({50, 50});
    host.pump(milliseconds(100));
    auto* s = dynamic_cast<InkResponseState*>(host.findElementsOfType<InkResponse>().at(0)->stateBase());
    EXPECT_EQ(s->splashCount(), 0u);
    host.pointerUp();
}

TEST(InkWell, HoverTint) {
    OffscreenHost host({100, 100});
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
