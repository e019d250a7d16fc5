/*
 * Shows calendar, date range and time pickers as dialogs with English or Chinese texts. The show
 * functions copy the caller's options into a dialog widget, whose state holds the choice until it
 * is confirmed. A tap on a day goes up from the calendar through onDateChanged to the dialog's
 * state, and the rebuild hands the new selection back down; the calendar itself keeps only the
 * month on view. Confirming pops the route with the chosen value and cancelling pops it without
 * one, so the completer tells the caller which happened.
 */
#include "kit/material/Pickers.h"

#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/Text.h"

namespace kit {

namespace {

using namespace Qt::Literals::StringLiterals;

// Pads to two digits but does not cut longer numbers: 7 gives 07, and 123 stays 123.
QString two(int v) {
    return QString::number(v).rightJustified(2, u'0');
}

QString monthName(int month) {
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    // The clamp keeps the index inside the table, also for month 0, which QDate reports for an
    // invalid date and which gives January here.
    return QString::fromLatin1(names[std::clamp(month, 1, 12) - 1]);
}

} // namespace

// Only the language code decides, so every country's variant of zh gets the Chinese texts and
// every other language gets the English ones. The values are positional and must keep the order of
// the struct's fields.
PickerTexts PickerTexts::forLocale(const Locale& locale) {
    if (locale.languageCode == u"zh")
        return {u"选择日期"_s, u"选择日期范围"_s, u"选择时间"_s, u"取消"_s, u"确定"_s, true};
    return {u"SELECT DATE"_s, u"SELECT RANGE"_s, u"SELECT TIME"_s, u"CANCEL"_s, u"OK"_s, false};
}

QString PickerTexts::formatDate(const QDate& d) const {
    // An invalid date gives an empty string, which the range headline relies on while its end is
    // still open.
    if (!d.isValid()) return {};
    if (chinese) return u"%1年%2月%3日"_s.arg(d.year()).arg(d.month()).arg(d.day());
    // The month is cut to three letters, so the fifth of March starts with "Mar 5," and the year
    // follows.
    return u"%1 %2, %3"_s.arg(monthName(d.month()).left(3)).arg(d.day()).arg(d.year());
}

QString PickerTexts::formatMonth(const QDate& d) const {
    if (chinese) return u"%1年%2月"_s.arg(d.year()).arg(d.month());
    return u"%1 %2"_s.arg(monthName(d.month())).arg(d.year());
}

// Takes Qt's numbering, where 1 is Monday and 7 is Sunday, so both strings start with Monday.
// Values outside that range are clamped to the nearest end.
QString PickerTexts::weekdayInitial(int dayOfWeek) const {
    const char16_t* initials = chinese ? u"一二三四五六日" : u"MTWTFSS";
    return QString(QChar(initials[std::clamp(dayOfWeek, 1, 7) - 1]));
}

// ---- calendar ----

namespace {

// Draws one month and reports taps. It does not store the selection: the highlighted days come
// from the props on each build, so the owner must rebuild it with new ones after onDateChanged.
class CalendarState : public StateOf<CalendarDatePicker> {
public:
    // The starting month is read only here. The date dialog passes its current start as
    // initialMonth on every rebuild, and the page still stays where the user left it.
    void initState() override {
        const QDate m = widget().props.initialMonth.isValid() ? widget().props.initialMonth : QDate::currentDate();
        month_ = QDate(m.year(), m.month(), 1);
    }

    WidgetRef build(BuildContext& context) override {
        const ThemeData& theme = Theme::of(context);
        const auto& p = widget().props;
        const QDate first = p.firstDate, last = p.lastDate;
        // Compares whole months, so a first date of 10 March stops the way back at March even
        // though the days before the tenth are shown there. An invalid limit leaves that direction
        // open.
        const bool canBack = !first.isValid() || month_ > QDate(first.year(), first.month(), 1);
        // Going forward needs at least the first day of the next month to be allowed: from April,
        // a last date of 1 May permits it and 30 April does not.
        const bool canForward = !last.isValid() || month_.addMonths(1) <= last;
        // This lambda runs only during the build and may capture by reference. The tap handler
        // inside it outlives the build, so it takes its step by value.
        auto arrow = [&](const QString& label, const QString& key, bool enabled, int step) {
            return make<TextButton>({.key = valueKey(key),
                                     .onPressed = enabled ? std::function<void()>([this, step] {
                                         setState([&] { month_ = month_.addMonths(step); });
                                     })
                                                          : std::function<void()>{},
                                     .child = make<Text>({.data = label})});
        };
        WidgetList rows{make<Row>(
            {.children = {
                 make<Expanded>({.child = make<Padding>({.padding = EdgeInsets::only(16),
                                                         .child = make<Text>({.data = p.texts.formatMonth(month_),
                                                                              .style = theme.textTheme.titleSmall})})}),
                 arrow(u"‹"_s, u"previous-month"_s, canBack, -1),
                 arrow(u"›"_s, u"next-month"_s, canForward, 1),
             }})};
        // Weeks start on Sunday, as both locales' calendars show them.
        WidgetList header{};
        // Column 0 is Sunday, which weekdayInitial knows as 7; columns 1 to 6 are already Monday
        // to Saturday.
        for (int i = 0; i < 7; ++i)
            header.push_back(
                cell(make<Text>({.data = p.texts.weekdayInitial(i == 0 ? 7 : i), .style = theme.textTheme.bodySmall})));
        rows.push_back(make<Row>({.mainAxisAlignment = MainAxisAlignment::center, .children = std::move(header)}));
        // The number of blank cells before day 1. Qt's Sunday, 7, becomes 0 and the other weekdays
        // keep their number, so a month starting on a Wednesday has three blanks.
        const int lead = month_.dayOfWeek() % 7;
        const int days = month_.daysInMonth();
        WidgetList weeks{};
        // Adds only as many rows as the month needs. With 3 blanks and 31 days there are 34 cells
        // to fill, so five rows are made; 28 days starting on a Sunday take four.
        for (int week = 0; week * 7 < lead + days; ++week) {
            WidgetList row{};
            for (int i = 0; i < 7; ++i) {
                // Turns the grid position into a day of the month: with 3 blanks, week 0 and
                // column 3 give 0 + 3 - 3 + 1 = 1. The cells before it give 0 or less and those
                // after the month's end give more than its length.
                const int day = week * 7 + i - lead + 1;
                if (day < 1 || day > days) {
                    // Blank cells keep the full cell size, so the days of a partly filled week
                    // stay under their weekday.
                    row.push_back(cell(SizedBox::shrink()));
                    continue;
                }
                row.push_back(dayCell(theme, QDate(month_.year(), month_.month(), day)));
            }
            weeks.push_back(make<Row>({.mainAxisAlignment = MainAxisAlignment::center, .children = std::move(row)}));
        }
        // The days are one stop for Tab, as in any calendar: the arrow keys move among them.
        rows.push_back(make<FocusTraversalGroup>(
            {.oneStop = true,
             .child = make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(weeks)})}));
        return make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(rows)});
    }

private:
    // Has the same 40 by 40 size as a day cell, which keeps the header letters and blanks in line
    // with the days.
    static WidgetRef cell(WidgetRef child) {
        return make<SizedBox>({.width = 40, .height = 40, .child = make<Center>({.child = std::move(child)})});
    }

    WidgetRef dayCell(const ThemeData& theme, const QDate& d) {
        const auto& p = widget().props;
        // Both limits are inclusive, and an invalid limit does not restrict anything.
        const bool enabled = (!p.firstDate.isValid() || d >= p.firstDate) && (!p.lastDate.isValid() || d <= p.lastDate);
        // An invalid selection date never equals a real day, so an unset start or end marks
        // nothing.
        const bool edge = d == p.selectedStart || d == p.selectedEnd;
        // Strictly between the ends and only when both are set: a range from 10 to 13 tints 11 and
        // 12 and gives 10 and 13 the filled circle.
        const bool inside =
            p.selectedStart.isValid() && p.selectedEnd.isValid() && d > p.selectedStart && d < p.selectedEnd;
        // The order matters: a chosen day keeps the colour that reads on its filled circle even
        // when it lies outside the limits.
        const Color text = edge ? theme.colorScheme.onPrimary : enabled ? Color(0xDD000000) : theme.disabledColor;
        std::optional<Decoration> look{};
        if (edge)
            look = Decoration{BoxDecoration{.color = theme.colorScheme.primary, .shape = BoxShape::circle}};
        else if (inside)
            look = Decoration{BoxDecoration{.color = theme.colorScheme.primary.withOpacity(0.12)}};
        WidgetRef label = make<Container>(
            {.width = 36,
             .height = 36,
             .alignment = Alignment::center(),
             .decoration = look,
             .child = make<Text>({.data = QString::number(d.day()), .style = TextStyle{.color = text}})});
        return make<SizedBox>({
            .key = valueKey(u"day-"_s + d.toString(u"yyyy-MM-dd"_s)),
            .width = 40,
            .height = 40,
            // The chosen day takes the focus as the picker opens, so that the arrow keys move on from it.
            .child = make<InkResponse>({.radius = 20,
                                        .autofocus = d == p.selectedStart,
                                        .onTap = enabled && p.onDateChanged
                                                     ? std::function<void()>([f = p.onDateChanged, d] { f(d); })
                                                     : std::function<void()>{},
                                        .child = make<Center>({.child = label})}),
        });
    }

    // Holds the first day of the month on view. The arrow checks, the count of leading blanks and
    // the stepping by months all depend on it being day 1.
    QDate month_{};
};

// An explicit locale wins, then the one found from the context, and US English when there is
// neither.
PickerTexts textsFor(BuildContext& context, const std::optional<Locale>& locale) {
    return PickerTexts::forLocale(locale ? *locale
                                         : Localizations::localeOf(context).value_or(Locale{u"en"_s, u"US"_s}));
}

// The frame every picker dialog shares: a coloured header, the body, and cancel and confirm buttons.
WidgetRef pickerFrame(BuildContext& context, const QString& help, const QString& headline, WidgetRef body,
                      const QString& cancel, const QString& confirm, std::function<void()> onConfirm) {
    const ThemeData& theme = Theme::of(context);
    // May be null when no navigator is around the context, so the cancel handler tests it before
    // popping.
    NavigatorState* nav = Navigator::maybeOf(context);
    // The intrinsic width gives the stretched column the width of its widest child, so the
    // coloured header spans the dialog without filling the whole screen.
    return make<Dialog>({
        .child = make<IntrinsicWidth>({.child = make<Column>({
                                           .mainAxisSize = MainAxisSize::min,
                                           .crossAxisAlignment = CrossAxisAlignment::stretch,
                                           .children = {
                                               make<Container>({
                                                   .padding = EdgeInsets::fromLTRB(24, 16, 24, 16),
                                                   .color = theme.colorScheme.primary,
                                                   .child = make<Column>({
                                                       .crossAxisAlignment = CrossAxisAlignment::start,
                                                       .children = {make<Text>({.data = help,
                                                                                .style = theme.primaryTextTheme.labelSmall}),
                                                                    make<SizedBox>({.height = 8}),
                                                                    make<Text>({.key = valueKey(u"picker-headline"_s),
                                                                                .data = headline,
                                                                                .style = theme.primaryTextTheme.headlineSmall})},
                                                   }),
                                               }),
                                               body,
                                               make<Padding>({
                                                   .padding = EdgeInsets::all(8),
                                                   .child = make<Row>({
                                                       .mainAxisAlignment = MainAxisAlignment::end,
                                                       .children =
                                                           {make<TextButton>({.key = valueKey(u"picker-cancel"_s),
                                                                              .onPressed = [nav] {
                                                                                  // Popped without a value, which is how a caller can
                                                                                  // tell a cancelled dialog from a confirmed one.
                                                                                  if (nav) nav->pop();
                                                                              },
                                                                              .child = make<Text>({.data = cancel})}),
                                                            make<SizedBox>({.width = 8}),
                                                            make<TextButton>({.key = valueKey(u"picker-confirm"_s),
                                                                              .onPressed = std::move(onConfirm),
                                                                              .child = make<Text>({.data = confirm})})},
                                                   }),
                                               }),
                                           },
                                       })}),
    });
}

// Holds the chosen dates of a date or range picker.
class DateDialog : public StatefulWidget {
public:
    struct Props {
        // Switches the meaning of a tap, the headline and the type of the popped result. When it
        // is false the end date is left unused.
        bool range = false;
        QDate start{};
        QDate end{};
        QDate firstDate{};
        QDate lastDate{};
        std::optional<Locale> locale{};
        std::optional<QString> helpText{};
        std::optional<QString> cancelText{};
        std::optional<QString> confirmText{};
    };
    explicit DateDialog(Props p)
        : props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

// Owns the selection while the dialog is open. Nothing reaches the caller until confirm pops it,
// so taps can be changed or cancelled freely.
class DateDialogState : public StateOf<DateDialog> {
public:
    // The props only seed the selection; from here on, taps alone change it.
    void initState() override {
        start_ = widget().props.start;
        end_ = widget().props.end;
    }
    WidgetRef build(BuildContext& context) override {
        const auto& p = widget().props;
        const PickerTexts texts = textsFor(context, p.locale);
        // In range mode with no end chosen yet, the part after the dash is empty.
        const QString headline =
            p.range ? texts.formatDate(start_) + u" – "_s + texts.formatDate(end_) : texts.formatDate(start_);
        NavigatorState* nav = Navigator::maybeOf(context);
        // The popped type depends on the mode, a QDate for a single day and a DateTimeRange for a
        // range, and the caller must cast to the matching one. Without a valid start nothing is
        // popped and the dialog stays open.
        auto confirm = [this, nav] {
            if (!nav) return;
            if (!widget().props.range) {
                if (start_.isValid()) nav->pop(start_);
                return;
            }
            // A range needs both ends; a single day stands for a range of one day.
            if (start_.isValid()) nav->pop(DateTimeRange{start_, end_.isValid() ? end_ : start_});
        };
        WidgetRef calendar = make<CalendarDatePicker>({
            .initialMonth = start_,
            .firstDate = p.firstDate,
            .lastDate = p.lastDate,
            .selectedStart = start_,
            .selectedEnd = p.range ? end_ : QDate{},
            .texts = texts,
            .onDateChanged =
                [this](const QDate& d) {
                    setState([&] {
                        // In range mode a tap starts a new range when there is no start, when the
                        // range is already complete, or when the day lies before the start;
                        // otherwise it sets the end. Tapping 10, 14, 12 and 8 in turn gives 10
                        // open, 10 to 14, 12 open and 8 open. Tapping the start again makes a
                        // range of one day.
                        if (!widget().props.range) {
                            start_ = d;
                        } else if (!start_.isValid() || end_.isValid() || d < start_) {
                            start_ = d;
                            // The old end must be cleared along with the new start, or the next
                            // tap would count the range as complete and start over again.
                            end_ = {};
                        } else {
                            end_ = d;
                        }
                    });
                },
        });
        return pickerFrame(context, p.helpText.value_or(p.range ? texts.selectRange : texts.selectDate), headline,
                           calendar, p.cancelText.value_or(texts.cancel), p.confirmText.value_or(texts.confirm),
                           confirm);
    }

private:
    // The end is either invalid, meaning still open, or not before the start; the tap handler and
    // showDateRangePicker both keep to this.
    QDate start_{}, end_{};
};

std::unique_ptr<State> DateDialog::createState() const {
    return std::make_unique<DateDialogState>();
}

class TimeDialog : public StatefulWidget {
public:
    struct Props {
        TimePickerOptions options{};
    };
    explicit TimeDialog(Props p)
        : props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

// Holds the time being set and shows it in 24-hour form, both in the headline and between the step
// buttons.
class TimeDialogState : public StateOf<TimeDialog> {
public:
    void initState() override {
        const TimeOfDay t = widget().props.options.initialTime;
        // Out of range input is pulled to the nearest valid value, so an hour of 24 starts as 23.
        // The steppers then keep both fields in range.
        time_ = {std::clamp(t.hour, 0, 23), std::clamp(t.minute, 0, 59)};
    }
    WidgetRef build(BuildContext& context) override {
        const auto& o = widget().props.options;
        const PickerTexts texts = textsFor(context, o.locale);
        const ThemeData& theme = Theme::of(context);
        // The member pointer says which field to change, so one lambda serves both the hour and
        // the minute.
        auto stepper = [&](const QString& name, int value, int modulo, int TimeOfDay::* field) {
            // Returns the handler for one button. Everything it uses is captured by value because
            // it is called long after this build has ended.
            auto step = [this, modulo, field](int by) {
                return [this, modulo, field, by] {
                    // The second modulo is needed because the remainder of a negative number is
                    // negative in C++: hour 0 minus 1 gives -1, then 23 after adding 24. Going up,
                    // 23 becomes 0. Each field wraps alone, so minute 59 going to 0 leaves the
                    // hour as it is.
                    setState([&] { time_.*field = ((time_.*field + by) % modulo + modulo) % modulo; });
                };
            };
            return make<Column>({.mainAxisSize = MainAxisSize::min,
                                 .children = {make<TextButton>({.key = valueKey(name + u"+"_s),
                                                                .onPressed = step(1),
                                                                .child = make<Text>({.data = u"+"_s})}),
                                              make<Text>({.data = two(value), .style = theme.textTheme.displaySmall}),
                                              make<TextButton>({.key = valueKey(name + u"-"_s),
                                                                .onPressed = step(-1),
                                                                .child = make<Text>({.data = u"−"_s})})}});
        };
        WidgetRef body = make<Padding>({
            .padding = EdgeInsets::all(16),
            .child = make<Row>({.mainAxisAlignment = MainAxisAlignment::center,
                                .children = {stepper(u"hour"_s, time_.hour, 24, &TimeOfDay::hour),
                                             make<Text>({.data = u":"_s, .style = theme.textTheme.displaySmall}),
                                             stepper(u"minute"_s, time_.minute, 60, &TimeOfDay::minute)}}),
        });
        NavigatorState* nav = Navigator::maybeOf(context);
        return pickerFrame(context, o.helpText.value_or(texts.selectTime), two(time_.hour) + u":"_s + two(time_.minute),
                           body, o.cancelText.value_or(texts.cancel), o.confirmText.value_or(texts.confirm),
                           [this, nav] {
                               // Pops a TimeOfDay, the type the caller has to cast the result to.
                               if (nav) nav->pop(time_);
                           });
    }

private:
    TimeOfDay time_{};
};

std::unique_ptr<State> TimeDialog::createState() const {
    return std::make_unique<TimeDialogState>();
}

// An invalid date becomes today before the limits are applied, so today is itself moved inside
// them. The last date is checked second and therefore wins if the limits are the wrong way round.
QDate clampDate(QDate d, const QDate& first, const QDate& last) {
    if (!d.isValid()) d = QDate::currentDate();
    if (first.isValid() && d < first) d = first;
    if (last.isValid() && d > last) d = last;
    return d;
}

} // namespace

std::unique_ptr<State> CalendarDatePicker::createState() const {
    return std::make_unique<CalendarState>();
}

base::Completer<RouteResult> showDatePicker(BuildContext& context, DatePickerOptions o) {
    // The clamped start is always a real day, so confirming without a tap returns the initial
    // date, or today moved inside the limits when none was given.
    DateDialog::Props p{.start = clampDate(o.initialDate, o.firstDate, o.lastDate),
                        .firstDate = o.firstDate,
                        .lastDate = o.lastDate,
                        .locale = o.locale,
                        .helpText = o.helpText,
                        .cancelText = o.cancelText,
                        .confirmText = o.confirmText};
    // The builder runs after this function has returned and may run again, so it holds its own
    // copy of the props.
    return showDialog(context, {.builder = [p](BuildContext&) { return make<DateDialog>(p); },
                                .useRootNavigator = o.useRootNavigator});
}

base::Completer<RouteResult> showDateRangePicker(BuildContext& context, DateRangePickerOptions o) {
    // Without an initial range both dates stay invalid: the calendar opens on the current month,
    // and confirm does nothing until a day is tapped.
    DateDialog::Props p{.range = true,
                        .firstDate = o.firstDate,
                        .lastDate = o.lastDate,
                        .locale = o.locale,
                        .helpText = o.helpText,
                        .cancelText = o.cancelText,
                        .confirmText = o.confirmText};
    if (o.initialDateRange) {
        p.start = clampDate(o.initialDateRange->start, o.firstDate, o.lastDate);
        // The clamped start serves as the lower limit, so the end cannot come before it: an
        // initial range from 5 back to 3 becomes 5 to 5.
        p.end = clampDate(o.initialDateRange->end, p.start, o.lastDate);
    }
    return showDialog(context, {.builder = [p](BuildContext&) { return make<DateDialog>(p); },
                                .useRootNavigator = o.useRootNavigator});
}

// The initial time is passed on as it is, since the dialog's state clamps it when it starts.
base::Completer<RouteResult> showTimePicker(BuildContext& context, TimePickerOptions o) {
    const bool root = o.useRootNavigator;
    return showDialog(context, {.builder = [o](BuildContext&) { return make<TimeDialog>({.options = o}); },
                                .useRootNavigator = root});
}

} // namespace kit
