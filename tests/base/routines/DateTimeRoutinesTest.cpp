// These cases hold in any time zone; ctest runs them under more than one TZ setting.
#include "RecordingContext.h"

#include "base/routines/DateTime.h"

#include <QtCore/QDateTime>

using base::Value;
using namespace script_test;
using script::DateTime;
using script::Duration;

namespace {

// For routines that a test expects to succeed. A missing value is recorded as a failure with the
// routine's name and error, and null is returned so that the test goes on without reading an empty
// optional.
Value call(script::CallContext& context, const char* name, std::vector<Value> args) {
    Outcome out = callHost(context, name, std::move(args));
    EXPECT_TRUE(out.value) << name << ": " << out.error.toStdString();
    return out.value.value_or(Value());
}

// Takes the parts in order from year to microsecond. Keys without a part are left out, which lets
// a test leave off the microsecond; pass at most eight parts, one for each key.
Value fieldsMap(std::initializer_list<long long> parts) {
    static const char16_t* const keys[] = {u"year",   u"month",  u"day",         u"hour",
                                           u"minute", u"second", u"millisecond", u"microsecond"};
    auto m = base::makeRef<base::Map>();
    int i = 0;
    for (long long p : parts)
        m->insert(keys[i++], p);
    return Value(m);
}

// Builds the expected time with dateTimeFromJson itself. Both sides of a comparison are then read
// in the same zone, so the cases need no fixed offset.
Value local(std::initializer_list<long long> parts) {
    RecordingContext context;
    return call(context, "dateTimeFromJson", {fieldsMap(parts)});
}

// The text must carry Z or an offset to give a UTC time; without one, formatStringTime reads it as
// local.
Value utc(const char16_t* text) {
    RecordingContext context;
    return call(context, "formatStringTime", {text});
}

Value micros(std::int64_t us) {
    return Duration::make(us);
}

} // namespace

TEST(DateTimeRoutines, ParsesTheIsoSubset) {
    RecordingContext context;
    // A comma works as the decimal point, so "30,5" is 30 seconds and 500 milliseconds. Digits
    // after the sixth are cut, not rounded: .1234567 gives 123 and 456. Hour 24 means midnight of
    // the next day, here 1 March. A space before Z, a two-digit year and a value that is no string
    // all fail.
    runCases(context,
             {
                 {"formatStringTime", {u"2024-02-29 10:20:30"}, local({2024, 2, 29, 10, 20, 30, 0, 0})},
                 {"dateTimeFromString", {u"2024-02-29T10:20:30"}, local({2024, 2, 29, 10, 20, 30, 0, 0})},
                 {"formatStringTime", {u"20240229"}, local({2024, 2, 29, 0, 0, 0, 0, 0})},
                 {"formatStringTime", {u"2024-02-29 1020"}, local({2024, 2, 29, 10, 20, 0, 0, 0})},
                 {"formatStringTime", {u"2024-02-29 10:20:30,5"}, local({2024, 2, 29, 10, 20, 30, 500, 0})},
                 {"formatStringTime", {u"2024-02-29 10:20:30.1234567"}, local({2024, 2, 29, 10, 20, 30, 123, 456})},
                 {"formatStringTime", {u"2024-02-29 24:00"}, local({2024, 3, 1, 0, 0, 0, 0, 0})},
                 {"formatStringTime", {u"2024/02/29"}, fails},
                 {"formatStringTime", {u"24-02-29"}, fails},
                 {"formatStringTime", {u"2024-02-29 10:20:30 Z"}, fails},
                 {"formatStringTime", {u""}, fails},
                 {"formatStringTime", {5}, fails},
             });
    // An offset is subtracted and the result kept in UTC: 10:20 at -0530 becomes 15:50, and 01:00
    // at +02 on 1 March falls back to 29 February. The printed fraction has three digits, or six
    // when there are microseconds below the millisecond.
    const std::vector<std::pair<const char16_t*, const char16_t*>> zoned = {
        {u"2024-02-29 10:20:30Z", u"2024-02-29 10:20:30.000Z"},
        {u"2024-02-29 10:20:30z", u"2024-02-29 10:20:30.000Z"},
        {u"2024-02-29T10:20:30.123456+08:00", u"2024-02-29 02:20:30.123456Z"},
        {u"2024-02-29T10:20-0530", u"2024-02-29 15:50:00.000Z"},
        {u"2024-03-01T01:00+02", u"2024-02-29 23:00:00.000Z"},
        {u"-002024-01-01T00:00Z", u"-2024-01-01 00:00:00.000Z"},
    };
    for (const auto& [text, form] : zoned)
        EXPECT_EQ(base::textForm(utc(text)), QString::fromUtf16(form));
    // A local time prints without the closing Z.
    EXPECT_EQ(base::textForm(local({2024, 2, 29, 10, 20, 30, 0, 0})), u"2024-02-29 10:20:30.000");
}

// Stands in for the component codecs' date-time kind value, which encodes as its name.
class DateTimeKind final : public base::HostObject {
public:
    explicit DateTimeKind(QString name)
        : name_(std::move(name)) {}
    static Value make(const char16_t* name) {
        return Value(base::Ref<base::HostObject>(new DateTimeKind(QString::fromUtf16(name))));
    }
    QString typeName() const override { return QStringLiteral("DateTimeType"); }
    // The format routines get the kind's name from here, so an object made with "time" must format
    // just as the plain string does.
    std::optional<Value> jsonForm() const override { return Value(name_); }

private:
    QString name_;
};

TEST(DateTimeRoutines, FormatsByKindAndPattern) {
    // The 45 milliseconds are there for the SSS pattern, which must pad them to "045".
    const Value t = local({2024, 2, 29, 10, 20, 30, 45, 0});
    const Value afternoon = local({2024, 2, 29, 15, 5, 0, 0, 0});
    struct FormatCase {
        Value time;
        Value format;
        Value english;
        Value chinese;
    };
    // The words date, time and dateTime select fixed layouts; other strings are patterns. A UTC
    // time is written with its own fields, so 23:30Z stays 23:30 in any zone. A null time, a null
    // format or a number as format gives null and no error.
    const std::vector<FormatCase> cases = {
        {t, u"date", u"2024-02-29", u"2024-02-29"},
        {t, u"time", u"10:20:30", u"10:20:30"},
        {t, u"dateTime", u"2024-02-29 10:20:30", u"2024-02-29 10:20:30"},
        {t, u"yyyy年MM月dd日", u"2024年02月29日", u"2024年02月29日"},
        {t, u"MMM d", u"Feb 29", u"2月 29"},
        {t, u"EEEE", u"Thursday", u"星期四"},
        {afternoon, u"h:mm a", u"3:05 PM", u"3:05 下午"},
        {t, u"'at' HH.SSS", u"at 10.045", u"at 10.045"},
        {utc(u"2024-02-29 23:30Z"), u"dateTime", u"2024-02-29 23:30:00", u"2024-02-29 23:30:00"},
        {local({1, 1, 1, 0, 0, 0, 0, 0}), u"yyyy-MM-dd EEE", u"0001-01-01 Mon", u"0001-01-01 周一"},
        {t, null, null, null},
        {t, 5, null, null},
        {null, u"date", null, null},
        {t, DateTimeKind::make(u"time"), u"10:20:30", u"10:20:30"},
        {t, DateTimeKind::make(u"dateTime"), u"2024-02-29 10:20:30", u"2024-02-29 10:20:30"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(base::textForm(c.format).toStdString());
        RecordingContext english;
        // dateTimeFormat runs in the context's default locale and dateTimeToString, below, in the
        // Chinese one, so both names are held to the same table.
        runCases(english, {{"dateTimeFormat", {c.time, c.format}, c.english}});
        RecordingContext chinese;
        // Only the names of months, weekdays and halves of the day change with this locale; digits
        // and fixed layouts stay the same.
        chinese.locale = QStringLiteral("zh_CH");
        runCases(chinese, {{"dateTimeToString", {c.time, c.format}, c.chinese}});
    }
    RecordingContext context;
    // A string is refused as the time even though it would parse as a date, whereas a null time
    // above merely gives null.
    runCases(context, {{"dateTimeFormat", {u"2024-02-29", u"date"}, fails}});
}

TEST(DateTimeRoutines, UnixSeconds) {
    RecordingContext context;
    // Fractions are cut towards zero, so half a second before 1970 gives 0 and not -1. The
    // furthest accepted second is 8,640,000,000,000, which is 100 million days; one more fails in
    // either direction. A double is refused even when whole.
    runCases(context,
             {
                 {"dateTimeGetUnix", {utc(u"1970-01-01 00:00:01.5Z")}, 1},
                 {"dateTimeGetUnix", {utc(u"1969-12-31 23:59:59.5Z")}, 0},
                 {"dateTimeGetUnix", {utc(u"2024-02-29 10:20:30Z")}, 1709202030},
                 {"dateTimeFromUnix", {1709202030}, Value(DateTime::make(1709202030LL * 1'000'000, false))},
                 {"dateTimeFromUnix", {8'640'000'000'000LL}, Value(DateTime::make(8'640'000'000'000'000'000LL, false))},
                 {"dateTimeFromUnix", {8'640'000'000'001LL}, fails},
                 {"dateTimeFromUnix", {-8'640'000'000'001LL}, fails},
                 {"dateTimeFromUnix", {1.0}, fails},
             });
    // The epoch read in the local zone, as the system's own conversion reads it.
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::LocalTime);
    // West of Greenwich the epoch falls on 31 December 1969, so the expected fields come from Qt
    // and not from constants.
    const Value fields = call(context, "dateTimeToJson", {call(context, "dateTimeFromUnix", {0})});
    EXPECT_EQ(fields.get(u"year").toInt(), epoch.date().year());
    EXPECT_EQ(fields.get(u"day").toInt(), epoch.date().day());
    EXPECT_EQ(fields.get(u"hour").toInt(), epoch.time().hour());
    EXPECT_EQ(fields.get(u"minute").toInt(), epoch.time().minute());
}

TEST(DateTimeRoutines, FieldMapsRoundTripAndCarryOver) {
    base::ManualClock clock(1'709'202'030'123);
    // Declared after the clock, so it is destroyed first and the override never outlasts the clock
    // it refers to.
    base::ClockOverride useClock(clock);
    // The clock was set in milliseconds; this adds the part below one, so the time ends in 123,456
    // microseconds.
    clock.advance(std::chrono::microseconds(456));
    RecordingContext context;
    const Value now = call(context, "dateTimeGetNow", {});
    EXPECT_EQ(now.asObject<DateTime>()->micros(), 1'709'202'030'123'456);
    // Without an argument the routine takes the current time. The manual clock stands still
    // between calls, so this must match the fields of now.
    const Value fields = call(context, "dateTimeToJson", {});
    EXPECT_EQ(base::textForm(fields), base::textForm(call(context, "dateTimeToJson", {now})));
    EXPECT_EQ(fields.get(u"millisecond").toInt(), 123);
    EXPECT_EQ(fields.get(u"microsecond").toInt(), 456);
    EXPECT_EQ(describe(call(context, "dateTimeFromJson", {fields})), describe(now));
    EXPECT_EQ(call(context, "dateTimeGetUnix", {}).toInt(), 1'709'202'030);

    // Each field holds only what the larger units leave over: one microsecond gives millisecond 0
    // and microsecond 1.
    EXPECT_EQ(base::textForm(call(context, "dateTimeToJson", {utc(u"2024-02-29 10:20:30.000001Z")})),
              u"{year: 2024, month: 2, day: 29, hour: 10, minute: 20, second: 30, millisecond: 0, microsecond: 1}");
    // Fields outside their range carry over: month 13 becomes January of the next year, day 0 of
    // March becomes 29 February, and 1000 microseconds at the end of 2023 roll every field into
    // 2024. A missing field is not taken as zero but fails, as the case with seven parts shows.
    runCases(context,
             {
                 {"dateTimeFromJson", {fieldsMap({2024, 13, 1, 0, 0, 0, 0, 0})}, local({2025, 1, 1, 0, 0, 0, 0, 0})},
                 {"dateTimeFromJson", {fieldsMap({2024, 3, 0, 0, 0, 0, 0, 0})}, local({2024, 2, 29, 0, 0, 0, 0, 0})},
                 {"dateTimeFromJson",
                  {fieldsMap({2023, 12, 31, 23, 59, 59, 999, 1000})},
                  local({2024, 1, 1, 0, 0, 0, 0, 0})},
                 {"dateTimeFromJson", {fieldsMap({2024, 1, 1, 0, 0, 0, 0})}, fails},
                 {"dateTimeFromJson", {fieldsMap({2024, 1, 1, 0, 0, 0, 0, 0})}, local({2024, 1, 1, 0, 0, 0, 0, 0})},
                 {"dateTimeFromJson", {Value::map({{u"year", 2024.0}})}, fails},
                 {"dateTimeFromJson", {fieldsMap({300'000'000, 1, 1, 0, 0, 0, 0, 0})}, fails},
                 {"dateTimeFromJson", {null}, fails},
             });
}

TEST(DateTimeRoutines, DurationsAndArithmetic) {
    RecordingContext context;
    const Value ten = local({2024, 5, 6, 10, 0, 0, 0, 0});
    const Value halfPastNine = local({2024, 5, 6, 9, 30, 0, 0, 0});
    // Durations count microseconds, so one hour is 3,600 times 1,000,000.
    const std::int64_t hour = 3'600'000'000;
    // The difference is the first time minus the second, so swapping them turns the sign. The
    // arguments of duration start with days, so 1 and 2 give 24 + 2 = 26 hours; those left out
    // count as zero, and negative ones are allowed. A sum past the range fails rather than wraps.
    // Null stands for a zero duration in both map routines, but a map without its hours fails.
    runCases(
        context,
        {
            {"dateTimeDifference", {ten, halfPastNine}, micros(hour / 2)},
            {"dateTimeDifference", {halfPastNine, ten}, micros(-hour / 2)},
            {"dateTimeAdd", {halfPastNine, micros(hour / 2)}, ten},
            {"dateTimeSubtract", {ten, micros(hour / 2)}, halfPastNine},
            {"dateTimeAdd", {ten, micros(std::numeric_limits<std::int64_t>::max())}, fails},
            {"dateTimeAdd", {ten, 5}, fails},
            {"duration", {1, 2}, micros(26 * hour)},
            {"duration", {}, micros(0)},
            {"duration", {0, 0, 0, 1, 500}, micros(1'500'000)},
            {"duration", {0, 0, -90}, micros(-90 * 60'000'000LL)},
            {"duration", {1.0}, fails},
            {"durationToJson",
             {micros(26 * hour)},
             Value::map(
                 {{u"hours", 26}, {u"minutes", 0}, {u"seconds", 0}, {u"milliseconds", 0}, {u"microseconds", 0}})},
            {"durationToJson",
             {null},
             Value::map({{u"hours", 0}, {u"minutes", 0}, {u"seconds", 0}, {u"milliseconds", 0}, {u"microseconds", 0}})},
            {"durationFromJson", {null}, micros(0)},
            {"durationFromJson",
             {Value::map(
                 {{u"hours", 1}, {u"minutes", 2}, {u"seconds", 3}, {u"milliseconds", 4}, {u"microseconds", 5}})},
             micros(hour + 2 * 60'000'000LL + 3'004'005)},
            {"durationFromJson",
             {Value::map({{u"minutes", 2}, {u"seconds", 3}, {u"milliseconds", 4}, {u"microseconds", 5}})},
             fails},
        });
    // Map forms compare by identity, so check them by text.
    struct JsonCase {
        std::int64_t micros;
        const char16_t* text;
    };
    // There is no field for days, so hours go past 24. In the last case 61,001,001 microseconds
    // split into one minute, one second, one millisecond and one microsecond.
    for (const JsonCase& c : std::vector<JsonCase>{
             {5, u"{hours: 0, minutes: 0, seconds: 0, milliseconds: 0, microseconds: 5}"},
             {1'500'000, u"{hours: 0, minutes: 0, seconds: 1, milliseconds: 500, microseconds: 0}"},
             {26 * hour + 61'001'001, u"{hours: 26, minutes: 1, seconds: 1, milliseconds: 1, microseconds: 1}"},
         })
        EXPECT_EQ(base::textForm(call(context, "durationToJson", {micros(c.micros)})), QString::fromUtf16(c.text));
    EXPECT_EQ(base::textForm(micros(26 * hour)), u"26:00:00.000000");
    // The minus sign stands once, before the whole text, and hours are not padded to two digits.
    EXPECT_EQ(base::textForm(micros(-hour / 2)), u"-0:30:00.000000");
    // Adding elapsed time: a day later is 86,400 seconds later whatever the zone's clock changes do.
    const Value march = local({2024, 3, 9, 12, 0, 0, 0, 0});
    // Much of North America sets its clocks forward the next morning. There the result reads 13:00
    // and not 12:00, while the Unix seconds still differ by a full day.
    const Value later = call(context, "dateTimeAdd", {march, micros(24 * hour)});
    EXPECT_EQ(call(context, "dateTimeGetUnix", {later}).toInt() - call(context, "dateTimeGetUnix", {march}).toInt(),
              86'400);
}

TEST(DateTimeRoutines, PassedTextFollowsTheClock) {
    base::ManualClock clock;
    base::ClockOverride useClock(clock);
    RecordingContext context;
    // Read once: the manual clock does not move by itself, so each age below is exact to the
    // microsecond.
    const std::int64_t now = clock.nowUs();
    const std::int64_t minute = 60'000'000;
    // The wording goes by elapsed time, not by calendar date: 24 and 47 hours both give 昨天 and 49
    // hours give 2天前. Units are cut down to whole ones, so 90 minutes are one hour. Less than a
    // minute, or a time still to come, gives 刚刚, and long spans stay in days, even 400 of them.
    const std::vector<std::pair<std::int64_t, const char16_t*>> cases = {
        {47 * 60 * minute, u"昨天"}, {24 * 60 * minute, u"昨天"},          {49 * 60 * minute, u"2天前"},
        {90 * minute, u"1小时前"},   {23 * 60 * minute + 59, u"23小时前"}, {5 * minute, u"5分钟前"},
        {30'000'000, u"刚刚"},       {-24 * 60 * minute, u"刚刚"},         {400 * 24 * 60 * minute, u"400天前"},
    };
    // A negative age puts the time after now, which is how the case with the future date is made.
    for (const auto& [ago, text] : cases)
        EXPECT_EQ(describe(call(context, "dateTimePassedText", {DateTime::make(now - ago, false)})),
                  describe(QString::fromUtf16(text)))
            << ago;
}
