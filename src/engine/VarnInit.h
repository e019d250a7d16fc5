#pragma once
// Engine start-up and the process-wide statics the host prepares before any application runs.
#include "base/Async.h"
#include "base/Value.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Box;
class BoxStore;
class WeChatSdk;
} // namespace platform

struct WeChatAppSDKConfig {
    QString appId;
    bool registerOnAndroid = false;
    bool registerOnIOS = false;
    QString universalLink;
};

struct EngineStatics {
    // The engine box "zeVided", open from the end of varnInit on.
    static std::shared_ptr<platform::Box> appCache;
    // The title every application root shows.
    static std::optional<QString> appPackTitle;
    // Whether the engine's own network calls use the test server.
    static std::function<bool()> requestTqIsUat;
    // The answer of the engine's own phone sign-in.
    static base::Value loginInfo;
    static std::shared_ptr<platform::WeChatSdk> weChatSdk;
    // True once the host shell runs: scripts open application links on the root navigator.
    static bool rootNavigatorForApps;
};

// Opens the engine box in `store` (the boxes of this run when null) and fails when it cannot. On a phone it also
// registers with WeChat once the host completes `started`; on the desktop nothing is registered.
QCoro::Task<void> varnInit(base::Completer<void> started, WeChatAppSDKConfig config,
                           std::function<bool()> requestTqIsUat, platform::BoxStore* store = nullptr);

// The query of a URL by the rules of form encoding; null for a null URL, empty when it does not parse.
base::Value getUrlParams(const std::optional<QString>& url = std::nullopt);
// "iOS" or "android" on a phone.
bool environmentIsApp();
// The platform name that requests to the platform carry as "environment": "windows" on this client.
QString environmentName();
