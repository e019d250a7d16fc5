#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <chrono>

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
