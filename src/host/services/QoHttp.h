#pragma once
// Requests to the platform's API servers through the request wrapper, with the user's token and paging keys.
#include "host/services/IService.h"
#include "host/services/Manage.h"
#include "platform/HttpClient.h"

#include <optional>

struct QoHttpGetOptions {
    std::optional<std::int64_t> currentPage{};
    std::optional<QString> host{};
    EPaginateType paginateType = EPaginateType::only;
    std::optional<std::int64_t> perPage{};
    std::optional<QString> router{};
    bool showLoading = false;
    std::optional<QString> version{};
    // A request the person did not make: its failure goes to the log, not into a red toast over their work.
    bool background = false;
};

struct QoHttpOptions {
    std::optional<QString> host{};
    std::optional<QString> router{};
    bool showLoading = false;
    std::optional<QString> version{};
    // As QoHttpGetOptions::background.
    bool background = false;
};

class QoHttp : public IService, public VarnMixin {
public:
    static constexpr const char* kName = "QoHttp";
    static QoHttp& it();

    // Each answers the reply's data on result code 200, else null after the wrapper's own tips.
    QCoro::Task<base::Value> get(QString path, base::Value data = {}, QoHttpGetOptions options = {});
    QCoro::Task<base::Value> post(QString path, base::Value data = {}, QoHttpOptions options = {});
    QCoro::Task<base::Value> put(QString path, base::Value id, base::Value data, bool showLoading,
                                 QoHttpOptions options = {});
    // Always the default host, router and version.
    QCoro::Task<base::Value> del(QString path, base::Value id, base::Value data, bool showLoading);

    void registerVarnCallback(VarnTable& table) override;

private:
    QCoro::Task<base::Value> send(QString method, QString url, base::Map data, bool showLoading,
                                  bool background = false);
};

// Puts addresses given as a path on the API host, and adds the user's token to every request for the API host
// that does not carry one.
class QoHttpInterceptor : public platform::http::Interceptor {
public:
    QCoro::Task<platform::http::Next> onRequest(platform::http::Request& request,
                                                platform::http::Response& response) override;
};
