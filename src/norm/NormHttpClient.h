#pragma once
// The HTTP client that the request wrapper and the object-storage client send with: base options set per call,
// interceptors, and failures turned into a response record with status 0 instead of an exception.
#include "base/Value.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkRequest;

// How the client hands over a body.
enum class ResponseType { Plain, Json, Stream, Bytes };

using ProgressCallback = std::function<void(std::int64_t done, std::int64_t total)>;

// A response record. `data` is the body in the form of the request's response type (text, decoded JSON, bytes).
class HttpResponse : public base::HostObject {
public:
    int statusCode = 0;
    QString statusMessage;
    base::Value data;
    QByteArray body;
    QString method;
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QList<QPair<QByteArray, QByteArray>> requestHeaders;

    QString typeName() const override { return QStringLiteral("Response"); }
    QString textForm() const override;
    std::optional<base::Value> jsonForm() const override;
    QByteArray header(const QByteArray& name) const;
};

// The client's failure: a status it refused, a transport failure, a time-out or a cancel.
struct HttpError {
    QString message;
    // Text of the underlying error.
    QString cause;
    // The response, when the server answered.
    base::Ref<HttpResponse> response;
};

// A request as it goes out; interceptors may change it.
struct HttpRequestOptions {
    QString method;
    QString url;
    QList<QPair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString contentType;
    int connectTimeoutMs = 0;
    int receiveTimeoutMs = 0;
    ResponseType responseType = ResponseType::Plain;
};

class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    virtual void onRequest(HttpRequestOptions& request) { (void)request; }
};

class NormHttpClient {
public:
    struct BaseOptions {
        // 0: no limit.
        int connectTimeoutMs = 0;
        int receiveTimeoutMs = 0;
        ResponseType responseType = ResponseType::Json;
        QString contentType = QStringLiteral("application/json; charset=utf-8");
        // Lists in query and form data as one "key[]" entry per element.
        bool listFormatMultiBrackets = false;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        // Accepted statuses; others raise the client's error. None: 200 to 299.
        std::function<bool(int)> validateStatus;
    };

    NormHttpClient();
    ~NormHttpClient();
    NormHttpClient(const NormHttpClient&) = delete;
    NormHttpClient& operator=(const NormHttpClient&) = delete;

    BaseOptions options;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors;

    struct Send {
        QString method;
        QString url;
        // Body: text, map (form or JSON by content type), list, bytes as a string of Latin-1, or null.
        base::Value data;
        // Raw body; wins over data.
        std::optional<QByteArray> rawBody;
        // Multipart form data built from a map.
        bool multipart = false;
        base::Value query;
        ProgressCallback onSendProgress;
        ProgressCallback onReceiveProgress;
    };

    struct Result {
        base::Ref<HttpResponse> response;
        std::optional<HttpError> error;
    };
    // Sends and awaits the answer; never throws for HTTP or transport failures.
    QCoro::Task<Result> request(Send send);

    // Form text of a map; with multi brackets a list "b" gives "b[]=x&b[]=y", else one entry of its text form.
    static QByteArray encodeForm(const base::Value& map, bool multiBrackets);

private:
    QNetworkAccessManager* manager();
    std::unique_ptr<QNetworkAccessManager> manager_;
};
