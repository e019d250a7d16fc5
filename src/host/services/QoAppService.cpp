#include "host/services/QoAppService.h"

#include "engine/AppShell.h"
#include "engine/VarnSetting.h"
#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/qoapplication/QoApp.h"
#include "host/qoapplication/QoAppCallback.h"
#include "host/services/QoStorage.h"
#include "host/services/QoVarn.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/WaterRipple.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QCoro::Task<base::Value> pushPage(kit::WidgetRef view, QoAppRouteSettings settings) {
    auto* navigator = AppShell::appShellRootNavigatorKey ? AppShell::appShellRootNavigatorKey->currentState() : nullptr;
    if (!navigator || !navigator->mounted()) co_return base::Value();
    if (const kit::RouteRef top = navigator->currentRoute(); top && top->settings().name == settings.name)
        co_return base::Value();
    auto popped = navigator->push(kit::makePageRoute(
        {.settings = {settings.name, settings.arguments}, .builder = [view](kit::BuildContext&) { return view; }}));
    const kit::RouteResult result = co_await popped;
    const auto* v = std::any_cast<base::Value>(&result);
    co_return v ? *v : base::Value();
}

kit::WidgetRef loadingView(kit::BuildContext&, std::optional<double> progress) {
    using namespace kit;
    WidgetList rows{make<SizedBox>({.width = 128, .height = 128, .child = make<WaterRipple>({})})};
    if (progress) rows.push_back(make<Text>({.data = QString::number(int(*progress * 100)) + u'%'}));
    return make<Center>({.child = make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(rows)})});
}

} // namespace

QString QoAppService::storeKey(const QString& appId, const QString& key) {
    return u"qoapp/"_s + appId + u'/' + key;
}

void QoAppService::onInit() {
    IService::onInit();
    MQoAppCallback c;
    c.onOpenApp = pushPage;
    c.onError = [](QString error, QString) {
        if (!error.isEmpty()) VarnToast::showText(error, VarnToast::kRed);
    };
    c.onOpenUrl = [](QString link) -> QCoro::Task<base::Value> {
        if (link.startsWith(u"varn://"_s)) co_return co_await QoVarn::it().openApp(link);
        co_return co_await QoApp::openApp(link);
    };
    c.storeGetInt = [](QString appId, QString key) { return QoStorage::it().getInt(storeKey(appId, key)); };
    c.storeGetString = [](QString appId, QString key) { return QoStorage::it().getString(storeKey(appId, key)); };
    c.storeSetInt = [](QString appId, QString key, std::int64_t value) -> QCoro::Task<bool> {
        if (!QoStorage::it().setString(storeKey(appId, key), base::Value(value)))
            throw std::runtime_error("store refused the value");
        co_return true;
    };
    c.storeSetString = [](QString appId, QString key, QString value) -> QCoro::Task<bool> {
        if (!QoStorage::it().setString(storeKey(appId, key), base::Value(value)))
            throw std::runtime_error("store refused the value");
        co_return true;
    };
    c.onGetLocale = []() -> std::optional<VarnLocale> { return VarnSetting::varnSetting().locale; };
    c.onGetConfig = []() -> std::optional<base::Value> {
        return base::Value::map({{u"dev_mode"_s, base::Value(devMode())}});
    };
    c.onGetQuery = [] { return base::Value::map({{u"environment"_s, platformName()}}); };
    // The WeChat SDK is registered only on phones: sharing answers false here.
    c.onShareFriend = [](QByteArray) -> QCoro::Task<bool> { co_return false; };
    c.onShareTimeline = [](QByteArray) -> QCoro::Task<bool> { co_return false; };
    c.onLoadingBuilder = loadingView;
    kQoAppCallback = std::move(c);
}
