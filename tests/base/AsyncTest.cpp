/*
 * Checks the coroutine helpers that build on completers and clock timers: waiting for a result,
 * for a delay, for one event-loop turn, and for a task with a time limit. A QCoro task runs as
 * soon as it is called, up to its first suspension, so a test starts its tasks first, checks that
 * nothing has finished, and then completes the completer or advances a ManualClock to resume them.
 * Results come back through locals that the coroutines write by reference. ClockOverride puts the
 * manual clock under base::delay, so half an hour passes at once.
 */
#include "base/Async.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using base::ManualClock;

namespace {

// Taken by value, so the coroutine frame holds its own completer while it is suspended.
QCoro::Task<int> await(base::Completer<int> c) {
    co_return co_await c;
}

// The log is a reference and must outlive the suspended coroutine; the delay and the name are
// copied into its frame.
QCoro::Task<void> sleepThenLog(std::chrono::milliseconds d, std::vector<std::string>& log, std::string name) {
    co_await base::delay(d);
    log.push_back(name);
}

QCoro::Task<int> valueAfter(std::chrono::milliseconds d, int v) {
    co_await base::delay(d);
    co_return v;
}

QCoro::Task<int> failAfter(std::chrono::milliseconds d) {
    co_await base::delay(d);
    throw std::runtime_error("boom");
}

template <typename T> struct Outcome {
    bool done = false;
    T value{};
};

// If the task throws, the exception leaves the co_await before either field is written, so done
// stays false.
template <typename T> QCoro::Task<void> capture(QCoro::Task<T> task, Outcome<T>& out) {
    out.value = co_await std::move(task);
    out.done = true;
}

} // namespace

TEST(Async, CompleterWakesEveryWaiterOnce) {
    base::Completer<int> c;
    Outcome<int> first;
    Outcome<int> second;
    auto a = capture(await(c), first);
    auto b = capture(c.task(), second);
    EXPECT_FALSE(first.done);
    EXPECT_TRUE(c.complete(4));
    // The second completion is refused, and both waiters keep the 4.
    EXPECT_FALSE(c.complete(5));
    EXPECT_TRUE(first.done && second.done);
    EXPECT_EQ(first.value, 4);
    EXPECT_EQ(second.value, 4);
    // Awaiting a completed completer gives its value at once.
    EXPECT_EQ(testing_support::runTask(await(c)), 4);
}

TEST(Async, CopiesOfACompleterAreOneResult) {
    base::Completer<int> c;
    const base::Completer<int> copy = c;
    base::Completer<int> other;
    EXPECT_TRUE(c.sameAs(copy));
    EXPECT_FALSE(c.sameAs(other));
    copy.complete(1);
    EXPECT_TRUE(c.isCompleted());
}

TEST(Async, CompleterPassesFailuresOn) {
    base::Completer<int> c;
    bool caught = false;
    // The captures live in the lambda object and not in the coroutine frame, so waiter must stay
    // alive until the coroutine has ended.
    auto waiter = [&]() -> QCoro::Task<void> {
        try {
            co_await c;
        } catch (const std::runtime_error&) {
            caught = true;
        }
    };
    auto running = waiter();
    c.fail(std::make_exception_ptr(std::runtime_error("lost")));
    EXPECT_TRUE(caught);

    base::Completer<void> v;
    EXPECT_FALSE(v.isCompleted());
    EXPECT_TRUE(v.complete());
    testing_support::runTask(v.task());
}

TEST(Async, DelaysRunOnTheManualClock) {
    ManualClock clock;
    base::ClockOverride use(clock);
    std::vector<std::string> log;
    auto slow = sleepThenLog(30min, log, "30min");
    auto fast = sleepThenLog(600ms, log, "600ms");
    auto turn = sleepThenLog(0ms, log, "turn");
    EXPECT_TRUE(log.empty());
    // Fires what is due without moving the time: even a delay of 0 ms waits for this call.
    clock.runPending();
    EXPECT_EQ(log, (std::vector<std::string>{"turn"}));
    clock.advance(60s);
    EXPECT_EQ(log, (std::vector<std::string>{"turn", "600ms"}));
    // The clock stood at 60 s, so this ends at 31 min, past the 30 min delay.
    clock.advance(30min);
    EXPECT_EQ(log, (std::vector<std::string>{"turn", "600ms", "30min"}));
}

TEST(Async, NextTurnWaitsForTheEventLoop) {
    std::vector<std::string> log;
    auto task = [&]() -> QCoro::Task<void> {
        log.push_back("before");
        co_await base::nextTurn();
        log.push_back("after");
    };
    auto running = task();
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));
    testing_support::runTask(std::move(running));
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
}

TEST(Async, TimeoutGivesTheResultOrNothing) {
    ManualClock clock;
    base::ClockOverride use(clock);

    Outcome<std::optional<int>> inTime;
    // The value comes at 100 ms, before the limit of 200 ms; the next task would need 300 ms and
    // gives nullopt. For a void task the result is a bool, false when the limit came first.
    auto a = capture(base::withTimeout(valueAfter(100ms, 7), 200ms), inTime);
    Outcome<std::optional<int>> tooLate;
    auto b = capture(base::withTimeout(valueAfter(300ms, 8), 200ms), tooLate);
    Outcome<bool> voidInTime;
    const base::Completer<void> late;
    auto c = capture(base::withTimeout(late.task(), 50ms), voidInTime);

    clock.advance(1s);
    ASSERT_TRUE(inTime.done && tooLate.done && voidInTime.done);
    EXPECT_EQ(inTime.value, 7);
    EXPECT_EQ(tooLate.value, std::nullopt);
    EXPECT_FALSE(voidInTime.value);
    EXPECT_EQ(clock.pendingCount(), 0);
    // The task ends after its limit: its end is dropped, and nothing of it stays waiting.
    late.complete();
    EXPECT_FALSE(voidInTime.value);
}

TEST(Async, TimeoutPassesFailuresOn) {
    ManualClock clock;
    base::ClockOverride use(clock);
    bool caught = false;
    auto task = [&]() -> QCoro::Task<void> {
        try {
            // The failure at 10 ms comes before the limit, so it must arrive as the exception
            // itself and not as an empty result.
            co_await base::withTimeout(failAfter(10ms), 100ms);
        } catch (const std::runtime_error&) {
            caught = true;
        }
    };
    auto running = task();
    clock.advance(1s);
    EXPECT_TRUE(caught);
}
