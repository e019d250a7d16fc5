/*
 * Builds HTTP requests from loosely typed values, sends them through Qt's network manager and
 * turns each reply into a response or an error. request() merges the base options with one Send,
 * encodes query and body, lets the interceptors edit the outcome, and then awaits the reply. A
 * status from the server yields a response even when that status is refused; without one, only an
 * error comes back. The client has to outlive its running requests, since their replies belong to
 * its manager.
 */
#include "norm/NormHttpClient.h"

#include "base/Json.h"
#include "base/TextForm.h"

#include <QCoroNetworkReply>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

using namespace Qt::Literals::StringLiterals;

namespace {

QString entryText(const base::Value& v) {
    return base::textForm(v);
}

// Appends to what `out` already holds; a value that is not a map, such as null, adds nothing. With
// brackets a list gives one pair per element, so an empty list leaves no trace of its key.
void appendPairs(QList<QPair<QString, QString>>& out, const base::Value& map, bool multiBrackets) {
    const auto* m = map.asMap();
    if (!m) return;
    for (const auto& entry : *m) {
        const QString key = entryText(entry.key);
        if (multiBrackets && entry.value.isList()) {
            for (const auto& item : *entry.value.asList())
                out.append({key + u"[]"_s, entryText(item)});
        } else {
            out.append({key, entryText(entry.value)});
        }
    }
}

QByteArray percent(const QString& s) {
    return QUrl::toPercentEncoding(s);
}

// Ignores case and trailing parameters: "application/json; charset=utf-8" passes by its start,
// "application/problem+json" by its suffix.
bool isJsonContentType(const QByteArray& type) {
    const QByteArray t = type.toLower();
    return t.startsWith("application/json") || t.contains("+json") || t.startsWith("text/json");
}

base::Value bodyValue(const QByteArray& body, ResponseType type, const QByteArray& contentType) {
    switch (type) {
    case ResponseType::Json:
        // An empty body, another content type or a failed decode falls through to plain text, so a
        // caller asking for JSON must be ready for a string.
        if (isJsonContentType(contentType) && !body.isEmpty()) {
            auto decoded = base::jsonDecodeTry(QByteArrayView(body));
            if (decoded.success) return decoded.data;
        }
        return QString::fromUtf8(body);
    case ResponseType::Plain:
        return QString::fromUtf8(body);
    case ResponseType::Stream:
    case ResponseType::Bytes:
        // Latin-1 maps each byte to one character of the same number, so byte 0xFF becomes U+00FF
        // and toLatin1() restores the body exactly. UTF-8 decoding would replace invalid
        // sequences.
        return QString::fromLatin1(body);
    }
    return {};
}

// Each map entry becomes one text part, a list going in as its text form. The result has no parent
// yet, so the caller must give it an owner.
QHttpMultiPart* multipartOf(const base::Value& map) {
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    if (const auto* m = map.asMap()) {
        for (const auto& entry : *m) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           u"form-data; name=\"%1\""_s.arg(entryText(entry.key)));
            part.setBody(entryText(entry.value).toUtf8());
            multipart->append(part);
        }
    }
    return multipart;
}

} // namespace

QString HttpResponse::textForm() const {
    return base::textForm(data);
}

std::optional<base::Value> HttpResponse::jsonForm() const {
    return base::Value::map(
        {{u"statusCode", statusCode}, {u"statusMessage", statusMessage}, {u"data", data}, {u"url", url}});
}

// The first match wins when a header is repeated; an absent header gives an empty array, just as
// an empty one does.
QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// Constructor and destructor are defined here because the header only forward-declares
// QNetworkAccessManager, and unique_ptr needs the complete type to delete it.
NormHttpClient::NormHttpClient() = default;
NormHttpClient::~NormHttpClient() = default;

// Created at the first request and then reused, so the manager belongs to the thread that sends
// first.
QNetworkAccessManager* NormHttpClient::manager() {
    if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();
    return manager_.get();
}

QByteArray NormHttpClient::encodeForm(const base::Value& map, bool multiBrackets) {
    QList<QPair<QString, QString>> pairs;
    appendPairs(pairs, map, multiBrackets);
    QByteArray out;
    for (const auto& [key, value] : pairs) {
        // Every pair writes at least "=", so `out` is empty only before the first one. With
        // brackets, "b" holding x and y gives "b%5B%5D=x&b%5B%5D=y".
        if (!out.isEmpty()) out += '&';
        out += percent(key) + '=' + percent(value);
    }
    return out;
}

QCoro::Task<NormHttpClient::Result> NormHttpClient::request(Send send) {
    // Copied now: the caller may change the shared options while this request is under way.
    const BaseOptions opts = options;
    HttpRequestOptions out;
    out.method = send.method.toUpper();
    out.url = send.url;
    out.contentType = opts.contentType;
    out.connectTimeoutMs = opts.connectTimeoutMs;
    out.receiveTimeoutMs = opts.receiveTimeoutMs;
    out.responseType = opts.responseType;
    appendPairs(out.query, send.query, opts.listFormatMultiBrackets);
    for (const auto& [name, value] : opts.headers)
        out.headers.append({name, value});
    // The order of the branches decides the body: raw bytes go out untouched, and text is caught
    // before the JSON branch, which would quote it. Null data matches no branch and leaves the
    // body empty.
    if (send.rawBody) {
        out.body = *send.rawBody;
    } else if (send.data.isString()) {
        out.body = send.data.toString().toUtf8();
    } else if (send.data.isMap() && !send.multipart &&
               out.contentType.startsWith(u"application/x-www-form-urlencoded")) {
        out.body = encodeForm(send.data, opts.listFormatMultiBrackets);
    } else if (!send.data.isNull() && !send.multipart) {
        auto encoded = base::jsonEncodeTry(send.data);
        out.body = (encoded.success ? encoded.data.toString() : base::textForm(send.data)).toUtf8();
    }
    // Interceptors run after the body is encoded and before the URL is built. They see query pairs
    // unescaped, and changing the content type here does not encode the body again.
    for (const auto& interceptor : interceptors)
        interceptor->onRequest(out);

    QUrl url(out.url);
    if (!out.query.isEmpty()) {
        // Starts from the query already in the URL and adds to it. Percent-encoding the pairs
        // first keeps reserved characters literal: the value "1+1" is sent as "1%2B1".
        QUrlQuery query(url);
        for (const auto& [key, value] : out.query)
            query.addQueryItem(QString::fromLatin1(percent(key)), QString::fromLatin1(percent(value)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    QNetworkRequest request(url);
    for (const auto& [name, value] : out.headers)
        request.setRawHeader(name, value);
    // Qt writes the multipart content type itself, with the boundary that separates the parts;
    // setting one here would lose that boundary.
    if (!send.multipart) request.setHeader(QNetworkRequest::ContentTypeHeader, out.contentType);
    // Qt restarts this limit whenever bytes move, so it bounds silence on the connection, not the
    // total time.
    if (out.receiveTimeoutMs > 0) request.setTransferTimeout(out.receiveTimeoutMs);

    QNetworkReply* reply = nullptr;
    if (send.multipart) {
        auto* multipart = multipartOf(send.data);
        reply = manager()->sendCustomRequest(request, out.method.toLatin1(), multipart);
        // The multipart must live until the upload ends, so the reply takes ownership and deletes
        // it along with itself.
        multipart->setParent(reply);
    } else if (out.method == u"GET" && out.body.isEmpty()) {
        reply = manager()->get(request);
    } else {
        reply = manager()->sendCustomRequest(request, out.method.toLatin1(), out.body);
    }
    if (send.onSendProgress)
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [cb = send.onSendProgress](qint64 done, qint64 total) { cb(done, total); });
    if (send.onReceiveProgress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [cb = send.onReceiveProgress](qint64 done, qint64 total) { cb(done, total); });
    auto timedOut = std::make_shared<bool>(false);
    if (out.connectTimeoutMs > 0) {
        QPointer<QNetworkReply> guard(reply);
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [guard, timedOut] {
            if (!guard) return;
            *timedOut = true;
            guard->abort();
        });
        // The first response headers stop the timer, so the connect limit covers everything up to
        // them, not only the socket connection.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, &QTimer::stop);
        timer->start(out.connectTimeoutMs);
    }
    co_await qCoro(reply).waitForFinished();
    // Deletion waits for the event loop, and nothing below suspends, so the reply can still be
    // read until the function returns.
    reply->deleteLater();

    Result result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        auto response = base::makeRef<HttpResponse>();
        response->statusCode = status.toInt();
        response->statusMessage =
            QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        response->body = reply->readAll();
        response->method = out.method;
        response->url = url.toString();
        response->headers = reply->rawHeaderPairs();
        response->requestHeaders = out.headers;
        response->data = bodyValue(response->body, out.responseType,
                                   reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        // By default 204 is accepted and 304 is refused. A refused status fills both the response
        // and the error, so callers must check the error first.
        const bool accepted = opts.validateStatus ? opts.validateStatus(response->statusCode)
                                                  : response->statusCode >= 200 && response->statusCode < 300;
        result.response = response;
        if (!accepted)
            result.error =
                HttpError{.message = u"The request returned an invalid status code of %1."_s.arg(response->statusCode),
                          .cause = reply->errorString(),
                          .response = response};
        co_return result;
    }
    QString message;
    // The timer's abort also ends in OperationCanceledError, so the flag has to be tested before
    // that code.
    if (*timedOut)
        message = u"The request connection took longer than %1 ms."_s.arg(out.connectTimeoutMs);
    else if (reply->error() == QNetworkReply::OperationCanceledError)
        message = u"The request was cancelled."_s;
    else
        message = u"The connection errored: "_s + reply->errorString();
    result.error = HttpError{.message = message, .cause = reply->errorString(), .response = {}};
    co_return result;
}
