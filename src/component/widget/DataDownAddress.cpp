/*
 * Splits a data source's evaluated address and builds from its parts the addresses and bodies of
 * the table and list exports. parseExportAddress comes first, and the builders work on its result.
 * The segments stay percent-encoded there so that they can go back into a path unchanged, while
 * kinds sent as data are decoded. A list body is built by listDownloadStart, addExportOptions and
 * addListDownloadEnd in that order, since a later entry replaces an earlier one of the same name.
 */
#include "component/widget/DataDownAddress.h"

#include "base/TextForm.h"
#include "engine/VarnInit.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace data_down {

namespace {

// Entries that are not a map add nothing, so a null condition leaves the body as it is. The body
// itself must already be a map.
void putEntries(Value& body, const Value& entries) {
    if (const base::Map* map = entries.asMap())
        for (const auto& e : *map)
            body.asMap()->insert(e.key, e.value);
}

void put(Value& body, const QString& key, Value value) {
    body.asMap()->insert(Value(key), std::move(value));
}

QString prefix(const ExportAddress& a) {
    return a.origin + u'/' + a.segments.value(0) + u'/' + a.segments.value(1);
}

QString exportPrefix(const ExportAddress& a) {
    return a.origin + u"/export/"_s + a.segments.value(1);
}

} // namespace

QString ExportAddress::segment(int i) const {
    return QUrl::fromPercentEncoding(segments.value(i).toUtf8());
}

Value ExportAddress::queryValue(const QString& name) const {
    return query.asMap()->value(name);
}

std::optional<ExportAddress> parseExportAddress(const QString& text) {
    const QUrl url(text.trimmed());
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // A path on the API host ("/A/B/C") derives paths on that host; any other address needs a web origin.
    const bool onApiHost = scheme.isEmpty() && url.host().isEmpty();
    // "//h/a/b/c" has a host but no scheme, so it is refused here too.
    if (!onApiHost && ((scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty())) return std::nullopt;
    // Taken encoded, so that a "%2F" inside a segment is not mistaken for a separator by the split
    // below.
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(u'/')) return std::nullopt;
    ExportAddress a;
    a.segments = path.mid(1).split(u'/');
    // A trailing slash counts: "/a/b/c/" splits into four parts, the last one empty, and is
    // refused.
    if (a.segments.size() != 3) return std::nullopt;
    if (!onApiHost)
        a.origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                       .toString(QUrl::FullyEncoded);
    if (a.origin.endsWith(u'/')) a.origin.chop(1);
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        put(a.query, name, value);
    return a;
}

QString tableExportUrl(const ExportAddress& a) {
    return prefix(a) + (a.kind() == QLatin1StringView(kStatementExp) ? u"/download_link"_s : u"/excel"_s);
}

Value tableExportBody(const ExportAddress& a, const Value& condition, const QString& fix) {
    Value body = Value::map();
    // The order decides who wins: the condition replaces query entries of the same name, and the
    // fixed entries below replace both. A per_page=30 in the address still goes out as 10000.
    putEntries(body, a.query);
    putEntries(body, condition);
    const QString kind = a.kind();
    if (kind != QLatin1StringView(kStatementExp)) put(body, u"excel_type"_s, kind);
    // Puts the address's own value back over one from the condition. The test keeps a condition's
    // value when the address has none.
    for (const QString& name : {u"statement_id"_s, u"statement"_s})
        if (a.query.asMap()->contains(name)) put(body, name, a.queryValue(name));
    put(body, u"paginate_type"_s, 1);
    put(body, u"current_page"_s, 1);
    put(body, u"per_page"_s, 10000);
    put(body, u"appid"_s, a.queryValue(u"appid"_s));
    put(body, u"token"_s, a.queryValue(u"token"_s));
    put(body, u"environment"_s, environmentName());
    put(body, u"fix"_s, fix);
    return body;
}

QString excelDownloadUrl(const ExportAddress& a, const QString& key) {
    // The key is a query value: encoded so that "&", "#" or "/" in it cannot change the address.
    return prefix(a) + u"/excel/download?environment=web&key="_s + QString::fromLatin1(QUrl::toPercentEncoding(key));
}

QString listSupportUrl(const ExportAddress& a) {
    return exportPrefix(a) + u"/export_support"_s;
}

Value listSupportQuery(const ExportAddress& a) {
    Value q = Value::map();
    put(q, u"appid"_s, a.queryValue(u"appid"_s));
    put(q, u"export_support_value"_s, a.kind());
    put(q, u"token"_s, a.queryValue(u"token"_s));
    put(q, u"environment"_s, environmentName());
    put(q, u"paginate_type"_s, 4);
    return q;
}

QString listDownloadUrl(const ExportAddress& a) {
    return exportPrefix(a) + u"/download_link"_s;
}

Value listDownloadStart(const ExportAddress& a, const Value& condition) {
    Value body = Value::map();
    putEntries(body, a.query);
    putEntries(body, condition);
    return body;
}

// Options that are no list add nothing, and an entry without a text key is skipped. An option
// replaces a query or condition entry of the same name.
void addExportOptions(Value& body, const Value& options) {
    const base::List* list = options.asList();
    if (!list) return;
    for (const Value& option : *list)
        if (const base::Map* map = option.asMap(); map && map->value(u"key"_s).isString())
            body.asMap()->insert(map->value(u"key"_s), map->value(u"value"_s));
}

// Runs after the options so that none of them can replace these entries.
void addListDownloadEnd(Value& body, const ExportAddress& a, const Value& supportId, const QString& fix) {
    put(body, u"appid"_s, a.queryValue(u"appid"_s));
    put(body, u"export_support_id"_s, supportId);
    put(body, u"export_support_value"_s, a.kind());
    put(body, u"token"_s, a.queryValue(u"token"_s));
    put(body, u"environment"_s, environmentName());
    put(body, u"download_link_type_id"_s, 2);
    put(body, u"fix"_s, fix);
}

// With value 0 and default 3 the option ends up with value 3; a value of 2 stays.
void settleExportOption(base::Map& option) {
    const Value value = option.value(u"value"_s);
    if (value == Value(0)) option.insert(Value(u"value"_s), option.value(u"default"_s));
}

bool isWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

} // namespace data_down
