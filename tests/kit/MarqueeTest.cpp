// The ticker line's timing (start delay, speed-up, linear phase, slow-down, pauses, rounds, direction) and its view
// moving on the clock.
#include "kit/marquee/Marquee.h"

#include "kit/host/OffscreenHost.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;

namespace {

Duration ms(int n) {
    return std::chrono::milliseconds(n);
}

} // namespace

TEST(MarqueeTiming, PhasesOfACycle) {
    // A period of 100 at 50 px/s: two seconds a cycle when nothing speeds up or pauses.
    const double period = 100;
    struct Case {
        const char* what;
        MarqueeProps props;
        int atMs;
        double offset;
        bool scrolling;
        int rounds;
    };
    const MarqueeProps plain{.velocity = 50};
    const Case cases[] = {
        {"at once", plain, 0, 0, true, 0},
        {"linear", plain, 1000, 50, true, 0},
        {"next cycle", plain, 2500, 25, true, 1},
        {"start delay", {.velocity = 50, .startAfter = ms(1000)}, 500, 0, false, 0},
        {"after the delay", {.velocity = 50, .startAfter = ms(1000)}, 1500, 25, true, 0},
        {"other way", {.velocity = -50}, 1000, -50, true, 0},
        {"pause rests", {.velocity = 50, .pauseAfterRound = ms(1000)}, 2500, 0, false, 0},
        {"after the pause", {.velocity = 50, .pauseAfterRound = ms(1000)}, 3500, 25, true, 1},
        {"two rounds stop", {.velocity = 50, .numberOfRounds = 2}, 4100, 0, false, 2},
        {"no rounds never move", {.velocity = 50, .numberOfRounds = 0}, 100, 0, false, 0},
        {"zero speed rests", {.velocity = 0}, 1000, 0, false, 0},
        // A linear speed-up of one second covers 25 px (half what full speed would), the linear phase follows.
        {"speed-up",
         {.velocity = 50, .accelerationDuration = ms(1000), .accelerationCurve = Curves::linear},
         500,
         12.5,
         true,
         0},
        {"after the speed-up",
         {.velocity = 50, .accelerationDuration = ms(1000), .accelerationCurve = Curves::linear},
         1500,
         50,
         true,
         0},
        // The slow-down mirrors it at the end: 25 px over the last second, a cycle of 2.5 s.
        {"slow-down",
         {.velocity = 50, .decelerationDuration = ms(1000), .decelerationCurve = Curves::linear},
         2000,
         87.5,
         true,
         0},
        {"after the slow-down",
         {.velocity = 50, .decelerationDuration = ms(1000), .decelerationCurve = Curves::linear},
         2600,
         5,
         true,
         1},
    };
    for (const auto& c : cases) {
        const MarqueePosition at = marqueePositionAt(c.props, period, ms(c.atMs));
        EXPECT_NEAR(at.offset, c.offset, 1e-6) << c.what;
        EXPECT_EQ(at.scrolling, c.scrolling) << c.what;
        EXPECT_EQ(at.roundsDone, c.rounds) << c.what;
    }
    EXPECT_FALSE(marqueePositionAt(plain, 0, ms(1000)).scrolling) << "an empty line rests";
}

TEST(MarqueeView, MovesOnTheClockAndStopsAfterItsRounds) {
    OffscreenHost host({200, 40});
    const auto build = [](std::optional<int> rounds) {
        return make<Align>({.alignment = Alignment::topLeft(),
                            .child = make<SizedBox>(
                                {.width = 200,
                                 .child = make<Marquee>({.text = QStringLiteral("████"),
                                                         .style = TextStyle{.color = Colors::black, .fontSize = 20},
                                                         .blankSpace = 200,
                                                         .velocity = 100,
                                                         .numberOfRounds = rounds})})});
    };
    host.setRoot(build(std::nullopt));
    host.pump();
    // The line is centred across its axis; the view has no background, so a covered pixel is an opaque one.
    auto darkAt = [&](double x) { return host.pixel(x, 20).alpha() > 128; };
    ASSERT_TRUE(darkAt(10));
    // A second later the line has moved 100 px to the left: the start is blank, the text came in from the right.
    host.pump(1s);
    host.pump();
    EXPECT_FALSE(darkAt(10));
    EXPECT_TRUE(host.errors().empty());

    OffscreenHost once({200, 40});
    once.setRoot(build(1));
    once.pump();
    for (int i = 0; i < 20; ++i)
        once.pump(500ms);
    // After its one round the line rests where it started, and no frame is asked for any more.
    EXPECT_GT(once.pixel(10, 20).alpha(), 128);
    EXPECT_FALSE(once.hasScheduledFrame());
}
