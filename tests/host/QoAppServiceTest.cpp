// The host's callbacks for web applications: the application token exchanged once and only with the platform's
// hosts, saved images, the store shared with varn applications, errors, configuration and the loading view.
#include "host/services/QoAppService.h"
#include "ArchiveMaker.h"
#include "DevServer.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "engine/VarnInit.h"
#include "engine/VarnSetting.h"
#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/HostStart.h"
#include "host/qoapplication/QoAppCallback.h"
#include "host/qoapplication/WAppViewWindows.h"
#include "host/services/ApiClients.h"
#include "host/services/Manage.h"
#include "host/services/QoStorage.h"
#include "host/services/QoVarn.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "norm/WaterRipple.h"
#include "platform/Box.h"
#include "platform/Settings.h"
#include "support/RunTask.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

namespace {

// Calls the hooks that the host's services put into kQoAppCallback and checks their effect on a
// local server, the engine's store, the picture folder and the toasts. SetUp writes the server's
// answers, points the settings at it, opens the store and then builds the services, so the later
// steps find the earlier ones in place. The tests call the hooks directly, without a web page or
// bridge. Requests are read back from the server's record and toasts from a list filled by the
// sink. Settings, services and hooks are process-wide, so TearDown puts them back.
class QoAppServiceCallbacks : public ::testing::Test {
protected:
    void SetUp() override {
        // The stand-in answers the account host's oauth/v1 exchange and one web application's token address.
        testsupport::writeFile(api.filePath(u"api/oauth/v1/authorize.json"_s),
                               R"({"code":200,"data":{"code":"grant-code"}})");
        // The same user record goes into both answers; its tessmarid "tm-7" is looked for later in
        // the query sent to the token address.
        const QByteArray tessmar =
            R"({"id":7,"tessmarid":"tm-7","mobile":"13800000000","nick_name":"n","create_time":1700000000})";
        testsupport::writeFile(
            api.filePath(u"api/oauth/v1/decrypted_data.json"_s),
            R"({"code":200,"data":{"id":"g1","access_token":"app-access","expires_in":7200,"refresh_in":0,)"
            R"("refresh_token":"r","original":)" +
                tessmar + "}}");
        testsupport::writeFile(api.filePath(u"api/shop/token.json"_s),
                               R"({"code":200,"data":{"id":1,"token":"shop-token","avatar_url":"","tessmar":)" +
                                   tessmar + "}}");
        server = std::make_unique<devserver::DevServer>(
            devserver::Config{.root = api.path(), .accessKeyId = {}, .accessKeySecret = {}});
        ASSERT_TRUE(server->start());
        platform::Settings s;
        // Production and test account host both lead to the local server, so the exchange reaches
        // it in either mode unless a test changes one of them.
        for (const char* key : {platform::keys::accountProduction, platform::keys::accountTest})
            s.set(QString::fromLatin1(key), server->baseUrl() + u"/api"_s);
        platform::installSettings(s);
        store = std::make_unique<platform::BoxStore>(data.path());
        // The engine's cache is opened by hand because these tests run initServices without the
        // full host start.
        EngineStatics::appCache = store->open(u"zeVided"_s, nullptr);
        ASSERT_TRUE(EngineStatics::appCache);
        ServiceLocator::reset();
        setDevMode(0);
        previousSink = VarnToast::setSink([this](const ToastRequest& t) { toasts << t.text; });
        initServices();
        // The settings are copied, changed in one place and installed again, after initServices,
        // so this token answer is the last one set.
        VarnSetting settings = VarnSetting::varnSetting();
        settings.getAccessToken = [] { return std::optional<QString>(u"user-access"_s); };
        VarnSetting::install(settings);
        service = ServiceLocator::find<QoAppService>();
        ASSERT_TRUE(service);
        // Saved images go into the temporary directory and not into the user's own picture folder.
        service->picturesFolder = data.filePath(u"pictures"_s);
    }
    void TearDown() override {
        VarnToast::setSink(previousSink);
        ServiceLocator::reset();
        kQoAppCallback = {};
        VarnSetting::install(VarnSetting());
        EngineStatics::appCache.reset();
        platform::installSettings(platform::Settings());
    }
    QString tokenAddress() const { return server->baseUrl() + u"/api/shop/token"_s; }
    // Runs the hook to its end; a failure inside the task comes out here as an exception, which
    // the tests catch with EXPECT_THROW.
    QString oauth(const QString& address, const QString& appId) {
        return runTask(kQoAppCallback.onOauth(address, appId));
    }

    QTemporaryDir api;
    QTemporaryDir data;
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<platform::BoxStore> store;
    // Looked up in the locator during SetUp. A test that resets the locator has to find the
    // service again before using this pointer.
    QoAppService* service = nullptr;
    QStringList toasts;
    VarnToast::Sink previousSink;
};

TEST_F(QoAppServiceCallbacks, OauthExchangesTheGrantOnceAndKeepsTheToken) {
    ASSERT_TRUE(kQoAppCallback.onOauth);
    EXPECT_EQ(oauth(tokenAddress(), u"shop"_s), u"shop-token"_s);
    const auto asked = server->received();
    // One call makes three requests in a fixed order: the user's token buys a grant code, the code
    // buys the application's access token, and that token goes to the page's address.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].path, "/api/oauth/v1/authorize");
    EXPECT_NE(asked[0].body.find("\"snsapi_base\""), std::string::npos) << asked[0].body;
    EXPECT_NE(asked[0].body.find("\"user-access\""), std::string::npos) << asked[0].body;
    EXPECT_EQ(asked[1].path, "/api/oauth/v1/decrypted_data");
    EXPECT_NE(asked[1].body.find("\"grant-code\""), std::string::npos) << asked[1].body;
    // The page's address gets the application's grant in the query, with its own id.
    EXPECT_EQ(asked[2].method, "POST");
    EXPECT_EQ(asked[2].path, "/api/shop/token");
    for (const char* part :
         {"scope=snsapi_base", "access_token=app-access", "tessmarid=tm-7", "environment=windows", "appid=shop"})
        EXPECT_NE(asked[2].query.find(part), std::string::npos) << part << " in " << asked[2].query;
    EXPECT_EQ(asked[2].query.find("user-access"), std::string::npos) << "the user's own token stays home";

    server->clearReceived();
    // The address differs but user and application are the same, and no request goes out: the kept
    // token does not depend on the address.
    EXPECT_EQ(oauth(u"https://changed.example/token"_s, u"shop"_s), u"shop-token"_s) << "kept for the run";
    EXPECT_TRUE(server->received().empty());

    // Another user signed in: the token is asked for again under that user's grant.
    VarnSetting settings = VarnSetting::varnSetting();
    settings.getAccessToken = [] { return std::optional<QString>(u"next-user"_s); };
    VarnSetting::install(settings);
    EXPECT_EQ(oauth(tokenAddress(), u"shop"_s), u"shop-token"_s);
    // Three requests again, although the application has not changed, so a kept token counts for
    // one user's access token only.
    ASSERT_EQ(server->received().size(), 3u);
    EXPECT_NE(server->received()[0].body.find("\"next-user\""), std::string::npos);
}

TEST_F(QoAppServiceCallbacks, OauthRefusesForeignAddressesAndCachesNoFailure) {
    const QString foreign[] = {u"http://evil.example/api/shop/token"_s, u"file:///etc/passwd"_s,
                               u"ftp://127.0.0.1/token"_s, u"http://127.0.0.1.evil.example/token"_s, u"token"_s};
    for (const QString& address : foreign) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_THROW(oauth(address, u"shop"_s), std::exception);
    }
    // The address is judged before the first step of the exchange, so not even a grant code is
    // requested.
    EXPECT_TRUE(server->received().empty()) << "nothing is sent for a foreign address";

    // A token address the stand-in does not answer fails the call; the next call asks again.
    EXPECT_THROW(oauth(server->baseUrl() + u"/api/shop/missing"_s, u"shop"_s), std::exception);
    // A failed exchange leaves no entry behind; otherwise the next call would be answered from it
    // and not ask again.
    EXPECT_TRUE(service->webAppTokens.empty());
    EXPECT_EQ(oauth(tokenAddress(), u"shop"_s), u"shop-token"_s);
}

TEST_F(QoAppServiceCallbacks, SavesImagesAsJpegAndRefusesOtherBytes) {
    // The picture is encoded as PNG in memory, so the .jpg files found below show that the hook
    // converts and does not just copy the bytes.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    EXPECT_TRUE(runTask(kQoAppCallback.onSaveImage(png)));
    EXPECT_TRUE(runTask(kQoAppCallback.onSaveImage(png))) << "a second save of the same moment gets its own file";
    const QStringList saved = QDir(service->picturesFolder).entryList({u"*.jpg"_s}, QDir::Files);
    ASSERT_EQ(saved.size(), 2);
    // Sizes are compared and not pixels, since JPEG does not keep colours exactly.
    const QImage back(QDir(service->picturesFolder).filePath(saved[0]));
    EXPECT_EQ(back.size(), image.size());
    // Bytes that are no image make the task fail with an exception rather than return false.
    EXPECT_THROW(runTask(kQoAppCallback.onSaveImage("not an image")), std::exception);
}

TEST_F(QoAppServiceCallbacks, StoreSharesEntriesWithVarnApplicationsButNotTheHostsOwn) {
    ASSERT_TRUE(QoStorage::it().setString(u"token"_s, Value(u"user-token"_s)));
    ASSERT_TRUE(QoStorage::it().setString(u"i18n"_s, Value(u"zh_CN"_s)));
    ASSERT_TRUE(QoStorage::it().setString(u"shop"_s, Value(u"7号店"_s))) << "as a varn application stores it";
    EXPECT_EQ(kQoAppCallback.storeGetString(u"a"_s, u"shop"_s), u"7号店"_s);
    EXPECT_TRUE(runTask(kQoAppCallback.storeSetInt(u"a"_s, u"count"_s, 3)));
    // The number was written for application "a" and is read for "b": the application name does
    // not separate the entries.
    EXPECT_EQ(kQoAppCallback.storeGetInt(u"b"_s, u"count"_s), 3) << "every application sees the same entries";
    EXPECT_EQ(QoStorage::it().getInt(u"count"_s), 3);
    EXPECT_EQ(kQoAppCallback.storeGetInt(u"b"_s, u"never"_s), 0);
    // The host's own entries are neither read nor replaced by a page, and each refusal is logged.
    for (const QString& key : {u"token"_s, u"i18n"_s}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(runTask(kQoAppCallback.storeSetString(u"a"_s, key, u"forged"_s)));
        EXPECT_FALSE(runTask(kQoAppCallback.storeSetInt(u"a"_s, key, 1)));
        EXPECT_EQ(kQoAppCallback.storeGetString(u"a"_s, key), QString());
        EXPECT_EQ(kQoAppCallback.storeGetInt(u"a"_s, key), 0);
        // The newest log entry stands at the front: in the second round the line for "i18n" is
        // expected there, ahead of the earlier one for "token".
        EXPECT_EQ(base::textForm(TqNorm::printLogList()->front().log),
                  u"QoAppService: a web application may not read or write the host's "_s + key);
    }
    // Read through QoStorage, the host's entries still hold their values, so the refused writes
    // had no effect.
    EXPECT_EQ(QoStorage::it().getString(u"token"_s), u"user-token"_s);
    EXPECT_EQ(QoStorage::it().getString(u"i18n"_s), u"zh_CN"_s);
    // The value is stored unconverted: the getter of the other kind fails.
    EXPECT_THROW(kQoAppCallback.storeGetString(u"a"_s, u"count"_s), std::exception);
}

// Entries that a page stored while each application kept its own are still read by that page until it writes
// the key again; another application's old entry is never seen by it.
TEST_F(QoAppServiceCallbacks, StoreReadsEntriesKeptPerApplicationBefore) {
    // The older key is "windows_qoapp/", the application, a slash and the name. It is put straight
    // into the cache because the hooks write to the shared entries.
    ASSERT_TRUE(EngineStatics::appCache->put(u"windows_qoapp/a/theme"_s, Value(u"dark"_s)));
    ASSERT_TRUE(EngineStatics::appCache->put(u"windows_qoapp/a/visits"_s, Value(4)));
    EXPECT_EQ(kQoAppCallback.storeGetString(u"a"_s, u"theme"_s), u"dark"_s);
    EXPECT_EQ(kQoAppCallback.storeGetInt(u"a"_s, u"visits"_s), 4);
    EXPECT_EQ(kQoAppCallback.storeGetString(u"b"_s, u"theme"_s), QString());
    // Writing moves the entry: the value lands under the shared name, where "b" sees it too, and
    // the old key is removed. Left in place, it would be a second value for the same name.
    EXPECT_TRUE(runTask(kQoAppCallback.storeSetString(u"a"_s, u"theme"_s, u"light"_s)));
    EXPECT_EQ(kQoAppCallback.storeGetString(u"a"_s, u"theme"_s), u"light"_s);
    EXPECT_EQ(kQoAppCallback.storeGetString(u"b"_s, u"theme"_s), u"light"_s);
    EXPECT_TRUE(EngineStatics::appCache->get(u"windows_qoapp/a/theme"_s).isNull()) << "the old entry made way";
    // A shared entry, once there, comes before an old one of the application's own.
    ASSERT_TRUE(QoStorage::it().setString(u"visits"_s, Value(9)));
    // The old entry still holds 4, but the shared 9 wins; the older key is a fallback for names
    // that have no shared entry.
    EXPECT_EQ(kQoAppCallback.storeGetInt(u"a"_s, u"visits"_s), 9);
}

TEST_F(QoAppServiceCallbacks, HostMessageOpensTheLinkInTheContainer) {
    QoVarn::it().varnRegisterCallback();
    QStringList routes;
    // Takes the place of the real opening and notes route name and argument. Its result "closed"
    // has to come back as the answer to the message.
    kQoAppCallback.onOpenApp = [&routes](kit::WidgetRef, QoAppRouteSettings settings) -> QCoro::Task<Value> {
        routes << settings.name + u' ' + settings.arguments.toString();
        co_return Value(u"closed"_s);
    };
    const auto send = [](Value data) {
        return runTask(
            QoVarn::it().varnCallback({Value::map({{u"msg"_s, u"wm_open_webview"_s}, {u"data"_s, std::move(data)}})}));
    };
    EXPECT_EQ(send(Value::map({{u"url"_s, u"https://example.com/page"_s}})), Value(u"closed"_s));
    EXPECT_EQ(routes, QStringList{u"/qoapplication/ https://example.com/page"_s});
    // A number as url makes the handler fail: the answer is null, no route is opened, and a toast
    // names the message.
    EXPECT_EQ(send(Value::map({{u"url"_s, 3}})), Value());
    EXPECT_EQ(routes.size(), 1);
    EXPECT_EQ(toasts, QStringList{u"调用时出错了：wm_open_webview"_s});
}

TEST_F(QoAppServiceCallbacks, TestEnvironmentSendsTheExchangeToTheTestHost) {
    platform::Settings s = platform::settings();
    // Production now points to a port where no answer is expected, while the test host still leads
    // to the local server, so the exchange can succeed through the test host alone.
    s.set(QString::fromLatin1(platform::keys::accountProduction), u"http://127.0.0.1:9/api"_s);
    platform::installSettings(s);
    // The services are built anew under development mode 1, since initServices is what sets the
    // request mode read below.
    ServiceLocator::reset();
    setDevMode(1);
    initServices();
    const EHttpDebugMode mode = kHttpDebugMode();
    // Both global modes go back before the ASSERT, because a failing ASSERT leaves the test at
    // once and would pass the changed modes on to later tests.
    kHttpDebugMode() = EHttpDebugMode::stable;
    setDevMode(0);
    ASSERT_EQ(mode, EHttpDebugMode::debug);
    // The request mode alone is set to debug again. Development mode stays 0, so the choice of
    // host is seen to follow kHttpDebugMode.
    kHttpDebugMode() = mode;
    EXPECT_EQ(oauth(tokenAddress(), u"shop"_s), u"shop-token"_s) << "the production host does not answer";
    kHttpDebugMode() = EHttpDebugMode::stable;
}

TEST_F(QoAppServiceCallbacks, ErrorsConfigurationAndLoadingView) {
    kQoAppCallback.onError(u"download failed"_s, u"trace"_s);
    // An empty message shows no toast, so the list below holds just the first text.
    kQoAppCallback.onError(QString(), u"trace"_s);
    EXPECT_EQ(toasts, QStringList{u"download failed"_s});
    EXPECT_EQ(base::jsonEncode(kQoAppCallback.onGetConfig().value_or(Value())), uR"({"dev_mode":0})"_s);
    EXPECT_EQ(base::jsonEncode(kQoAppCallback.onGetQuery()), uR"({"environment":"windows"})"_s);
    EXPECT_FALSE(runTask(kQoAppCallback.onShareFriend("x")));

    // The host's loading view takes the place of the default one, text included.
    kit::OffscreenHost host({300, 300});
    // A progress of 0.426 is 42.6 percent and the view shows "42%", so a rounded 43% would fail,
    // as would the longer text passed in.
    host.setRoot(kit::make<WLoading>({.progress = 0.426, .text = u"loading...42%"_s}));
    EXPECT_EQ(host.findElementsOfType<WaterRipple>().size(), 1u);
    QStringList texts;
    for (auto* e : host.findElementsOfType<kit::Text>())
        texts << static_cast<const kit::Text&>(e->widget()).props.data;
    EXPECT_EQ(texts, QStringList{u"42%"_s});
    // Takes the loading view out of the tree while the host still exists.
    host.setRoot(kit::make<kit::SizedBox>({}));
}

} // namespace
