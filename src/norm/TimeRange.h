#pragma once
#include <QtCore/QString>

// Calendar ranges for quick date picks; callers keep the members in this order.
enum class TimeRange { ToDay, YesToDay, Last7days, ThisWeek, LastWeek, ThisMonth, LastMonth, ThisQuarter, LastQuarter };

// "TimeRange." followed by the member's name.
QString timeRangeText(TimeRange range);
