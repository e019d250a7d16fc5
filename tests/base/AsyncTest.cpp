#include "base/Async.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
QCoro::Task<int> waitFor(base::Completer<int> c) {
    co_return co_await c;
}
} // namespace

TEST(Async, CompleterWakesWaiter) {
    base::Completer<int> c;
    auto task = waitFor(c);
    c.complete(4);
    EXPECT_EQ(testing_support::runTask(std::move(task)), 4);
}
