#pragma once
// Client of one object-storage bucket over its REST interface, every request signed with the header signature
// version 1 (HMAC-SHA1 over the string to sign).
#include "base/Value.h"
#include "platform/HttpTypes.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class AliCloudOSS {
public:
    using Headers = QList<QPair<QString, QString>>;

    AliCloudOSS(QString endpoint, QString accessKeyId, QString accessKeySecret,
                std::optional<QString> securityToken = std::nullopt);
    // The built-in client: bucket address and key pair from the settings.
    static AliCloudOSS fromSettings();

    const QString endpoint;
    const QString accessKeyId;
    const QString accessKeySecret;
    const std::optional<QString> securityToken;
    const QString bucket;

    // The body when the status is 200, else null.
    QCoro::Task<base::Value> getFile(QString path, base::Value queryParams = {}) const;
    // The whole response when the status is 200, else nothing.
    QCoro::Task<std::optional<platform::http::Response>> getFileReResponse(QString path,
                                                                           base::Value queryParams = {}) const;
    // Uploads without overwriting; the response whatever its status.
    QCoro::Task<platform::http::Response> putFileReResponse(QString path, QByteArray file,
                                                            platform::http::Progress onSendProgress = {}) const;
    // 200 stored, 409 an object already exists there, 403 refused, 0 no response.
    QCoro::Task<int> putFileReInt(QString path, QByteArray file, platform::http::Progress onSendProgress = {}) const;
    // True when the status is 204.
    QCoro::Task<bool> delFile(QString path) const;

    struct RequestOptions {
        // Accepted and ignored, as is resourceParams: every request goes as JSON text.
        QString contentType;
        std::optional<QByteArray> data;
        base::Value headParams;
        platform::http::Progress onSendProgress;
        base::Value queryParams;
        base::Value resourceParams;
        std::optional<platform::http::ResponseType> responseType;
    };
    // Signs and sends; never yields nothing: without an answer a response with status 0.
    QCoro::Task<platform::http::Response> request(QString method, QString url, QString resource,
                                                  RequestOptions options = {}) const;

    // "Tue, 05 Mar 2024 08:03:09 GMT" of the current time.
    static QString timeGetGMT();
    // Header names in ascending order of UTF-16 code units.
    static QStringList mapSortToList(const Headers& headers);
    // The signed headers ("x-oss-date", the token, accepted "x-oss-" entries of headParams) in insertion order.
    Headers ossHeaders(const QString& date, const base::Value& headParams) const;
    QString stringToSign(const QString& method, const QString& date, const Headers& headers,
                         const QString& resource) const;
    QString signature(const QString& stringToSign) const;
    // An object key as the path of its address: every character but letters, digits, "-", ".", "_", "~" and "/"
    // percent-encoded as UTF-8, so that "#", "?", "%" and spaces stay part of the key.
    static QString addressPath(const QString& key);

private:
    static QString tidyPath(QString path);
};
