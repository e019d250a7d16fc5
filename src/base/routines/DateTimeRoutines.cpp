// Date, time and duration routines. Local date-times follow the machine's time zone; formatting works on the
// wall-clock reading, so a pattern shows what the date-time's own fields say.
#include "base/routines/DateTime.h"
#include "base/routines/Routines.h"

#include "base/IntMath.h"

#include <QtCore/QRegularExpression>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace script {

using base::Value;

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
// Times kMicrosPerSecond this is exactly DateTime::kMaxMicros.
constexpr std::int64_t kMaxUnixSeconds = 8'640'000'000'000;

// The order is shared with the parts arrays of dateTimeToJson and dateTimeFromJson and with the
// members of DateTime::Fields; change them together.
const char* const kDateTimeKeys[] = {"year", "month", "day", "hour", "minute", "second", "millisecond", "microsecond"};
const char* const kDurationKeys[] = {"hours", "minutes", "seconds", "milliseconds", "microseconds"};
// Each unit belongs to the key at the same index in kDurationKeys. They run from largest to
// smallest because durationToJson takes them off in turn.
constexpr std::int64_t kDurationUnits[] = {3'600'000'000, 60'000'000, 1'000'000, 1000, 1};

// The argument must hold a DateTime, as the pointer is not tested here. Routines that accept null
// check for it before calling this.
const DateTime& dateTimeArg(const Args& a, int i) {
    return *a[i].asObject<DateTime>();
}

std::int64_t durationArg(const Args& a, int i) {
    return a[i].asObject<Duration>()->micros();
}

Value fromInt(std::int64_t i) {
    return Value(static_cast<long long>(i));
}

// Turns an absent or out-of-range instant into one script error. failCall must not return, since
// the instant is read right after it. Other routines pass nullopt to raise the same error.
Value checkedDateTime(std::optional<std::int64_t> micros, bool utc) {
    if (!micros || *micros > DateTime::kMaxMicros || *micros < -DateTime::kMaxMicros)
        failCall(QStringLiteral("Invalid argument: DateTime is outside the valid range"));
    return DateTime::make(*micros, utc);
}

Value shifted(const DateTime& t, std::int64_t by) {
    std::int64_t micros = 0;
    // The sum can leave 64 bits before the range check sees it, so overflow is caught here and
    // fails like any date out of range.
    if (__builtin_add_overflow(t.micros(), by, &micros)) return checkedDateTime(std::nullopt, t.isUtc());
    return checkedDateTime(micros, t.isUtc());
}

// The integer under each key of a map; a missing or non-integer entry fails the call.
std::int64_t intField(const base::Map& map, const char* key) {
    // An absent key reads as null and so fails the same test as a wrong type. A double is refused
    // too, even a whole one such as 5.0.
    const Value v = map.value(QStringView(QString::fromLatin1(key)));
    if (!v.isInt())
        failCall(
            QStringLiteral("type '%1' is not a subtype of type 'int' of '%2'").arg(v.typeName(), QLatin1String(key)));
    return v.toInt();
}

// Parses a date with an optional time and zone, with or without separators. Text with a zone gives
// a UTC date-time, and the offset itself is not kept; text without one is read as local time.
// Parts beyond their range carry over, so 2024-13-01 becomes 2025-01-01.
Value formatStringTime(CallContext&, const Args& a) {
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?([zZ]|([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QString& s = a[0].toString();
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch()) failCall(QStringLiteral("FormatException: Invalid date format\n%1").arg(s));
    // Optional groups that did not take part in the match count as 0, so a bare date means
    // midnight.
    auto number = [&](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toLongLong(); };
    DateTime::Fields f;
    f.year = number(1);
    f.month = number(2);
    f.day = number(3);
    f.hour = number(4);
    f.minute = number(5);
    f.second = number(6);
    // Filled up with zeros and cut to six digits, not rounded: "5" becomes "500000", which is 500
    // milliseconds and 0 microseconds.
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    f.millisecond = fraction.left(3).toLongLong();
    f.microsecond = fraction.mid(3).toLongLong();
    const bool utc = m.capturedLength(8) > 0;
    // Group 9 is the sign of a numeric offset; a plain Z leaves it empty and needs no shift. With
    // 10:20+08:00 the minute becomes 20 - 480 = -460, which microsFromFields carries to 02:20 UTC.
    if (utc && m.capturedLength(9) > 0) {
        // An offset east of UTC means the UTC reading is earlier.
        const std::int64_t minutes = number(10) * 60 + number(11);
        f.minute -= m.capturedView(9) == u"-" ? -minutes : minutes;
    }
    return checkedDateTime(DateTime::microsFromFields(f, utc), utc);
}

// Building a formatter costs far more than formatting, so the formatters of recent patterns are kept.
icu::SimpleDateFormat* formatterFor(const QString& pattern, const QString& locale) {
    // One cache per thread, so no formatter is shared between threads. The cache owns the
    // formatters: a returned pointer holds until a later call on the same thread clears the cache,
    // so use it at once and do not store it.
    static thread_local std::map<std::pair<QString, QString>, std::unique_ptr<icu::SimpleDateFormat>> cache;
    const auto key = std::make_pair(pattern, locale);
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString icuPattern(reinterpret_cast<const UChar*>(pattern.utf16()),
                                        static_cast<int32_t>(pattern.size()));
    auto format =
        std::make_unique<icu::SimpleDateFormat>(icuPattern, icu::Locale(locale.toLatin1().constData()), status);
    // A pattern that ICU rejects is not cached, and the null pointer ends up as a null result in
    // dateTimeFormat.
    if (U_FAILURE(status)) return nullptr;
    // The wall-clock reading is formatted as a UTC instant, on the proleptic Gregorian calendar.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    if (auto* calendar = dynamic_cast<icu::GregorianCalendar*>(const_cast<icu::Calendar*>(format->getCalendar())))
        calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    constexpr std::size_t kKept = 32;
    // A full cache is emptied as a whole. This has to come before the emplace, or the formatter
    // about to be returned would be destroyed with the rest.
    if (cache.size() >= kKept) cache.clear();
    return cache.emplace(key, std::move(format)).first->second.get();
}

QString formatPattern(const DateTime& t, const QString& pattern, const QString& locale) {
    icu::SimpleDateFormat* format = formatterFor(pattern, locale);
    // A null string, as distinct from an empty one, tells the caller that there was no formatter.
    if (!format) return {};
    // Adds the offset to the instant so that the formatter, which is set to UTC, prints the local
    // clock reading.
    const std::int64_t wall = t.micros() + t.offsetSeconds() * kMicrosPerSecond;
    // Rounds down to the millisecond, also before 1970: -1 microsecond gives -1 ms, still in the
    // last second of 1969, where plain division would give 0.
    const auto ms = static_cast<UDate>(wall / 1000 - (wall % 1000 < 0 ? 1 : 0));
    icu::UnicodeString out;
    format->format(ms, out);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

// A date-time kind value (the component codecs' DateTimeType) stands for its JSON name.
std::optional<QString> formatName(const Value& format) {
    if (format.isString()) return format.toString();
    // Anything that is neither a string nor such an object gives nothing, and dateTimeFormat then
    // returns null.
    const base::HostObject* object = format.asObject();
    if (!object || object->typeName() != u"DateTimeType") return std::nullopt;
    const std::optional<Value> name = object->jsonForm();
    return name && name->isString() ? std::optional<QString>(name->toString()) : std::nullopt;
}

Value dateTimeFormat(CallContext& context, const Args& a) {
    const std::optional<QString> name = formatName(a[1]);
    // This test must come before dateTimeArg, which cannot take a null time.
    if (a[0].isNull() || !name) return {};
    const QString& format = *name;
    // Three names stand for fixed patterns; other text is itself taken as an ICU pattern.
    QString pattern = format;
    if (format == u"date")
        pattern = QStringLiteral("yyyy-MM-dd");
    else if (format == u"time")
        pattern = QStringLiteral("HH:mm:ss");
    else if (format == u"dateTime")
        pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString out = formatPattern(dateTimeArg(a, 0), pattern, context.formatLocale());
    return out.isNull() ? Value() : Value(out);
}

Value dateTimeGetNow(CallContext& context, const Args&) {
    return DateTime::make(context.clock().nowUs(), false);
}

Value dateTimeGetUnix(CallContext& context, const Args& a) {
    const std::int64_t micros = a[0].isNull() ? context.clock().nowUs() : dateTimeArg(a, 0).micros();
    // Drops the part below a second: 1'999'999 microseconds give 1.
    return fromInt(micros / kMicrosPerSecond);
}

Value dateTimeFromUnix(CallContext&, const Args& a) {
    const std::int64_t seconds = a[0].toInt();
    // Checked before multiplying, so the product can neither overflow nor pass kMaxMicros, and
    // make needs no further check.
    if (seconds > kMaxUnixSeconds || seconds < -kMaxUnixSeconds)
        failRange("seconds", seconds, -kMaxUnixSeconds, kMaxUnixSeconds);
    return DateTime::make(seconds * kMicrosPerSecond, false);
}

Value dateTimeToJson(CallContext& context, const Args& a) {
    // A named object, so that both branches of the choice below refer to an existing DateTime. It
    // lives on the stack and is only read; no Ref may be made to it.
    const DateTime now(context.clock().nowUs(), false);
    const DateTime::Fields f = (a[0].isNull() ? now : dateTimeArg(a, 0)).fields();
    const std::int64_t parts[] = {f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond, f.microsecond};
    auto map = base::makeRef<base::Map>();
    for (std::size_t i = 0; i < std::size(parts); ++i)
        map->insert(QString::fromLatin1(kDateTimeKeys[i]), fromInt(parts[i]));
    return Value(map);
}

// All eight keys are required and are read as local time. dateTimeToJson does not write the UTC
// flag, so a UTC date-time sent through both comes back as a local one with the same field values.
Value dateTimeFromJson(CallContext&, const Args& a) {
    const base::Map& map = *a[0].asMap();
    std::int64_t parts[std::size(kDateTimeKeys)];
    for (std::size_t i = 0; i < std::size(parts); ++i)
        parts[i] = intField(map, kDateTimeKeys[i]);
    const DateTime::Fields f{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7]};
    return checkedDateTime(DateTime::microsFromFields(f, false), false);
}

Value dateTimeAdd(CallContext&, const Args& a) {
    // Moves the instant by elapsed time, not by calendar fields: 24 hours across a change of the
    // local offset give a different clock reading.
    return shifted(dateTimeArg(a, 0), durationArg(a, 1));
}

Value dateTimeSubtract(CallContext&, const Args& a) {
    const std::int64_t by = durationArg(a, 1);
    // The lowest 64-bit value has no positive counterpart, so negating it would overflow; it fails
    // here instead.
    if (by == std::numeric_limits<std::int64_t>::min()) return checkedDateTime(std::nullopt, false);
    return shifted(dateTimeArg(a, 0), -by);
}

Value dateTimeDifference(CallContext&, const Args& a) {
    // Compares instants, so UTC and local date-times mix freely. Opposite ends of the range lie
    // further apart than 64 bits can hold, hence wrapSub and not a plain minus.
    return Duration::make(base::wrapSub(dateTimeArg(a, 0).micros(), dateTimeArg(a, 1).micros()));
}

Value dateTimePassedText(CallContext& context, const Args& a) {
    const std::int64_t elapsed = context.clock().nowUs() - dateTimeArg(a, 0).micros();
    // Each count covers the whole elapsed time, so the tests must run from the largest unit down.
    // 90 minutes give 0 days and 1 hour and stop at the hours text. A day is a span of 24 hours,
    // not a calendar date, and a time in the future falls through to the last text.
    const std::int64_t days = elapsed / 86'400'000'000;
    const std::int64_t hours = elapsed / 3'600'000'000;
    const std::int64_t minutes = elapsed / 60'000'000;
    if (days >= 2) return QStringLiteral("%1天前").arg(days);
    if (days == 1) return QStringLiteral("昨天");
    if (hours >= 1) return QStringLiteral("%1小时前").arg(hours);
    if (minutes >= 1) return QStringLiteral("%1分钟前").arg(minutes);
    return QStringLiteral("刚刚");
}

Value duration(CallContext&, const Args& a) {
    // In the order of the parameters listed for this routine in kRoutines. One day and two hours
    // make 93'600'000'000 microseconds, shown as 26:00:00.000000.
    constexpr std::int64_t kUnits[] = {86'400'000'000, 3'600'000'000, 60'000'000, 1'000'000, 1000, 1};
    std::int64_t total = 0;
    for (int i = 0; i < 6; ++i)
        total = base::wrapAdd(total, base::wrapMul(a[i].toInt(), kUnits[i]));
    return Duration::make(total);
}

Value durationToJson(CallContext&, const Args& a) {
    const std::int64_t micros = a[0].isNull() ? 0 : durationArg(a, 0);
    // Unsigned, so that the lowest 64-bit value has a magnitude too.
    std::uint64_t rest = micros < 0 ? 0 - static_cast<std::uint64_t>(micros) : static_cast<std::uint64_t>(micros);
    auto map = base::makeRef<base::Map>();
    for (std::size_t i = 0; i < std::size(kDurationKeys); ++i) {
        const auto unit = static_cast<std::uint64_t>(kDurationUnits[i]);
        map->insert(QString::fromLatin1(kDurationKeys[i]), fromInt(static_cast<std::int64_t>(rest / unit)));
        // Passes on only what the larger units left: 5'400'000'001 gives 1 hour, 30 minutes, 0
        // seconds, 0 milliseconds and 1 microsecond. There is no key for days, so 26 hours stay
        // 26.
        rest %= unit;
    }
    return Value(map);
}

Value durationFromJson(CallContext&, const Args& a) {
    // Null means a zero duration, but a map must have all five keys. Parts may exceed their unit:
    // 90 minutes add up to an hour and a half.
    if (a[0].isNull()) return Duration::make(0);
    const base::Map& map = *a[0].asMap();
    std::int64_t total = 0;
    for (std::size_t i = 0; i < std::size(kDurationKeys); ++i)
        total = base::wrapAdd(total, base::wrapMul(intField(map, kDurationKeys[i]), kDurationUnits[i]));
    return Duration::make(total);
}

// Each entry holds the script name, the parameter list and the function. The functions read their
// arguments by position, so a changed parameter order must be followed in the code. Those with a
// nullable parameter test it for null themselves.
constexpr RoutineDef kRoutines[] = {
    {"formatStringTime", "String text", formatStringTime},
    {"dateTimeFormat", "DateTime? time, dynamic format", dateTimeFormat},
    {"dateTimeGetNow", "", dateTimeGetNow},
    {"dateTimeGetUnix", "[DateTime? time = null]", dateTimeGetUnix},
    {"dateTimeFromUnix", "int seconds", dateTimeFromUnix},
    {"dateTimeToJson", "[DateTime? time = null]", dateTimeToJson},
    {"dateTimeFromJson", "Map map", dateTimeFromJson},
    {"dateTimeAdd", "DateTime time, Duration duration", dateTimeAdd},
    {"dateTimeSubtract", "DateTime time, Duration duration", dateTimeSubtract},
    {"dateTimeDifference", "DateTime time, DateTime other", dateTimeDifference},
    {"dateTimePassedText", "DateTime time", dateTimePassedText},
    {"duration",
     "[int days = 0, int hours = 0, int minutes = 0, int seconds = 0, int milliseconds = 0, int microseconds = 0]",
     duration},
    {"durationToJson", "Duration? duration", durationToJson},
    {"durationFromJson", "Map? map", durationFromJson},
};

} // namespace

std::span<const RoutineDef> dateTimeRoutines() {
    // The table has static storage, so the span stays valid for the whole run.
    return kRoutines;
}

} // namespace script
