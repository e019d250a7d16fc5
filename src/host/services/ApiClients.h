#pragma once
// Typed clients of the platform's OAuth API: an HTTP client of their own whose interceptor unwraps the answer
// envelope, and answers read into records by the type the caller asks for. They show nothing; failures are thrown.
#include "host/services/UserRecords.h"
#include "platform/HttpClient.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>

enum class EHttpDebugMode { stable, debug };
EHttpDebugMode& kHttpDebugMode();

// Result code to a handler that decides alone how the request ends. Empty unless a caller fills it.
using HttpCodeHandler = std::function<QCoro::Task<platform::http::Next>(platform::http::Response&)>;
std::map<std::int64_t, HttpCodeHandler>& kHttpInterceptorHandler();

// A request that failed: transport, a result code other than 200, or an answer that is not an envelope.
class ApiError : public std::runtime_error {
public:
    ApiError(QString message, base::Value errorValue, platform::http::Response response);
    // "bad response" for answers the envelope refuses, else the transport's failure.
    QString kind;
    QString message;
    base::Value errorValue;
    platform::http::Response response;
};

class _ApiResponseInterceptor : public platform::http::Interceptor {
public:
    QCoro::Task<platform::http::Next> onResponse(platform::http::Response& response) override;
};

class MHttpSetting {
public:
    virtual ~MHttpSetting() = default;
    std::optional<QString> appid;
};

class IHttp : public MHttpSetting {
public:
    platform::http::Client& httpClient();

    // One request; the answer's data read as T when the client's bean holds T, else handed over as it is.
    template <class T>
    QCoro::Task<T> request(QString url, platform::http::Request options, base::Value query, base::Value data = {}) {
        base::Value answer = co_await send(std::move(url), std::move(options), std::move(query), std::move(data));
        if constexpr (std::is_same_v<T, base::Value>) {
            co_return answer;
        } else {
            if (!bean(typeid(T))) throw RecordError("the client has no reader for the asked type");
            co_return T::fromJson(answer);
        }
    }
    template <class T> QCoro::Task<T> post(QString path, base::Value data = {}) {
        platform::http::Request options;
        options.method = QStringLiteral("POST");
        return request<T>(_getUrl(path), std::move(options), base::Value(), std::move(data));
    }

    QString _getUrl(const QString& path) const;
    QString _baseUrl() const;
    virtual QString _appid() const;

protected:
    virtual bool bean(std::type_index type) const = 0;

private:
    QCoro::Task<base::Value> send(QString url, platform::http::Request options, base::Value query, base::Value data);
    std::unique_ptr<platform::http::Client> client_;
};

class IOauth : public IHttp {
public:
    // The account host's test or production address, with a trailing "/".
    static QString baseUrl();

protected:
    bool bean(std::type_index type) const override { return type == typeid(MOauth); }
};

class IUser : public IHttp {
public:
    explicit IUser(std::optional<QString> webAppId) { appid = std::move(webAppId); }
    QString _appid() const override { return appid.value_or(QString()); }

protected:
    bool bean(std::type_index type) const override { return type == typeid(MUser); }
};
