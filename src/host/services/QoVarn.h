#pragma once
// The host-message table: varn applications, their scripts and the engine ask the host for something by a map
// whose "msg" names the operation. Only the names in the table are answered; every other name gets a grey tip.
#include "engine/VarnSetting.h"
#include "host/services/IService.h"

#include <memory>
#include <optional>

class AppT;

class QoVarn : public IService {
public:
    static constexpr const char* kName = "QoVarn";
    static QoVarn& it();

    // Fills the table from storage, HTTP, account and menu services, then its own entries.
    void varnRegisterCallback();
    QCoro::Task<base::Value> varnCallback(HostListen listen);
    // Opens an application address as a varn link; completes with what its page is popped with.
    QCoro::Task<base::Value> openApp(QString url, std::optional<QString> appName = std::nullopt,
                                     std::optional<base::Value> arguments = std::nullopt);
    // The varn link that openApp opens for an address.
    static QString linkOf(const QString& url);

    std::weak_ptr<AppT> homeApp;
    VarnTable table;
};
