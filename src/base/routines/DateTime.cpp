/*
 * Converts between instants, counted in microseconds from 1970-01-01 UTC, and calendar fields, and
 * builds the text forms of date-times, durations and colours. Fields become an instant through
 * microsFromFields, which uses daysFromCivil and, for local time, localToUtc. The way back is
 * fields(), which adds the zone offset and splits the sum with civilFromDays. A date-time stores
 * just its instant and a UTC flag, so its fields are worked out anew on each call.
 */
#include "base/routines/DateTime.h"

#include "base/IntMath.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

namespace script {

using base::Value;

namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

// Rounds down where plain division rounds toward zero, so instants before 1970 land in the right
// day: -1 / 86'400'000'000 is 0, but floorDiv gives -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

struct Civil {
    std::int64_t year;
    std::int64_t month;
    std::int64_t day;
};

// Inverse of daysFromCivil, over 400-year eras.
Civil civilFromDays(std::int64_t days) {
    // Moves day 0 to 0000-03-01. Years counted from March have their leap day last, so it shifts
    // no month start. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, which is
    // 1970-01-01; January and February add one to the year.
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Offset of the local zone for a UTC instant, in seconds.
std::int64_t localOffsetAt(std::int64_t micros) {
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(floorDiv(micros, 1000), Qt::LocalTime);
    return t.offsetFromUtc();
}

// The instant at which the local clock reads the given wall time (microseconds as if UTC).
std::int64_t localToUtc(std::int64_t wallMicros) {
    const std::int64_t ms = floorDiv(wallMicros, 1000);
    // QDateTime holds milliseconds, so the 0 to 999 microseconds left over are set aside and added
    // back at the end.
    const std::int64_t rest = wallMicros - ms * 1000;
    const std::int64_t days = floorDiv(ms, 86'400'000);
    const QDate date = QDate::fromJulianDay(days + 2440588);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms - days * 86'400'000));
    const QDateTime local(date, time, Qt::LocalTime);
    // For a wall time that Qt rejects, take the offset found by reading the wall time as if it
    // were UTC.
    if (!local.isValid()) return wallMicros - localOffsetAt(wallMicros) * 1'000'000;
    return local.toMSecsSinceEpoch() * 1000 + rest;
}

QString pad(std::int64_t n, int width) {
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

} // namespace

std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Carry the month into the year first; the day carries through the day count.
    year += floorDiv(month - 1, 12);
    // Reads the month as passed in, after the year has taken its carry: month 14 of 2023 becomes
    // month 2 of 2024.
    month = month - 1 - floorDiv(month - 1, 12) * 12 + 1;
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = month > 2 ? month - 3 : month + 9;
    // Days from 1 March to the start of the month: February has mp 11, so (1683 + 2) / 5 = 337.
    const std::int64_t doy = (153 * mp + 2) / 5;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (day - 1);
}

// Takes the instant as given, without a range check; callers whose instant may be out of range
// check it first.
Value DateTime::make(std::int64_t microsSinceEpoch, bool utc) {
    return Value(base::Ref<base::HostObject>(new DateTime(microsSinceEpoch, utc)));
}

std::optional<std::int64_t> DateTime::microsFromFields(const Fields& f, bool utc) {
    // Fields far outside any date would overflow; the range check below refuses them anyway.
    constexpr std::int64_t kLimit = 1'000'000'000'000;
    // These bounds keep the 64-bit arithmetic of daysFromCivil from overflowing, even when a huge
    // month or day carries over.
    for (std::int64_t part : {f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond, f.microsecond})
        if (part > kLimit * 1000 || part < -kLimit * 1000) return std::nullopt;
    if (f.year > 1'000'000 || f.year < -1'000'000) return std::nullopt;
    // Summed in 128 bits, because a day count the loop lets through, times the microseconds of a
    // day, can exceed 64 bits. After the margin check the sum fits 64 bits again.
    const __int128 wall = static_cast<__int128>(daysFromCivil(f.year, f.month, f.day)) * kMicrosPerDay +
                          static_cast<__int128>(f.hour) * 3'600'000'000 + static_cast<__int128>(f.minute) * 60'000'000 +
                          static_cast<__int128>(f.second) * 1'000'000 + static_cast<__int128>(f.millisecond) * 1000 +
                          f.microsecond;
    // A day of margin for the zone offset.
    if (wall > kMaxMicros + kMicrosPerDay || wall < -kMaxMicros - kMicrosPerDay) return std::nullopt;
    const std::int64_t micros = utc ? static_cast<std::int64_t>(wall) : localToUtc(static_cast<std::int64_t>(wall));
    // The zone offset can push a wall time from inside the margin past the limit, so the final
    // instant is checked again.
    if (micros > kMaxMicros || micros < -kMaxMicros) return std::nullopt;
    return micros;
}

std::int64_t DateTime::offsetSeconds() const {
    return utc_ ? 0 : localOffsetAt(micros_);
}

DateTime::Fields DateTime::fields() const {
    const std::int64_t wall = micros_ + offsetSeconds() * 1'000'000;
    // Floored, so the time within the day is never negative: the UTC instant -1 is day -1 with
    // 86'399'999'999 microseconds, read as 1969-12-31 23:59:59.999999.
    const std::int64_t days = floorDiv(wall, kMicrosPerDay);
    std::int64_t inDay = wall - days * kMicrosPerDay;
    const Civil c = civilFromDays(days);
    Fields f;
    f.year = c.year;
    f.month = c.month;
    f.day = c.day;
    f.hour = inDay / 3'600'000'000;
    inDay %= 3'600'000'000;
    f.minute = inDay / 60'000'000;
    inDay %= 60'000'000;
    f.second = inDay / 1'000'000;
    inDay %= 1'000'000;
    f.millisecond = inDay / 1000;
    f.microsecond = inDay % 1000;
    // 1970-01-01 was a Thursday.
    f.weekday = static_cast<int>(base::euclidMod(days + 3, 7)) + 1;
    return f;
}

QString DateTime::typeName() const {
    return QStringLiteral("DateTime");
}

QString DateTime::textForm() const {
    const Fields f = fields();
    // The sign is added after padding so that the four places count digits only: year -44 reads
    // -0044.
    QString year = pad(f.year < 0 ? -f.year : f.year, 4);
    if (f.year < 0) year.prepend(u'-');
    QString s = QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                    .arg(year, pad(f.month, 2), pad(f.day, 2), pad(f.hour, 2), pad(f.minute, 2), pad(f.second, 2),
                         pad(f.millisecond, 3));
    if (f.microsecond) s += pad(f.microsecond, 3);
    if (utc_) s += u'Z';
    return s;
}

bool DateTime::equals(const base::HostObject& other) const {
    const auto* o = dynamic_cast<const DateTime*>(&other);
    // The same instant read as UTC and as local time gives two unequal values; hash() mixes in the
    // flag to match.
    return o && o->micros_ == micros_ && o->utc_ == utc_;
}

std::size_t DateTime::hash() const {
    return std::hash<std::int64_t>()(micros_) ^ (utc_ ? 1 : 0);
}

QString Duration::typeName() const {
    return QStringLiteral("Duration");
}

QString Duration::textForm() const {
    const bool negative = value_ < 0;
    // Work in unsigned so that the lowest value has a magnitude too.
    std::uint64_t rest = negative ? 0 - static_cast<std::uint64_t>(value_) : static_cast<std::uint64_t>(value_);
    // Hours are not split into days and not padded: 5'400'000'001 microseconds read
    // 1:30:00.000001.
    const std::uint64_t hours = rest / 3'600'000'000;
    rest %= 3'600'000'000;
    const auto minutes = static_cast<std::int64_t>(rest / 60'000'000);
    rest %= 60'000'000;
    const auto seconds = static_cast<std::int64_t>(rest / 1'000'000);
    const auto micros = static_cast<std::int64_t>(rest % 1'000'000);
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString(), QString::number(hours), pad(minutes, 2), pad(seconds, 2),
             pad(micros, 6));
}

QString Color::typeName() const {
    return QStringLiteral("Color");
}

QString Color::textForm() const {
    return QStringLiteral("Color(0x%1)").arg(value_, 8, 16, QLatin1Char('0'));
}

std::optional<std::uint32_t> colourArgb(const base::Value& v) {
    if (const auto* c = v.asObject<Color>()) return c->argb();
    // Keeps the low 32 bits, so 4279312947 gives 0xff112233 and -1 gives 0xffffffff.
    if (v.isInt()) return static_cast<std::uint32_t>(v.toInt());
    return std::nullopt;
}

} // namespace script
