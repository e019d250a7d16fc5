/*
 * Fills the web-application container's callback record at start-up, so that pages reach the
 * host's navigator, store, pictures folder and sign-in through it. onInit builds the record as a
 * local and hands it over in one move; the functions around it do the work behind its entries. An
 * application token comes from a cache that belongs to one user access token, or else from two
 * calls that obtain a grant and a third to the address given. Store entries pass a check for host
 * keys before the store is touched, and reads fall back to an older form of key. A script message
 * opens web applications by link as well.
 */
#include "host/services/QoAppService.h"

#include "engine/AppShell.h"
#include "engine/VarnSetting.h"
#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/qoapplication/QoApp.h"
#include "host/qoapplication/QoAppCallback.h"
#include "host/services/ApiClients.h"
#include "host/services/QoStorage.h"
#include "host/services/QoVarn.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "norm/WaterRipple.h"
#include "platform/Settings.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QImage>

using namespace Qt::Literals::StringLiterals;

namespace {

// Pushes the view as a route and finishes only when that route is popped, answering what it was
// popped with. A missing or unmounted navigator, or a top route that already has the same name,
// gives a null value at once and pushes nothing. Only the top route is compared, so the same name
// further down does not stop a push.
QCoro::Task<base::Value> pushPage(kit::WidgetRef view, QoAppRouteSettings settings) {
    auto* navigator = AppShell::appShellRootNavigatorKey ? AppShell::appShellRootNavigatorKey->currentState() : nullptr;
    if (!navigator || !navigator->mounted()) co_return base::Value();
    if (const kit::RouteRef top = navigator->currentRoute(); top && top->settings().name == settings.name)
        co_return base::Value();
    auto popped = navigator->push(kit::makePageRoute(
        {.settings = {settings.name, settings.arguments}, .builder = [view](kit::BuildContext&) { return view; }}));
    const kit::RouteResult result = co_await popped;
    // The pointer form of any_cast gives nullptr instead of throwing, so a page popped without a
    // result, or with one of another type, answers null.
    const auto* v = std::any_cast<base::Value>(&result);
    co_return v ? *v : base::Value();
}

// Without a progress figure only the ripple shows. The fraction is cut, not rounded: 0.456 becomes
// 45.6 and is shown as 45%.
kit::WidgetRef loadingView(kit::BuildContext&, std::optional<double> progress) {
    using namespace kit;
    WidgetList rows{make<SizedBox>({.width = 128, .height = 128, .child = make<WaterRipple>({})})};
    if (progress) rows.push_back(make<Text>({.data = QString::number(int(*progress * 100)) + u'%'}));
    return make<Center>({.child = make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(rows)})});
}

} // namespace

// Only http and https addresses are considered. One passes when its host is the configured domain
// or lies under it, or when it shares its origin with one of the configured servers below;
// everything else is refused.
bool QoAppService::platformTokenHost(const QUrl& address) {
    if (!address.isValid() || (address.scheme() != u"https"_s && address.scheme() != u"http"_s)) return false;
    const auto& settings = platform::settings();
    const QString domain = settings.value(QString::fromLatin1(platform::keys::platformDomain)).toLower();
    const QString host = address.host().toLower();
    // Both sides are in lower case before they are compared. The dot in front of the domain
    // matters: without it a host whose name merely ends in the same letters would pass. An unset
    // domain is skipped, as the suffix would then be a lone dot.
    if (!domain.isEmpty() && (host == domain || host.endsWith(u'.' + domain))) return true;
    for (const char* key : {platform::keys::apiProduction, platform::keys::apiTest, platform::keys::apiLocal,
                            platform::keys::accountProduction, platform::keys::accountTest,
                            platform::keys::merchantProduction, platform::keys::merchantTest,
                            platform::keys::agencyProduction, platform::keys::agencyTest, platform::keys::agencyLocal})
        if (platform::http::sameOrigin(address, QUrl(settings.value(QString::fromLatin1(key))))) return true;
    return false;
}

// The user token is read once, before the first wait, and stands for the whole exchange even if
// the user changes meanwhile. Any failing step throws before the cache is written, so a later call
// starts the exchange again.
QCoro::Task<QString> QoAppService::onOauth(QString address, QString appId) {
    const QString userToken = VarnSetting::varnSetting().getAccessToken
                                  ? VarnSetting::varnSetting().getAccessToken().value_or(QString())
                                  : QString();
    // Tokens of a user who signed out are not handed to the next one.
    if (userToken != webAppTokensUser) webAppTokens.clear();
    if (const auto cached = webAppTokens.find(appId); cached != webAppTokens.end()) co_return cached->second;
    // The user's grant goes to the platform only, never to an address a page made up.
    if (!platformTokenHost(QUrl(address))) throw std::runtime_error("the token address is not a platform host");
    // Bodies are made before each co_await: braced lists inside one trip the compiler's coroutine support.
    IOauth oauth;
    base::Value authorize = base::Value::map({{u"scope"_s, u"snsapi_base"_s}, {u"access_token"_s, userToken}});
    const QString authorizePath = u"authorize"_s;
    // The exchange has three steps, each needing the answer of the one before: the user token buys
    // a code, the code buys a grant, and the grant's access token is sent to the application's own
    // address, which answers with the application token.
    const base::Value code = co_await oauth.post<base::Value>(authorizePath, std::move(authorize));
    base::Value decrypt = base::Value::map({{u"code"_s, code.get(u"code")}});
    const QString decryptPath = u"decrypted_data"_s;
    const MOauth grant = co_await oauth.post<MOauth>(decryptPath, std::move(decrypt));
    IUser app(appId);
    platform::http::Request post;
    post.method = u"POST"_s;
    base::Value query = base::Value::map({{u"scope"_s, u"snsapi_base"_s},
                                          {u"access_token"_s, grant.value(u"access_token")},
                                          {u"tessmarid"_s, grant.original().value(u"tessmarid")},
                                          {u"environment"_s, platformName()}});
    const MUser user = co_await app.request<MUser>(address, std::move(post), std::move(query));
    const base::Value token = user.value(u"token");
    if (!token.isString()) throw std::runtime_error("the token answer holds no token");
    // Checked a second time because another call may have finished during the waits and filled the
    // cache for a different user. The map and the user it belongs to have to change together, or
    // tokens of two users would mix.
    if (userToken != webAppTokensUser) webAppTokens.clear();
    webAppTokensUser = userToken;
    webAppTokens[appId] = token.toString();
    co_return token.toString();
}

// Bytes that do not decode to an image throw before any folder is made. The answer is true or an
// exception, never false.
QCoro::Task<bool> QoAppService::onSaveImage(QByteArray bytes) {
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) throw std::runtime_error("not an image");
    const QString folder =
        picturesFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) : picturesFolder;
    QDir().mkpath(folder);
    // No name is given: the time names the file, a counter keeps two saves of one millisecond apart.
    const QString stem = u"qoapp_"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd_HHmmsszzz"_s);
    QString path = folder + u'/' + stem + u".jpg"_s;
    // The first free name wins: stem.jpg, then stem_1.jpg, stem_2.jpg and so on, so an earlier
    // picture is not overwritten.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + u'/' + stem + u'_' + QString::number(n) + u".jpg"_s;
    // The result of mkpath is not looked at; a folder that could not be made shows up here as a
    // failed save.
    if (!image.save(path, "JPEG", 80)) throw std::runtime_error("the image could not be saved");
    co_return true;
}

void QoAppService::registerVarnCallback(VarnTable& table) {
    table[u"wm_open_webview"_s] = [](base::Value m) -> QCoro::Task<base::Value> {
        const base::Value url = m.get(u"data").get(u"url");
        if (!url.isString()) throw std::runtime_error("data.url is not a text");
        const QString link = url.toString();
        co_return co_await QoApp::openApp(link);
    };
}

// Application "a1" with key "theme" gives "qoapp/a1/theme". Entries already stored are found by
// this exact form, so changing it would lose them.
QString QoAppService::ownStoreKey(const QString& appId, const QString& key) {
    return u"qoapp/"_s + appId + u'/' + key;
}

namespace {

// True means the caller must leave the store alone. The refusal is logged here, so callers only
// choose what to answer: 0, an empty text or false.
bool refusedToPage(const QString& key) {
    if (!QoStorage::isHostKey(key)) return false;
    TqNorm::printLog(u"QoAppService: a web application may not read or write the host's "_s + key, logColor::red);
    return true;
}

// The shared entry, else the one the application kept for itself before the entries were shared.
QString readableKey(const QString& appId, const QString& key) {
    const QString own = QoAppService::ownStoreKey(appId, key);
    return !QoStorage::it().contains(key) && QoStorage::it().contains(own) ? own : key;
}

// A host key answers false, while a store that refuses the value throws, so the two failures stay
// distinguishable to the caller.
QCoro::Task<bool> storeForPage(QString appId, QString key, base::Value value) {
    if (refusedToPage(key)) co_return false;
    if (!QoStorage::it().setString(key, value)) throw std::runtime_error("store refused the value");
    // The older entry goes only after the shared one is written. In the other order a refused
    // write would lose the value altogether.
    QoStorage::it().remove(QoAppService::ownStoreKey(appId, key));
    co_return true;
}

} // namespace

// The record is moved into place as the last step, so a callback added here has to be set before
// that line. The entries that capture this need the service to live as long as the record is used.
void QoAppService::onInit() {
    IService::onInit();
    MQoAppCallback c;
    if (devMode() == 1) kHttpDebugMode() = EHttpDebugMode::debug;
    c.onOpenApp = pushPage;
    c.onOauth = [this](QString address, QString appId) { return onOauth(std::move(address), std::move(appId)); };
    c.onSaveImage = [this](QByteArray image) { return onSaveImage(std::move(image)); };
    c.onError = [](QString error, QString) {
        if (!error.isEmpty()) VarnToast::showText(error, VarnToast::kRed);
    };
    // The scheme decides who opens the link: varn links go to the varn applications, all others to
    // the web-application container. Either way the page gets the answer of what was opened.
    c.onOpenUrl = [](QString link) -> QCoro::Task<base::Value> {
        if (link.startsWith(u"varn://"_s)) co_return co_await QoVarn::it().openApp(link);
        co_return co_await QoApp::openApp(link);
    };
    // The refusal is tested on the key as the page gave it, before readableKey picks between the
    // shared and the older entry. The text getter follows the same order.
    c.storeGetInt = [](QString appId, QString key) {
        return refusedToPage(key) ? 0 : QoStorage::it().getInt(readableKey(appId, key));
    };
    c.storeGetString = [](QString appId, QString key) {
        return refusedToPage(key) ? QString() : QoStorage::it().getString(readableKey(appId, key));
    };
    c.storeSetInt = [](QString appId, QString key, std::int64_t value) {
        return storeForPage(std::move(appId), std::move(key), base::Value(value));
    };
    c.storeSetString = [](QString appId, QString key, QString value) {
        return storeForPage(std::move(appId), std::move(key), base::Value(std::move(value)));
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
