/*
 * Sends get, post, put and delete requests to the platform's API by one common path: each verb
 * copies its data into a map, works out the address and hands both to send, which adds the token
 * and calls the request wrapper. The same verbs are offered to scripts through a message that
 * checks the kinds of its arguments first. The interceptor works on the finished request: it
 * completes the address, and puts a token into the query of requests to the API host that have
 * none as text.
 */
#include "host/services/QoHttp.h"

#include "host/services/QoUser.h"
#include "norm/TqNorm.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace {

// Works on a copy, so the token and paging keys added later do not appear in the caller's map.
// Null counts as empty; any other kind throws for a get and counts as empty for the rest.
base::Map copyOf(const base::Value& data, bool requireMap) {
    if (data.isNull()) return {};
    if (const base::Map* m = data.asMap()) return *m;
    if (requireMap) throw std::runtime_error("data is not a Map<String, dynamic>");
    return {};
}

// A text, or nothing for null; any other kind is a type error.
std::optional<QString> optionalText(const base::Value& v) {
    if (v.isString()) return v.toString();
    if (!v.isNull()) throw std::runtime_error("not a String");
    return std::nullopt;
}

base::Value mapValue(base::Map m) {
    return base::Value(base::makeRef<base::Map>(std::move(m)));
}

// Makes the last part of the path for put and del, so id 7 on "app_storage" addresses
// "app_storage/7". Any kind but a whole number or a text throws before a request is made.
QString idText(const base::Value& id) {
    if (id.isInt()) return QString::number(id.toInt());
    if (id.isString()) return id.toString();
    throw std::runtime_error("id is not an int");
}

} // namespace

QoHttp& QoHttp::it() {
    return ServiceLocator::get<QoHttp>();
}

QCoro::Task<base::Value> QoHttp::send(QString method, QString url, base::Map data, bool showLoading, bool background) {
    // A token given by the caller wins, even an empty one. With no user service or no signed-in
    // user the key is left out here.
    if (!data.contains(u"token"_s)) {
        const QoUser* user = ServiceLocator::find<QoUser>();
        if (user && !user->token.isEmpty()) data.insert(u"token"_s, user->token);
    }
    HttpRequestParams p;
    p.type = method;
    p.data = mapValue(std::move(data));
    p.autoParse = true;
    p.showErrTips = !background;
    p.showLoading = showLoading;
    p.connectTimeout = 30000;
    if (method != u"get"_s) p.contentType = u"application/json"_s;
    co_return co_await TqNorm::httpRequest(url, std::move(p));
}

// Paging keys already in the data take precedence over the options; with current_page 3 in the
// data, an option of 1 changes nothing. A paging type whose number is 0 adds no key.
QCoro::Task<base::Value> QoHttp::get(QString path, base::Value data, QoHttpGetOptions o) {
    base::Map m = copyOf(data, true);
    const int paging = int(o.paginateType);
    if (paging != 0 && !m.contains(u"paginate_type"_s)) m.insert(u"paginate_type"_s, paging);
    if (o.currentPage && !m.contains(u"current_page"_s)) m.insert(u"current_page"_s, *o.currentPage);
    if (o.perPage && !m.contains(u"per_page"_s)) m.insert(u"per_page"_s, *o.perPage);
    const QString method = u"get"_s;
    const QString url = getApi(path, o.host, o.router, o.version);
    co_return co_await send(method, url, std::move(m), o.showLoading, o.background);
}

QCoro::Task<base::Value> QoHttp::post(QString path, base::Value data, QoHttpOptions o) {
    const QString method = u"post"_s;
    const QString url = getApi(path, o.host, o.router, o.version);
    const base::Map body = copyOf(data, false);
    co_return co_await send(method, url, body, o.showLoading, o.background);
}

// The showLoading parameter decides here; the field of the same name in the options is not read.
QCoro::Task<base::Value> QoHttp::put(QString path, base::Value id, base::Value data, bool showLoading,
                                     QoHttpOptions o) {
    const QString method = u"put"_s;
    const QString url = getApi(path + u'/' + idText(id), o.host, o.router, o.version);
    const base::Map body = copyOf(data, false);
    co_return co_await send(method, url, body, showLoading, o.background);
}

// Without a background argument send takes its default, so a failed delete shows the wrapper's
// tips.
QCoro::Task<base::Value> QoHttp::del(QString path, base::Value id, base::Value data, bool showLoading) {
    const QString method = u"delete"_s;
    const QString url = getApi(path + u'/' + idText(id));
    const base::Map body = copyOf(data, false);
    co_return co_await send(method, url, body, showLoading);
}

void QoHttp::registerVarnCallback(VarnTable& table) {
    // Answers the full address for a path without sending anything. Absent fields fall back to the
    // defaults; a field of another kind than text throws.
    table[u"wm_geturi"_s] = [](base::Value m) -> QCoro::Task<base::Value> {
        co_return getApi(optionalText(m.get(u"data")).value_or(QString()), std::nullopt, optionalText(m.get(u"router")),
                         optionalText(m.get(u"version")));
    };
    // Arguments are read and checked before the first request: a missing method means get, an
    // empty address answers null, and so does an unknown method, both without a request.
    table[u"wm_request"_s] = [this](base::Value m) -> QCoro::Task<base::Value> {
        const QString method = optionalText(m.get(u"method")).value_or(u"get"_s);
        const QString url = optionalText(m.get(u"url")).value_or(QString());
        const base::Value data = m.get(u"data");
        const base::Value flag = m.get(u"showloading");
        if (!flag.isNull() && !flag.isBool()) throw std::runtime_error("showloading is not a bool");
        // Scripts see the loading sign unless they turn it off, whereas the option structs start
        // with it off. The value is therefore always passed on explicitly.
        const bool showLoading = flag.toBool(true);
        if (url.isEmpty()) co_return base::Value();
        const QoHttpGetOptions getOptions{.showLoading = showLoading};
        const QoHttpOptions postOptions{.showLoading = showLoading};
        const QoHttpOptions noOptions{};
        const base::Value id = m.get(u"id");
        if (method == u"get"_s) co_return co_await get(url, data, getOptions);
        if (method == u"post"_s) co_return co_await post(url, data, postOptions);
        if (method == u"put"_s) co_return co_await put(url, id, data, showLoading, noOptions);
        if (method == u"delete"_s) {
            // Stricter than idText, which would also take a text: a script can delete only by
            // whole number.
            if (!id.isInt()) throw std::runtime_error("id is not an int");
            co_return co_await del(url, id, data, showLoading);
        }
        co_return base::Value();
    };
}

// The address is completed first, since the origin test below needs a full one. Requests to other
// origins pass without a token being added.
QCoro::Task<platform::http::Next> QoHttpInterceptor::onRequest(platform::http::Request& request,
                                                               platform::http::Response&) {
    const QString api = apiHostForDevMode();
    // Applications address the platform by path alone, so that they work against whichever API host is set.
    request.url = platform::http::onServerOf(request.url, api);
    const QUrl url(request.url);
    // The API host may carry a path prefix: its origin is what identifies it.
    if (platform::http::sameOrigin(url, QUrl(api))) {
        // Body, query map and the address's own query are all looked at, as a token may travel in
        // any of them. One that is not a text in the body or the map does not count.
        const bool bodyHasToken = request.data.isMap() && request.data.get(u"token").isString();
        const bool queryHasToken = request.query.get(u"token").isString() || QUrlQuery(url).hasQueryItem(u"token"_s);
        if (!bodyHasToken && !queryHasToken) {
            const QoUser* user = ServiceLocator::find<QoUser>();
            base::Map query = request.query.isMap() ? *request.query.asMap() : base::Map();
            // With no user service an empty text goes out, so the key is present either way. The
            // query is rebuilt as a new map, which keeps its other entries.
            query.insert(u"token"_s, user ? user->token : QString());
            request.query = mapValue(std::move(query));
        }
    }
    co_return platform::http::Next::Continue;
}
