/*
 * Pins down how timers behave on each clock: in what order they fire, what time they see, how they
 * are cancelled, and what happens when one throws. Most tests start timers whose callbacks append
 * to a local vector, move a ManualClock forward, and compare the vector with the expected
 * sequence. Time on that clock stands still between the calls that advance it, so the expected
 * values are exact. The Qt clock needs a running event loop instead, which a timer callback has to
 * quit.
 */
#include "base/Clock.h"
#include "base/Uncaught.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using base::ManualClock;

TEST(ManualClock, FiresDueTimersInOrderOfDueTimeThenStart) {
    ManualClock clock;
    std::vector<std::string> fired;
    // The inner lambda copies the name, because the parameter is gone when the timer fires, and
    // refers to the vector.
    auto log = [&](std::string name) { return [&fired, name] { fired.push_back(name); }; };
    clock.singleShot(30ms, log("c30"));
    clock.singleShot(10ms, log("a10"));
    clock.singleShot(10ms, log("b10"));
    clock.singleShot(0ms, log("zero"));
    // A negative delay counts as due now and does not jump ahead: it fires after "zero", which was
    // started before it.
    clock.singleShot(-5ms, log("negative"));
    clock.singleShot(31ms, log("late"));
    EXPECT_TRUE(fired.empty());
    // The end of the span is included: c30 fires at exactly 30 ms, while the timer at 31 ms stays
    // pending.
    clock.advance(30ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"zero", "negative", "a10", "b10", "c30"}));
    EXPECT_EQ(clock.pendingCount(), 1);
}

TEST(ManualClock, TimeAdvancesToEachTimerAsItFires) {
    ManualClock clock(1000);
    std::vector<std::int64_t> seen;
    clock.singleShot(5ms, [&] { seen.push_back(clock.nowMs()); });
    clock.singleShot(7ms, [&] { seen.push_back(clock.nowMs()); });
    // While a callback runs, the clock shows that timer's due time, 1000 + 5 and 1000 + 7, and not
    // the end of the advance at 1020.
    clock.advance(20ms);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1005, 1007}));
    EXPECT_EQ(clock.nowMs(), 1020);
    EXPECT_EQ(clock.nowUs(), 1020000);
    // 1,020,000 + 1,500 gives 1,021,500 µs; the milliseconds are cut to 1021, not rounded.
    clock.advance(1500us);
    EXPECT_EQ(clock.nowUs(), 1021500);
    EXPECT_EQ(clock.nowMs(), 1021);
}

TEST(ManualClock, TimersStartedByAFiringTimerFireInTheSameAdvanceWhenDue) {
    ManualClock clock;
    std::vector<std::string> fired;
    // New delays count from the 10 ms at which this callback runs. The posted task is due at 10,
    // ahead of other12 at 12, and inner+5 at 15, all within the first advance to 20. inner+50 is
    // due at 60, where the second advance ends.
    clock.singleShot(10ms, [&] {
        fired.push_back("outer");
        clock.post([&] { fired.push_back("posted"); });
        clock.singleShot(5ms, [&] { fired.push_back("inner+5"); });
        clock.singleShot(50ms, [&] { fired.push_back("inner+50"); });
    });
    clock.singleShot(12ms, [&] { fired.push_back("other12"); });
    clock.advance(20ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"outer", "posted", "other12", "inner+5"}));
    clock.advance(40ms);
    EXPECT_EQ(fired.back(), "inner+50");
}

TEST(ManualClock, PeriodicTimersTickUntilCancelled) {
    ManualClock clock;
    std::vector<std::int64_t> ticks;
    base::TimerHandle handle = clock.periodic(600ms, [&](const base::TimerHandle& h) {
        ticks.push_back(h.tick());
        // A timer may cancel itself from its own callback, through the handle it is given.
        if (h.tick() == 3) h.cancel();
    });
    // Ticks fall due at 600, 1200 and 1800 ms, so this stops one millisecond before the third.
    clock.advance(1799ms);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1, 2}));
    EXPECT_TRUE(handle.isActive());
    clock.advance(10min);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_FALSE(handle.isActive());
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(ManualClock, CancelledAndScopedTimersDoNotFire) {
    ManualClock clock;
    int fired = 0;
    auto handle = clock.singleShot(30min, [&] { ++fired; });
    EXPECT_TRUE(handle.isActive());
    handle.cancel();
    EXPECT_FALSE(handle.isActive());
    {
        base::ScopedTimer scoped = clock.singleShot(60s, [&] { ++fired; });
        // The move hands the timer over: it stays active in moved, and the end of the block
        // cancels it long before its 60 s.
        base::ScopedTimer moved = std::move(scoped);
        EXPECT_TRUE(moved.isActive());
    }
    // A timer cancelled by an earlier one in the same advance stays silent.
    base::TimerHandle later = clock.singleShot(20ms, [&] { ++fired; });
    clock.singleShot(10ms, [&] { later.cancel(); });
    clock.advance(2h);
    EXPECT_EQ(fired, 0);

    auto once = clock.singleShot(1ms, [&] { ++fired; });
    clock.advance(1ms);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(once.isActive());
    // The handle still tells the number of firings after the timer is done.
    EXPECT_EQ(once.tick(), 1);
}

// What a loop that sleeps between frames waits for: the next timer's due time, none without timers.
TEST(ManualClock, TellsTheTimeUntilTheNextTimerFallsDue) {
    ManualClock clock;
    EXPECT_FALSE(clock.untilNextDue());
    auto later = clock.singleShot(30ms, [] {});
    // Dropping the returned handle does not cancel the timer, unlike the end of a ScopedTimer; the
    // checks below count on it still running.
    clock.periodic(50ms, [](const base::TimerHandle&) {});
    EXPECT_EQ(clock.untilNextDue(), std::chrono::microseconds(30ms));
    clock.advance(20ms);
    EXPECT_EQ(clock.untilNextDue(), std::chrono::microseconds(10ms));
    // At 20 ms, without the timer due at 30, the periodic one at 50 is next, 30 ms away. Once it
    // has ticked at 50, its next tick is a full period off.
    later.cancel();
    EXPECT_EQ(clock.untilNextDue(), std::chrono::microseconds(30ms));
    clock.advance(30ms);
    EXPECT_EQ(clock.untilNextDue(), std::chrono::microseconds(50ms));
    clock.post([] {});
    EXPECT_EQ(clock.untilNextDue(), std::chrono::microseconds(0));
}

TEST(Clock, OverrideReplacesTheCurrentClockForItsLifetime) {
    base::Clock* before = &base::currentClock();
    {
        ManualClock manual;
        // Declared after the clock, so it is destroyed first and the current clock does not refer
        // to a dead object.
        base::ClockOverride use(manual);
        EXPECT_EQ(&base::currentClock(), &manual);
        EXPECT_EQ(base::currentClock().nowMs(), ManualClock::kDefaultStartMs);
    }
    EXPECT_EQ(&base::currentClock(), before);
}

TEST(QtClock, RunsTimersOnTheEventLoop) {
    base::QtClock clock;
    std::vector<std::string> fired;
    QEventLoop loop;
    clock.post([&] { fired.push_back("posted"); });
    auto cancelled = clock.singleShot(1ms, [&] { fired.push_back("cancelled"); });
    cancelled.cancel();
    clock.periodic(1ms, [&](const base::TimerHandle& h) {
        fired.push_back("tick");
        if (h.tick() == 2) {
            h.cancel();
            loop.quit();
        }
    });
    loop.exec();
    EXPECT_EQ(fired, (std::vector<std::string>{"posted", "tick", "tick"}));
    EXPECT_GT(clock.nowMs(), ManualClock::kDefaultStartMs);
    // The two readings are taken one after the other, hence the tolerance of a second; the check
    // is that both count from the same starting point.
    EXPECT_NEAR(static_cast<double>(clock.nowUs() / 1000), static_cast<double>(clock.nowMs()), 1000.0);
}

// A timer whose task throws reports the error and the loop goes on with the next timers, on both clocks.
TEST(Clock, ATimerThatThrowsIsReportedAndTheOthersStillFire) {
    std::vector<std::string> reports;
    // The handler refers to the local reports, so the previous one has to be put back before this
    // test returns.
    const auto previous = base::setUncaughtHandler([&](std::exception_ptr e, const QString& where) {
        reports.push_back(where.toStdString() + ": " + base::describeError(e).toStdString());
    });
    std::vector<std::string> fired;
    {
        base::QtClock clock;
        QEventLoop loop;
        clock.post([] { throw std::runtime_error("boom"); });
        clock.periodic(1ms, [](const base::TimerHandle& h) {
            // Throws on the first tick alone, so there is one report from this timer however many
            // ticks come before the loop quits at 5 ms.
            if (h.tick() == 1) throw QStringLiteral("tick failed");
        });
        clock.singleShot(5ms, [&] {
            fired.push_back("after");
            loop.quit();
        });
        loop.exec();
    }
    {
        ManualClock clock;
        // An int carries no message, so the report falls back to "unknown error"; the
        // std::exception and the QString thrown above keep their text.
        clock.singleShot(1ms, [] { throw 42; });
        clock.singleShot(2ms, [&] { fired.push_back("manual"); });
        clock.advance(3ms);
    }
    base::setUncaughtHandler(previous);
    EXPECT_EQ(fired, (std::vector<std::string>{"after", "manual"}));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], "a timer: boom");
    EXPECT_EQ(reports[1], "a timer: tick failed");
    EXPECT_EQ(reports[2], "a timer: unknown error");
}

// A headless run's clock: frames and timers on the manual clock, which stands still while a computation runs; the
// thread's processor time goes on, so that a script that never ends is stopped there as in a window. The wait is on
// the processor clock moving, however long the machine takes for it.
TEST(MachineSpanClock, KeepsTheManualTimeAndTimersAndTheThreadsProcessorTime) {
    ManualClock manual;
    base::MachineSpanClock clock(manual);
    EXPECT_EQ(clock.nowUs(), manual.nowUs());
    bool fired = false;
    // Started through the wrapper but held by the manual clock: it fires when manual is advanced
    // below.
    clock.singleShot(10ms, [&fired] { fired = true; });
    const std::int64_t startCpu = clock.threadCpuUs();
    const std::int64_t startNow = clock.nowUs();
    // Busy work, because a sleeping thread uses no processor time and the loop would not end by
    // its own doing; volatile keeps the additions from being optimized away.
    volatile std::uint64_t spin = 0;
    while (clock.threadCpuUs() == startCpu)
        spin = spin + 1;
    EXPECT_GT(clock.threadCpuUs(), startCpu);
    EXPECT_EQ(clock.nowUs(), startNow);
    EXPECT_FALSE(fired);
    manual.advance(10ms);
    EXPECT_TRUE(fired);
    EXPECT_EQ(clock.nowUs(), startNow + 10'000);
    // A manual clock alone holds processor time still, as it holds time.
    EXPECT_EQ(manual.threadCpuUs(), manual.nowUs());
}
