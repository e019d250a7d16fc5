/*
 * Sends requests to the account host's OAuth paths and turns each answer into bare data or a
 * thrown ApiError. The query is completed in send, which uses a client created on first use; the
 * interceptor on that client unwraps or rejects the envelope before send sees the response. The
 * debug mode and the handlers by result code are shared by the whole process.
 */
#include "host/services/ApiClients.h"

#include "platform/Settings.h"

using namespace Qt::Literals::StringLiterals;
namespace http = platform::http;

EHttpDebugMode& kHttpDebugMode() {
    static EHttpDebugMode mode = EHttpDebugMode::stable;
    return mode;
}

std::map<std::int64_t, HttpCodeHandler>& kHttpInterceptorHandler() {
    static std::map<std::int64_t, HttpCodeHandler> handlers;
    return handlers;
}

// The base class copies the text before it is moved into message, so what() and message carry the
// same words.
ApiError::ApiError(QString text, base::Value value, http::Response answer)
    : std::runtime_error(text.toStdString())
    , kind(u"bad response"_s)
    , message(std::move(text))
    , errorValue(std::move(value))
    , response(std::move(answer)) {}

QCoro::Task<http::Next> _ApiResponseInterceptor::onResponse(http::Response& response) {
    if (const base::Map* envelope = response.data.asMap()) {
        const base::Value code = envelope->value(u"code"_s);
        if (code == base::Value(200)) {
            response.data = envelope->value(u"data"_s);
            co_return http::Next::Continue;
        }
        // Only an integer code can have a handler, whose decision is returned as it stands; a
        // missing or non-integer code goes on to the rejection below.
        if (code.isInt()) {
            auto& handlers = kHttpInterceptorHandler();
            if (const auto it = handlers.find(code.toInt()); it != handlers.end())
                co_return co_await it->second(response);
        }
        response.fail(http::ErrorKind::Other, envelope->value(u"message"_s).toString());
        co_return http::Next::Reject;
    }
    response.fail(http::ErrorKind::Other, u"网络请求失败"_s);
    co_return http::Next::Reject;
}

http::Client& IHttp::httpClient() {
    if (!client_) {
        http::ClientOptions options;
        options.idleTimeout = 0;
        client_ = std::make_unique<http::Client>(options);
        client_->interceptors().push_back(std::make_shared<_ApiResponseInterceptor>());
    }
    return *client_;
}

QString IOauth::baseUrl() {
    return platform::settings().accountHost(kHttpDebugMode() == EHttpDebugMode::debug) + u'/';
}

QString IHttp::_baseUrl() const {
    QString base = IOauth::baseUrl();
    // Drops the slash that baseUrl appends, because the join in _getUrl adds its own: host H gives
    // H/, then H, then H/oauth/v1/token for the path token.
    if (base.endsWith(u'/')) base.chop(1);
    return base;
}

QString IHttp::_getUrl(const QString& path) const {
    return QStringList{_baseUrl(), u"oauth"_s, u"v1"_s, path}.join(u'/');
}

QString IHttp::_appid() const {
    return platform::settings().value(QString::fromLatin1(platform::keys::hostAppId));
}

QCoro::Task<base::Value> IHttp::send(QString url, http::Request options, base::Value query, base::Value data) {
    base::Value params = base::Value::map();
    if (const base::Map* given = query.asMap())
        for (const auto& e : given->entries())
            params.asMap()->insert(e.key, e.value);
    if (const QString id = _appid(); !id.isEmpty()) params.asMap()->insert(u"appid"_s, id);
    options.url = std::move(url);
    options.query = std::move(params);
    options.data = std::move(data);
    http::Response response = co_await httpClient().send(std::move(options));
    if (!response.ok()) {
        // The interceptor's own rejections leave the envelope in data, so its requestId can still
        // be read here.
        const base::Map* envelope = response.data.asMap();
        const base::Value value = envelope ? envelope->value(u"requestId"_s) : base::Value(u"返回未支持的数据结构"_s);
        // Taken out first because response is moved in the same argument list, whose evaluation
        // order is unspecified.
        QString message = response.errorMessage;
        throw ApiError(std::move(message), value, std::move(response));
    }
    co_return response.data;
}
