/*
 * Answers the messages varn applications send to the host, and opens application addresses.
 * varnRegisterCallback has to run first: it lets the services fill the shared table and then adds
 * the host's own entries. varnCallback looks the message's name up there and awaits the handler,
 * turning a failure into a tip and a null answer. openApp does not use the table: it makes a varn
 * link of the address and hands it to the shell.
 */
#include "host/services/QoVarn.h"

#include "base/TextForm.h"
#include "base/Uncaught.h"
#include "component/staticConst/IconKeyCodec.h"
#include "engine/AppShell.h"
#include "engine/HostWidgetT.h"
#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/services/Manage.h"
#include "host/services/QoAppService.h"
#include "host/services/QoHttp.h"
#include "host/services/QoMenu.h"
#include "host/services/QoStorage.h"
#include "host/services/QoUser.h"
#include "host/services/SemVersion.h"
#include "host/uitls/CodeScanner.h"
#include "host/widgets/WAppCenter.h"
#include "norm/TqNorm.h"
#include "platform/Settings.h"

#include <QtCore/QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

void tip(const QString& text) {
    TqNorm::print(text);
    VarnToast::showText(text);
}

base::Value varnRouteValue(const kit::RouteResult& result) {
    const auto* v = std::any_cast<base::Value>(&result);
    return v ? *v : base::Value();
}

// Throws to refuse a message: the exception leaves the handler and ends in varnCallback, which
// prints this text and shows the user a tip.
QString requiredText(const base::Value& v, const char* what) {
    if (!v.isString()) throw std::runtime_error(std::string(what) + " is not a String");
    return v.toString();
}

// Only null takes the fallback; a number or a map is refused like in requiredText.
QString optionalTextOf(const base::Value& v, const QString& fallback) {
    if (v.isNull()) return fallback;
    if (!v.isString()) throw std::runtime_error("not a String");
    return v.toString();
}

// Makes a plain function fit the table of coroutines. What it throws is kept in the task and comes
// out at the co_await in varnCallback.
VarnHandler answer(std::function<base::Value(const base::Value&)> f) {
    return [f = std::move(f)](base::Value m) -> QCoro::Task<base::Value> { co_return f(m); };
}

} // namespace

QoVarn& QoVarn::it() {
    return ServiceLocator::get<QoVarn>();
}

QString QoVarn::linkOf(const QString& url) {
    static const QRegularExpression varnLink(u"^varn://([^/]+)(/[\\s\\S]+)?"_s);
    static const QRegularExpression address(u"(^([^:]+):)?/?([\\s\\S]+)?"_s);
    if (const auto m = varnLink.match(url); m.hasMatch())
        return u"varn://"_s + RouterEx::dev(m.captured(1)) + m.captured(2);
    const auto m = address.match(url);
    // All parts of the pattern are optional, so it also matches an address that names no
    // application; the start of group 2 tells the two apart. "shop:/a/b" gives "shop" and "a/b",
    // while "a/b" has no colon and goes to the default application below.
    if (m.capturedStart(2) >= 0) return u"varn://"_s + RouterEx::dev(m.captured(2)) + u'/' + m.captured(3);
    return u"varn://"_s + RouterEx::dev(kManageType().defaultAppId) + u'/' + url;
}

QCoro::Task<base::Value> QoVarn::openApp(QString url, std::optional<QString>, std::optional<base::Value> arguments) {
    const QString link = linkOf(url);
    TqNorm::print(u"QoVarn openApp "_s + link);
    co_return varnRouteValue(co_await AppShell::appShellPushOpenApp(link, std::move(arguments)));
}

QCoro::Task<base::Value> QoVarn::varnCallback(HostListen listen) {
    const base::Value data = listen.data;
    if (!data.isMap()) {
        tip(u"暂未支持的通讯："_s + base::textForm(data));
        co_return base::Value();
    }
    // Lowered, so "WM_Version" finds "wm_version"; a key registered with a capital letter could
    // not be reached.
    const QString name = data.get(u"msg").toString().toLower();
    TqNorm::print(base::Value::list({u"varn"_s, name}));
    const auto it = table.find(name);
    if (it == table.end()) {
        tip(u"暂未支持的方法："_s + name);
        co_return base::Value();
    }
    try {
        // Awaited inside the try, so a failure after the handler has suspended is caught as well,
        // not only one at its start.
        co_return co_await it->second(data);
    } catch (...) {
        TqNorm::print(u"调用时出错了："_s + name + u" "_s + base::describeError(std::current_exception()));
        VarnToast::showText(u"调用时出错了："_s + name);
    }
    co_return base::Value();
}

// A service that is not found is passed over, and its names then get the unsupported tip. The
// host's own entries are assigned last, so they win over a service's entry of the same name.
void QoVarn::varnRegisterCallback() {
    if (auto* s = ServiceLocator::find<QoStorage>()) s->registerVarnCallback(table);
    if (auto* s = ServiceLocator::find<QoHttp>()) s->registerVarnCallback(table);
    if (auto* s = ServiceLocator::find<QoUser>()) s->registerVarnCallback(table);
    if (auto* s = ServiceLocator::find<QoMenu>()) s->registerVarnCallback(table);
    if (auto* s = ServiceLocator::find<QoAppService>()) s->registerVarnCallback(table);
    registerScanCallbacks(table);

    table[u"wm_patch"_s] = answer([](const base::Value&) { return base::Value(false); });
    table[u"wm_version"_s] = answer([](const base::Value&) { return base::Value(kVersion.text()); });
    table[u"wm_dev_mode"_s] = answer([](const base::Value&) { return base::Value(devMode()); });
    table[u"wm_app_admin"_s] = answer([](const base::Value&) {
        return base::Value(platform::settings().value(QString::fromLatin1(platform::keys::hostAppId)));
    });
    table[u"wm_admin_type"_s] = answer([](const base::Value&) { return base::Value(kManageType().adminType); });
    table[u"wm_varn_loadapp"_s] = [](base::Value m) -> QCoro::Task<base::Value> {
        const QString link = RouterEx::dev(u"varn://"_s + requiredText(m.get(u"appName"), "appName")) +
                             optionalTextOf(m.get(u"initPage"), QString());
        const base::Value arguments = m.get(u"arguments");
        // Null becomes "no arguments", so the shell is not handed a null value as if it were one.
        const std::optional<base::Value> passed =
            arguments.isNull() ? std::nullopt : std::optional<base::Value>(arguments);
        co_return varnRouteValue(co_await AppShell::appShellPushOpenApp(link, passed));
    };
    table[u"i18n"_s] = answer([](const base::Value& m) {
        // Not null here, because varnCallback lets only maps through to the handlers.
        const base::Map* map = m.asMap();
        if (!map->contains(u"value"_s)) return base::Value(QoStorage::it().getString(u"i18n"_s));
        const QString value = requiredText(m.get(u"value"), "value");
        const QStringList parts = value.split(u'_');
        // "zh_CN" gives "zh" and "CN" and is stored and applied; "zh" or "zh_Hans_CN" does not
        // have two parts and changes nothing. Both cases answer null.
        if (parts.size() == 2) {
            QoStorage::it().setString(u"i18n"_s, value);
            VarnSetting::switchLocale(VarnLocale{parts[0], parts[1]});
        }
        return base::Value();
    });
    // WeChat runs on phones only: on this client each answers its fallback.
    table[u"wm_wx_install"_s] = answer([](const base::Value&) { return base::Value(false); });
    table[u"wm_wx_oauth"_s] = answer([](const base::Value&) { return base::Value(); });
    table[u"wm_wx_pay"_s] = answer([](const base::Value& m) {
        const base::Value data = m.get(u"data");
        // The fields are checked although the answer is fixed: a complete request gets false,
        // while one with a missing or wrong field throws and so gets null and a tip.
        for (const char16_t* key : {u"appid", u"partnerid", u"prepayid", u"package", u"noncestr"})
            (void)requiredText(data.get(key), "payment field");
        if (!data.get(u"timestamp").isInt()) throw std::runtime_error("timestamp is not an int");
        (void)requiredText(m.get(u"sign"), "sign");
        return base::Value(false);
    });
    table[u"wm_wx_subscribe_msg"_s] = answer([](const base::Value&) { return base::Value(QString()); });
    table[u"wm_view_app_center"_s] =
        answer([](const base::Value&) { return WidgetHandle::wrap(std::make_shared<WAppCenter>()); });
    table[u"wm_app_center_tips_update"_s] =
        answer([](const base::Value&) { return base::Value(std::int64_t(QoMenu::it().getShowBadgeAppList().size())); });
    table[u"wm_app_center_get_item_icon"_s] = answer([](const base::Value& m) {
        const base::Value appId = m.get(u"appId");
        const QoMenu& menu = QoMenu::it();
        // An appId that is not an integer is looked up as 0; when the menu has no icon, the answer
        // is null.
        const auto icon = menu.appIdGetAppIconData(appId.isInt() ? appId.toInt() : 0);
        return icon ? IconValue::make(*icon) : base::Value();
    });
}
