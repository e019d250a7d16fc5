#include "ScriptFixture.h"
#include "base/Clock.h"
#include "norm/TqNorm.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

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

namespace {

// The held time a run computes for, at every read of the clock.
constexpr std::chrono::microseconds kPerRead(500);

QString tipsText(const ScriptApp& app) {
    return app.host->tipsSeen.join(u'|');
}

// A periodic timer whose callback never ends is stopped once, with its timer: the next tick would be stuck again.
// The timer beside it keeps its ticks, one call each.
TEST(RunBounds, APeriodicTimerStoppedAsARunawayStopsForGoodWithOneReport) {
    ManualSpanClock clock(kPerRead);
    ScriptApp app;
    app.load(u"var beside = 0; var lastTick = 0;\nmain() {\n  timer(1000, (t, n) {\n    while (true) {}\n  });\n"
             u"  timer(500, (t, n) { beside = beside + 1; lastTick = n; });\n}"_s);
    app.call(u"main"_s);
    clock.advance(std::chrono::seconds(20));
    ASSERT_EQ(app.host->tipsSeen.size(), 1) << tipsText(app).toStdString();
    const QString report = app.host->tipsSeen[0];
    EXPECT_TRUE(report.startsWith(u"e|脚本运行超过5秒未返回，已停止\nwhile (true)"_s)) << report.toStdString();
    EXPECT_TRUE(report.endsWith(u"\n定时器已停止，不再触发"_s)) << report.toStdString();
    EXPECT_EQ(app.lib->timerCount(), 1u);
    EXPECT_EQ(app.var(u"beside"_s).toInt(), 40);
    EXPECT_EQ(app.var(u"lastTick"_s).toInt(), 40);
}

// Runs stuck side by side share the one bound however many they are: a thousand stuck 1 ms timers, or the row
// events of one list build, stop together with one report once their processor time adds up to it, and the
// application answers the next event. Each run counts only its own calls, so that none fails with a depth report.
struct SideBySide {
    const char* name;
    const char16_t* source;
    // Starts the runs, which go on as the clock is advanced.
    std::function<std::vector<QCoro::Task<base::Value>>(ScriptApp&)> start;
};

TEST(RunBounds, RunsStuckSideBySideShareTheBoundAndStopWithOneReport) {
    const SideBySide cases[] = {
        {"a thousand 1 ms timers",
         u"main() { var i = 0; while (i < 1000) { timer(1, (t, n) { while (true) {} }); i = i + 1; } }\n"
         u"answer() => 'here';",
         [](ScriptApp& app) {
             std::vector<QCoro::Task<base::Value>> runs;
             runs.push_back(runEvent(app.lib, app.lib->read(u"main"_s), {}));
             return runs;
         }},
        {"the row events of a 50-row build", u"onRow(i) { while (true) {} }\nanswer() => 'here';",
         [](ScriptApp& app) {
             std::vector<QCoro::Task<base::Value>> runs;
             for (int i = 0; i < 50; ++i)
                 runs.push_back(runEvent(app.lib, app.lib->read(u"onRow"_s), {base::Value(i)}));
             return runs;
         }},
    };
    for (const SideBySide& c : cases) {
        SCOPED_TRACE(c.name);
        ManualSpanClock clock(kPerRead);
        ScriptApp app;
        app.load(QString::fromUtf16(c.source));
        const std::int64_t startUs = clock.spentUs();
        const std::vector<QCoro::Task<base::Value>> runs = c.start(app);
        clock.advance(std::chrono::milliseconds(100));
        for (const QCoro::Task<base::Value>& run : runs)
            EXPECT_TRUE(run.isReady());
        ASSERT_EQ(app.host->tipsSeen.size(), 1) << tipsText(app).left(2000).toStdString();
        EXPECT_TRUE(app.host->tipsSeen[0].startsWith(u"e|脚本运行超过5秒未返回，已停止\nwhile (true)"_s))
            << app.host->tipsSeen[0].toStdString();
        // The bound and a little, not a slice for each stuck run besides (a thousand slices are 16 s).
        EXPECT_LT(clock.spentUs() - startUs, 8'000'000);
        EXPECT_EQ(app.lib->timerCount(), 0u);
        EXPECT_EQ(app.call(u"answer"_s).toString(), u"here"_s);
        EXPECT_EQ(evalDepth(), 0);
    }
}

// A timer whose call computes on across turns of the event loop is not called again until that call ends: other
// timers and input get their turns instead of a pile of calls of the one timer.
TEST(RunBounds, ATimerWhoseCallComputesIsNotCalledAgainUntilItEnds) {
    HeldTimeClock clock;
    clock.advanceOnEveryRead(std::chrono::microseconds(10));
    ScriptApp app;
    app.lib->setRunLimits({.timeUs = 600'000'000});
    app.load(u"var calls = 0; var beside = 0; var callsMeanwhile = 0;\nmain() {\n"
             u"  timer(0, (t, n) { calls = calls + 1; while (beside < 3) {} });\n"
             u"  timer(30, (t, n) { beside = beside + 1; if (beside == 3) { callsMeanwhile = calls; } });\n}"_s);
    Backstop backstop(clock, app);
    app.call(u"main"_s);
    ASSERT_TRUE(testsupport::spinUntil([&] { return app.var(u"beside"_s).toInt() >= 3 || backstop.fired(); }));
    EXPECT_FALSE(backstop.fired());
    // While the first call computed, until the third tick beside it let it end.
    EXPECT_EQ(app.var(u"callsMeanwhile"_s).toInt(), 1);
    app.lib->close();
}

// A sound script that computes for less than the bound is not stopped however long the machine takes for it: the
// bound counts the processor time the thread spends, not the time that passes.
TEST(RunBounds, TheBoundCountsTheScriptsProcessorTimeNotTheTimeThatPasses) {
    ManualSpanClock clock(kPerRead);
    ScriptApp app;
    app.load(u"var done = false;\nwork() { var i = 0; while (i < 80000) { i = i + 1; } done = true; }"_s);
    // Half of what passes is the machine's other work: the run itself computes for less than its bound.
    struct HalfBusy final : base::Clock {
        explicit HalfBusy(ManualSpanClock& held)
            : held(held) {}
        ManualSpanClock& held;
        mutable std::int64_t extra = 0;
        std::int64_t nowMs() const override { return held.nowMs(); }
        std::int64_t nowUs() const override { return held.nowUs(); }
        std::int64_t steadyUs() const override { return held.steadyUs() + (extra += kPerRead.count()); }
        std::int64_t threadCpuUs() const override { return held.threadCpuUs(); }
        base::TimerHandle singleShot(std::chrono::milliseconds d, Task t) override { return held.singleShot(d, t); }
        base::TimerHandle periodic(std::chrono::milliseconds i, PeriodicTask t) override { return held.periodic(i, t); }
    } halfBusy(clock);
    const base::ClockOverride use(halfBusy);
    app.lib->setRunLimits({.timeUs = 4'000'000});
    const QCoro::Task<base::Value> run = runEvent(app.lib, app.lib->read(u"work"_s), {});
    clock.advance(std::chrono::milliseconds(0));
    EXPECT_TRUE(run.isReady());
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << tipsText(app).toStdString();
    EXPECT_TRUE(app.var(u"done"_s).toBool());
}

// A text doubled again and again stops before it passes the run's memory bound, not once it has.
TEST(RunBounds, ATextDoubledAgainAndAgainStopsBeforeItPassesTheBound) {
    ManualSpanClock clock(kPerRead);
    ScriptApp app;
    app.lib->setRunLimits({.timeUs = 600'000'000, .memoryBytes = 64ll << 20});
    app.load(u"var s = 'x';\ngrow() { while (true) { s = s + s; } }"_s);
    const QCoro::Task<base::Value> run = runEvent(app.lib, app.lib->read(u"grow"_s), {});
    clock.advance(std::chrono::milliseconds(0));
    EXPECT_TRUE(run.isReady());
    ASSERT_EQ(app.host->tipsSeen.size(), 1) << tipsText(app).toStdString();
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(u"e|脚本占用内存超过64 MB，已停止"_s)) << tipsText(app).toStdString();
    // The last text made, two bytes a character, and the one refused would have been twice it.
    EXPECT_LE(app.var(u"s"_s).toString().size() * 2, 64ll << 20);
}

// What an application keeps from run to run has a bound too: a 1 ms timer that keeps a text of a million
// characters at every tick stops, with the application's scripts, once it keeps more than the bound.
TEST(RunBounds, AnApplicationThatKeepsMoreThanItsBoundHasItsScriptsStopped) {
    ManualSpanClock clock(kPerRead);
    ScriptApp app;
    app.lib->setRunLimits({.keptBytes = 64ll << 20});
    app.load(
        u"var kept = []; var ticks = 0;\nmain() { timer(1, (t, n) { ticks = ticks + 1; listAdd(kept, 'x' * 1000000); }); }"_s);
    app.call(u"main"_s);
    clock.advance(std::chrono::seconds(4));
    ASSERT_EQ(app.host->tipsSeen.size(), 1) << tipsText(app).toStdString();
    EXPECT_EQ(app.host->tipsSeen[0], u"e|应用的脚本占用内存超过64 MB，脚本已全部停止"_s);
    EXPECT_EQ(app.lib->timerCount(), 0u);
    // 2 MB a tick: past 64 MB after about 32 ticks, far below the 250 of 4 s.
    EXPECT_LT(app.var(u"ticks"_s).toInt(), 64);
}

} // namespace

namespace {

// An async function, or its callback, stopped for its bound leaves its report in the in-app log, as every failure
// that nobody waits for does; neither is silent.
TEST(RunBounds, AnAsyncFunctionOrCallbackStoppedForItsBoundIsReportedInTheInAppLog) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {"the function", u"main() { async(() { while (true) {} }, null, null); }"},
        {"its callback", u"main() { async(() => 1, (r) { while (true) {} }, null); }"},
    };
    for (const auto& [name, source] : cases) {
        SCOPED_TRACE(name);
        TqNorm::clearPrintLog();
        HeldTimeClock clock;
        clock.advanceOnEveryRead(kPerRead);
        ScriptApp app;
        app.load(QString::fromUtf16(source));
        Backstop backstop(clock, app);
        app.call(u"main"_s);
        const auto newest = [] {
            const TqNorm::LogList log = TqNorm::printLogList();
            return log->empty() ? QString() : base::textForm(log->front().log);
        };
        ASSERT_TRUE(testsupport::spinUntil([&] { return !newest().isEmpty() || backstop.fired(); }));
        EXPECT_FALSE(backstop.fired());
        EXPECT_TRUE(newest().startsWith(u"拦截到错误\r\n脚本运行超过5秒未返回，已停止\nwhile (true)"_s))
            << newest().toStdString();
        EXPECT_EQ(TqNorm::printLogList()->front().color, logColor::red);
    }
}

} // namespace
