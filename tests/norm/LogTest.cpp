/*
 * Checks the log behind TqNorm: how entries merge, how many are kept, how listeners and JSON see
 * them, what is masked, and how uncaught errors and Qt messages get in. The log is static state
 * shared by the tests, so the fixture empties it before each one, and a manual clock sets entry
 * times and fires timers when a test advances it. Tests write through printLog, print or run, then
 * read back a list whose front is the newest entry. Those that call run must put Qt's default
 * message handler back at the end.
 */
#include "base/Async.h"
#include "base/Clock.h"
#include "base/TextForm.h"
#include "kit/foundation/KitErrors.h"
#include "norm/LogEcho.h"
#include "norm/TqNorm.h"
#include "platform/Settings.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { TqNorm::clearPrintLog(); }
    // Must stay above its override: members are destroyed in reverse order, so the override ends
    // while the clock still exists.
    base::ManualClock clock;
    base::ClockOverride clockOverride{clock};
};

// A terminal that follows the log shows each line as often as it was logged, in order, whether a repeat was
// counted on the newest entry or several lines came in one list.
TEST_F(LogTest, AnEchoGivesEachLoggedLineOnceInOrder) {
    LogEcho echo;
    QStringList seen;
    const int id = TqNorm::addPrintLogListener([&](const TqNorm::LogList& list) {
        if (list) seen << echo.fresh(*list);
    });
    // Each doubled letter becomes one entry with a count of 2, so the echo has to turn a raised
    // count back into a second line.
    for (const QString& line : {u"a"_s, u"b"_s, u"b"_s, u"c"_s, u"a"_s, u"a"_s})
        TqNorm::printLog(line);
    clock.advance(1s);
    // Raises the newest count from 2 to 3 at a later time, which must give exactly one more line.
    TqNorm::printLog(u"a"_s);
    TqNorm::clearPrintLog();
    TqNorm::printLog(u"d"_s);
    TqNorm::removePrintLogListener(id);
    EXPECT_EQ(seen, (QStringList{u"a"_s, u"b"_s, u"b"_s, u"c"_s, u"a"_s, u"a"_s, u"a"_s, u"d"_s}));

    auto entry = [](const char* text, std::int64_t time) {
        Log l;
        l.log = base::Value(QString::fromLatin1(text));
        l.time = time;
        return l;
    };
    LogEcho later;
    EXPECT_EQ(later.fresh({entry("x", 1)}), QStringList{u"x"_s});
    // The echo has already given the entry of time 1. From a list ordered 3, 2, 1 it must return
    // only 2 and 3, turned round to oldest first.
    EXPECT_EQ(later.fresh({entry("z", 3), entry("y", 2), entry("x", 1)}), (QStringList{u"y"_s, u"z"_s}));
}

TEST_F(LogTest, RepeatsOfTheNewestTextAreCounted) {
    TqNorm::printLog(u"a"_s);
    clock.advance(5s);
    TqNorm::printLog(u"a"_s, logColor::red);
    clock.advance(5s);
    TqNorm::printLog(u"a"_s);
    auto list = TqNorm::printLogList();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().num, 3);
    // The red of the second call is dropped because a repeat keeps the first colour, while the
    // time moves to the last repeat, 10 s after the first.
    EXPECT_EQ(list->front().color, logColor::blue);
    EXPECT_EQ(list->front().time, clock.nowUs());

    TqNorm::printLog(u"b"_s);
    // Only the newest entry is compared, so this text starts a third entry instead of raising the
    // first one to 4.
    TqNorm::printLog(u"a"_s);
    EXPECT_EQ(TqNorm::printLogList()->size(), 3u);
}

TEST_F(LogTest, NumberAndTextWithEqualTextFormsShareAnEntry) {
    TqNorm::printLog(1);
    // Repeats are found by text form, not by value type, so this raises the count of the number's
    // entry to 2.
    TqNorm::printLog(u"1"_s);
    ASSERT_EQ(TqNorm::printLogList()->size(), 1u);
    EXPECT_EQ(TqNorm::printLogList()->front().num, 2);
}

TEST_F(LogTest, KeepsTheNewestFiveHundred) {
    for (int i = 1; i <= 501; ++i)
        TqNorm::printLog(QString::number(i));
    auto list = TqNorm::printLogList();
    ASSERT_EQ(list->size(), 500u);
    // The 501st entry pushes out the oldest, 1, which leaves 2 at the back.
    EXPECT_EQ(base::textForm(list->front().log), u"501"_s);
    EXPECT_EQ(base::textForm(list->back().log), u"2"_s);
}

TEST_F(LogTest, PublishesANewListOnEveryChange) {
    int told = 0;
    const int id = TqNorm::addPrintLogListener([&](const TqNorm::LogList&) { ++told; });
    TqNorm::printLog(u"x"_s);
    auto before = TqNorm::printLogList();
    // A repeat has to publish a new list with num 2, since readers such as this test may still
    // hold the earlier one.
    TqNorm::printLog(u"x"_s);
    TqNorm::removePrintLogListener(id);
    TqNorm::printLog(u"y"_s);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(before->front().num, 1) << "a published list must not change afterwards";
}

TEST_F(LogTest, ToJsonGivesMillisecondsAndArgb) {
    TqNorm::printLog(base::Value::map({{u"k", 1}}), logColor::red);
    const auto json = TqNorm::printLogList()->front().toJson();
    // 4294198070 is 0xFFF44336: alpha, red, green, blue. The time is in milliseconds although the
    // entry itself holds microseconds.
    EXPECT_EQ(base::textForm(json),
              QStringLiteral("{color: 4294198070, log: {k: 1}, num: 1, time: %1}").arg(clock.nowMs()));
}

// Fails only when the manual clock has moved 10 ms. By then run has returned, so no caller is left
// to catch the error.
QCoro::Task<void> failLater() {
    co_await base::delay(10ms);
    throw std::runtime_error("boom in a timer");
}

TEST_F(LogTest, RunLogsPrintsAndUncaughtErrors) {
    TqNorm::run([] {
        TqNorm::print(u"hello"_s);
        TqNorm::spawn(failLater());
        throw std::runtime_error("failed at start");
    });
    clock.advance(10ms);
    qWarning("a Qt warning");
    auto list = TqNorm::printLogList();
    ASSERT_EQ(list->size(), 4u);
    // Errors that a timer or a window event threw reach the log in red too.
    clock.singleShot(1ms, [] { throw std::runtime_error("a task failed"); });
    clock.advance(2ms);
    EXPECT_EQ(base::textForm(TqNorm::printLogList()->front().log), u"拦截到错误\r\na timer: a task failed\r\n"_s);
    EXPECT_EQ(TqNorm::printLogList()->front().color, logColor::red);
    TqNorm::clearPrintLog();
    TqNorm::run([] {
        TqNorm::print(u"hello"_s);
        TqNorm::spawn(failLater());
        throw std::runtime_error("failed at start");
    });
    clock.advance(10ms);
    qWarning("a Qt warning");
    list = TqNorm::printLogList();
    ASSERT_EQ(list->size(), 4u);
    // The list is newest first, so index 3 is the first line printed. The throw at the start comes
    // next, then the task that failed at 10 ms, then the warning.
    EXPECT_EQ(base::textForm((*list)[3].log), u"hello"_s);
    EXPECT_EQ((*list)[3].color, logColor::black);
    EXPECT_EQ(base::textForm((*list)[2].log), u"拦截到错误\r\nfailed at start\r\n"_s);
    EXPECT_EQ(base::textForm((*list)[1].log), u"拦截到错误\r\nboom in a timer\r\n"_s);
    EXPECT_EQ((*list)[1].color, logColor::red);
    EXPECT_EQ(base::textForm((*list)[0].log), u"a Qt warning"_s);

    std::thread([] { qWarning("from a worker"); }).join();
    EXPECT_EQ(TqNorm::printLogList()->size(), 4u) << "other threads hand their messages to the UI thread";
    // The worker's message waits in the UI thread's event queue, so it becomes an entry only when
    // events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(base::textForm(TqNorm::printLogList()->front().log), u"from a worker"_s);
    // run left its own handler installed. Without this, Qt messages in later tests would still go
    // to the log.
    qInstallMessageHandler(nullptr);
}

TEST_F(LogTest, ToolkitErrorsAfterTheGuardedStartAreLoggedInRed) {
    TqNorm::run([] {});
    kit::KitErrors::report({u"bad row"_s, u"building Row"_s});
    qInstallMessageHandler(nullptr);
    const auto list = TqNorm::printLogList();
    ASSERT_FALSE(list->empty());
    EXPECT_EQ(base::textForm(list->front().log), u"拦截到错误\r\nbuilding Row: bad row\r\n"_s);
    EXPECT_EQ(list->front().color, logColor::red);
}

TEST_F(LogTest, SecretsNeverReachTheLog) {
    TqNorm::printLog(
        base::Value::map({{u"user", u"li"}, {u"password", u"hunter2"}, {u"code", u"4321"}, {u"code2", 1}}));
    TqNorm::printLog(u"https://x.test/a?code=4321&access_token=tok&page=2"_s);
    auto list = TqNorm::printLogList();
    // Keys are matched whole: code is masked but code2 keeps its value. The map was logged first,
    // so it is at index 1.
    EXPECT_EQ(base::textForm((*list)[1].log), u"{user: li, password: ***, code: ***, code2: 1}"_s);
    EXPECT_EQ(base::textForm((*list)[0].log), u"https://x.test/a?code=***&access_token=***&page=2"_s);
}

TEST_F(LogTest, ConfiguredSecretsAreMaskedToo) {
    platform::Settings settings;
    ASSERT_TRUE(settings.set(QString::fromLatin1(platform::keys::ossAccessKeySecret), u"Zq9-secret-value"_s));
    platform::installSettings(settings);
    TqNorm::printLog(u"signing with Zq9-secret-value"_s);
    EXPECT_EQ(base::textForm(TqNorm::printLogList()->front().log), u"signing with ***"_s);
    // The settings are global, so empty ones go back in to keep later tests from masking this
    // value.
    platform::installSettings(platform::Settings());
}

} // namespace
