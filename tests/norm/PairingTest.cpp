/*
 * Drives request pairing and job polling on a hand-turned clock, so that time-outs and gaps of
 * many seconds are checked to the millisecond without waiting. Tests start coroutines, let them
 * suspend, then hand in an answer or advance the clock, and read what the coroutines left in plain
 * variables. The clock and its override have to exist before the object under test starts a wait.
 * The message sender and the print log are static and outlive a test, so the tests that use them
 * reset them.
 */
#include "base/Clock.h"
#include "base/TextForm.h"
#include "norm/FuturePack.h"
#include "norm/NoteSync.h"
#include "norm/Polling.h"
#include "norm/TqNorm.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// Where a request's task ended up.
struct Outcome {
    bool done = false;
    int value = 0;
    QString error;
};

// Awaits the task and notes its value or its error.
template <typename T> QCoro::Task<void> await(QCoro::Task<T> task, Outcome& out, T& value) {
    // out and value are references held across the suspension, so both must outlive the returned
    // task; the tests declare them ahead of it.
    try {
        value = co_await std::move(task);
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    out.done = true;
}

// All three requests start at time 0, so they share the deadline of 10 000 ms. Request 2 is
// answered before it, while 1 and 3 run into it.
TEST(FuturePackTest, PairsAnswersByIdAndTimesOut) {
    base::ManualClock clock;
    base::ClockOverride use(clock);
    FuturePack<int> pack;
    EXPECT_EQ(pack.timeOutSecond, 10);
    std::vector<std::int64_t> ids;
    Outcome first, second, third;
    const auto send = [&](std::int64_t id) { ids.push_back(id); };
    auto a = await(pack.request(send), first, first.value);
    auto b = await(pack.request(send), second, second.value);
    auto c = await(pack.request(send), third, third.value);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3})) << "send runs synchronously inside request";

    EXPECT_TRUE(pack.answer(2, 42));
    // answer resumes the waiting coroutine before it returns, so the result is there without a
    // turn of the clock.
    EXPECT_TRUE(second.done);
    EXPECT_EQ(second.value, 42);
    EXPECT_FALSE(pack.answer(2, 43)) << "an answered request takes no second answer";
    EXPECT_TRUE(pack.isPending(2)) << "entries stay until the time-out";

    clock.advance(9999ms);
    EXPECT_FALSE(first.done);
    clock.advance(1ms);
    EXPECT_TRUE(first.done);
    EXPECT_EQ(first.error, u"异步调用超时"_s);
    EXPECT_EQ(third.error, u"异步调用超时"_s);
    EXPECT_FALSE(pack.isPending(1));
    EXPECT_FALSE(pack.isPending(2));
    EXPECT_FALSE(pack.answer(3, 1)) << "a late answer is dropped";
}

TEST(NoteSyncTest, UnservedChannelTimesOutAfterSixtySeconds) {
    base::ManualClock clock;
    base::ClockOverride use(clock);
    std::vector<base::Value> messages;
    std::vector<std::int64_t> ids;
    // The sender captures the local vectors by reference, which is why it is taken out again
    // before they go out of scope.
    NoteSync::setSender([&](std::int64_t id, const base::Value& message) {
        ids.push_back(id);
        messages.push_back(message);
    });
    Outcome first, second;
    base::Value firstValue, secondValue;
    auto a = await(NoteSync::httpRequest(u"https://acc.test/oauth/v1/login"_s, base::Value::map({{u"u", 1}})), first,
                   firstValue);
    auto b = await(NoteSync::httpRequest(u"https://acc.test/oauth/v1/code"_s, base::Value::map()), second, secondValue);
    ASSERT_EQ(ids.size(), 2u);
    // Checks the step from one id to the next and assumes no starting number, as NoteSync is used
    // through static calls.
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(base::textForm(messages[0]),
              u"{type: null, path: https://acc.test/oauth/v1/login, data: {u: 1}, _type: IsolateMethodHttpRequest}"_s);
    EXPECT_TRUE(NoteSync::answer(ids[1], true));
    EXPECT_TRUE(second.done);
    EXPECT_EQ(secondValue, base::Value(true));
    EXPECT_EQ(base::textForm(messages[1]),
              u"{type: null, path: https://acc.test/oauth/v1/code, data: {}, _type: IsolateMethodHttpRequest}"_s)
        << "an answered message stays whole for the worker that holds it";
    clock.advance(59s);
    EXPECT_FALSE(first.done);
    clock.advance(1s);
    EXPECT_EQ(first.error, u"异步调用超时"_s);
    NoteSync::setSender(nullptr);
}

class PollingTest : public ::testing::Test {
protected:
    struct Run {
        QString job;
        std::int64_t count;
        std::int64_t startMs;
    };
    // Each run lasts runMs on the clock.
    Polling<QString>::Work recorder(int runMs = 0) {
        // Not a coroutine itself: it hands its captures to record as arguments, which are copied
        // into the coroutine frame. Captures of a coroutine lambda would live in the lambda object
        // and dangle if that went away during the wait.
        return [this, runMs](QString job, std::int64_t count) -> QCoro::Task<void> {
            return record(this, std::move(job), count, runMs);
        };
    }
    static QCoro::Task<void> record(PollingTest* self, QString job, std::int64_t count, int runMs) {
        // Noted before the wait, so startMs is the beginning of the run and a failing job is
        // counted too.
        self->runs.push_back({job, count, self->clock.nowMs() - self->startMs});
        co_await base::delay(std::chrono::milliseconds(runMs));
        if (job == u"fail") throw std::runtime_error("job failed");
    }

    base::ManualClock clock;
    base::ClockOverride use{clock};
    std::int64_t startMs = clock.nowMs();
    std::vector<Run> runs;
};

TEST_F(PollingTest, BurstInOneEventRunsTheNewestOnce) {
    Polling<QString> polling(recorder());
    EXPECT_TRUE(polling.add(u"a"_s));
    EXPECT_TRUE(polling.add(u"b"_s));
    EXPECT_TRUE(runs.empty()) << "the run waits for a later turn";
    clock.runPending();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].job, u"b"_s);
    // count is the number of add calls folded into the run: a and b give 2, and only b is carried
    // out.
    EXPECT_EQ(runs[0].count, 2);
    EXPECT_EQ(runs[0].startMs, 0);
}

TEST_F(PollingTest, KeepsSixHundredMillisecondsBetweenRuns) {
    Polling<QString> polling(recorder(100));
    polling.add(u"a"_s);
    clock.runPending();
    // The run ends at 100 ms; a job at 300 ms waits until 700 ms.
    clock.advance(300ms);
    polling.add(u"b"_s);
    clock.advance(399ms);
    ASSERT_EQ(runs.size(), 1u);
    clock.advance(1ms);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].startMs, 700);
    // Jobs added during that run (700-800 ms) wait 600 ms after it ends; only the newest runs.
    clock.advance(50ms);
    polling.add(u"c"_s);
    polling.add(u"d"_s);
    polling.add(u"e"_s);
    clock.advance(2s);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].job, u"e"_s);
    EXPECT_EQ(runs[2].count, 3);
    EXPECT_EQ(runs[2].startMs, 1400);
}

TEST_F(PollingTest, SurvivesAFailingJob) {
    TqNorm::clearPrintLog();
    Polling<QString> polling(recorder());
    polling.add(u"fail"_s);
    clock.runPending();
    // The gap after the failed run is over by now, so next would be held back only if the failure
    // had stopped the polling.
    clock.advance(600ms);
    polling.add(u"next"_s);
    clock.advance(1s);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].job, u"next"_s);
    ASSERT_FALSE(TqNorm::printLogList()->empty());
    EXPECT_TRUE(base::textForm(TqNorm::printLogList()->back().log).contains(u"job failed"_s));
}

} // namespace
