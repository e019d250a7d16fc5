/*
 * Checks that runTask drives coroutines suspended on a timer to their result and rethrows their
 * exceptions.
 */
#include "support/RunTask.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

QCoro::Task<int> addAfterTimer(int a, int b) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1ms);
    // Suspends here, so the task finishes only if runTask turns the event loop.
    co_await timer;
    co_return a + b;
}

QCoro::Task<int> nested() {
    const int first = co_await addAfterTimer(1, 2);
    const int second = co_await addAfterTimer(first, 4);
    co_return second;
}

} // namespace

TEST(RunTask, CompletesTasksThatWaitOnTheEventLoop) {
    EXPECT_EQ(testing_support::runTask(addAfterTimer(2, 3)), 5);
    // The first await gives 1 + 2 = 3, the second 3 + 4 = 7.
    EXPECT_EQ(testing_support::runTask(nested()), 7);
}

namespace {

QCoro::Task<int> failAfterTimer() {
    // Suspends first, so the throw happens after resumption, not during the initial call.
    co_await addAfterTimer(1, 1);
    throw std::runtime_error("boom");
}

} // namespace

TEST(RunTask, RethrowsWhatTheTaskThrows) {
    EXPECT_THROW(testing_support::runTask(failAfterTimer()), std::runtime_error);
}
