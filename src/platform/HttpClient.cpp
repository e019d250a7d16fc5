#include "platform/HttpClient.h"

#include "platform/HeadGate.h"
#include "platform/HttpEncoding.h"

#include "base/Json.h"
#include "base/Uncaught.h"
#include "platform/Settings.h"

#include <QCoro/QCoroNetworkReply>

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace platform::http {

QCoro::Task<Next> Interceptor::onRequest(Request&, Response&) {
    co_return Next::Continue;
}

QCoro::Task<Next> Interceptor::onResponse(Response&) {
    co_return Next::Continue;
}

QCoro::Task<Next> Interceptor::onError(Response&) {
    co_return Next::Continue;
}

namespace {

// Plain-HTTP requests go through the head gate; TLS hides the head from it, so those go straight.
bool passesGate(const QUrl& url) {
    return url.scheme().compare(u"http"_s, Qt::CaseInsensitive) == 0;
}

class GateProxies : public QNetworkProxyFactory {
public:
    GateProxies(quint16 port, QString password)
        : port_(port)
        , password_(std::move(password)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (passesGate(query.url()))
            return {QNetworkProxy(QNetworkProxy::Socks5Proxy, u"127.0.0.1"_s, port_, u"client"_s, password_)};
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    quint16 port_;
    QString password_;
};

} // namespace

struct Client::Impl {
    ClientOptions options;
    std::vector<std::shared_ptr<Interceptor>> interceptors;
    QNetworkAccessManager manager;
    std::unique_ptr<HeadGate> gate;

    // Made on the first request, on the thread that sends it.
    void openGate() {
        if (gate) return;
        gate = std::make_unique<HeadGate>([this] {
            return HeadLimits{options.maxHeaderCount, options.maxHeaderBytes, options.headTimeout};
        });
        if (gate->port() != 0) manager.setProxyFactory(new GateProxies(gate->port(), gate->password()));
    }
};

namespace {

struct Body {
    bool present = false;
    QByteArray bytes;
    QIODevice* device = nullptr;
    QHttpMultiPart* multipart = nullptr;
    // Set when the body chose its own type (multipart boundaries).
    QString contentType;
    QString error;
};

// A quoted value of a Content-Disposition header; quotes and line breaks cannot end the header early.
QByteArray dispositionValue(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    utf8.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + utf8 + '"';
}

Body makeBody(const Request& r, const QString& contentType, ListFormat format) {
    Body body;
    if (r.form) {
        body.present = true;
        body.multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto& field : r.form->fields) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", "form-data; name=" + dispositionValue(field.name));
            part.setBody(field.value.toUtf8());
            body.multipart->append(part);
        }
        for (const auto& file : r.form->files) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", "form-data; name=" + dispositionValue(file.name) +
                                                         "; filename=" + dispositionValue(file.part.fileName));
            const QString type =
                file.part.contentType.isEmpty() ? u"application/octet-stream"_s : file.part.contentType;
            part.setRawHeader("Content-Type", type.toUtf8());
            if (file.part.path.isEmpty()) {
                part.setBody(file.part.bytes);
            } else {
                auto* device = new QFile(file.part.path, body.multipart);
                if (!device->open(QIODevice::ReadOnly)) {
                    body.error = u"cannot read %1: %2"_s.arg(file.part.path, device->errorString());
                    return body;
                }
                part.setBodyDevice(device);
            }
            body.multipart->append(part);
        }
        body.contentType = u"multipart/form-data; boundary="_s + QString::fromLatin1(body.multipart->boundary());
    } else if (r.file) {
        body.present = true;
        if (r.file->path.isEmpty()) {
            body.bytes = r.file->bytes;
        } else {
            auto* device = new QFile(r.file->path);
            body.device = device;
            if (!device->open(QIODevice::ReadOnly))
                body.error = u"cannot read %1: %2"_s.arg(r.file->path, device->errorString());
        }
        body.contentType = r.file->contentType;
    } else if (r.bytes) {
        body.present = true;
        body.bytes = *r.bytes;
    } else if (r.data.isString()) {
        body.present = true;
        body.bytes = r.data.toString().toUtf8();
    } else if (!r.data.isNull()) {
        body.present = true;
        if (r.data.isMap() && contentType.contains(u"x-www-form-urlencoded"_s, Qt::CaseInsensitive)) {
            body.bytes = encodeQuery(*r.data.asMap(), format);
        } else {
            try {
                body.bytes = base::jsonEncodeUtf8(r.data);
            } catch (const base::JsonError& e) {
                body.error = u"the request data cannot be sent as JSON: "_s + e.message();
            }
        }
    }
    return body;
}

bool isValidStatus(const StatusFilter& filter, int status) {
    return filter ? filter(status) : status >= 200 && status < 300;
}

base::Value bodyData(const QByteArray& body, ResponseType type, const std::optional<QString>& contentType) {
    switch (type) {
    case ResponseType::Bytes:
        return {};
    case ResponseType::Json:
        if (contentType && contentType->contains(u"json"_s, Qt::CaseInsensitive)) {
            base::JsonResult decoded = base::jsonDecodeTry(QByteArrayView(body));
            if (decoded.success) return decoded.data;
        }
        [[fallthrough]];
    case ResponseType::Text:
        return QString::fromUtf8(body);
    }
    return {};
}

// A failure without an answer: status 0 and the reason as the status message.
Response unanswered(Response response, ErrorKind kind, const QString& message) {
    response.status = 0;
    response.statusMessage = message;
    response.fail(kind, message);
    return response;
}

bool hasLineBreak(const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n');
}

// Headers that say nothing about who asks; any other header may carry a token.
bool carriesCredentials(const QNetworkRequest& request) {
    static const QList<QByteArray> harmless = {"content-type", "content-length", "accept", "accept-language",
                                               "user-agent"};
    const QList<QByteArray> names = request.rawHeaderList();
    return std::any_of(names.begin(), names.end(), [](const QByteArray& n) { return !harmless.contains(n.toLower()); });
}

// Another origin never sees this request's headers: a redirect there is followed only when they hold nothing
// of the caller's, and never from https down to http.
bool mayFollow(const QNetworkRequest& request, const QUrl& from, const QUrl& to) {
    if (sameOrigin(from, to)) return true;
    if (from.scheme().toLower() == u"https"_s && to.scheme().toLower() != u"https"_s) return false;
    return !carriesCredentials(request);
}

constexpr int kMaxRedirects = 10;

qint64 bodyCap(const ClientOptions& options) {
    if (options.maxBodyBytes) return *options.maxBodyBytes;
    bool ok = false;
    const qint64 cap = settings().value(QLatin1String(keys::httpMaxBodyBytes)).toLongLong(&ok);
    return ok && cap > 0 ? cap : std::numeric_limits<qint64>::max();
}

} // namespace

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& u) { return u.port(u.scheme().toLower() == u"https"_s ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

QString onServerOf(const QString& address, const QString& server) {
    if (!address.startsWith(u'/') || address.startsWith(u"//"_s)) return address;
    const QUrl origin = QUrl(server).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    return origin.toString(QUrl::FullyEncoded) + address;
}

Client::Client(ClientOptions options)
    : impl_(std::make_shared<Impl>()) {
    impl_->options = std::move(options);
}

Client::~Client() = default;

ClientOptions& Client::options() {
    return impl_->options;
}

const ClientOptions& Client::options() const {
    return impl_->options;
}

std::vector<std::shared_ptr<Interceptor>>& Client::interceptors() {
    return impl_->interceptors;
}

bool Client::hasInterceptor(const std::shared_ptr<Interceptor>& interceptor) const {
    return std::find(impl_->interceptors.begin(), impl_->interceptors.end(), interceptor) != impl_->interceptors.end();
}

QNetworkCookieJar* Client::cookieJar() const {
    return impl_->manager.cookieJar();
}

QString Client::resolveUrl(const Request& request) const {
    QString url = request.url;
    const QString& base = impl_->options.baseUrl;
    if (!base.isEmpty() && QUrl(url).scheme().isEmpty()) {
        const bool baseSlash = base.endsWith(u'/'), pathSlash = url.startsWith(u'/');
        url = baseSlash && pathSlash ? base + url.mid(1) : baseSlash || pathSlash ? base + url : base + u'/' + url;
    }
    if (const base::Map* query = request.query.asMap(); query && !query->isEmpty()) {
        const QByteArray encoded = encodeQuery(*query, request.listFormat.value_or(impl_->options.listFormat));
        url += (url.contains(u'?') ? u'&' : u'?') + QString::fromLatin1(encoded);
    }
    return url;
}

QCoro::Task<Response> Client::perform(std::shared_ptr<Impl> impl, Request request, QString address) {
    Response response;
    response.request = request;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s)) {
        co_return unanswered(std::move(response), ErrorKind::Other, u"invalid address: "_s + address);
    }
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        co_return unanswered(std::move(response), ErrorKind::Cancelled, u"request cancelled"_s);
    }

    impl->openGate();
    const bool gated = passesGate(url) && impl->gate->port() != 0;
    QNetworkRequest net(url);
    for (const auto& [name, value] : std::as_const(request.headers)) {
        if (hasLineBreak(name) || hasLineBreak(value)) {
            co_return unanswered(std::move(response), ErrorKind::Other, u"header %1 holds a line break"_s.arg(name));
        }
        net.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    net.setMaximumRedirectsAllowed(kMaxRedirects);
    if (!impl->options.keepCookies) {
        net.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        net.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }

    const QString contentType = request.contentType.value_or(impl->options.contentType);
    Body body = makeBody(request, contentType, request.listFormat.value_or(impl->options.listFormat));
    std::unique_ptr<QIODevice> device(body.device);
    std::unique_ptr<QHttpMultiPart> multipart(body.multipart);
    if (!body.error.isEmpty()) {
        co_return unanswered(std::move(response), ErrorKind::Other, body.error);
    }
    // A multipart body names its boundary, so its own type wins over any header the caller set.
    if (multipart) {
        net.setRawHeader("Content-Type", body.contentType.toUtf8());
    } else if (body.present && !request.header(u"Content-Type"_s)) {
        const QString type = body.contentType.isEmpty() ? contentType : body.contentType;
        if (!type.isEmpty()) net.setRawHeader("Content-Type", type.toUtf8());
    }

    std::unique_ptr<QSaveFile> sink;
    if (!request.savePath.isEmpty()) {
        sink = std::make_unique<QSaveFile>(request.savePath);
        if (!sink->open(QIODevice::WriteOnly)) {
            co_return unanswered(std::move(response), ErrorKind::Other,
                                 u"cannot write %1: %2"_s.arg(request.savePath, sink->errorString()));
        }
    }

    // Declared before the reply so that the reply, and with it every connection below, goes first.
    QTimer connectTimer, receiveTimer, idleTimer;
    ErrorKind abortedAs = ErrorKind::None;
    QString abortMessage;
    const int connectTimeout = request.connectTimeout.value_or(impl->options.connectTimeout);
    const int receiveTimeout = request.receiveTimeout.value_or(impl->options.receiveTimeout);
    const int idleTimeout = impl->options.idleTimeout;
    const qint64 maxBody = sink ? std::numeric_limits<qint64>::max() : bodyCap(impl->options);

    const QByteArray verb = request.method.toUpper().toLatin1();
    // Servers wait for a body on these methods unless told its length.
    const bool emptyBody = !body.present && (verb == "POST" || verb == "PUT" || verb == "PATCH");
    if (emptyBody) net.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    // HEAD goes as itself: as a custom verb the network layer would wait for the body its length announces.
    QNetworkReply* raw = verb == "HEAD" && !body.present ? impl->manager.head(net)
                         : multipart                     ? impl->manager.sendCustomRequest(net, verb, multipart.get())
                         : device                        ? impl->manager.sendCustomRequest(net, verb, device.get())
                         : body.present || emptyBody     ? impl->manager.sendCustomRequest(net, verb, body.bytes)
                                                         : impl->manager.sendCustomRequest(net, verb);
    std::unique_ptr<QNetworkReply> reply(raw);
    if (multipart) multipart.release()->setParent(raw);
    if (device) device.release()->setParent(raw);
    if (request.cancelToken) {
        auto& replies = request.cancelToken->state_->replies;
        std::erase_if(replies, [](const QPointer<QNetworkReply>& r) { return r.isNull(); });
        replies.emplace_back(raw);
    }

    connectTimer.setSingleShot(true);
    receiveTimer.setSingleShot(true);
    idleTimer.setSingleShot(true);
    const auto abortAs = [raw, &abortedAs, &abortMessage](ErrorKind kind, const QString& message) {
        if (abortedAs == ErrorKind::None) {
            abortedAs = kind;
            abortMessage = message;
        }
        raw->abort();
    };
    QObject::connect(&connectTimer, &QTimer::timeout, raw, [&] {
        abortAs(ErrorKind::ConnectTimeout, u"connection time-out after %1 ms"_s.arg(connectTimeout));
    });
    QObject::connect(&receiveTimer, &QTimer::timeout, raw, [&] {
        abortAs(ErrorKind::ReceiveTimeout, u"receive time-out after %1 ms"_s.arg(receiveTimeout));
    });
    QObject::connect(&idleTimer, &QTimer::timeout, raw,
                     [&] { abortAs(ErrorKind::ReceiveTimeout, u"no answer for %1 ms"_s.arg(idleTimeout)); });
    const auto alive = [&] {
        if (idleTimeout > 0) idleTimer.start(idleTimeout);
    };
    const auto heard = [&] {
        connectTimer.stop();
        if (receiveTimeout > 0) receiveTimer.start(receiveTimeout);
        alive();
    };
    const auto checkSize = [&] {
        const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (std::max(announced, raw->bytesAvailable()) > maxBody)
            abortAs(ErrorKind::Other, u"answer larger than %1 bytes"_s.arg(maxBody));
    };
    const auto checkHead = [&] {
        // The gate's stand-in answer is empty and ends by itself; aborting it would only race its close.
        if (const auto refused = impl->gate->refusal(raw->rawHeader(HeadGate::markerName()))) {
            if (abortedAs == ErrorKind::None) {
                abortedAs = ErrorKind::Other;
                abortMessage = *refused;
            }
            return;
        }
        const auto lines = raw->rawHeaderPairs();
        qint64 bytes = 0;
        for (const auto& [name, value] : lines)
            bytes += name.size() + value.size();
        // Past the gate a head with no line at all is one the network layer could not read; the gate has seen
        // every head it passed, so there an empty one is just empty.
        if (!gated && lines.isEmpty() && raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            abortAs(ErrorKind::Other, u"answer headers unreadable: too many or too long"_s);
        else if (lines.size() > impl->options.maxHeaderCount)
            abortAs(ErrorKind::Other, HeadGate::tooManyLines(impl->options.maxHeaderCount));
        else if (bytes > impl->options.maxHeaderBytes)
            abortAs(ErrorKind::Other, HeadGate::tooLarge(impl->options.maxHeaderBytes));
    };
    QObject::connect(raw, &QNetworkReply::requestSent, raw, heard);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, heard);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, checkHead);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, checkSize);
    QObject::connect(raw, &QNetworkReply::redirected, raw, [&, from = url](const QUrl& to) {
        if (mayFollow(net, from, to))
            Q_EMIT raw->redirectAllowed();
        else
            abortAs(ErrorKind::Other, u"redirect to another origin refused: "_s + to.toDisplayString());
    });
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [&](qint64 sent, qint64 total) {
        if (sent > 0) connectTimer.stop();
        alive();
        if (request.onSendProgress && (sent > 0 || total > 0))
            base::guardCallback(u"an upload progress report", [&] { request.onSendProgress(sent, total); });
    });
    // Qt spaces its own progress reports out, so that a first part arriving early goes unreported until more
    // follows; arriving data is reported at once as well, each amount once and never less than before.
    qint64 reportedReceived = -1, savedBytes = 0;
    const auto receiveProgress = [&](qint64 received, qint64 total) {
        if (!request.onReceiveProgress || received <= reportedReceived) return;
        reportedReceived = received;
        base::guardCallback(u"a download progress report", [&] { request.onReceiveProgress(received, total); });
    };
    const auto announcedTotal = [raw] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        return length.isValid() ? length.toLongLong() : qint64(-1);
    };
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [&](qint64 received, qint64 total) {
        heard();
        receiveProgress(received, total);
    });
    // Arriving data restarts the receive time-out at once.
    QObject::connect(raw, &QNetworkReply::readyRead, raw, heard);
    if (sink) {
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [&] {
            const QByteArray chunk = raw->readAll();
            if (sink->write(chunk) != chunk.size())
                abortAs(ErrorKind::Other, u"cannot write %1: %2"_s.arg(request.savePath, sink->errorString()));
            savedBytes += chunk.size();
            receiveProgress(savedBytes, announcedTotal());
        });
    } else {
        QObject::connect(raw, &QNetworkReply::readyRead, raw,
                         [&] { receiveProgress(raw->bytesAvailable(), announcedTotal()); });
        QObject::connect(raw, &QNetworkReply::readyRead, raw, checkSize);
    }
    if (connectTimeout > 0) connectTimer.start(connectTimeout);
    alive();

    co_await qCoro(raw).waitForFinished();
    connectTimer.stop();
    receiveTimer.stop();
    idleTimer.stop();

    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = raw->error();
    // Codes below 200 are failures of the connection itself, even after the status line arrived.
    const bool transportFailure = error != QNetworkReply::NoError && (error < 200 || !statusAttribute.isValid());
    if (abortedAs != ErrorKind::None || error == QNetworkReply::OperationCanceledError || transportFailure) {
        ErrorKind kind = abortedAs;
        QString message = abortMessage;
        if (kind == ErrorKind::None && error == QNetworkReply::OperationCanceledError) {
            kind = ErrorKind::Cancelled;
            message = u"request cancelled"_s;
        } else if (kind == ErrorKind::None) {
            kind = ErrorKind::Connection;
            message = raw->errorString();
        }
        co_return unanswered(std::move(response), kind, message);
    }

    response.status = statusAttribute.toInt();
    response.statusMessage = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.headers = raw->rawHeaderPairs();
    const bool valid =
        isValidStatus(request.validStatus ? request.validStatus : impl->options.validStatus, response.status);
    if (sink && valid) {
        const QByteArray rest = raw->readAll();
        if (sink->write(rest) != rest.size() || !sink->commit()) {
            response.fail(ErrorKind::Other, u"cannot write %1: %2"_s.arg(request.savePath, sink->errorString()));
            co_return response;
        }
        response.savedPath = request.savePath;
        co_return response;
    }
    if (sink) sink->cancelWriting();
    response.body = raw->readAll();
    response.data = bodyData(response.body, request.responseType.value_or(impl->options.responseType),
                             response.header(u"Content-Type"_s));
    if (!valid) response.fail(ErrorKind::BadStatus, u"status %1 %2"_s.arg(response.status).arg(response.statusMessage));
    co_return response;
}

QCoro::Task<Response> Client::send(Request request) {
    const std::shared_ptr<Impl> impl = impl_;
    const auto hooks = impl->interceptors;
    for (const auto& [name, value] : std::as_const(impl->options.headers))
        if (!request.header(name)) request.setHeader(name, value);

    Response response;
    bool answered = false, refused = false;
    for (const auto& hook : hooks) {
        const Next next = co_await hook->onRequest(request, response);
        if (next == Next::Continue) continue;
        response.request = request;
        if (next == Next::Resolve) {
            response.error = ErrorKind::None;
            answered = true;
        } else {
            if (response.ok()) response.fail(ErrorKind::Other, u"refused before sending"_s);
            refused = true;
        }
        break;
    }
    const QString address = answered || refused ? QString() : resolveUrl(request);
    if (!answered && !refused) response = co_await perform(impl, request, address);

    if (response.ok()) {
        for (const auto& hook : hooks) {
            const Next next = co_await hook->onResponse(response);
            if (next == Next::Reject && response.ok()) response.fail(ErrorKind::Other, u"answer refused"_s);
            if (next != Next::Continue) break;
        }
    }
    if (!response.ok()) {
        for (const auto& hook : hooks) {
            const Next next = co_await hook->onError(response);
            if (next == Next::Resolve) {
                response.error = ErrorKind::None;
                response.errorMessage.clear();
            }
            if (next != Next::Continue) break;
        }
    }
    co_return response;
}

QCoro::Task<Response> Client::get(QString url, base::Value query) {
    Request request;
    request.url = std::move(url);
    request.query = std::move(query);
    co_return co_await send(std::move(request));
}

QCoro::Task<Response> Client::post(QString url, base::Value data) {
    Request request;
    request.method = u"POST"_s;
    request.url = std::move(url);
    request.data = std::move(data);
    co_return co_await send(std::move(request));
}

QCoro::Task<Response> Client::download(QString url, QString path, Progress onReceiveProgress) {
    Request request;
    request.url = std::move(url);
    request.savePath = std::move(path);
    request.onReceiveProgress = std::move(onReceiveProgress);
    co_return co_await send(std::move(request));
}

} // namespace platform::http
