#include "norm/TqNorm.h"

#include "base/Clock.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "norm/HttpRequestData.h"
#include "norm/NormUi.h"
#include "norm/SecretMask.h"
#include "platform/Settings.h"

#include <QtCore/QUrl>

#include <algorithm>
#include <optional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

std::function<QCoro::Task<void>()> TqNorm::reLoginHandler;
std::shared_ptr<platform::http::Interceptor> TqNorm::httpInterceptor;
bool TqNorm::printHttpRequest = false;
bool TqNorm::disableLoading = false;

namespace {
int& loadingHolds() {
    static int holds = 0;
    return holds;
}
} // namespace

std::shared_ptr<void> TqNorm::holdLoadingOff() {
    ++loadingHolds();
    return std::shared_ptr<void>(nullptr, [](void*) { --loadingHolds(); });
}

bool TqNorm::loadingSuppressed() {
    return disableLoading || loadingHolds() > 0;
}

namespace {

constexpr int kToastMs = 2000;

// A failure inside the reading of an answer that must not reach the caller as data.
struct AnswerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::int64_t lengthOf(const base::Value& v) {
    if (const auto* list = v.asList()) return list->size();
    if (const auto* map = v.asMap()) return map->size();
    if (v.isString()) return v.toString().size();
    return -1;
}

base::Value copyMap(const base::Value& v) {
    auto out = base::Value::map();
    for (const auto& entry : *v.asMap())
        out.asMap()->insert(entry.key, entry.value);
    return out;
}

// The request of one call as it was sent, for the rows that send it again.
struct Sent {
    QString url;
    QString method;
    // The data after the emptying step; null when there was none.
    base::Value data;
    bool multipart = false;
};

base::Value traceValue(const base::Value& data) {
    if (data.isString()) {
        auto decoded = TqNorm::jsonDecodeTry(data.toString());
        return decoded.success.value_or(false) ? decoded.data : data;
    }
    switch (data.kind()) {
    case base::Value::Kind::Null:
    case base::Value::Kind::Bool:
    case base::Value::Kind::Int:
    case base::Value::Kind::Double:
    case base::Value::Kind::List:
    case base::Value::Kind::Map:
        return data;
    default:
        return u"未能支持输出的类型:"_s + data.typeName();
    }
}

// Follow-up addresses named by an answer: only the request's own origin or a configured platform host.
bool isTrustedApi(const QUrl& target, const QUrl& request) {
    const auto origin = [](const QUrl& u) {
        return u.scheme() + u"://"_s + u.host() + u':' + QString::number(u.port(-1));
    };
    if (origin(target) == origin(request)) return true;
    const QStringList hosts = platform::settings().platformHosts();
    return std::any_of(hosts.begin(), hosts.end(), [&](const QString& h) {
        const QUrl hostUrl(h);
        return !hostUrl.host().isEmpty() && origin(hostUrl) == origin(target);
    });
}

// The absolute address of an answer's "api", or nothing when it is empty or not to be followed.
std::optional<QString> followUrl(const base::Value& api, const QString& requestUrl) {
    if (!api.isString() || api.toString().isEmpty()) return std::nullopt;
    const QUrl request(requestUrl);
    const QUrl target = request.resolved(QUrl(api.toString()));
    if (!isTrustedApi(target, request)) {
        TqNorm::printLog(u"httpRequest->[refused api]:"_s + target.toString(), logColor::red);
        return std::nullopt;
    }
    return target.toString();
}

std::optional<QString> optionalMethod(const base::Value& method) {
    if (method.isString()) return method.toString();
    return std::nullopt;
}

template <typename T> std::optional<T> fieldOf(const base::Value& answer, QStringView key);
template <> std::optional<std::int64_t> fieldOf(const base::Value& answer, QStringView key) {
    const auto v = answer.get(key);
    return v.isInt() ? std::optional<std::int64_t>(v.toInt()) : std::nullopt;
}
template <> std::optional<QString> fieldOf(const base::Value& answer, QStringView key) {
    const auto v = answer.get(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

base::Value answerRecord(const base::Value& answer) {
    auto record = base::makeRef<HttpRequestData>();
    record->code = fieldOf<std::int64_t>(answer, u"code"_s);
    record->message = fieldOf<QString>(answer, u"message"_s);
    record->requestId = fieldOf<QString>(answer, u"requestId"_s);
    record->time = fieldOf<std::int64_t>(answer, u"time"_s);
    record->data = answer.get(u"data"_s);
    return base::Value(base::Ref<base::HostObject>(record));
}

base::Value failureRecord(std::int64_t code, const QString& message, base::Value data = {}) {
    auto record = base::makeRef<HttpRequestData>();
    record->code = code;
    record->message = message;
    record->data = std::move(data);
    return base::Value(base::Ref<base::HostObject>(record));
}

base::Value cancelResult(const HttpRequestParams& p, const QString& message) {
    return p.safeMode ? failureRecord(403, message) : base::Value();
}

// Options of the first call that a request sent again keeps. The caller's client goes along too, so that a data
// source's cookies and headers stay with the resend.
HttpRequestParams resendParams(const HttpRequestParams& p, std::optional<QString> type, base::Value data) {
    HttpRequestParams r;
    r.type = std::move(type);
    r.data = std::move(data);
    r.client = p.client;
    r.connectTimeout = p.connectTimeout;
    r.receiveTimeout = p.receiveTimeout;
    r.responseType = p.responseType;
    r.contentType = p.contentType;
    r.upload = p.upload;
    r.onSendProgress = p.onSendProgress;
    r.onReceiveProgress = p.onReceiveProgress;
    r.showLoading = p.showLoading;
    r.showErrTips = p.showErrTips;
    r.noInjection = p.noInjection;
    r.autoParse = p.autoParse;
    r.safeMode = p.safeMode;
    r.tqCallBackProcess = p.tqCallBackProcess;
    r.cancelToken = p.cancelToken;
    return r;
}

// A copy of the sent data map with the key added; the rows that add a key need map data.
base::Value dataWith(const Sent& sent, QStringView key, base::Value value) {
    if (!sent.data.isMap() || sent.multipart) throw AnswerError("the request's data is not a map");
    auto copy = copyMap(sent.data);
    copy.asMap()->insert(base::Value(key.toString()), std::move(value));
    return copy;
}

QCoro::Task<base::Value> resendWith(const Sent& sent, const HttpRequestParams& p, QStringView key, base::Value value) {
    HttpRequestParams again = resendParams(p, sent.method, dataWith(sent, key, std::move(value)));
    co_return co_await TqNorm::httpRequest(sent.url, std::move(again));
}

QCoro::Task<void> offerChoices(base::Value answer, Sent sent, HttpRequestParams p) {
    const QString message = answer.get(u"message"_s).toString();
    const base::Value entries = answer.get(u"data"_s);
    const auto picked = co_await normUi().showChoiceDialog(message, entries);
    if (!picked) co_return;
    const base::Value entry = answer.get(u"data"_s).at(*picked);
    const auto url = followUrl(entry.get(u"api"_s), sent.url);
    if (!url) co_return;
    HttpRequestParams again = resendParams(p, optionalMethod(entry.get(u"method"_s)), sent.data);
    co_await TqNorm::httpRequest(*url, std::move(again));
}

QStringList closeActions() {
    return {u"知道了"_s};
}

QStringList confirmActions() {
    return {u"取消"_s, u"确定"_s};
}

// Asks for a new password twice until both entries agree; nothing when no dialog could be shown.
QCoro::Task<std::optional<QString>> askNewPassword() {
    auto& ui = normUi();
    while (true) {
        const QString setTitle = u"操作前请先设置密码"_s;
        const auto first = co_await ui.showPasswordDialog(setTitle, 30, false);
        if (!first) co_return std::nullopt;
        const QString confirmTitle = u"请再次确认密码"_s;
        const auto second = co_await ui.showPasswordDialog(confirmTitle, 30, false);
        if (!second) co_return std::nullopt;
        if (*first == *second) co_return first;
        const QString mismatch = u"两次密码输入不一致(请重新设置)"_s;
        const QStringList actions = closeActions();
        co_await ui.showDialog(mismatch, actions);
    }
}

// The rows of the result-code table; nothing means the code falls through to the plain reading.
QCoro::Task<std::optional<base::Value>> applyTable(std::int64_t code, const base::Value& answer, const Sent& sent,
                                                   const HttpRequestParams& p) {
    auto& ui = normUi();
    const QString message = answer.get(u"message"_s).toString();
    switch (code) {
    case 401:
        if (!TqNorm::reLoginHandler) co_return std::nullopt;
        base::currentClock().post([handler = TqNorm::reLoginHandler] { TqNorm::spawn(handler()); });
        co_return base::Value();
    case 406:
        TqNorm::spawn(offerChoices(answer, sent, p));
        co_return std::nullopt;
    case 407: {
        const QStringList actions = closeActions();
        co_await ui.showDialog(message, actions);
        co_return std::nullopt;
    }
    case 408: {

        const QString title = u"请校验密码"_s;
        const auto password = co_await ui.showPasswordDialog(title, 30, true);
        if (!password || password->isEmpty()) co_return cancelResult(p, u"中途取消了密码验证。"_s);
        const QString key = u"password"_s;
        co_return co_await resendWith(sent, p, key, *password);
    }
    case 409: {
        const auto url = followUrl(answer.get(u"data"_s).get(u"api"_s), sent.url);
        if (!url) throw AnswerError(std::string("the answer names no address to follow"));
        HttpRequestParams again = resendParams(p, optionalMethod(answer.get(u"data"_s).get(u"method"_s)), sent.data);
        co_return co_await TqNorm::httpRequest(*url, std::move(again));
    }
    case 410: {
        const QString title = u"请输入验证码"_s;
        const auto entered = co_await ui.showPasswordDialog(title, 4, true);
        if (!entered || entered->isEmpty()) co_return cancelResult(p, u"中途取消了验证码验证。"_s);
        const QString key = u"code"_s;
        co_return co_await resendWith(sent, p, key, *entered);
    }
    case 411: {
        const auto password = co_await askNewPassword();
        const auto url = followUrl(answer.get(u"data"_s).get(u"api"_s), sent.url);
        if (!password || !url) co_return cancelResult(p, u"设置密码失败。"_s);
        const base::Value data = dataWith(sent, u"password"_s, *password);
        HttpRequestParams setting = resendParams(p, optionalMethod(answer.get(u"data"_s).get(u"method"_s)), data);
        const base::Value set = co_await TqNorm::httpRequest(*url, std::move(setting));
        if (set.isNull()) co_return cancelResult(p, u"设置密码失败。"_s);
        HttpRequestParams again = resendParams(p, sent.method, data);
        co_return co_await TqNorm::httpRequest(sent.url, std::move(again));
    }
    case 413: {
        const auto pin = co_await ui.showPasswordNumDialog();
        if (!pin || pin->isEmpty()) co_return cancelResult(p, u"中途取消了密码验证。"_s);
        const QString key = u"password_pay"_s;
        co_return co_await resendWith(sent, p, key, *pin);
    }
    case 418: {
        const int seconds = static_cast<int>(answer.get(u"time"_s).toInt(0));
        std::vector<int> disabled(2, 0);
        disabled[1] = seconds;
        const QStringList actions = confirmActions();
        const auto pressed = co_await ui.showDialog(message, actions, disabled);
        if (pressed != u"确定"_s) co_return cancelResult(p, u"中途取消了操作确认。"_s);
        base::Value data = dataWith(sent, u"confirm_token"_s, answer.get(u"confirm_token"_s));
        data.asMap()->remove(base::Value(u"param"_s));
        HttpRequestParams again = resendParams(p, sent.method, data);
        co_return co_await TqNorm::httpRequest(sent.url, std::move(again));
    }
    case 412:
    case 505:
    case 605:
        co_return std::nullopt;
    default:
        if (p.showErrTips && !p.noInjection)
            ui.toast(u'(' + QString::number(code) + u')' + message, logColor::red, kToastMs);
        co_return std::nullopt;
    }
}

QString errorKindText(platform::http::ErrorKind kind) {
    using platform::http::ErrorKind;
    switch (kind) {
    case ErrorKind::ConnectTimeout:
        return u"HttpError [connection timeout]"_s;
    case ErrorKind::ReceiveTimeout:
        return u"HttpError [receive timeout]"_s;
    case ErrorKind::BadStatus:
        return u"HttpError [bad response]"_s;
    case ErrorKind::Cancelled:
        return u"HttpError [request cancelled]"_s;
    case ErrorKind::Connection:
        return u"HttpError [connection error]"_s;
    case ErrorKind::None:
    case ErrorKind::Other:
        break;
    }
    return u"HttpError [unknown]"_s;
}

void logTransportError(const Sent& sent, const platform::http::Response& response, const base::Value& data) {
    TqNorm::printLog(u"httpRequest->["_s + sent.method + u"] -> catch!"_s, logColor::red);
    TqNorm::printLog(errorKindText(response.error), logColor::red);
    TqNorm::printLog(response.errorMessage, logColor::red);
    TqNorm::printLog(sent.url, logColor::red);
    TqNorm::printLog(base::textForm(secretMask::maskValue(data)), logColor::red);
}

QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

// The client's options for this call, and the interceptor that every call of the wrapper passes.
void prepareClient(platform::http::Client& client, const HttpRequestParams& p) {
    auto& options = client.options();
    options.connectTimeout = p.connectTimeout;
    options.receiveTimeout = p.receiveTimeout;
    options.responseType = p.responseType;
    options.contentType = p.contentType;
    if (!p.upload) options.listFormat = platform::http::ListFormat::Brackets;
    if (TqNorm::httpInterceptor && !client.hasInterceptor(TqNorm::httpInterceptor))
        client.interceptors().push_back(TqNorm::httpInterceptor);
}

// The request of a call: put, post and delete carry the data (as a form for an upload), any other method goes as a
// GET with the data as its query.
platform::http::Request requestOf(const Sent& sent, const HttpRequestParams& p, platform::http::ListFormat format) {
    namespace http = platform::http;
    http::Request request;
    request.method = sent.method.toUpper();
    request.url = sent.url;
    request.cancelToken = p.cancelToken;
    const base::Value& data = sent.data;
    if (sent.method == u"put"_s || sent.method == u"post"_s || sent.method == u"delete"_s) {
        if (sent.multipart && data.isMap())
            request.form = http::FormData::fromMap(*data.asMap(), format);
        else
            request.data = data;
        if (sent.method != u"delete"_s) {
            request.onSendProgress = p.onSendProgress;
            request.onReceiveProgress = p.onReceiveProgress;
        }
    } else {
        // Data that is no map cannot be a query and is left out.
        request.method = u"GET"_s;
        if (data.isMap()) request.query = copyMap(data);
        request.onReceiveProgress = p.onReceiveProgress;
    }
    return request;
}

// What a call whose answer's status is not 200 yields, after its tip when the call shows them.
base::Value statusFailure(const platform::http::Response& response, const HttpRequestParams& p, NormUi& ui) {
    QString text = u'(' + QString::number(response.status) + u')' + response.statusMessage;
    if (!response.data.isNull()) text += base::textForm(response.data);
    // A call that shows no tip (a request the person did not make) still leaves its failure in the log.
    TqNorm::print(text);
    if (p.showErrTips) ui.toast(text, logColor::red, kToastMs);
    if (!p.autoParse) return HttpResponse::wrap(response);
    if (p.safeMode) return failureRecord(response.status, u"发起网络请求失败。"_s);
    return base::Value();
}

// What a call yields for the platform's envelope: its data for code 200; for another code the hook, then the
// result-code table, which may end the call with a value of its own.
QCoro::Task<base::Value> envelopeResult(const base::Value& answer, const Sent& sent, const HttpRequestParams& p) {
    const base::Value code = answer.get(u"code"_s);
    if (code.isInt() && code.toInt() != 200) {
        // A hook, prompt or resend that fails ends the call as a failure, never with the body as data.
        std::exception_ptr failure;
        try {
            std::optional<bool> handled;
            if (p.tqCallBackProcess) handled = co_await p.tqCallBackProcess(answer, sent.url, sent.data, sent.method);
            if (!handled.value_or(false)) {
                auto ended = co_await applyTable(code.toInt(), answer, sent, p);
                if (ended) co_return *ended;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            TqNorm::printLog(u"httpRequest->[error]:"_s + sent.url + u"\r\n"_s + errorText(failure), logColor::red);
    }
    if (code.isInt() && code.toInt() == 200) co_return answer.get(u"data"_s);
    if (p.safeMode) co_return answerRecord(answer);
    co_return base::Value();
}

} // namespace

platform::http::Client& TqNorm::defaultClient() {
    static platform::http::Client client;
    return client;
}

QCoro::Task<base::Value> TqNorm::httpRequest(QString url, HttpRequestParams p) {
    namespace http = platform::http;
    if (loadingSuppressed()) p.showLoading = false;
    NormUi* const shownOn = &normUi();
    // A wait that the person sees may be given up: the request then ends as cancelled, without a tip.
    if (p.showLoading && !p.cancelToken) p.cancelToken = platform::http::CancelToken();
    const int loadingTicket =
        p.showLoading ? shownOn->showLoading([token = p.cancelToken]() mutable { token->cancel(); }) : 0;
    http::Client& client = p.client ? *p.client : defaultClient();
    prepareClient(client, p);
    Sent sent;
    sent.url = url;
    sent.method = p.type ? p.type->toLower() : (p.data.isNull() ? u"get"_s : u"post"_s);
    base::Value data = p.data;
    if (p.upload && data.isMap()) {
        data = copyMap(data);
        sent.multipart = true;
    }
    const bool trace = printHttpRequest && !p.forcedProhibitionPrintDebug;
    if (trace) {
        printLog(u"httpRequest->["_s + sent.method + u"]:"_s + secretMask::maskText(url));
        printLog(u"httpRequest->[data]:"_s + base::textForm(secretMask::maskValue(data)));
    }
    if (lengthOf(data) == 0) data = base::Value();
    sent.data = data;

    http::Response response;
    std::optional<http::Request> request;
    try {
        request = requestOf(sent, p, client.options().listFormat);
    } catch (const base::JsonError& e) {
        // Data nested past the JSON depth cannot be fields of a form: the call fails as an unsent request does.
        response.fail(http::ErrorKind::Other, u"the request data cannot be sent as a form: "_s + e.message());
    }
    if (request) response = co_await client.send(std::move(*request));
    // The UI may have been replaced while the request was out: what follows goes to the one installed now, and the
    // loading sign is closed only on the one that showed it.
    auto& ui = normUi();
    if (response.ok() && trace) {
        printLog(u"httpRequest->[response]⮟"_s);
        printLog(traceValue(response.data));
    }
    if (!response.ok()) {
        logTransportError(sent, response, data);
        // No answer came: the failure's reason is the body, and there is no status line to show beside it (the
        // client keeps the reason as the status message too, which the tip would otherwise show twice).
        if (response.status == 0) {
            if (response.data.isNull()) response.data = response.errorMessage;
            response.statusMessage.clear();
        }
    }
    if (p.showLoading && &ui == shownOn) ui.closeLoading(loadingTicket);
    if (p.cancelToken && p.cancelToken->isCancelled()) p.showErrTips = false;

    if (response.status != 200) co_return statusFailure(response, p, ui);
    if (!p.autoParse) co_return HttpResponse::wrap(response);

    // An answer that is no envelope goes back as the client handed it over (callers that ask for decoded or raw
    // bodies rely on it); in safe mode it comes as a failure record, so that it never passes for the data.
    const base::Value body = response.data;
    const auto decoded = body.isString() ? jsonDecodeTry(body.toString()) : JsonParseStatus{};
    if (!decoded.success.value_or(false) || !decoded.data.isMap()) {
        if (p.responseType == http::ResponseType::Text)
            printLog(u"httpRequest->[unreadable answer]:"_s + url, logColor::red);
        if (p.safeMode) co_return failureRecord(200, u"返回的数据无法解析。"_s, body);
        co_return body;
    }
    const base::Value answer = decoded.data;
    QCoro::Task<base::Value> result = envelopeResult(answer, sent, p);
    co_return co_await std::move(result);
}
