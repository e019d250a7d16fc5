#pragma once
// Requests and responses of the HTTP client layer. Every outcome, transport failures included, is a Response:
// a failure has `error` set, and a failure without an answer has status 0 and the reason as its message.
#include "base/Value.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkReply;

namespace platform::http {

// How the body of an answer is handed over: JSON decodes bodies marked as JSON and gives other bodies as text.
enum class ResponseType { Json, Text, Bytes };

// How lists in query and form data are written: Multi "a=1&a=2", Brackets "a[]=1&a[]=2", the others join the
// items into one value with ",", " ", "\t" or "|".
enum class ListFormat { Multi, Brackets, Csv, Ssv, Tsv, Pipes };

enum class ErrorKind { None, ConnectTimeout, ReceiveTimeout, BadStatus, Cancelled, Connection, Other };

using Progress = std::function<void(qint64 done, qint64 total)>;
using StatusFilter = std::function<bool(int status)>;

// A file in a multipart body or as a whole body: bytes in memory or a file read while sending.
struct FilePart {
    QString fileName;
    QString contentType;
    QByteArray bytes;
    QString path;

    static FilePart fromBytes(QByteArray bytes, QString fileName, QString contentType = {});
    static FilePart fromFile(QString path, QString fileName = {}, QString contentType = {});
    qint64 size() const;
};

// A file part inside a data map, so that a map of fields and files can become multipart form data.
class FileValue final : public base::HostObject {
public:
    explicit FileValue(FilePart part)
        : part(std::move(part)) {}
    QString typeName() const override { return QStringLiteral("MultipartFile"); }
    FilePart part;
};

class FormData {
public:
    struct Field {
        QString name;
        QString value;
    };
    struct File {
        QString name;
        FilePart part;
    };

    void add(QString name, QString value) { fields.push_back({std::move(name), std::move(value)}); }
    void addFile(QString name, FilePart part) { files.push_back({std::move(name), std::move(part)}); }
    // Fields from a map: texts and numbers as their text forms, `FileValue`s as files, lists as one entry per
    // item under the list format's name.
    static FormData fromMap(const base::Map& map, ListFormat format = ListFormat::Brackets);

    std::vector<Field> fields;
    std::vector<File> files;
};

// Cancels every request it was given to; a token may serve several requests.
class CancelToken {
public:
    CancelToken();
    void cancel();
    bool isCancelled() const;

private:
    friend class Client;
    struct State {
        bool cancelled = false;
        std::vector<QPointer<QNetworkReply>> replies;
    };
    std::shared_ptr<State> state_;
};

struct Request {
    QString method = QStringLiteral("GET");
    // Absolute, or relative to the client's base address.
    QString url;
    // A map; lists are written by the list format.
    base::Value query;
    QList<QPair<QString, QString>> headers;
    // The body: a map or list is JSON, or form fields when the content type is form-urlencoded; a text is sent as
    // it is. `form`, `file` and `bytes` take precedence, in that order.
    base::Value data;
    std::optional<FormData> form;
    std::optional<FilePart> file;
    std::optional<QByteArray> bytes;

    // Unset fields take the client's options.
    std::optional<QString> contentType;
    std::optional<ResponseType> responseType;
    std::optional<ListFormat> listFormat;
    // Milliseconds; 0 is no limit. The receive time-out is the longest silence while the answer arrives.
    std::optional<int> connectTimeout;
    std::optional<int> receiveTimeout;
    StatusFilter validStatus;

    Progress onSendProgress;
    Progress onReceiveProgress;
    std::optional<CancelToken> cancelToken;
    // When set, the answer's body goes to this file: written under a temporary name, and put in place only when
    // the whole body arrived with a valid status.
    QString savePath;
    // Free for interceptors.
    base::Value extra;

    void setHeader(const QString& name, const QString& value);
    std::optional<QString> header(const QString& name) const;
};

struct Response {
    int status = 0;
    QString statusMessage;
    // The body as the response type hands it over (null for bytes and downloads).
    base::Value data;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The request as it was sent, after the interceptors.
    Request request;
    QString savedPath;
    ErrorKind error = ErrorKind::None;
    QString errorMessage;

    bool ok() const { return error == ErrorKind::None; }
    std::optional<QString> header(const QString& name) const;
    // Marks the response failed; keeps status and body.
    void fail(ErrorKind kind, QString message);
};

} // namespace platform::http
