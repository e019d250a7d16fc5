#include "ScriptFixture.h"
#include "base/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A timer whose callback fails at every tick shows its failure once; the ticks after it are counted, with a line
// at 10, 100 and 1000 repeats, so that a failing 1 ms timer costs a count a tick instead of a toast.
TEST(RunBounds, ATimerFailingAtEveryTickIsReportedOnceThenCounted) {
    base::ManualClock clock;
    base::ClockOverride use(clock);
    ScriptApp app;
    app.load(u"var ok = 0;\nmain() { timer(1, (t, n) { throw 'x'; }); timer(0, (t, n) { missing(); });"
             u" timer(-5, (t, n) { ok = ok + 1; }); }"_s);
    app.call(u"main"_s);
    clock.advance(std::chrono::milliseconds(2000));
    // Once a frame: 125 ticks in 2 s.
    EXPECT_EQ(app.var(u"ok"_s).toInt(), 125);
    // Each failure is a log line or two and a red toast, once.
    EXPECT_EQ(app.host->toasts.size(), 2) << app.host->toasts.join(u'|').toStdString();
    QStringList counted;
    for (const QString& line : app.host->logs)
        if (line.startsWith(u"定时器回调重复出错"_s)) counted << line;
    EXPECT_EQ(counted,
              QStringList(
                  {u"定时器回调重复出错，同样的报告已略去 10 次"_s, u"定时器回调重复出错，同样的报告已略去 10 次"_s,
                   u"定时器回调重复出错，同样的报告已略去 100 次"_s, u"定时器回调重复出错，同样的报告已略去 100 次"_s}))
        << app.host->logs.join(u'|').toStdString();
    EXPECT_LE(app.host->logs.size(), 4 + 4);
}

// A thousand 1 ms timers run once each in a frame, not sixteen times, and a tap's task runs in the same frame; the
// tick each callback gets counts the milliseconds gone by.
TEST(RunBounds, AThousandShortTimersRunOnceAFrameAndLetATapThrough) {
    base::ManualClock clock;
    base::ClockOverride use(clock);
    ScriptApp app;
    app.load(u"var runs = 0; var lastTick = 0;\nmain() { var i = 0; while (i < 1000) {"
             u" timer(1, (t, n) { runs = runs + 1; lastTick = n; }); i = i + 1; } }"_s);
    app.call(u"main"_s);
    bool tapped = false;
    clock.post([&tapped] { tapped = true; });
    clock.advance(std::chrono::milliseconds(16));
    EXPECT_TRUE(tapped);
    EXPECT_EQ(app.var(u"runs"_s).toInt(), 1000);
    EXPECT_EQ(app.var(u"lastTick"_s).toInt(), 16);
}

} // namespace

namespace {

// Ends a run that would otherwise never end once the held time passes a minute, so that the test fails instead of
// hanging; the application is closed then.
class Backstop {
public:
    Backstop(HeldTimeClock& clock, ScriptApp& app)
        : state_(std::make_shared<State>(State{clock, app, clock.nowUs()})) {
        look(state_);
    }
    ~Backstop() { state_->stopped = true; }
    bool fired() const { return state_->fired; }

private:
    struct State {
        HeldTimeClock& clock;
        ScriptApp& app;
        std::int64_t startUs;
        bool fired = false;
        bool stopped = false;
    };
    static void look(const std::shared_ptr<State>& s) {
        base::currentClock().post([s] {
            if (s->stopped) return;
            if (s->clock.nowUs() - s->startUs > 60'000'000) {
                s->fired = true;
                s->app.lib->close();
                return;
            }
            look(s);
        });
    }
    std::shared_ptr<State> state_;
};

// A loop that never ends, in a handler that never waits, is stopped once it has run for the bound (5 s of its own
// time, however often it let the event loop turn) with one report that names the loop's line; the application
// answers its next event.
TEST(RunBounds, ARunawayLoopIsStoppedAfterItsBoundWithAReportNamingThePlace) {
    HeldTimeClock clock;
    clock.advanceOnEveryRead(std::chrono::microseconds(500));
    ScriptApp app;
    app.load(u"var spins = 0;\nonAppLoad() {\n  while (true) {\n    spins = spins + 1;\n  }\n}\nanswer() => 'here';"_s);
    const std::int64_t startUs = clock.nowUs();
    std::optional<Backstop> backstop;
    backstop.emplace(clock, app);
    app.call(u"onAppLoad"_s);
    const bool fired = backstop->fired();
    backstop.reset();
    ASSERT_FALSE(fired) << "the loop ran for a minute";
    const double ranS = double(clock.nowUs() - startUs) / 1e6;
    EXPECT_GE(ranS, 5);
    EXPECT_LT(ranS, 5.5);
    ASSERT_EQ(app.host->tipsSeen.size(), 1) << app.host->tipsSeen.join(u'|').toStdString();
    const QString report = app.host->tipsSeen[0];
    EXPECT_TRUE(report.startsWith(u"e|脚本运行超过5秒未返回，已停止\nwhile (true)"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(u"\"line\":5"_s)) << report.toStdString();
    EXPECT_GT(app.var(u"spins"_s).toInt(), 0);
    EXPECT_EQ(app.call(u"answer"_s).toString(), u"here"_s);
}

// The bound counts a run's time since it last waited for something: a run that computes for 4 s between waits
// goes on, as does a second run that takes turns with it.
TEST(RunBounds, TheBoundCountsTimeSinceTheRunLastWaited) {
    HeldTimeClock clock;
    clock.advanceOnEveryRead(std::chrono::microseconds(500));
    StaticTable extra;
    extra.emplace_back(u"wait"_s, hostFunction([](std::span<const base::Value>) {
                           base::Completer<base::Value> later;
                           base::currentClock().post([later] { later.complete(base::Value()); });
                           return base::Value(base::Ref<base::HostObject>(new PendingValue(later)));
                       }));
    extra.emplace_back(
        u"now"_s, hostFunction([&clock](std::span<const base::Value>) { return base::Value(clock.nowUs() / 1000); }));
    ScriptApp app(std::move(extra));
    app.load(uR"(
var parts = 0;
spin(ms) { var end = now() + ms; while (now() < end) {} }
work() {
  spin(4000);
  wait();
  spin(4000);
  wait();
  spin(4000);
  parts = 3;
}
)"_s);
    Backstop backstop(clock, app);
    app.call(u"work"_s);
    EXPECT_FALSE(backstop.fired());
    EXPECT_EQ(app.var(u"parts"_s).toInt(), 3);
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'|').toStdString();
}

// A run that takes more memory than its bound ends with a report; what it made goes with it, and the application
// answers its next event.
TEST(RunBounds, ARunPastItsMemoryBoundIsStoppedWithAReport) {
    HeldTimeClock clock;
    clock.advanceOnEveryRead(std::chrono::microseconds(500));
    ScriptApp app;
    app.lib->setRunLimits({.timeUs = 600'000'000, .memoryBytes = 64ll << 20});
    app.load(uR"(
var done = false;
grow() {
  var rows = {};
  var i = 0;
  while (i < 2000000) {
    rows[i] = 'row number $i of the table';
    i = i + 1;
  }
  done = true;
}
answer() => 'here';
)"_s);
    Backstop backstop(clock, app);
    app.call(u"grow"_s);
    EXPECT_FALSE(backstop.fired());
    EXPECT_FALSE(app.var(u"done"_s).toBool());
    ASSERT_EQ(app.host->tipsSeen.size(), 1) << app.host->tipsSeen.join(u'|').toStdString();
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(u"e|脚本占用内存超过64 MB，已停止\nwhile ("_s))
        << app.host->tipsSeen[0].toStdString();
    EXPECT_EQ(app.call(u"answer"_s).toString(), u"here"_s);
}

} // namespace
