/*
 * Turns the current time into calendar ranges, age texts and Unix times, and adds small helpers
 * for waiting, colours and file sizes. The current time is read through base::currentClock, so
 * replacing that clock moves the results together. Ranges are pairs of Unix seconds in local time
 * with both ends included; the other calculations work in microseconds.
 */
#include "norm/TqNorm.h"

#include "base/Async.h"
#include "base/Clock.h"
#include "base/TextForm.h"

#include <QtCore/QDate>
#include <QtCore/QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace {

QDateTime nowLocal() {
    return QDateTime::fromMSecsSinceEpoch(base::currentClock().nowMs());
}

std::int64_t startOf(QDate day) {
    return QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch();
}

std::int64_t endOf(QDate day) {
    return QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch();
}

// Integer division drops the month to the first of its quarter: August gives (8 - 1) / 3 * 3 + 1 =
// 7, so July.
QDate quarterStart(QDate day) {
    return QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
}

std::int64_t microsOf(const std::optional<QDateTime>& time) {
    return time ? time->toMSecsSinceEpoch() * 1000 : base::currentClock().nowUs();
}

} // namespace

QString timeRangeText(TimeRange range) {
    static const char* const names[] = {"ToDay",     "YesToDay",  "Last7days",   "ThisWeek",   "LastWeek",
                                        "ThisMonth", "LastMonth", "ThisQuarter", "LastQuarter"};
    // The enum's number is the index, so the names must stay in the order of its values.
    return u"TimeRange."_s + QString::fromLatin1(names[static_cast<int>(range)]);
}

// Days are counted on the calendar, so a range keeps its midnights across a daylight-saving change.
std::vector<std::int64_t> TqNorm::timeGetRange(TimeRange range) {
    const QDate today = nowLocal().date();
    const QDate month = QDate(today.year(), today.month(), 1);
    const QDate quarter = quarterStart(today);
    switch (range) {
    case TimeRange::ToDay:
        return {startOf(today), endOf(today)};
    case TimeRange::YesToDay:
        return {startOf(today.addDays(-1)), endOf(today.addDays(-1))};
    case TimeRange::Last7days:
        // Six days back plus today makes seven days.
        return {startOf(today.addDays(-6)), endOf(today)};
    case TimeRange::ThisWeek: {
        // Qt numbers Monday 1 to Sunday 7, so a Wednesday goes back 2 days and a Sunday 6.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {startOf(monday), endOf(monday.addDays(6))};
    }
    case TimeRange::LastWeek: {
        const QDate monday = today.addDays(-7).addDays(1 - today.dayOfWeek());
        return {startOf(monday), endOf(monday.addDays(6))};
    }
    case TimeRange::ThisMonth:
        // One second before the next month's midnight is this month's last second, whatever its
        // length.
        return {startOf(month), startOf(month.addMonths(1)) - 1};
    case TimeRange::LastMonth:
        return {startOf(month.addMonths(-1)), startOf(month) - 1};
    case TimeRange::ThisQuarter:
        return {startOf(quarter), startOf(quarter.addMonths(3)) - 1};
    case TimeRange::LastQuarter:
        return {startOf(quarter.addMonths(-3)), startOf(quarter) - 1};
    }
    return {};
}

QString TqNorm::timeHandleDate(const QDateTime& time) {
    const std::int64_t d = base::currentClock().nowUs() - time.toMSecsSinceEpoch() * 1000;
    // These are full spans of 24 hours, not calendar days: 30 hours ago reads as yesterday, while
    // 23 hours ago still counts in hours. A time in the future gives negative numbers, passes
    // every test below and ends as "just now".
    const std::int64_t days = d / 86'400'000'000;
    if (days >= 2) return QString::number(days) + u"天前"_s;
    if (days == 1) return u"昨天"_s;
    const std::int64_t hours = d / 3'600'000'000;
    if (hours >= 1 && hours <= 23) return QString::number(hours) + u"小时前"_s;
    const std::int64_t minutes = d / 60'000'000;
    if (minutes >= 1 && minutes <= 59) return QString::number(minutes) + u"分钟前"_s;
    return u"刚刚"_s;
}

std::int64_t TqNorm::timeUnix(const std::optional<QDateTime>& time) {
    return microsOf(time) / 1'000'000;
}

std::int64_t TqNorm::timeGetUnix(const std::optional<QDateTime>& time, bool micro) {
    const std::int64_t us = microsOf(time);
    // Without micro the result is in milliseconds, unlike timeUnix, which gives seconds.
    return micro ? us : us / 1000;
}

QCoro::Task<void> TqNorm::wait(std::int64_t milliseconds) {
    co_await base::delay(std::chrono::milliseconds(milliseconds));
}

// The lowest byte becomes red and the third becomes blue, with full opacity: 0x112233 gives
// 0xFF332211. Higher bits are ignored.
std::uint32_t TqNorm::hexColor(std::int64_t number) {
    const auto red = static_cast<std::uint32_t>(number & 0xFF);
    const auto green = static_cast<std::uint32_t>((number >> 8) & 0xFF);
    const auto blue = static_cast<std::uint32_t>((number >> 16) & 0xFF);
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

QString TqNorm::fileByteToString(std::int64_t bytes) {
    return base::fileSizeText(bytes);
}
