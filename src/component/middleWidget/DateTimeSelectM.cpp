/*
 * Builds a date and time selector: quick-range chips above one button, or two when a range is
 * selected, each opening pickers. A button press copies the props into a request, and a coroutine
 * awaits the pickers, trims the result to the configured type and reports one side of the range. A
 * chip skips the pickers and reports both sides at once. The widget keeps no selection of its own:
 * button texts and chip highlights are derived from the start and end values in the props, so a
 * choice shows only once the owner passes it back in.
 */
#include "component/middleWidget/DateTimeSelectM.h"

#include "base/Clock.h"
#include "component/middleWidget/SelectChips.h"
#include "kit/material/Buttons.h"
#include "kit/material/Pickers.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A value without a type also reads as unselected, since the type is what picks the format.
QString dateButtonText(const std::optional<QDateTime>& v, std::optional<DateTimeType> type) {
    if (!v || !type) return u"未选择"_s;
    switch (*type) {
    case DateTimeType::dateTime:
        return v->toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case DateTimeType::date:
        return v->toString(u"yyyy-MM-dd"_s);
    case DateTimeType::time:
        return v->toString(u"HH:mm:ss"_s);
    }
    return u"未选择"_s;
}

// What a pick starts from and may reach.
struct DateTimePick {
    kit::BuildContext* context = nullptr;
    QDateTime initial;
    // Both bounds are whole days and limit only the date picker; the time picker is given none.
    QDate first;
    QDate last;
    // Decides which pickers open, so it needs a definite value; `type` stays optional because
    // without one the result is passed on untrimmed.
    DateTimeType kind = DateTimeType::date;
    std::optional<DateTimeType> type;
    bool end = false;
    bool reportUnchanged = false;
    std::function<void(std::optional<QDateTime>, std::optional<QDateTime>)> onChange;
};

// Opens the pickers the kind asks for; a cancelled picker chooses nothing.
QCoro::Task<void> pickDateTime(DateTimePick r) {
    QDate date = r.initial.date();
    QTime time(0, 0);
    if (r.kind != DateTimeType::time) {
        kit::DatePickerOptions options;
        options.initialDate = date;
        options.firstDate = r.first;
        options.lastDate = r.last;
        const kit::RouteResult picked = co_await kit::showDatePicker(*r.context, std::move(options));
        // The pointer form of any_cast gives null for an empty or differently typed result instead
        // of throwing, which is how a cancel is recognised.
        const auto* chosen = std::any_cast<QDate>(&picked);
        // With reportUnchanged a cancel keeps the initial date and carries on, so the time picker
        // can still open.
        if (!chosen && !r.reportUnchanged) co_return;
        if (chosen) date = *chosen;
    }
    if (r.kind != DateTimeType::date) {
        kit::TimePickerOptions options;
        options.initialTime = {r.initial.time().hour(), r.initial.time().minute()};
        options.locale = kit::Locale{u"zh"_s, QString()};
        const kit::RouteResult picked = co_await kit::showTimePicker(*r.context, std::move(options));
        const auto* chosen = std::any_cast<kit::TimeOfDay>(&picked);
        // Leaving here also drops a date already chosen in the first picker, so no half-made
        // choice is reported.
        if (!chosen && !r.reportUnchanged) co_return;
        time = chosen ? QTime(chosen->hour, chosen->minute) : QTime(r.initial.time().hour(), r.initial.time().minute());
    }
    const QDateTime value = DateTimeSelectM::normalised(QDateTime(date, time), r.type, r.end);
    if (!r.onChange) co_return;
    // The side that was not picked is sent as nullopt.
    if (r.end)
        r.onChange(std::nullopt, value);
    else
        r.onChange(value, std::nullopt);
}

// Runs at press time, so an unset side starts from the clock's current moment and not from when
// the button was built.
DateTimePick dateTimePickFor(kit::BuildContext* context, const DateTimeSelectM::Props& p, bool end) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(base::currentClock().nowMs());
    const std::optional<QDateTime>& current = end ? p.endData : p.startData;
    return {.context = context,
            .initial = current ? *current : now,
            .first = p.minRange ? p.minRange->date() : QDate(1970, 1, 1),
            .last = p.maxRange ? p.maxRange->date() : QDate(2049, 12, 31),
            .kind = p.dateTimeType.value_or(DateTimeType::date),
            .type = p.dateTimeType,
            .end = end,
            .reportUnchanged = p.reportUnchanged,
            .onChange = p.onChange};
}

} // namespace

const QStringList& DateTimeSelectM::optionTexts() {
    // The order matters: optionRange casts a text's position straight to TimeRange, so both must
    // be reordered or extended together.
    static const QStringList texts{u"今天"_s, u"昨天"_s, u"近7天"_s,  u"本周"_s,  u"上周"_s,
                                   u"本月"_s, u"上月"_s, u"本季度"_s, u"上季度"_s};
    return texts;
}

// Walks the fixed texts and not the input, which sorts the result, removes duplicates and drops
// unknown entries: 本月, 今天, 今天 becomes 今天, 本月.
QStringList DateTimeSelectM::normalisedOptions(const QStringList& list) {
    QStringList out;
    for (const QString& t : optionTexts())
        if (list.contains(t)) out << t;
    return out;
}

std::optional<std::pair<QDateTime, QDateTime>> DateTimeSelectM::optionRange(const QString& option) {
    const qsizetype at = optionTexts().indexOf(option);
    if (at < 0) return std::nullopt;
    const auto range = TqNorm::timeGetRange(static_cast<TimeRange>(at));
    // The range comes in seconds, while QDateTime wants milliseconds.
    return std::pair{QDateTime::fromMSecsSinceEpoch(range[0] * 1000), QDateTime::fromMSecsSinceEpoch(range[1] * 1000)};
}

// Widens a pick to the edge of its smallest selectable unit, so an end includes that whole unit.
// For dateTime, 14:20:35 becomes 14:20:00 as a start and 14:20:59 as an end; for date, the end is
// 23:59:59 of that day.
QDateTime DateTimeSelectM::normalised(const QDateTime& picked, std::optional<DateTimeType> type, bool end) {
    if (!type) return picked;
    const QTime t = picked.time();
    switch (*type) {
    case DateTimeType::dateTime:
        return QDateTime(picked.date(), QTime(t.hour(), t.minute(), end ? 59 : 0));
    case DateTimeType::date:
        return QDateTime(picked.date(), end ? QTime(23, 59, 59) : QTime(0, 0));
    case DateTimeType::time:
        // A fixed day makes time-only values differ by time of day alone.
        return QDateTime(QDate(1970, 1, 1), QTime(t.hour(), t.minute(), end ? 59 : 0));
    }
    return picked;
}

kit::WidgetRef DateTimeSelectM::build(kit::BuildContext& context) const {
    const Props& p = props;
    kit::WidgetList column;
    // An unset type passes this test too, so only time-only selectors lose the chips.
    if (p.showQuickSelectBar && p.selectRange && p.dateTimeType != DateTimeType::time) {
        const std::int64_t start = TqNorm::timeUnix(p.startData);
        const std::int64_t end = TqNorm::timeUnix(p.endData);
        const select_chips::Look look{kit::Color(0xFFFFFFFF), kit::Color(0xFF64B5F6), kit::Color(0xFF000000),
                                      kit::Color(0x4DFFFFFF)};
        kit::WidgetList chips;
        for (const QString& option : p.quickOptionList) {
            // An unknown option still gets a chip, but it has no range, so it is never selected
            // and tapping it reports nothing.
            const auto range = optionRange(option);
            const bool selected =
                range && TqNorm::timeUnix(range->first) == start && TqNorm::timeUnix(range->second) == end;
            std::function<void(bool)> tap;
            if (!p.inert)
                tap = [option, cb = p.onChange](bool) {
                    // The range is worked out again on the tap, not captured from the build, so a
                    // chip left on screen past midnight does not report the range it was built
                    // with.
                    if (const auto r = optionRange(option); r && cb) cb(r->first, r->second);
                };
            chips.push_back(select_chips::chip(option, selected, false, look, std::move(tap)));
        }
        column.push_back(select_chips::flow(std::move(chips)));
    }
    const auto button = [&](bool end) {
        std::function<void()> onPressed;
        if (!p.inert) {
            kit::BuildContext* ctx = &context;
            // Props are copied into the callback, so a later press does not depend on this widget
            // object; the context is only pointed to and must outlive its use by the pickers.
            onPressed = [ctx, props = p, end] { TqNorm::spawn(pickDateTime(dateTimePickFor(ctx, props, end))); };
        }
        return kit::make<kit::SizedBox>(
            {.height = 32,
             .child = kit::make<kit::TextButton>(
                 {.onPressed = onPressed,
                  .child =
                      kit::make<kit::Text>({.data = dateButtonText(end ? p.endData : p.startData, p.dateTimeType)})})});
    };
    if (!p.onlyShowQuickSelectBar) {
        kit::WidgetList startRow;
        if (p.selectRange) startRow.push_back(kit::make<kit::Text>({.data = p.startTips}));
        startRow.push_back(button(false));
        column.push_back(
            kit::make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min, .children = std::move(startRow)}));
        if (p.selectRange)
            column.push_back(
                kit::make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min,
                                     .children = {kit::make<kit::Text>({.data = p.endTips}), button(true)}}));
    }
    // Its chips and fields, one above the other, are gone through by Tab before what stands beside it.
    return kit::make<kit::FocusTraversalGroup>(
        {.child = kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                          .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                          .children = std::move(column)})});
}
