#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

// A loop whose every iteration costs a few milliseconds still lets the event loop turn within a few iterations,
// so the window keeps painting and a close is heard.
TEST(Turns, ALoopWithACostlyBodyLetsTheEventLoopTurnSoon) {
    HeldTimeClock clock;
    StaticTable extra;
    extra.emplace_back(u"work"_s, hostFunction([&clock](std::span<const base::Value>) {
                           clock.advance(std::chrono::milliseconds(2));
                           return base::Value();
                       }));
    ScriptApp app(std::move(extra));
    app.load(uR"(
var i = 0;
main() {
  while (i < 200) {
    work();
    i = i + 1;
  }
}
)"_s);
    int turnedAt = -1;
    base::currentClock().post([&] { turnedAt = static_cast<int>(app.var(u"i"_s).toInt()); });
    app.call(u"main"_s);
    EXPECT_GE(turnedAt, 0);
    EXPECT_LT(turnedAt, 100) << "the loop ran " << turnedAt << " costly iterations without a turn";
}

// A loop whose body costs 6 ms (a large copy) in one host call still lets the window turn at frame rate: time is
// read again after costly host calls, not only every few iterations. A 10 ms frame timer, made of the turns the
// run lets happen, then ticks about every other frame.
TEST(Turns, ACostlyLoopBodyLetsAFrameTimerTickAtFrameRate) {
    using std::chrono::milliseconds;
    HeldTimeClock clock;
    StaticTable extra;
    extra.emplace_back(u"copyMany"_s, hostFunction([&clock](std::span<const base::Value>) {
                           clock.advance(milliseconds(6));
                           return base::Value();
                       }));
    ScriptApp app(std::move(extra));
    // About 2 s of held time.
    app.load(u"var i = 0;\nmain() { while (i < 334) { copyMany(); i = i + 1; } }"_s);
    struct Frames {
        bool stopped = false;
        std::int64_t lastTurnUs = 0;
        std::int64_t lastTickUs = 0;
        std::int64_t longestGapUs = 0;
        int ticks = 0;
    };
    auto frames = std::make_shared<Frames>();
    frames->lastTurnUs = frames->lastTickUs = clock.nowUs();
    std::function<void()> frame = [frames, &clock, &frame] {
        if (frames->stopped) return;
        const std::int64_t now = clock.nowUs();
        frames->longestGapUs = std::max(frames->longestGapUs, now - frames->lastTurnUs);
        frames->lastTurnUs = now;
        if (now - frames->lastTickUs >= 10'000) {
            ++frames->ticks;
            frames->lastTickUs = now;
        }
        base::currentClock().post(frame);
    };
    base::currentClock().post(frame);
    app.call(u"main"_s);
    frames->stopped = true;
    EXPECT_EQ(app.var(u"i"_s).toInt(), 334);
    EXPECT_LE(frames->longestGapUs, 20'000) << "the window waited " << frames->longestGapUs / 1000 << " ms";
    EXPECT_GE(frames->ticks, 90) << "a 10 ms timer ticked " << frames->ticks << " times in 2 s";
}
