/*
 * Provides the host's root frame, from which applications and named host routes are opened.
 * Constructing an AppShell fills static state (navigator key, settings, route table), and the
 * state and the static methods work from that. On start the state installs a copy of the settings
 * whose host callback is forwardHostMessage, which passes messages on to the host's own callback.
 * Pointer events over the frame feed a tap counter that opens the developer menu. The two push
 * methods need a mounted root navigator and finish when their route is popped.
 */
#include "engine/AppShell.h"

#include "base/Clock.h"
#include "base/TextForm.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnInit.h"
#include "kit/app/AppFrame.h"
#include "kit/foundation/Listenable.h"
#include "kit/popup/ToastService.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/FutureBuilder.h"
#include "norm/SecretMask.h"
#include "norm/TqNorm.h"
#include "platform/Settings.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>> AppShell::appShellRootNavigatorKey;

namespace {

// The host's settings and routes as given to the latest shell. The original host callback stays
// here, since the installed settings carry the forwarder in its place.
struct ShellStatics {
    VarnSetting varnConfig;
    AppShellRouteTable otherRouterConfig;
};

ShellStatics& shellStatics() {
    static ShellStatics s;
    return s;
}

QCoro::Task<base::Value> forwardHostMessage(HostListen message) {
    // This message is answered here with an empty value; it is neither logged nor passed to the
    // host.
    if (message.data.isMap() && message.data.get(u"msg") == base::Value(u"AppShellNavBarUpdateBadges"_s))
        co_return base::Value();
    // Only the log gets the masked data; the callback below receives the message unchanged.
    TqNorm::printLog(u"瓦恩应用请求宿主方法:"_s + base::textForm(secretMask::maskValue(message.data)));
    // A copy, because a newly constructed shell may replace the settings while the call is
    // suspended.
    auto callback = shellStatics().varnConfig.hostCallback;
    if (!callback) co_return base::Value();
    co_return co_await callback(std::move(message));
}

// Arguments that are absent or not a base::Value read as an empty value.
base::Value valueOf(const std::any& arguments) {
    const auto* value = std::any_cast<base::Value>(&arguments);
    return value ? *value : base::Value();
}

class AppShellState : public kit::StateOf<AppShell> {
public:
    void initState() override {
        const auto& p = widget().props;
        lifecycle_ = std::make_unique<kit::AppLifecycleObserver>([this](kit::AppLifecycleState s) {
            if (auto& hook = widget().props.onLifecycleChange) hook(s);
        });
        EngineStatics::rootNavigatorForApps = true;
        const VarnSetting& config = shellStatics().varnConfig;
        // Fields are copied one by one, so a field added to VarnSetting stays at its default until
        // it is copied here too.
        VarnSetting installed;
        installed.appid = config.appid;
        installed.getAccessToken = config.getAccessToken;
        installed.getUserInfo = config.getUserInfo;
        installed.appBeforeRunIntercept = config.appBeforeRunIntercept;
        installed.locale = config.locale;
        installed.hostCallback = forwardHostMessage;
        VarnSetting::install(std::move(installed));
        localeListener_ = VarnSetting::localeChanges().addListener([this] { setState([] {}); });
        // Runs after the settings are installed, so the host's hook can already rely on them.
        if (p.onInit) p.onInit();
    }
    void dispose() override {
        VarnSetting::localeChanges().removeListener(localeListener_);
        // The observer's callback captures this state, so it is dropped here; the flag below tells
        // a menu still open not to touch the counter.
        lifecycle_.reset();
        *alive_ = false;
    }

    kit::WidgetRef build(kit::BuildContext&) override {
        using namespace kit;
        const auto& p = widget().props;
        std::optional<Locale> locale;
        if (const auto& wanted = VarnSetting::varnSetting().locale)
            locale = Locale{wanted->languageCode, wanted->countryCode};
        auto& toasts = ToastService::instance();
        WidgetRef frame = make<AppFrame>(
            {.navigatorKey = AppShell::appShellRootNavigatorKey,
             .initialRoute = AppShell::initialRoute,
             .onGenerateRoute = AppShell::onGenerateRoute,
             .navigatorObservers = {toasts.navigatorObserver()},
             .builder = [](BuildContext&,
                           const WidgetRef& navigator) { return ToastService::instance().overlayBuilder(navigator); },
             .title = AppShell::title,
             .theme = p.theme,
             .themeMode = ThemeMode::system,
             .locale = locale,
             .fallbackLocale = Locale{u"zh"_s, u"CH"_s},
             .supportedLocales = {{u"zh"_s, u"CH"_s}, {u"en"_s, u"US"_s}}});
        // Wraps the whole frame, so taps are counted whichever page is showing. Moves go to the
        // counter as well, since a drag must not pass for a tap.
        return make<Listener>({.behavior = HitTestBehavior::translucent,
                               .onPointerMove = [this](const PointerEvent& e) { counter_.move(e.delta); },
                               .onPointerUp = [this](const PointerEvent& e) { released(e.position); },
                               .child = frame});
    }

private:
    void released(kit::Offset position) {
        // Checked before the counter, so releases made while the menu is disabled do not add up.
        if (!AppShell::developerMenuEnabled()) return;
        if (!counter_.release(position, base::currentClock().nowMs())) return;
        showMenu(alive_);
    }

    // Holds the counter busy until the menu closes. With no hook or no navigator it goes straight
    // to done(), so the gesture can be tried again.
    kit::detail::Detached showMenu(std::shared_ptr<bool> alive) {
        auto show = widget().props.onShowBottomMenu;
        auto* navigator =
            AppShell::appShellRootNavigatorKey ? AppShell::appShellRootNavigatorKey->currentState() : nullptr;
        if (show && navigator) {
            try {
                kit::BuildContext& context = navigator->context();
                co_await show(context);
            } catch (...) {
                // A failing menu is reported and not rethrown, so that done() below is still
                // reached; otherwise the counter would stay busy.
                TqNorm::reportUncaught(std::current_exception());
            }
        }
        // The state may have been disposed while the menu was open, and the counter with it.
        if (*alive) counter_.done();
    }

    AppShellTapCounter counter_;
    std::unique_ptr<kit::AppLifecycleObserver> lifecycle_;
    int localeListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

kit::WidgetRef WillPopScopeCustom(std::function<void()> onDispose, kit::WidgetRef child,
                                  kit::WillPopCallback onWillPop) {
    return kit::make<kit::WillPopScope>(
        {.onWillPop = std::move(onWillPop), .onDispose = std::move(onDispose), .child = std::move(child)});
}

std::shared_ptr<kit::ModalRoute> CustomMaterialPageRoute(kit::WidgetBuilder builder) {
    return kit::makePageRoute({.builder = std::move(builder), .maintainState = true});
}

void AppShellTapCounter::move(kit::Offset delta) {
    // Tests the step of a single move event, per axis: a step of 5 is tolerated, one of 6 restarts
    // the count.
    if (std::abs(delta.dx) > 5 || std::abs(delta.dy) > 5) count_ = 0;
}

// True on the eighth release of a quick series in one place. Releases at 0, 200, 400 and so on up
// to 1400 ms count 1 to 8, and the last returns true. The counter is then busy and refuses further
// releases until done() is called.
bool AppShellTapCounter::release(kit::Offset position, std::int64_t nowMs) {
    if (busy_) return false;
    // The gap is measured from the previous counted release, not from the start of the series;
    // exactly 300 ms still continues it.
    if (nowMs - lastMs_ > 300) {
        count_ = 0;
        first_ = position;
    }
    // Distance is taken from the first tap of the series, so slow drifting cannot add up
    // unnoticed. At 50 or more on either axis this release starts a new series and counts as its
    // first.
    if (!(std::abs(position.dx - first_.dx) < 50 && std::abs(position.dy - first_.dy) < 50)) {
        count_ = 0;
        first_ = position;
    }
    ++count_;
    lastMs_ = nowMs;
    if (count_ <= 7) return false;
    busy_ = true;
    return true;
}

void AppShellTapCounter::done() {
    busy_ = false;
    count_ = 0;
}

// Has effects beyond the object: the static methods serve the shell constructed last. The settings
// are read through `this->props` because the parameter of the same name has already been moved
// from.
AppShell::AppShell(AppShellProps props)
    : PropsWidget(std::move(props)) {
    appShellRootNavigatorKey = kit::GlobalKey<kit::NavigatorState>::create();
    shellStatics().varnConfig = this->props.setting;
    shellStatics().otherRouterConfig = this->props.routes;
}

kit::WidgetRef AppShell::create(AppShellProps props) {
    return std::make_shared<const AppShell>(std::move(props));
}

std::unique_ptr<kit::State> AppShell::createState() const {
    return std::make_unique<AppShellState>();
}

// An unknown name gives null, leaving the case to the navigator.
kit::RouteRef AppShell::onGenerateRoute(const kit::RouteSettings& settings) {
    const auto& table = shellStatics().otherRouterConfig;
    const auto it = table.find(settings.name);
    if (it == table.end()) return nullptr;
    // The page is made once, when the route is generated.
    kit::WidgetRef page = it->second(valueOf(settings.arguments));
    return kit::makePageRoute(
        {.settings = settings, .builder = [page](kit::BuildContext&) { return page; }, .maintainState = true});
}

// Surrounding blanks are ignored but case is not: " 1 " turns the menu on, "TRUE" does not.
bool AppShell::developerMenuEnabled() {
    const QString v = platform::settings().value(QString::fromLatin1(platform::keys::developerMenu)).trimmed();
    return v == u"true"_s || v == u"1"_s;
}

// Being a coroutine, it delivers its exception to the awaiting caller. The key is null until a
// shell has been constructed.
QCoro::Task<kit::RouteResult> AppShell::appShellPushOpenApp(QString link, std::optional<base::Value> arguments) {
    auto* navigator = appShellRootNavigatorKey ? appShellRootNavigatorKey->currentState() : nullptr;
    if (!navigator || !navigator->mounted()) throw std::runtime_error("appShell的根路由没有检测到context");
    // Built once outside the route's builder, so a rebuild of the route reuses the same page
    // widget.
    kit::WidgetRef page = varnAppBuild(link, {.arguments = std::move(arguments), .loadFailAllowBack = true});
    auto popped = navigator->push(CustomMaterialPageRoute([page](kit::BuildContext&) { return page; }));
    co_return co_await popped;
}

QCoro::Task<kit::RouteResult> AppShell::appShellGoTo(QString routeName, base::Value arguments, bool closeOther) {
    auto* navigator = appShellRootNavigatorKey ? appShellRootNavigatorKey->currentState() : nullptr;
    if (!navigator || !navigator->mounted()) throw std::runtime_error("appShell的根路由没有检测到context");
    // The predicate accepts no route as a stopping point, so with closeOther all earlier routes
    // are removed and there is no page to go back to.
    auto popped = closeOther ? navigator->pushNamedAndRemoveUntil(
                                   routeName, [](kit::Route&) { return false; }, arguments)
                             : navigator->pushNamed(routeName, arguments);
    co_return co_await popped;
}
