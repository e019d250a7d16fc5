/*
 * Reads the report API's search-field maps and converts date-times between script values, Qt
 * values and ISO text. dateTimeOf and dateTimeValue convert single values, while withDateTexts
 * walks a whole structure and replaces the date-times among its leaves.
 */
#include "component/middleWidget/SearchFields.h"

#include "base/TextForm.h"
#include "base/ValueTree.h"
#include "base/routines/DateTime.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace search_fields {

Kind kindOf(const Value& field) {
    const Value id = field.get(kTypeId);
    std::int64_t kind = 0;
    // An id may arrive as a double: 3.0 is taken as 3, while 3.5 and ids of other types leave 0
    // and give Kind::none.
    if (id.isInt())
        kind = id.toInt();
    else if (id.isDouble() && std::trunc(id.toDouble()) == id.toDouble())
        kind = static_cast<std::int64_t>(id.toDouble());
    switch (kind) {
    case 1:
        return Kind::timeRange;
    case 2:
        return Kind::singleChoice;
    case 3:
        return Kind::multipleChoice;
    case 4:
    case 5:
        return Kind::text;
    case 6:
        return Kind::numberRange;
    default:
        return Kind::none;
    }
}

std::optional<QDateTime> parseDateTimeText(const QString& text) {
    // Only position 10, right after a ten-character date, is changed; a date alone is too short
    // and stays as it is, which reads as the start of that day.
    QString iso = text.trimmed();
    // The platform writes "2024-01-01 08:00:00"; ISO puts a T between date and time.
    if (iso.size() > 10 && iso[10] == u' ') iso[10] = u'T';
    QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(iso, Qt::ISODate);
    if (!at.isValid()) return std::nullopt;
    return at;
}

namespace {

// A script's UTC date-time keeps its UTC fields, as the scripts' own formatting shows them.
QDateTime qtDateTimeOf(const script::DateTime& d) {
    // Script times count microseconds and Qt milliseconds, so anything finer than a millisecond is
    // lost.
    return d.isUtc() ? QDateTime::fromMSecsSinceEpoch(d.micros() / 1000, Qt::UTC)
                     : QDateTime::fromMSecsSinceEpoch(d.micros() / 1000);
}

} // namespace

std::optional<QDateTime> dateTimeOf(const Value& v) {
    if (const auto* d = dynamic_cast<const script::DateTime*>(v.asObject())) return qtDateTimeOf(*d);
    if (v.isString()) return parseDateTimeText(v.toString());
    return std::nullopt;
}

Value dateTimeValue(const QDateTime& at) {
    return script::DateTime::make(at.toMSecsSinceEpoch() * 1000, false);
}

Value withDateTexts(const Value& v) {
    // Leaves that are no date-time are returned unchanged. The text carries milliseconds, as in
    // "2024-01-01T08:00:00.000", which parseDateTimeText can read back.
    return base::copyTree(v, {.leaf = [](const Value& leaf) {
                              if (const auto* d = dynamic_cast<const script::DateTime*>(leaf.asObject()))
                                  return Value(qtDateTimeOf(*d).toString(Qt::ISODateWithMs));
                              return leaf;
                          }});
}

QStringList optionTexts(const Value& options) {
    QStringList out;
    if (const base::List* list = options.asList())
        for (const Value& option : *list)
            out << base::textForm(option);
    return out;
}

} // namespace search_fields
