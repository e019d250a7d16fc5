#pragma once
// The HTTP client layer over QNetworkAccessManager: base options, an interceptor chain and, when asked for, an
// in-memory cookie store of its own. Calls are awaitable and never throw.
#include "platform/HttpTypes.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class QNetworkCookieJar;
class QUrl;

namespace platform::http {

// What an interceptor decides: go on with the next hook, or end the chain with the response as it stands now,
// as an answer (Resolve) or as a failure (Reject).
enum class Next { Continue, Resolve, Reject };

class Interceptor {
public:
    virtual ~Interceptor() = default;
    // Before sending; may change the request. Resolve answers without sending, with `response` as the answer;
    // Reject fails the call with `response` (its error kind defaults to Other).
    virtual QCoro::Task<Next> onRequest(Request& request, Response& response);
    // After a successful answer; Reject turns it into a failure that the error hooks see.
    virtual QCoro::Task<Next> onResponse(Response& response);
    // After a failure; Resolve turns it into an answer (its error is cleared).
    virtual QCoro::Task<Next> onError(Response& response);
};

struct ClientOptions {
    QString baseUrl{};
    QList<QPair<QString, QString>> headers{};
    QString contentType = QStringLiteral("application/json");
    ResponseType responseType = ResponseType::Json;
    ListFormat listFormat = ListFormat::Multi;
    int connectTimeout = 0;
    int receiveTimeout = 0;
    // A request that hears nothing for this long fails, whatever the two time-outs above say; 0 waits forever.
    int idleTimeout = 60000;
    // An answer body held in memory fails beyond this size; none takes the "http.maxBodyBytes" setting.
    // Downloads into a file are not capped.
    std::optional<qint64> maxBodyBytes{};
    // An answer whose head holds more header lines, or more bytes of names and values, fails; so does one whose
    // head the network layer refused to read (it then arrives with no header at all).
    // Both hold while the head arrives from a plain-HTTP server; over TLS, once the network layer has read it.
    int maxHeaderCount = 100;
    qint64 maxHeaderBytes = 64 * 1024;
    // A head from a plain-HTTP server that is not whole this long after its first byte fails; 0 waits forever.
    int headTimeout = 10000;
    // Statuses that count as answers; by default 200 to 299.
    StatusFilter validStatus{};
    // Keep cookies that answers set and send them with later requests of this client (and on redirects).
    bool keepCookies = false;
};

class Client {
public:
    explicit Client(ClientOptions options = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    ClientOptions& options();
    const ClientOptions& options() const;
    std::vector<std::shared_ptr<Interceptor>>& interceptors();
    bool hasInterceptor(const std::shared_ptr<Interceptor>& interceptor) const;
    QNetworkCookieJar* cookieJar() const;

    QCoro::Task<Response> send(Request request);
    QCoro::Task<Response> get(QString url, base::Value query = {});
    QCoro::Task<Response> post(QString url, base::Value data = {});
    // The body of `url` into `path`; see Request::savePath.
    QCoro::Task<Response> download(QString url, QString path, Progress onReceiveProgress = {});

    // The full address of a request: base address, path and query written by the list format.
    QString resolveUrl(const Request& request) const;

private:
    struct Impl;
    static QCoro::Task<Response> perform(std::shared_ptr<Impl> impl, Request request, QString address);
    std::shared_ptr<Impl> impl_;
};

// Whether two addresses share scheme, host and port (the scheme's default port when none is given).
bool sameOrigin(const QUrl& a, const QUrl& b);
// An address that begins with one "/" as a path on the server of `server` (its scheme, host and port); every
// other address unchanged.
QString onServerOf(const QString& address, const QString& server);

// Query or form-urlencoded text of a map.
QByteArray encodeQuery(const base::Map& map, ListFormat format);

} // namespace platform::http
