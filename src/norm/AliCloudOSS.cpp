/*
 * Builds, signs and sends requests for objects in one bucket. The read, upload and delete methods
 * tidy the path, form the address and call request, which takes the date, gathers the x-oss-
 * headers, signs a text made of these and sends everything. The server recomputes the signature
 * from what arrives, so the signed values and the sent ones must agree. The object key is signed
 * raw but percent-encoded in the address. Callers learn the outcome from the response status,
 * which some of them reduce to a value, a number or a flag.
 */
#include "norm/AliCloudOSS.h"

#include "base/Clock.h"
#include "base/TextForm.h"
#include "norm/TqEncryptUtil.h"
#include "norm/TqNorm.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Goes into the signed text and the sent header alike; a difference between the two would spoil
// the signature.
const QString kContentType = u"application/json; charset=utf-8"_s;

// Drops one trailing slash, since the methods below put their own between endpoint and key.
QString trimmedEndpoint(QString endpoint) {
    if (endpoint.endsWith(u'/')) endpoint.chop(1);
    return endpoint;
}

// The bucket is the first label of the host, so media.region.host gives media. An endpoint without
// a scheme is searched from its start, and one without a dot is returned whole, because left
// treats the -1 from indexOf as no limit.
QString bucketOf(const QString& endpoint) {
    const qsizetype start = endpoint.indexOf(u"//"_s);
    const QString host = start < 0 ? endpoint : endpoint.mid(start + 2);
    return host.left(host.indexOf(u'.'));
}

} // namespace

// bucket is computed from the trimmed member, not the parameter, which has been moved from by
// then. This relies on endpoint being declared before bucket, as members are initialised in
// declaration order.
AliCloudOSS::AliCloudOSS(QString endpoint_, QString accessKeyId_, QString accessKeySecret_,
                         std::optional<QString> securityToken_)
    : endpoint(trimmedEndpoint(std::move(endpoint_)))
    , accessKeyId(std::move(accessKeyId_))
    , accessKeySecret(std::move(accessKeySecret_))
    , securityToken(std::move(securityToken_))
    , bucket(bucketOf(endpoint)) {}

// No security token is passed, so ossHeaders adds none by itself.
AliCloudOSS AliCloudOSS::fromSettings() {
    const auto& s = platform::settings();
    return AliCloudOSS(s.value(QString::fromLatin1(platform::keys::bucketBaseUrl)),
                       s.value(QString::fromLatin1(platform::keys::ossAccessKeyId)),
                       s.value(QString::fromLatin1(platform::keys::ossAccessKeySecret)));
}

// Removes at most one slash from each end: /a/b/ becomes a/b. The key must not start with the
// separator, because both the address and stringToSign add one before it.
QString AliCloudOSS::tidyPath(QString path) {
    if (path.endsWith(u'/')) path.chop(1);
    if (path.startsWith(u'/')) path.remove(0, 1);
    return path;
}

QString AliCloudOSS::addressPath(const QString& key) {
    return QString::fromLatin1(QUrl::toPercentEncoding(key, "/"));
}

QString AliCloudOSS::timeGetGMT() {
    const auto now = QDateTime::fromMSecsSinceEpoch(base::currentClock().nowMs(), Qt::UTC);
    // The C locale keeps day and month names English whatever the system language is.
    return QLocale::c().toString(now, u"ddd, dd MMM yyyy HH:mm:ss"_s) + u" GMT"_s;
}

QStringList AliCloudOSS::mapSortToList(const Headers& headers) {
    QStringList names;
    for (const auto& [name, value] : headers)
        names.append(name);
    // A plain compare ignores the locale, so the order, and with it the signature, is the same on
    // every machine.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return names;
}

// Entries of headParams count only if their trimmed name starts with x-oss- in lower case; others
// are dropped silently. A name already present has its value replaced in place, so names stay
// unique, which stringToSign needs because it takes the first header of each name.
AliCloudOSS::Headers AliCloudOSS::ossHeaders(const QString& date, const base::Value& headParams) const {
    Headers headers{{u"x-oss-date"_s, date}};
    if (securityToken) headers.append({u"x-oss-security-token"_s, *securityToken});
    if (const auto* params = headParams.asMap()) {
        for (const auto& entry : *params) {
            const QString name = base::textForm(entry.key).trimmed();
            if (!name.startsWith(u"x-oss-"_s)) continue;
            const QString value = base::textForm(entry.value).trimmed();
            auto same = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; });
            if (same != headers.end())
                same->second = value;
            else
                headers.append({name, value});
        }
    }
    return headers;
}

QString AliCloudOSS::stringToSign(const QString& method, const QString& date, const Headers& headers,
                                  const QString& resource) const {
    QString canonical;
    for (const QString& name : mapSortToList(headers)) {
        const auto it = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; });
        canonical += name + u':' + it->second + u'\n';
    }
    // For a put of a/b.json the lines are PUT, an empty one for the unused content checksum, the
    // content type, the date, one name:value line per sorted header, and last /bucket/a/b.json.
    // Every header line brings its own line break, so the resource follows without another.
    return method.toUpper() + u"\n\n"_s + kContentType + u'\n' + date + u'\n' + canonical + u'/' + bucket + u'/' +
           resource;
}

QString AliCloudOSS::signature(const QString& text) const {
    return TqEncryptUtil::hmacSHA1AndBase64(accessKeySecret, text);
}

QCoro::Task<platform::http::Response> AliCloudOSS::request(QString method, QString url, QString resource,
                                                           RequestOptions options) const {
    namespace http = platform::http;
    // Read once: the same date serves the x-oss-date header and the date line of the signed text,
    // and a second reading could fall in the next second.
    const QString date = timeGetGMT();
    const Headers headers = ossHeaders(date, options.headParams);
    // A fresh client per request, so that requests in flight never share settings.
    http::Client client;
    auto& clientOptions = client.options();
    clientOptions.contentType = kContentType;
    clientOptions.headers.append({u"Authorization"_s, u"OSS "_s + accessKeyId + u':' +
                                                          signature(stringToSign(method, date, headers, resource))});
    // The very list that was signed is sent, so no header can differ between the two.
    clientOptions.headers.append(headers);
    if (options.responseType) clientOptions.responseType = *options.responseType;
    // 403 and 409 are accepted beside the 2xx range because callers read a refusal or an existing
    // object from the status.
    clientOptions.validStatus = [](int status) {
        return (status >= 200 && status < 300) || status == 403 || status == 409;
    };

    http::Request request;
    request.method = method.toUpper();
    request.url = url;
    // Signed with the content type, so it goes along without a body too.
    request.setHeader(u"Content-Type"_s, kContentType);
    if (options.data) request.bytes = std::move(options.data);
    request.onSendProgress = std::move(options.onSendProgress);
    if (const auto* query = options.queryParams.asMap(); query && !query->isEmpty())
        request.query = options.queryParams;
    http::Response response = co_await client.send(std::move(request));
    // A failure is only logged here; the response still goes back, and the caller judges its
    // status.
    if (!response.ok()) TqNorm::print(u"oss request fail\n"_s + response.errorMessage);
    co_return response;
}

QCoro::Task<std::optional<platform::http::Response>> AliCloudOSS::getFileReResponse(QString path,
                                                                                    base::Value queryParams) const {
    path = tidyPath(std::move(path));
    RequestOptions options;
    options.queryParams = std::move(queryParams);
    options.responseType = platform::http::ResponseType::Json;
    const QString method = u"get"_s;
    // A key such as a b.json appears here as a%20b.json, while request gets the raw path to sign.
    const QString url = endpoint + u'/' + addressPath(path);
    auto response = co_await request(method, url, path, std::move(options));
    // Narrower than what request accepts: 403, 409 and even other 2xx statuses give nothing.
    if (response.status != 200) co_return std::nullopt;
    co_return response;
}

QCoro::Task<base::Value> AliCloudOSS::getFile(QString path, base::Value queryParams) const {
    auto response = co_await getFileReResponse(std::move(path), std::move(queryParams));
    // Null covers each failure alike, so a caller who must tell a refusal from a lost connection
    // needs request itself.
    co_return response ? response->data : base::Value();
}

QCoro::Task<platform::http::Response> AliCloudOSS::putFileReResponse(QString path, QByteArray file,
                                                                     platform::http::Progress onSendProgress) const {
    path = tidyPath(std::move(path));
    RequestOptions options;
    options.data = std::move(file);
    // Asks the server to refuse replacing an existing object, which then shows as 409. The name
    // passes the x-oss- filter, so the header is signed as well.
    options.headParams = base::Value::map({{u"x-oss-forbid-overwrite", true}});
    options.onSendProgress = std::move(onSendProgress);
    const QString method = u"put"_s;
    const QString url = endpoint + u'/' + addressPath(path);
    co_return co_await request(method, url, path, std::move(options));
}

QCoro::Task<int> AliCloudOSS::putFileReInt(QString path, QByteArray file,
                                           platform::http::Progress onSendProgress) const {
    auto response = co_await putFileReResponse(std::move(path), std::move(file), std::move(onSendProgress));
    co_return response.status;
}

QCoro::Task<bool> AliCloudOSS::delFile(QString path) const {
    path = tidyPath(std::move(path));
    const QString method = u"delete"_s;
    const QString url = endpoint + u'/' + addressPath(path);
    auto response = co_await request(method, url, path);
    // Only 204 counts as deleted; a 200, a refusal and the status 0 of a missing answer all give
    // false.
    co_return response.status == 204;
}
