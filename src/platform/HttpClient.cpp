/*
 * Sends HTTP requests through a QNetworkAccessManager and turns whatever happens, from a bad
 * address to a finished download, into a Response rather than an exception. send runs the
 * onRequest hooks, builds the address, awaits perform, then runs the onResponse and onError hooks.
 * perform makes the body and headers, starts the reply, lets a ReplyWatch enforce time-outs and
 * limits while it runs, and reads the outcome once it has finished. Client::Impl holds the
 * options, hooks, manager and head gate, and is shared with running requests. Body devices and the
 * save file must live as long as the reply, so ownership and declaration order in perform matter.
 */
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

// The default hooks let the chain go on, so an interceptor overrides just the ones it needs.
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

// Chooses a proxy per request by its scheme, so one manager can serve gated http and direct https
// side by side, including a redirect from one to the other.
class GateProxies : public QNetworkProxyFactory {
public:
    GateProxies(quint16 port, QString password)
        : port_(port)
        , password_(std::move(password)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        // The gate checks the password and not the user name, which is there because the SOCKS5
        // login has a field for it.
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
        // The lambda reads the options anew at each head, so it needs this Impl to outlive the
        // gate; as a member, the gate does go first.
        gate = std::make_unique<HeadGate>(
            [this] { return HeadLimits{options.maxHeaderCount, options.maxHeaderBytes, options.headTimeout}; });
        // The manager takes ownership of the factory. If the gate could not listen, none is set,
        // requests go direct, and perform treats them as not gated.
        if (gate->port() != 0) manager.setProxyFactory(new GateProxies(gate->port(), gate->password()));
    }
};

namespace {

// What makeBody chose to send: bytes, a device or a multipart, not more than one of them.
// `present` tells an empty body from no body at all, which sendVerb and applyBodyType treat
// differently.
struct Body {
    bool present = false;
    QByteArray bytes;
    // Both pointers are owned by whoever called makeBody, even when `error` is set.
    QIODevice* device = nullptr;
    QHttpMultiPart* multipart = nullptr;
    // Set when the body chose its own type (multipart boundaries).
    QString contentType;
    // Not empty when the body could not be built; the request must not be sent then.
    QString error;
};

// A quoted value of a Content-Disposition header; quotes and line breaks cannot end the header early.
QByteArray dispositionValue(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    // The replacements keep the value on one line and inside its quotes: a file named a"b.txt is
    // sent as "a%22b.txt".
    utf8.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + utf8 + '"';
}

Body makeBody(const Request& r, const QString& contentType, ListFormat format) {
    Body body;
    // The sources are tried in a fixed order: form, file, raw bytes, then `data` as text, form
    // fields or JSON. The first one set wins and the others are ignored.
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
                // The file is a child of the multipart, which becomes a child of the reply, so it
                // stays open as long as the upload may read from it.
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
            // No parent yet: perform takes the device over right after this returns, also when
            // opening failed.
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
        // A map is written as a form when the content type asks for one; other values, and maps
        // under any other type, become JSON.
        if (r.data.isMap() && contentType.contains(u"x-www-form-urlencoded"_s, Qt::CaseInsensitive)) {
            try {
                body.bytes = encodeQuery(*r.data.asMap(), format);
            } catch (const base::JsonError& e) {
                body.error = u"the request data cannot be sent as a form: "_s + e.message();
            }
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
    // A filter replaces the 200 to 299 rule altogether, so with one set a 404 can count as
    // success.
    return filter ? filter(status) : status >= 200 && status < 300;
}

base::Value bodyData(const QByteArray& body, ResponseType type, const std::optional<QString>& contentType) {
    switch (type) {
    case ResponseType::Bytes:
        // The raw bytes are in Response::body already, so `data` stays null.
        return {};
    case ResponseType::Json:
        // JSON needs both a content type that mentions it and a body that decodes. Otherwise the
        // text is returned: a body of {oops is no error here but the string "{oops".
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
    // Names are compared in lower case. A header not in this list, such as Authorization or
    // Cookie, counts as telling something about the caller.
    static const QList<QByteArray> harmless = {"content-type", "content-length", "accept", "accept-language",
                                               "user-agent"};
    const QList<QByteArray> names = request.rawHeaderList();
    return std::any_of(names.begin(), names.end(), [](const QByteArray& n) { return !harmless.contains(n.toLower()); });
}

// Another origin never sees this request's headers: a redirect there is followed only when they hold nothing
// of the caller's, and never from https down to http.
bool mayFollow(const QNetworkRequest& request, const QUrl& from, const QUrl& to) {
    // Scheme and port belong to the origin, so http to https on the same host is already another
    // one: it is followed with just Accept set, but refused with an Authorization header.
    if (sameOrigin(from, to)) return true;
    if (from.scheme().toLower() == u"https"_s && to.scheme().toLower() != u"https"_s) return false;
    return !carriesCredentials(request);
}

constexpr int kMaxRedirects = 10;

qint64 bodyCap(const ClientOptions& options) {
    // The client's option wins over the stored setting. A setting that is missing, not a number,
    // zero or negative means no cap.
    if (options.maxBodyBytes) return *options.maxBodyBytes;
    bool ok = false;
    const qint64 cap = settings().value(QLatin1String(keys::httpMaxBodyBytes)).toLongLong(&ok);
    return ok && cap > 0 ? cap : std::numeric_limits<qint64>::max();
}

} // namespace

bool sameOrigin(const QUrl& a, const QUrl& b) {
    // An unset port counts as the scheme's usual one, so an https address with port 443 written
    // out matches the same address without it.
    const auto port = [](const QUrl& u) { return u.port(u.scheme().toLower() == u"https"_s ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

QString onServerOf(const QString& address, const QString& server) {
    // Only a path from the root is completed. A full address, a relative path, or one that starts
    // with two slashes and so names its own host comes back as it is.
    if (!address.startsWith(u'/') || address.startsWith(u"//"_s)) return address;
    // Just the scheme, host and port of the server remain: with a server path of /api, the address
    // /a.png does not end up below /api.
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
    // Compares pointers, so another interceptor of the same type is not found.
    return std::find(impl_->interceptors.begin(), impl_->interceptors.end(), interceptor) != impl_->interceptors.end();
}

QNetworkCookieJar* Client::cookieJar() const {
    return impl_->manager.cookieJar();
}

QString Client::resolveUrl(const Request& request) const {
    QString url = request.url;
    const QString& base = impl_->options.baseUrl;
    // An address with its own scheme ignores the base.
    if (!base.isEmpty() && QUrl(url).scheme().isEmpty()) {
        const bool baseSlash = base.endsWith(u'/'), pathSlash = url.startsWith(u'/');
        // Exactly one slash joins the two: "v1/" and "/users" lose one, "v1" and "users" gain one,
        // and with a slash on one side they are simply put together.
        url = baseSlash && pathSlash ? base + url.mid(1) : baseSlash || pathSlash ? base + url : base + u'/' + url;
    }
    if (const base::Map* query = request.query.asMap(); query && !query->isEmpty()) {
        // The request's list format goes before the client's. This can throw a JsonError, which
        // send catches and turns into a failed response.
        const QByteArray encoded = encodeQuery(*query, request.listFormat.value_or(impl_->options.listFormat));
        // A query already in the address is kept and the new one is added after "&".
        url += (url.contains(u'?') ? u'&' : u'?') + QString::fromLatin1(encoded);
    }
    return url;
}

namespace {

// The request's own headers and the client's redirect and cookie rules; the failure's text when a header cannot go.
std::optional<QString> applyHeaders(QNetworkRequest& net, const Request& request, const ClientOptions& options) {
    for (const auto& [name, value] : std::as_const(request.headers)) {
        // A line break would end this header and let the rest of the value pass as another one, so
        // the request fails before anything is sent.
        if (hasLineBreak(name) || hasLineBreak(value)) return u"header %1 holds a line break"_s.arg(name);
        net.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    // With this policy a redirect waits until redirectAllowed is emitted, which ReplyWatch does
    // after asking mayFollow.
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    net.setMaximumRedirectsAllowed(kMaxRedirects);
    if (!options.keepCookies) {
        // Manual control keeps the manager's cookie jar out of it in both directions: stored
        // cookies are not sent, and received ones are not stored.
        net.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        net.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    return std::nullopt;
}

// A multipart body names its boundary, so its own type wins over any header the caller set.
void applyBodyType(QNetworkRequest& net, const Request& request, const Body& body, const QString& contentType) {
    if (body.multipart) {
        net.setRawHeader("Content-Type", body.contentType.toUtf8());
    } else if (body.present && !request.header(u"Content-Type"_s)) {
        // A file's own type goes before the request's or client's default, and a Content-Type
        // header set by the caller goes before both.
        const QString type = body.contentType.isEmpty() ? contentType : body.contentType;
        if (!type.isEmpty()) net.setRawHeader("Content-Type", type.toUtf8());
    }
}

QNetworkReply* sendVerb(QNetworkAccessManager& manager, QNetworkRequest& net, const QByteArray& verb,
                        const Body& body) {
    // Servers wait for a body on these methods unless told its length.
    const bool emptyBody = !body.present && (verb == "POST" || verb == "PUT" || verb == "PATCH");
    // body.bytes is empty in this case, so the request below goes out with an empty body and a
    // length of 0.
    if (emptyBody) net.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    // HEAD goes as itself: as a custom verb the network layer would wait for the body its length announces.
    if (verb == "HEAD" && !body.present) return manager.head(net);
    if (body.multipart) return manager.sendCustomRequest(net, verb, body.multipart);
    if (body.device) return manager.sendCustomRequest(net, verb, body.device);
    if (body.present || emptyBody) return manager.sendCustomRequest(net, verb, body.bytes);
    return manager.sendCustomRequest(net, verb);
}

// Watches one reply for its time-outs (connecting, receiving, silence), its limits (head lines and bytes, body
// size, redirects to another origin) and its progress, which it reports and saves to the sink. Declared before the
// reply, so that the reply, and with it every connection made here, goes first.
class ReplyWatch {
public:
    // Holds references to the options and the request, which perform keeps alive until the reply
    // is gone. A request can override the connect and receive time-outs; the idle one comes from
    // the client alone.
    ReplyWatch(const ClientOptions& options, const Request& request)
        : options_(options)
        , request_(request)
        , connectTimeout_(request.connectTimeout.value_or(options.connectTimeout))
        , receiveTimeout_(request.receiveTimeout.value_or(options.receiveTimeout))
        , idleTimeout_(options.idleTimeout) {
        for (QTimer* t : {&connectTimer_, &receiveTimer_, &idleTimer_})
            t->setSingleShot(true);
    }

    // `gated`: the reply passes the head gate, which has seen its head. `sink`: where a download goes, if anywhere.
    void watch(QNetworkReply* raw, const QNetworkRequest& net, const QUrl& url, HeadGate& gate, bool gated,
               QSaveFile* sink) {
        // Every connection made for this reply has it as context object, so deleting the reply
        // ends them before the watch's members go away.
        raw_ = raw;
        sink_ = sink;
        // A download goes to disk piece by piece, so the cap on bodies held in memory does not
        // apply to it.
        maxBody_ = sink ? std::numeric_limits<qint64>::max() : bodyCap(options_);
        watchTimers();
        QObject::connect(raw, &QNetworkReply::requestSent, raw, [this] { heard(); });
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [this] { heard(); });
        // Slots run in the order they were connected, so the head is judged before the size, and a
        // refusal by the gate is noted as the reason first.
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [this, &gate, gated] { checkHead(gate, gated); });
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [this] { checkSize(); });
        // `from` stays the address first asked for, so a later hop is compared with that one and
        // not with the hop before it.
        QObject::connect(raw, &QNetworkReply::redirected, raw, [this, &net, from = url](const QUrl& to) {
            if (mayFollow(net, from, to))
                Q_EMIT raw_->redirectAllowed();
            else
                abortAs(ErrorKind::Other, u"redirect to another origin refused: "_s + to.toDisplayString());
        });
        watchProgress();
        // Runs until the first sign that the connection stands: the request sent, a head, a byte
        // uploaded or data received.
        if (connectTimeout_ > 0) connectTimer_.start(connectTimeout_);
        // The idle time-out counts from the start, so it also covers a connection that makes no
        // progress at all.
        alive();
    }

    void stop() {
        connectTimer_.stop();
        receiveTimer_.stop();
        idleTimer_.stop();
    }

    // What ended the reply early, when a limit or a time-out did.
    ErrorKind abortedAs() const { return abortedAs_; }
    const QString& abortMessage() const { return abortMessage_; }

private:
    void abortAs(ErrorKind kind, const QString& message) {
        // The reason is noted first because abort can finish the reply at once, and unansweredBy
        // looks for the reason then.
        noteAbort(kind, message);
        raw_->abort();
    }
    void noteAbort(ErrorKind kind, const QString& message) {
        // The first reason stands; what follows an abort is a consequence of it.
        if (abortedAs_ != ErrorKind::None) return;
        abortedAs_ = kind;
        abortMessage_ = message;
    }

    void watchTimers() {
        QObject::connect(&connectTimer_, &QTimer::timeout, raw_, [this] {
            abortAs(ErrorKind::ConnectTimeout, u"connection time-out after %1 ms"_s.arg(connectTimeout_));
        });
        QObject::connect(&receiveTimer_, &QTimer::timeout, raw_, [this] {
            abortAs(ErrorKind::ReceiveTimeout, u"receive time-out after %1 ms"_s.arg(receiveTimeout_));
        });
        QObject::connect(&idleTimer_, &QTimer::timeout, raw_,
                         [this] { abortAs(ErrorKind::ReceiveTimeout, u"no answer for %1 ms"_s.arg(idleTimeout_)); });
    }

    // Restarts the silence timer. Upload progress comes here without touching the receive timer,
    // so a long upload is not taken for a slow answer.
    void alive() {
        if (idleTimeout_ > 0) idleTimer_.start(idleTimeout_);
    }
    void heard() {
        connectTimer_.stop();
        // Starts anew at each sign of life, so it limits the gap between them and not the length
        // of the whole answer.
        if (receiveTimeout_ > 0) receiveTimer_.start(receiveTimeout_);
        alive();
    }

    void checkSize() {
        // A missing length reads as 0, and then the bytes received decide. With a cap of 1000, an
        // announced 5000 is refused at the head, while an unannounced body is stopped once more
        // than 1000 bytes have gathered.
        const qint64 announced = raw_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (std::max(announced, raw_->bytesAvailable()) > maxBody_)
            abortAs(ErrorKind::Other, u"answer larger than %1 bytes"_s.arg(maxBody_));
    }

    void checkHead(HeadGate& gate, bool gated) {
        // The gate's stand-in answer is empty and ends by itself; aborting it would only race its close.
        if (const auto refused = gate.refusal(raw_->rawHeader(HeadGate::markerName()))) {
            // The reason is recorded without an abort, and unansweredBy reports it when the reply
            // ends.
            noteAbort(ErrorKind::Other, *refused);
            return;
        }
        const auto lines = raw_->rawHeaderPairs();
        qint64 bytes = 0;
        // Counts names and values without separators, as the gate does: "Content-Type: text/html"
        // is 12 + 9 = 21 bytes. For https this is the one place where the head's limits are
        // checked.
        for (const auto& [name, value] : lines)
            bytes += name.size() + value.size();
        // Past the gate a head with no line at all is one the network layer could not read; the gate has seen
        // every head it passed, so there an empty one is just empty.
        if (!gated && lines.isEmpty() && raw_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            abortAs(ErrorKind::Other, u"answer headers unreadable: too many or too long"_s);
        else if (lines.size() > options_.maxHeaderCount)
            abortAs(ErrorKind::Other, HeadGate::tooManyLines(options_.maxHeaderCount));
        else if (bytes > options_.maxHeaderBytes)
            abortAs(ErrorKind::Other, HeadGate::tooLarge(options_.maxHeaderBytes));
    }

    void watchProgress() {
        QObject::connect(raw_, &QNetworkReply::uploadProgress, raw_, [this](qint64 sent, qint64 total) {
            // Bytes going out prove that the connection stands, even before any answer.
            if (sent > 0) connectTimer_.stop();
            alive();
            // A report of zero out of zero says nothing and is not passed on.
            if (request_.onSendProgress && (sent > 0 || total > 0))
                base::guardCallback(u"an upload progress report", [&] { request_.onSendProgress(sent, total); });
        });
        QObject::connect(raw_, &QNetworkReply::downloadProgress, raw_, [this](qint64 received, qint64 total) {
            heard();
            receiveProgress(received, total);
        });
        // Arriving data restarts the receive time-out at once.
        QObject::connect(raw_, &QNetworkReply::readyRead, raw_, [this] { heard(); });
        if (sink_) {
            QObject::connect(raw_, &QNetworkReply::readyRead, raw_, [this] {
                // Emptying the reply at each arrival keeps a large download out of memory.
                const QByteArray chunk = raw_->readAll();
                if (sink_->write(chunk) != chunk.size())
                    abortAs(ErrorKind::Other, u"cannot write %1: %2"_s.arg(request_.savePath, sink_->errorString()));
                savedBytes_ += chunk.size();
                // Own count of saved bytes, since bytesAvailable starts over after each read.
                receiveProgress(savedBytes_, announcedTotal());
            });
        } else {
            QObject::connect(raw_, &QNetworkReply::readyRead, raw_,
                             [this] { receiveProgress(raw_->bytesAvailable(), announcedTotal()); });
            QObject::connect(raw_, &QNetworkReply::readyRead, raw_, [this] { checkSize(); });
        }
    }

    // Qt spaces its own progress reports out, so that a first part arriving early goes unreported until more
    // follows; arriving data is reported at once as well, each amount once and never less than before.
    void receiveProgress(qint64 received, qint64 total) {
        // Two sources report the same bytes, so repeats and steps back are dropped: 100, 100, 80,
        // 250 reaches the caller as 100 and 250. The start value of -1 lets a first report of 0
        // through.
        if (!request_.onReceiveProgress || received <= reportedReceived_) return;
        reportedReceived_ = received;
        base::guardCallback(u"a download progress report", [&] { request_.onReceiveProgress(received, total); });
    }
    qint64 announcedTotal() const {
        const QVariant length = raw_->header(QNetworkRequest::ContentLengthHeader);
        // -1 stands for an unknown total, as in Qt's own progress signals.
        return length.isValid() ? length.toLongLong() : qint64(-1);
    }

    const ClientOptions& options_;
    const Request& request_;
    const int connectTimeout_;
    const int receiveTimeout_;
    const int idleTimeout_;
    QTimer connectTimer_, receiveTimer_, idleTimer_;
    QNetworkReply* raw_ = nullptr;
    QSaveFile* sink_ = nullptr;
    qint64 maxBody_ = 0;
    qint64 reportedReceived_ = -1;
    qint64 savedBytes_ = 0;
    ErrorKind abortedAs_ = ErrorKind::None;
    QString abortMessage_;
};

// Why a finished reply has no answer to give, if it has none: a limit or time-out, a cancel, or the connection.
std::optional<std::pair<ErrorKind, QString>> unansweredBy(const QNetworkReply& raw, const ReplyWatch& watch) {
    const QVariant statusAttribute = raw.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = raw.error();
    // Codes below 200 are failures of the connection itself, even after the status line arrived.
    const bool transportFailure = error != QNetworkReply::NoError && (error < 200 || !statusAttribute.isValid());
    // Asked first, because abort leaves OperationCanceledError behind and a time-out would
    // otherwise look like a cancel by the caller.
    if (watch.abortedAs() != ErrorKind::None) return std::pair{watch.abortedAs(), watch.abortMessage()};
    if (error == QNetworkReply::OperationCanceledError) return std::pair{ErrorKind::Cancelled, u"request cancelled"_s};
    if (transportFailure) return std::pair{ErrorKind::Connection, raw.errorString()};
    // A reply with an HTTP error status such as 404 ends up here too: it has an answer, and
    // answerOf judges the status.
    return std::nullopt;
}

// The answer of a finished reply: its status and head, and its body, read as asked or saved to the sink.
Response answerOf(Response response, QNetworkReply& raw, const Request& request, const ClientOptions& options,
                  QSaveFile* sink) {
    response.status = raw.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.statusMessage = raw.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.headers = raw.rawHeaderPairs();
    // The request's own filter replaces the client's.
    const bool valid = isValidStatus(request.validStatus ? request.validStatus : options.validStatus, response.status);
    if (sink && valid) {
        // Bytes that the readyRead slot has not picked up yet.
        const QByteArray rest = raw.readAll();
        // QSaveFile writes to a temporary file and puts it in place of the target at commit, so a
        // failed download leaves an existing file as it was.
        if (sink->write(rest) != rest.size() || !sink->commit()) {
            response.fail(ErrorKind::Other, u"cannot write %1: %2"_s.arg(request.savePath, sink->errorString()));
            return response;
        }
        response.savedPath = request.savePath;
        return response;
    }
    // The text of an error page must not replace the file at the save path.
    if (sink) sink->cancelWriting();
    response.body = raw.readAll();
    response.data = bodyData(response.body, request.responseType.value_or(options.responseType),
                             response.header(u"Content-Type"_s));
    // Set after the status, headers and data are filled in, so the onError hooks can look at what
    // the server said.
    if (!valid) response.fail(ErrorKind::BadStatus, u"status %1 %2"_s.arg(response.status).arg(response.statusMessage));
    return response;
}

} // namespace

// Takes its arguments by value because the coroutine runs on after the caller's expressions are
// gone; the shared Impl keeps the manager and the gate alive until the reply is done.
QCoro::Task<Response> Client::perform(std::shared_ptr<Impl> impl, Request request, QString address) {
    Response response;
    response.request = request;
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An address without a host or with another scheme, such as file, is refused before the
    // manager sees it.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s)) {
        co_return unanswered(std::move(response), ErrorKind::Other, u"invalid address: "_s + address);
    }
    // A token cancelled earlier has no reply to abort, so it is checked before anything is opened.
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        co_return unanswered(std::move(response), ErrorKind::Cancelled, u"request cancelled"_s);
    }

    impl->openGate();
    // A gate that could not listen has port 0; the request then goes direct, and checkHead must
    // not count on the gate having seen the head.
    const bool gated = passesGate(url) && impl->gate->port() != 0;
    QNetworkRequest net(url);
    if (const std::optional<QString> refused = applyHeaders(net, request, impl->options)) {
        co_return unanswered(std::move(response), ErrorKind::Other, *refused);
    }

    const QString contentType = request.contentType.value_or(impl->options.contentType);
    Body body = makeBody(request, contentType, request.listFormat.value_or(impl->options.listFormat));
    // Owned from here on, so the early returns below free them.
    std::unique_ptr<QIODevice> device(body.device);
    std::unique_ptr<QHttpMultiPart> multipart(body.multipart);
    if (!body.error.isEmpty()) {
        co_return unanswered(std::move(response), ErrorKind::Other, body.error);
    }
    applyBodyType(net, request, body, contentType);

    std::unique_ptr<QSaveFile> sink;
    if (!request.savePath.isEmpty()) {
        sink = std::make_unique<QSaveFile>(request.savePath);
        // Opened before sending, so a path that cannot be written fails without troubling the
        // server.
        if (!sink->open(QIODevice::WriteOnly)) {
            co_return unanswered(std::move(response), ErrorKind::Other,
                                 u"cannot write %1: %2"_s.arg(request.savePath, sink->errorString()));
        }
    }

    // Locals are destroyed in reverse order: first the reply, then this watch, then the sink that
    // the watch writes to.
    ReplyWatch watch(impl->options, request);
    QNetworkReply* raw = sendVerb(impl->manager, net, request.method.toUpper().toLatin1(), body);
    std::unique_ptr<QNetworkReply> reply(raw);
    // The manager does not take over a body it is given. As children of the reply, the multipart
    // and the device live exactly as long as it may read them.
    if (multipart) multipart.release()->setParent(raw);
    if (device) device.release()->setParent(raw);
    if (request.cancelToken) {
        auto& replies = request.cancelToken->state_->replies;
        // A token can serve many requests, so entries whose reply has been deleted are cleared
        // before this one is added.
        std::erase_if(replies, [](const QPointer<QNetworkReply>& r) { return r.isNull(); });
        replies.emplace_back(raw);
    }
    watch.watch(raw, net, url, *impl->gate, gated, sink.get());

    co_await qCoro(raw).waitForFinished();
    // The timers must not fire any more, now that the outcome is being read.
    watch.stop();
    if (const auto failure = unansweredBy(*raw, watch)) {
        co_return unanswered(std::move(response), failure->first, failure->second);
    }
    co_return answerOf(std::move(response), *raw, request, impl->options, sink.get());
}

QCoro::Task<Response> Client::send(Request request) {
    const std::shared_ptr<Impl> impl = impl_;
    // A copy, so hooks added or removed while this request waits do not change its own chain.
    const auto hooks = impl->interceptors;
    // The client's headers fill in just the names the request does not have, and they do so before
    // the hooks, which therefore see the full set.
    for (const auto& [name, value] : std::as_const(impl->options.headers))
        if (!request.header(name)) request.setHeader(name, value);

    Response response;
    bool answered = false, refused = false;
    // Hooks run in list order, and the first that does not continue ends the loop. They get the
    // request by reference, so their changes are what is sent.
    for (const auto& hook : hooks) {
        const Next next = co_await hook->onRequest(request, response);
        if (next == Next::Continue) continue;
        response.request = request;
        if (next == Next::Resolve) {
            // Resolve makes the response the hook filled in the answer, and nothing goes over the
            // network.
            response.error = ErrorKind::None;
            answered = true;
        } else {
            // A hook that has already set its own failure keeps it; the general text is for one
            // that only returned Reject.
            if (response.ok()) response.fail(ErrorKind::Other, u"refused before sending"_s);
            refused = true;
        }
        break;
    }
    QString address;
    if (!answered && !refused) {
        try {
            address = resolveUrl(request);
        } catch (const base::JsonError& e) {
            response.request = request;
            response.fail(ErrorKind::Other, u"the request query cannot be sent: "_s + e.message());
            refused = true;
        }
    }
    if (!answered && !refused) response = co_await perform(impl, request, address);

    // Answers supplied by a hook pass through here as well as those from the network.
    if (response.ok()) {
        for (const auto& hook : hooks) {
            const Next next = co_await hook->onResponse(response);
            if (next == Next::Reject && response.ok()) response.fail(ErrorKind::Other, u"answer refused"_s);
            if (next != Next::Continue) break;
        }
    }
    // Not an else: an answer that an onResponse hook has just rejected still goes through the
    // error hooks.
    if (!response.ok()) {
        for (const auto& hook : hooks) {
            const Next next = co_await hook->onError(response);
            // The hook has recovered from the failure, perhaps by filling in another answer. The
            // onResponse hooks are not run again for it.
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
    // The save path is what makes this a download: perform opens a sink for it, and on success the
    // response carries savedPath in place of a body.
    request.savePath = std::move(path);
    request.onReceiveProgress = std::move(onReceiveProgress);
    co_return co_await send(std::move(request));
}

} // namespace platform::http
