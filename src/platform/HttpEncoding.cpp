/*
 * Turns a map into query text or form fields in two stages. flattenFields walks nested maps and
 * lists into an ordered run of name and value pairs, and encodeQuery percent-encodes those pairs
 * and joins them. Leaves stay values until the last step, so that FormData::fromMap can still pick
 * out files before asking for text.
 */
#include "platform/HttpEncoding.h"

#include "platform/HttpClient.h"

#include "base/Json.h"
#include "base/TextForm.h"

#include <QtCore/QUrl>

using namespace Qt::Literals::StringLiterals;

namespace platform::http {
namespace {

QString keyText(const base::Value& key) {
    return key.isString() ? key.toString() : base::textForm(key);
}

QString joiner(ListFormat format) {
    switch (format) {
    case ListFormat::Csv:
        return u","_s;
    case ListFormat::Ssv:
        return u" "_s;
    case ListFormat::Tsv:
        return u"\t"_s;
    case ListFormat::Pipes:
        return u"|"_s;
    // Multi and Brackets end up here; flattenInto takes the empty separator to mean one entry per
    // item.
    default:
        return {};
    }
}

// A field's name holds every level above it, so a value nested without end cannot be fields: past the JSON depth it
// is refused as the JSON encoder refuses it.
void flattenInto(std::vector<std::pair<QString, base::Value>>& out, const QString& name, const base::Value& value,
                 ListFormat format, int depth = 1) {
    // Only containers are checked, so a plain leaf just below the deepest allowed level still
    // passes.
    if ((value.isMap() || value.isList()) && depth > base::kJsonMaxDepth)
        throw base::JsonError(u"JSON nesting deeper than %1 levels"_s.arg(base::kJsonMaxDepth));
    if (const base::Map* map = value.asMap()) {
        for (const auto& e : *map)
            flattenInto(out, name + u'[' + keyText(e.key) + u']', e.value, format, depth + 1);
    } else if (const base::List* list = value.asList()) {
        if (const QString sep = joiner(format); !sep.isEmpty()) {
            QStringList parts;
            for (const auto& item : *list)
                parts << fieldText(item);
            out.emplace_back(name, parts.join(sep));
            return;
        }
        const QString itemName = format == ListFormat::Brackets ? name + u"[]"_s : name;
        // A nested item needs its index to keep its fields together: with Brackets, a = [1, {b:
        // 2}] gives a[]=1 and a[1][b]=2. An empty list gives no field here.
        for (std::int64_t i = 0; i < list->size(); ++i) {
            const base::Value& item = (*list)[i];
            if (item.isMap() || item.isList())
                flattenInto(out, name + u'[' + QString::number(i) + u']', item, format, depth + 1);
            else
                out.emplace_back(itemName, item);
        }
    } else {
        out.emplace_back(name, value);
    }
}

} // namespace

QString fieldText(const base::Value& value) {
    if (value.isNull()) return {};
    if (value.isString()) return value.toString();
    return base::textForm(value);
}

std::vector<std::pair<QString, base::Value>> flattenFields(const base::Map& map, ListFormat format) {
    std::vector<std::pair<QString, base::Value>> out;
    for (const auto& e : map)
        flattenInto(out, keyText(e.key), e.value, format);
    return out;
}

QByteArray encodeQuery(const base::Map& map, ListFormat format) {
    QByteArray out;
    for (const auto& [name, value] : flattenFields(map, format)) {
        if (!out.isEmpty()) out += '&';
        // Encoding each side first keeps a "&" or "=" inside a value from reading as a separator;
        // the brackets of a[b] become %5B and %5D.
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(fieldText(value));
    }
    return out;
}

} // namespace platform::http
