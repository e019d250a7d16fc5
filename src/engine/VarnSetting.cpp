#include "engine/VarnSetting.h"

#include "engine/VarnInit.h"
#include "platform/Settings.h"

using namespace Qt::Literals::StringLiterals;

VarnSetting::VarnSetting()
    : hostCallback([](HostListen) -> QCoro::Task<base::Value> { co_return base::Value(); })
    , appid(platform::settings().value(QString::fromLatin1(platform::keys::engineAppId)))
    , getAccessToken([]() -> std::optional<QString> {
        const base::Value token = EngineStatics::loginInfo.get(u"access_token");
        return token.isString() ? std::optional<QString>(token.toString()) : std::nullopt;
    })
    , getUserInfo([] {
        const base::Value user = EngineStatics::loginInfo.get(u"original");
        return user.isMap() ? user : base::Value::map();
    }) {}

namespace {
std::optional<VarnSetting>& current() {
    static std::optional<VarnSetting> setting;
    return setting;
}
} // namespace

VarnSetting& VarnSetting::varnSetting() {
    if (!current()) current().emplace();
    return *current();
}

void VarnSetting::install(VarnSetting setting) {
    current() = std::move(setting);
}
