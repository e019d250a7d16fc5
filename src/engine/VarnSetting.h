#pragma once
// The services that host and engine exchange. One current instance; the host shell replaces it as a whole.
#include "base/Value.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <optional>

class AppT;
struct AppBeforeRunInterceptTransfer;
namespace kit {
class ChangeNotifier;
}

// A host message, as a rule a map whose "msg" names the operation.
struct HostListen {
    base::Value data;
};

struct VarnLocale {
    QString languageCode;
    QString countryCode;
    bool operator==(const VarnLocale&) const = default;
};

class VarnSetting {
public:
    // The engine's defaults: no host, the engine's own application id and sign-in.
    VarnSetting();

    std::function<QCoro::Task<base::Value>(HostListen)> hostCallback;
    QString appid;
    std::function<std::optional<QString>()> getAccessToken;
    std::function<base::Value()> getUserInfo;
    std::function<QCoro::Task<void>(AppT&, AppBeforeRunInterceptTransfer&)> appBeforeRunIntercept;
    std::optional<VarnLocale> locale;

    // The current instance, created with the defaults on first use.
    static VarnSetting& varnSetting();
    static void install(VarnSetting setting);
    // Sets the current instance's locale and tells the shell and the application roots, which show it at once.
    static void switchLocale(VarnLocale locale);
    static kit::ChangeNotifier& localeChanges();
};

// The host's answer to a message. Without a host listener the answer is null: `warn` gets the warning (scripts and
// components show it as an orange tip) and a red line follows in the in-app log in a later turn.
QCoro::Task<base::Value> sendHostListen(base::Value message, std::function<void(const QString&)> warn);
