#include "base/Clock.h"
#include "norm/TqNorm.h"
#include "support/RunTask.h"

#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

const QTimeZone& shanghai() {
    static const QTimeZone zone("Asia/Shanghai");
    return zone;
}

std::int64_t localMs(const char* text) {
    return QDateTime(QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm:ss"_s).date(),
                     QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm:ss"_s).time(), shanghai())
        .toMSecsSinceEpoch();
}

class TimeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
};

struct RangeCase {
    const char* now;
    TimeRange range;
    const char* start;
    const char* end;
};

TEST_F(TimeTest, CalendarRanges) {
    const RangeCase cases[] = {
        {"2024-03-13 10:00:00", TimeRange::ToDay, "2024-03-13 00:00:00", "2024-03-13 23:59:59"},
        {"2024-03-01 00:30:00", TimeRange::YesToDay, "2024-02-29 00:00:00", "2024-02-29 23:59:59"},
        {"2024-03-03 12:00:00", TimeRange::Last7days, "2024-02-26 00:00:00", "2024-03-03 23:59:59"},
        // A Sunday, then a Monday.
        {"2024-03-17 23:00:00", TimeRange::ThisWeek, "2024-03-11 00:00:00", "2024-03-17 23:59:59"},
        {"2024-03-11 08:00:00", TimeRange::ThisWeek, "2024-03-11 00:00:00", "2024-03-17 23:59:59"},
        {"2024-03-11 08:00:00", TimeRange::LastWeek, "2024-03-04 00:00:00", "2024-03-10 23:59:59"},
        {"2024-02-10 08:00:00", TimeRange::ThisMonth, "2024-02-01 00:00:00", "2024-02-29 23:59:59"},
        {"2023-12-31 08:00:00", TimeRange::ThisMonth, "2023-12-01 00:00:00", "2023-12-31 23:59:59"},
        {"2024-01-31 08:00:00", TimeRange::LastMonth, "2023-12-01 00:00:00", "2023-12-31 23:59:59"},
        {"2023-12-31 23:59:00", TimeRange::ThisQuarter, "2023-10-01 00:00:00", "2023-12-31 23:59:59"},
        {"2024-05-20 08:00:00", TimeRange::ThisQuarter, "2024-04-01 00:00:00", "2024-06-30 23:59:59"},
        {"2024-02-20 08:00:00", TimeRange::LastQuarter, "2023-10-01 00:00:00", "2023-12-31 23:59:59"},
    };
    for (const auto& c : cases) {
        base::ManualClock clock(localMs(c.now));
        base::ClockOverride use(clock);
        const auto range = TqNorm::timeGetRange(c.range);
        SCOPED_TRACE(std::string(c.now) + " " + timeRangeText(c.range).toStdString());
        ASSERT_EQ(range.size(), 2u);
        EXPECT_EQ(range[0], localMs(c.start) / 1000);
        EXPECT_EQ(range[1], localMs(c.end) / 1000);
    }
}

TEST_F(TimeTest, RelativeTimeBoundaries) {
    struct Case {
        std::int64_t agoSeconds;
        QString text;
    };
    const Case cases[] = {
        {59, u"刚刚"_s},
        {60, u"1分钟前"_s},
        {3599, u"59分钟前"_s},
        {3600, u"1小时前"_s},
        {23 * 3600 + 59 * 60, u"23小时前"_s},
        {24 * 3600, u"昨天"_s},
        {47 * 3600, u"昨天"_s},
        {48 * 3600, u"2天前"_s},
        {-30, u"刚刚"_s},
    };
    base::ManualClock clock;
    base::ClockOverride use(clock);
    for (const auto& c : cases) {
        const auto then = QDateTime::fromMSecsSinceEpoch(clock.nowMs() - c.agoSeconds * 1000);
        EXPECT_EQ(TqNorm::timeHandleDate(then), c.text) << c.agoSeconds;
    }
}

TEST_F(TimeTest, UnixTimes) {
    base::ManualClock clock(1'700'000'000'999);
    base::ClockOverride use(clock);
    EXPECT_EQ(TqNorm::timeUnix(), 1'700'000'000);
    EXPECT_EQ(TqNorm::timeGetUnix(), 1'700'000'000'999);
    EXPECT_EQ(TqNorm::timeGetUnix(std::nullopt, true), 1'700'000'000'999'000);
    const auto before = QDateTime::fromMSecsSinceEpoch(-1500);
    EXPECT_EQ(TqNorm::timeUnix(before), -1) << "truncates toward zero";
}

QCoro::Task<void> waitThenSet(std::int64_t ms, bool& done) {
    co_await TqNorm::wait(ms);
    done = true;
}

TEST_F(TimeTest, WaitRunsOnTheClock) {
    base::ManualClock clock;
    base::ClockOverride use(clock);
    bool done = false;
    auto waiting = waitThenSet(1500, done);
    clock.advance(1499ms);
    EXPECT_FALSE(done);
    clock.advance(1ms);
    EXPECT_TRUE(done);
}

TEST_F(TimeTest, ColoursAndSizes) {
    EXPECT_EQ(TqNorm::hexColor(0x0000FF), 0xFFFF0000u);
    EXPECT_EQ(TqNorm::hexColor(0xFF0000), 0xFF0000FFu);
    EXPECT_EQ(TqNorm::hexColor(0x7F123456), 0xFF563412u);
    const std::pair<std::int64_t, QString> sizes[] = {
        {0, u"0.00KB"_s},
        {1536, u"1.50KB"_s},
        {1152, u"1.13KB"_s},
        {1'048'576, u"1.00MB"_s},
        {1'073'741'824, u"1.00GB"_s},
        {1'099'511'627'775, u"1024.00GB"_s},
        {1'099'511'627'776, u"文件超过1TB"_s},
        {-2048, u"-2.00KB"_s},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(TqNorm::fileByteToString(bytes), text) << bytes;
}

} // namespace
