#pragma once

// Date, date range and time pickers in dialogs, in Chinese for a "zh" locale and English otherwise. Each shows
// future completes with the chosen value, or with nothing when cancelled or dismissed.

#include "kit/material/Dialogs.h"
#include "kit/navigation/Localizations.h"

#include <QtCore/QDate>

namespace kit {

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    bool operator==(const TimeOfDay&) const = default;
};

struct DateTimeRange {
    QDate start{};
    QDate end{};
    bool operator==(const DateTimeRange&) const = default;
};

// The texts of the pickers for one locale.
struct PickerTexts {
    QString selectDate{};
    QString selectRange{};
    QString selectTime{};
    QString cancel{};
    QString confirm{};
    bool chinese = false;

    static PickerTexts forLocale(const Locale& locale);
    QString formatDate(const QDate& d) const;
    QString formatMonth(const QDate& d) const;
    QString weekdayInitial(int dayOfWeek) const; // 1 Monday .. 7 Sunday
};

struct DatePickerOptions {
    QDate initialDate{};
    QDate firstDate{};
    QDate lastDate{};
    std::optional<Locale> locale{}; // the ambient one when unset
    std::optional<QString> helpText{};
    std::optional<QString> cancelText{};
    std::optional<QString> confirmText{};
    bool useRootNavigator = true;
};

struct DateRangePickerOptions {
    std::optional<DateTimeRange> initialDateRange{};
    QDate firstDate{};
    QDate lastDate{};
    std::optional<Locale> locale{};
    std::optional<QString> helpText{};
    std::optional<QString> cancelText{};
    std::optional<QString> confirmText{};
    bool useRootNavigator = true;
};

struct TimePickerOptions {
    TimeOfDay initialTime{};
    std::optional<Locale> locale{};
    std::optional<QString> helpText{};
    std::optional<QString> cancelText{};
    std::optional<QString> confirmText{};
    bool useRootNavigator = true;
};

// Completes with a QDate, or nothing.
base::Completer<RouteResult> showDatePicker(BuildContext& context, DatePickerOptions options);
// Completes with a DateTimeRange, or nothing.
base::Completer<RouteResult> showDateRangePicker(BuildContext& context, DateRangePickerOptions options);
// Completes with a TimeOfDay, or nothing.
base::Completer<RouteResult> showTimePicker(BuildContext& context, TimePickerOptions options);

// The month grid the date pickers show: a day cell carries the key "day-yyyy-MM-dd".
struct CalendarDatePickerProps {
    KeyRef key{};
    QDate initialMonth{};
    QDate firstDate{};
    QDate lastDate{};
    QDate selectedStart{};
    QDate selectedEnd{};
    PickerTexts texts{};
    std::function<void(const QDate&)> onDateChanged{};
};
class CalendarDatePicker : public PropsWidget<StatefulWidget, CalendarDatePickerProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
