#pragma once
// The search-field maps of the report search panel, as the report API describes them: their kinds, keys and the
// date-time values that the time-range editor keeps in them.
#include "base/Value.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <optional>

namespace search_fields {

enum class Kind { none, timeRange, singleChoice, multipleChoice, text, numberRange };

inline const QString kTypeId = QStringLiteral("statement_search_type_id");
inline const QString kName = QStringLiteral("statement_search_name");
inline const QString kHeaderValue = QStringLiteral("statement_header_value");
inline const QString kHeaderDefault = QStringLiteral("statement_header_default");
inline const QString kSearchData = QStringLiteral("statement_search_data");
inline const QString kInitData = QStringLiteral("initData");

// By "statement_search_type_id": 1 time range, 2 single and 3 multiple choice, 4 and 5 text, 6 number range.
Kind kindOf(const base::Value& field);
inline QString startKey(const QString& key) {
    return key + QStringLiteral("_start");
}
inline QString endKey(const QString& key) {
    return key + QStringLiteral("_end");
}

// A date-time of the scripts, or an ISO 8601 text (a date, optionally with a time; local unless it names a zone).
std::optional<QDateTime> dateTimeOf(const base::Value& v);
std::optional<QDateTime> parseDateTimeText(const QString& text);
base::Value dateTimeValue(const QDateTime& at);
// A copy of the structure with every date-time as its ISO text; other values are shared.
base::Value withDateTexts(const base::Value& v);

// The texts of a list of options; anything else gives none.
QStringList optionTexts(const base::Value& options);

} // namespace search_fields
