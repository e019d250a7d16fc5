/*
 * Keeps the one current set of host services and carries messages from the engine to the host. The
 * instance is made with defaults on first access and can be replaced as a whole. A locale change
 * goes through the same instance and then reaches the listeners of a shared notifier.
 */
#include "engine/VarnSetting.h"

#include "base/Clock.h"
#include "engine/VarnInit.h"
#include "kit/foundation/Listenable.h"
#include "norm/TqNorm.h"
#include "platform/Settings.h"

using namespace Qt::Literals::StringLiterals;

// The application id is read once, here. The token and user getters read loginInfo at each call,
// so a later sign-in shows without a new instance.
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
    // Once an instance exists this assigns into it, so references from varnSetting() stay valid
    // but see the new contents.
    current() = std::move(setting);
}

void VarnSetting::switchLocale(VarnLocale locale) {
    varnSetting().locale = std::move(locale);
    // Listeners run after the locale is stored, so they read the new one.
    localeChanges().notifyListeners();
}

kit::ChangeNotifier& VarnSetting::localeChanges() {
    static kit::ChangeNotifier changes;
    return changes;
}

QCoro::Task<base::Value> sendHostListen(base::Value message, std::function<void(const QString&)> warn) {
    // A copy, so that an install during the wait cannot destroy the function whose coroutine is
    // still running.
    const auto callback = VarnSetting::varnSetting().hostCallback;
    if (callback) {
        // Named, not a temporary of the awaited expression: GCC 12 destroys such temporaries twice.
        QCoro::Task<base::Value> answer = callback(HostListen{std::move(message)});
        co_return co_await std::move(answer);
    }
    static const QString warning = u"注意，该应用有代码直接依赖和宿主通讯的返回值，但当前环境并未配置宿主监听。\n"
                                   u"实际表现可能和宿主中运行表现并不一致，请知悉。"_s;
    if (warn) warn(warning);
    // The warning is static, so the posted closure can read it after this coroutine has ended.
    base::currentClock().post([] {
        TqNorm::printLog(
            base::Value(warning + u"\n规范写法是根据hasHostListen()的返回值确认是否需要调用sendHostListen"_s),
            logColor::red);
    });
    co_return base::Value();
}
