/*
 * Brings the host up and supplies the callbacks that the app shell runs later. hostStart
 * initialises the engine, settles the environment mode, registers the services and returns the
 * shell with its routes and theme. The shell gets hostInitCallback, which fills the shared
 * VarnSetting and relies on the services already being registered. It also gets showBottomMenu,
 * whose picked label goes to runBottomMenuChoice and from there, for an environment change, to
 * switchEnvironment. That stores DEV_MODE in the engine's cache, where the next hostStart reads
 * it.
 */
#include "host/HostStart.h"

#include "component/ComponentFamilies.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/TqConfig.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/router/HostPages.h"
#include "host/services/QoAppService.h"
#include "host/services/QoHttp.h"
#include "host/services/QoMenu.h"
#include "host/services/QoPlatform.h"
#include "host/services/QoStorage.h"
#include "host/services/QoUser.h"
#include "host/services/QoVarn.h"
#include "kit/material/Buttons.h"
#include "kit/navigation/BottomSheet.h"
#include "kit/navigation/Navigator.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Settings.h"
#include "script/eval/EngineScripts.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString onOff(bool on) {
    return on ? u"已开启"_s : u"已关闭"_s;
}

QString setting(const char* key) {
    return platform::settings().value(QString::fromLatin1(key));
}

// Clears the whole engine box, stores the new environment and ends the program once the notice is closed.
QCoro::Task<void> switchEnvironment(int mode) {
    const bool toTest = mode == 1;
    const QStringList choices{u"进入"_s, u"不进入"_s};
    const QString question = toTest ? u"确定进入测试环境吗？"_s : u"确定进入生产环境吗？"_s;
    const auto asked = co_await normUi().showDialog(question, choices);
    if (asked == u"不进入"_s) co_return;
    // The clearing has to come first, since the other order would wipe the new DEV_MODE as well.
    // Without a cache nothing is stored, yet the notice and the exit still follow.
    if (const auto& box = EngineStatics::appCache) {
        (void)box->clear();
        (void)box->put(u"DEV_MODE"_s, base::Value(mode));
    }
    const QStringList restart{u"重启"_s};
    const QString entered = toTest ? u"已经进入到测试环境，重启即可生效"_s : u"已经进入到生产环境，重启即可生效"_s;
    co_await normUi().showDialog(entered, restart);
    hostExit()(0);
}

} // namespace

void initServices() {
    ServiceLocator::put(std::make_shared<QoStorage>());
    ServiceLocator::put(std::make_shared<QoPlatform>());
    ServiceLocator::put(std::make_shared<QoHttp>());
    ServiceLocator::put(std::make_shared<QoVarn>());
    ServiceLocator::put(std::make_shared<QoAppService>());
    ServiceLocator::put(std::make_shared<QoUser>());
    ServiceLocator::put(std::make_shared<QoMenu>());
    // Asked only after the services are registered, because the name comes from one of them.
    setPlatformName(QoPlatform::it().platform());
    TqNorm::print(u"init.services"_s);
}

kit::ThemeData hostTheme() {
    using namespace kit;
    const Color primary(0xFF0047B6);
    ThemeData t = ThemeData::light();
    t.primaryColor = primary;
    t.primaryColorLight = Color(0xFF90CAF9);
    t.canvasColor = t.cardColor = t.scaffoldBackgroundColor = t.dialogBackgroundColor = Colors::white;
    t.iconTheme.color = Color(0xCC000000);
    t.colorScheme.primary = t.colorScheme.secondary = primary;
    t.colorScheme.primaryVariant = primary;
    t.colorScheme.primaryContainer = t.colorScheme.secondaryContainer = primary;
    t.colorScheme.onSecondary = primary;
    t.colorScheme.onSecondaryContainer = primary;
    t.colorScheme.onPrimary = Colors::white;
    t.colorScheme.onPrimaryContainer = Colors::white;
    t.colorScheme.background = Colors::white;
    t.colorScheme.error = Color(0xFFFF5252);
    t.dividerColor = Colors::black.withOpacity(0.15);
    t.toggleableActiveColor = primary;
    t.indicatorColor = primary;
    t.elevatedButtonTheme.style = std::make_shared<const ButtonStyle>(ElevatedButton::styleFrom(
        {.backgroundColor = primary, .foregroundColor = Colors::white, .highlightColor = Color(0x33FFFFFF)}));
    // Fixed whatever system the program runs on, so widgets that choose their behaviour by the
    // theme's platform take the iOS variant.
    t.platform = TargetPlatform::iOS;
    return t;
}

void hostInitCallback() {
    QoVarn::it().varnRegisterCallback();
    VarnSetting& s = VarnSetting::varnSetting();
    s.appid = setting(platform::keys::hostAppId);
    // The user service is looked up at each call rather than captured, so the token follows the
    // current user info. No service, or info that isn't a map, gives no token.
    s.getAccessToken = []() -> std::optional<QString> {
        const QoUser* user = ServiceLocator::find<QoUser>();
        if (!user || !user->info.isMap()) return std::nullopt;
        return user->info.get(u"access_token").toString();
    };
    s.getUserInfo = []() -> base::Value {
        const QoUser* user = ServiceLocator::find<QoUser>();
        const base::Value original = user ? user->info.get(u"original") : base::Value();
        return original.isMap() ? original : base::Value();
    };
    s.hostCallback = [](HostListen listen) { return QoVarn::it().varnCallback(std::move(listen)); };
    QString i18n = QoStorage::it().getString(u"i18n"_s);
    if (i18n.isEmpty()) i18n = u"zh_CH"_s;
    // Only a name of exactly two parts is taken over: "zh_CH" becomes zh and CH, while "en" or
    // "zh_Hans_CN" falls back to zh and CH.
    const QStringList parts = i18n.split(u'_');
    s.locale = parts.size() == 2 ? VarnLocale{parts[0], parts[1]} : VarnLocale{u"zh"_s, u"CH"_s};
}

void hostLifecycleCallback(kit::AppLifecycleState state) {
    // Indexed by the enum's integer value, so the order and number of names must match
    // AppLifecycleState.
    static const char16_t* const names[] = {u"resumed", u"inactive", u"paused", u"hidden", u"detached"};
    TqNorm::print(u"onDidChangeAppLifecycleState:AppLifecycleState."_s + QString::fromUtf16(names[int(state)]));
    (void)QoPlatform::it().isApp();
}

// The label shown in the menu is itself the command, so its wording must stay in step with
// showBottomMenu. The two switches carry their state in the label, as in "打印网络请求[已开启]", and are
// matched by prefix; the others must match exactly. An unknown label does nothing.
QCoro::Task<void> runBottomMenuChoice(QString label) {
    if (label == u"打开日志"_s) {
        TqNorm::showPrintLog();
    } else if (label.startsWith(u"打印网络请求"_s)) {
        TqNorm::printHttpRequest = !TqNorm::printHttpRequest;
        VarnToast::showText(u"[打印网络请求]"_s + onOff(TqNorm::printHttpRequest));
    } else if (label.startsWith(u"禁止应用缓存"_s)) {
        (void)TqConfig::setAppJumpsAlwaysReload(!TqConfig::appJumpsAlwaysReload());
        // Read back after the change, so the toast tells the new state.
        VarnToast::showText(u"[禁止应用缓存]"_s + onOff(TqConfig::appJumpsAlwaysReload()));
    } else if (label == u"进入测试环境"_s) {
        co_await switchEnvironment(1);
    } else if (label == u"进入生产环境"_s) {
        co_await switchEnvironment(0);
    }
}

QCoro::Task<void> showBottomMenu(kit::BuildContext& context) {
    using namespace kit;
    const QStringList labels = {u"打开日志"_s, u"打印网络请求["_s + onOff(TqNorm::printHttpRequest) + u"]"_s,
                                u"禁止应用缓存["_s + onOff(TqConfig::appJumpsAlwaysReload()) + u"]"_s,
                                devMode() == 1 ? u"进入生产环境"_s : u"进入测试环境"_s};
    auto shown = showModalBottomSheet(
        context, {.builder = [labels](BuildContext&) -> WidgetRef {
                      WidgetList rows;
                      // Each row gets its own Builder so that the navigator is looked up from a
                      // context inside the sheet. Popping with the label closes the sheet and
                      // makes that label the awaited result.
                      for (const QString& label : labels)
                          rows.push_back(make<Builder>({.builder = [label](BuildContext& c) {
                              return make<TextButton>({.onPressed =
                                                           [&c, label] {
                                                               if (auto* n = Navigator::maybeOf(c))
                                                                   n->pop(RouteResult(base::Value(label)));
                                                           },
                                                       .child = make<Padding>({.padding = EdgeInsets::all(12),
                                                                               .child = make<Text>({.data = label})})});
                          }}));
                      return make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(rows)});
                  },
                  .useRootNavigator = true});
    const RouteResult picked = co_await shown;
    // The pointer form of any_cast yields null for an empty result or another type instead of
    // throwing, so a sheet closed without a choice runs nothing.
    const auto* label = std::any_cast<base::Value>(&picked);
    const QString choice = label && label->isString() ? label->toString() : QString();
    if (label && label->isString()) co_await runBottomMenuChoice(choice);
}

QCoro::Task<kit::WidgetRef> hostStart(platform::BoxStore* store, std::optional<int> storedDevMode) {
    EditingEnvironment::editingEnvironment = EditingEnvironmentType::other;
    base::Completer<void> started;
    WeChatAppSDKConfig weChat{setting(platform::keys::wechatAppId), true, true,
                              setting(platform::keys::wechatUniversalLink)};
    // Evaluated at each call, so it answers by the mode held at that moment and not by the one
    // held here; the stored mode is only set after varnInit.
    const std::function<bool()> testing = [] { return devMode() == 1; };
    co_await varnInit(started, weChat, testing, store);
    if (storedDevMode && EngineStatics::appCache)
        (void)EngineStatics::appCache->put(u"DEV_MODE"_s, base::Value(*storedDevMode));
    // A mode passed in is put into the cache before this read, so it wins over an older entry: 1
    // passed over a stored 0 gives 1. Without a cache or an entry the mode is 0, production.
    const base::Value mode = EngineStatics::appCache ? EngineStatics::appCache->get(u"DEV_MODE"_s) : base::Value();
    setDevMode(int(mode.toInt(0)));
    initServices();
    installAppScriptPreparer();
    registerComponentFamilies();
    const kit::ThemeData theme = hostTheme();
    // Only the host callback is set here; hostInitCallback fills in the app id, token, user info
    // and locale on the shared setting. From here on this variable hides the helper function of
    // the same name.
    VarnSetting setting;
    setting.hostCallback = [](HostListen listen) { return QoVarn::it().varnCallback(std::move(listen)); };
    AppShellRouteTable routes;
    // The page is captured by copy, because the loop's reference ends with the loop while the
    // route builder is called later.
    for (const auto& page : hostRoutePages(started))
        routes[page->route()] = [page](const base::Value& arguments) { return page->build(arguments); };
    co_return AppShell::create({.setting = std::move(setting),
                                .onShowBottomMenu = showBottomMenu,
                                .onLifecycleChange = hostLifecycleCallback,
                                .onInit = hostInitCallback,
                                .routes = std::move(routes),
                                .theme = theme});
}
