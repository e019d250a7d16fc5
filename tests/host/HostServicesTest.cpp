// The host services: their order, the host-message table, application links, API addresses and the token
// interceptor.
#include "engine/TqConfig.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/HostStart.h"
#include "host/router/HostPages.h"
#include "host/services/Manage.h"
#include "host/services/QoHttp.h"
#include "host/services/QoStorage.h"
#include "host/services/QoUser.h"
#include "host/services/QoVarn.h"
#include "kit/foundation/Listenable.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Settings.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

namespace {

// Sends messages through QoVarn's callback and checks the reply, the stored entries and the toasts
// against fixed expectations. The fixture installs settings, opens a box in a temporary folder as
// the engine's cache, resets the locator, registers the services and fills the message table, so
// its tests start from the same state. Settings, dev mode, toast sink and cache are process-wide,
// which is why TearDown puts them back and a test that swaps more hooks restores those itself.
// Link, address and page rules that need no registered services are plain tests over tables of
// cases.
class HostServices : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Settings s;
        s.set(QString::fromLatin1(platform::keys::apiProduction), u"https://api.example"_s);
        s.set(QString::fromLatin1(platform::keys::apiTest), u"https://api-test.example"_s);
        s.set(QString::fromLatin1(platform::keys::apiLocal), u"http://127.0.0.1:9000/api"_s);
        platform::installSettings(s);
        store = std::make_unique<platform::BoxStore>(data.path());
        EngineStatics::appCache = store->open(u"zeVided"_s, nullptr);
        ASSERT_TRUE(EngineStatics::appCache);
        ServiceLocator::reset();
        setDevMode(0);
        // The sink captures this fixture, so TearDown has to put the previous one back before the
        // object goes; a later toast would otherwise append to a destroyed list.
        previousSink = VarnToast::setSink([this](const ToastRequest& t) { toasts << t.text; });
        initServices();
        // No shell is mounted here to run its init callback, so the message table is filled by
        // hand.
        QoVarn::it().varnRegisterCallback();
    }
    void TearDown() override {
        VarnToast::setSink(previousSink);
        ServiceLocator::reset();
        VarnSetting::install(VarnSetting());
        setDevMode(0);
        // The cache is a static and would outlive the members, so it lets go of its box before the
        // store and the temporary folder are destroyed.
        EngineStatics::appCache.reset();
        platform::installSettings(platform::Settings());
    }
    // Wraps one message as the callback's argument and runs the coroutine to its end, so the
    // reply, the toasts and the stored values can be checked on the next line.
    Value send(Value message) { return runTask(QoVarn::it().varnCallback({std::move(message)})); }

    // Declared before the store: members are destroyed in reverse order, so the folder is removed
    // after the store that works in it.
    QTemporaryDir data;
    std::unique_ptr<platform::BoxStore> store;
    QStringList toasts;
    VarnToast::Sink previousSink;
};

TEST_F(HostServices, RegisteredInTheirOrder) {
    EXPECT_EQ(ServiceLocator::order(), (QStringList{u"QoStorage"_s, u"QoPlatform"_s, u"QoHttp"_s, u"QoVarn"_s,
                                                    u"QoAppService"_s, u"QoUser"_s, u"QoMenu"_s}));
    EXPECT_EQ(platformName(), u"windows"_s);
}

TEST_F(HostServices, DispatchTipsForWhatTheTableDoesNotHold) {
    struct Case {
        const char* name;
        Value message;
        QString tip;
    };
    // Each row fails at a different point: no map at all, a name the table lacks, no name (the tip
    // then ends at its colon), and two handlers that meet a value of the wrong type. In the last
    // row the timestamp is the text "12" while the other fields are filled in.
    const Case cases[] = {
        {"not a map", Value(u"wm_version"_s), u"暂未支持的通讯：wm_version"_s},
        {"unknown name", Value::map({{u"msg"_s, u"wm_format_disk"_s}}), u"暂未支持的方法：wm_format_disk"_s},
        {"no msg", Value::map({{u"key"_s, u"a"_s}}), u"暂未支持的方法："_s},
        {"handler fails on a mistyped key", Value::map({{u"msg"_s, u"wm_config_get_string"_s}, {u"key"_s, 3}}),
         u"调用时出错了：wm_config_get_string"_s},
        {"non-integer timestamp",
         Value::map({{u"msg"_s, u"wm_wx_pay"_s},
                     {u"data"_s, Value::map({{u"appid"_s, u"a"_s},
                                             {u"partnerid"_s, u"p"_s},
                                             {u"prepayid"_s, u"x"_s},
                                             {u"package"_s, u"k"_s},
                                             {u"noncestr"_s, u"n"_s},
                                             {u"timestamp"_s, u"12"_s}})},
                     {u"sign"_s, u"s"_s}}),
         u"调用时出错了：wm_wx_pay"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list gathers toasts across rows; clearing it lets the comparison below also prove
        // that a failed message shows exactly one tip.
        toasts.clear();
        EXPECT_TRUE(send(c.message).isNull());
        EXPECT_EQ(toasts, QStringList{c.tip});
    }
}

TEST_F(HostServices, OwnMessagesAndStorage) {
    // The name is sent in capitals and still finds its handler, so the lookup does not depend on
    // case.
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"WM_VERSION"_s}})), Value(u"6.0.7"_s));
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"wm_dev_mode"_s}})), Value(0));
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"wm_patch"_s}})), Value(false));
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"wm_wx_install"_s}})), Value(false));
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"wm_app_admin"_s}})), Value(u"10000000001"_s));

    // Nothing is stored yet: the getters answer the empty value of their type, an empty string or
    // 0, and not null.
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"wm_config_get_string"_s}, {u"key"_s, u"shop"_s}})), Value(u""_s));
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"wm_config_get_int"_s}, {u"key"_s, u"n"_s}})), Value(0));
    send(Value::map({{u"msg"_s, u"wm_config_set_string"_s}, {u"key"_s, u"shop"_s}, {u"value"_s, u"7号店"_s}}));
    send(Value::map({{u"msg"_s, u"wm_config_set_int"_s}, {u"key"_s, u"n"_s}, {u"value"_s, 42}}));
    // Entries are kept under the platform's name and an underscore, so "shop" lands in the box as
    // "windows_shop".
    EXPECT_EQ(EngineStatics::appCache->get(u"windows_shop"_s), Value(u"7号店"_s));
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"wm_config_get_int"_s}, {u"key"_s, u"n"_s}})), Value(42));
    // A value left out is stored as null.
    send(Value::map({{u"msg"_s, u"wm_config_set_string"_s}, {u"key"_s, u"shop"_s}}));
    // The null stored by the message before reads back as an empty string, the same answer as for
    // a key that was never set.
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"wm_config_get_string"_s}, {u"key"_s, u"shop"_s}})), Value(u""_s));

    // The user's token stays out of the applications' reach.
    QoStorage::it().setString(u"token"_s, u"secret-token"_s);
    // The service itself can read the entry, as the line after the refused write shows, while the
    // message answers as if the key were unset.
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"wm_config_get_string"_s}, {u"key"_s, u"token"_s}})), Value(u""_s));
    send(Value::map({{u"msg"_s, u"wm_config_set_string"_s}, {u"key"_s, u"token"_s}, {u"value"_s, u"evil"_s}}));
    EXPECT_EQ(QoStorage::it().getString(u"token"_s), u"secret-token"_s);
    // So does the language, which only the "i18n" message sets.
    QoStorage::it().setString(u"i18n"_s, u"zh_CN"_s);
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"wm_config_get_string"_s}, {u"key"_s, u"i18n"_s}})), Value(u""_s));
    send(Value::map({{u"msg"_s, u"wm_config_set_string"_s}, {u"key"_s, u"i18n"_s}, {u"value"_s, u"xx"_s}}));
    EXPECT_EQ(QoStorage::it().getString(u"i18n"_s), u"zh_CN"_s);

    int switches = 0;
    // The listener refers to the local counter, so it is removed before the test returns.
    const int listener = VarnSetting::localeChanges().addListener([&switches] { ++switches; });
    EXPECT_TRUE(send(Value::map({{u"msg"_s, u"i18n"_s}, {u"value"_s, u"en_US"_s}})).isNull());
    EXPECT_EQ(switches, 1) << "the running shell is told";
    // Without a value the message reads the language; with one it sets it.
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"i18n"_s}})), Value(u"en_US"_s));
    // The text is split at the underscore: "en_US" becomes language "en" and country "US".
    EXPECT_EQ(VarnSetting::varnSetting().locale, (VarnLocale{u"en"_s, u"US"_s}));
    // Three parts are not a language: the message is ignored, the stored value stays "en_US" and
    // the listener count stays at 1.
    send(Value::map({{u"msg"_s, u"i18n"_s}, {u"value"_s, u"en_US_x"_s}}));
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"i18n"_s}})), Value(u"en_US"_s));
    EXPECT_EQ(switches, 1);
    VarnSetting::localeChanges().removeListener(listener);

    // The address is the base for dev mode 0, then "admin", the version given and the data, here
    // "v2" and "goods/list".
    EXPECT_EQ(send(Value::map({{u"msg"_s, u"wm_geturi"_s}, {u"data"_s, u"goods/list"_s}, {u"version"_s, u"v2"_s}})),
              Value(u"https://api.example/admin/v2/goods/list"_s));
    EXPECT_TRUE(send(Value::map({{u"msg"_s, u"wm_request"_s}})).isNull());
    // The list was not cleared in this test, so this covers all the messages above: refused keys
    // and a request without an address stay silent too.
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u"; "_s).toStdString();
}

TEST(HostLinks, OpenAppPatternsAndDefaultApplication) {
    struct Case {
        int devMode;
        const char* url;
        const char* link;
    };
    // Dev mode 1 adds ".uat" to the application's name unless it is there already. The short form
    // "name:path" gets exactly one slash between the two, so "shop:list/" and "shop:/list/" give
    // the same link. A path without a name goes to adminHome. Mode 2 leaves names alone.
    const Case cases[] = {
        {0, "varn://shop/list/", "varn://shop/list/"},
        {1, "varn://shop/list/", "varn://shop.uat/list/"},
        {1, "varn://shop.uat/list/", "varn://shop.uat/list/"},
        {0, "varn://shop", "varn://shop"},
        {0, "shop:/list/", "varn://shop/list/"},
        {0, "shop:list/", "varn://shop/list/"},
        {1, "shop:list/", "varn://shop.uat/list/"},
        {0, "report/day/", "varn://adminHome/report/day/"},
        {2, "varn://shop/x", "varn://shop/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        setDevMode(c.devMode);
        EXPECT_EQ(QoVarn::linkOf(QString::fromLatin1(c.url)), QString::fromLatin1(c.link));
    }
    setDevMode(0);
}

TEST(HostLinks, ApiAddressesAndTestLabelsByDevMode) {
    platform::Settings s;
    s.set(QString::fromLatin1(platform::keys::apiProduction), u"https://api.example"_s);
    s.set(QString::fromLatin1(platform::keys::apiTest), u"https://api-test.example"_s);
    s.set(QString::fromLatin1(platform::keys::apiLocal), u"http://127.0.0.1:9000/api"_s);
    platform::installSettings(s);
    struct Case {
        int devMode;
        const char* api;
        const char* dev;
        const char* host;
    };
    // Modes 0, 1 and 2 pick the production, test and local base. An unlisted mode such as 7 falls
    // back to production. The labels change in mode 1 alone, with ".uat" for an application and
    // "cs" for a host name.
    const Case cases[] = {{0, "https://api.example/admin/v12/a/b", "adminHome", "merchant"},
                          {1, "https://api-test.example/admin/v12/a/b", "adminHome.uat", "merchantcs"},
                          {2, "http://127.0.0.1:9000/api/admin/v12/a/b", "adminHome", "merchant"},
                          {7, "https://api.example/admin/v12/a/b", "adminHome", "merchant"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devMode);
        setDevMode(c.devMode);
        EXPECT_EQ(getApi(u"a/b"_s), QString::fromLatin1(c.api));
        EXPECT_EQ(RouterEx::dev(u"adminHome"_s), QString::fromLatin1(c.dev));
        EXPECT_EQ(RouterEx::host(u"merchant"_s), QString::fromLatin1(c.host));
    }
    setDevMode(0);
    // The optional arguments replace the base, the "admin" segment and the default version "v12"
    // in turn, giving organization/v1/user after the base.
    EXPECT_EQ(getApi(u"user"_s, u"https://acc.example"_s, u"organization"_s, u"v1"_s),
              u"https://acc.example/organization/v1/user"_s);
    platform::installSettings(platform::Settings());
}

TEST_F(HostServices, InterceptorAddsTheTokenOnlyForTheApiHost) {
    // Mode 2 makes the local address the API base, so the rows below are measured against plain
    // http on port 9000.
    setDevMode(2);
    QoUser::it().token = u"user-token"_s;
    struct Case {
        const char* name;
        QString url;
        Value query;
        Value data;
        Value token;
    };
    // Scheme and port both have to match: port 9001 or https gets no token. A caller's own token
    // wins, so one in the body leaves the query without any and one in the query is kept.
    const Case cases[] = {
        {"API host", u"http://127.0.0.1:9000/api/admin/v12/x"_s, {}, {}, Value(u"user-token"_s)},
        {"other host", u"http://127.0.0.1:9001/api/admin/v12/x"_s, {}, {}, Value()},
        {"other scheme", u"https://127.0.0.1:9000/api/x"_s, {}, {}, Value()},
        {"token in the body", u"http://127.0.0.1:9000/x"_s, {}, Value::map({{u"token"_s, u"own"_s}}), Value()},
        {"token in the query", u"http://127.0.0.1:9000/x"_s, Value::map({{u"token"_s, u"own"_s}}), {}, Value(u"own"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::http::Request request;
        request.url = c.url;
        request.query = c.query;
        request.data = c.data;
        platform::http::Response response;
        QoHttpInterceptor interceptor;
        // The interceptor lets the request go on whether or not it added a token.
        EXPECT_EQ(runTask(interceptor.onRequest(request, response)), platform::http::Next::Continue);
        EXPECT_EQ(request.query.get(u"token"), c.token);
    }
    // An empty token is still set for the API host.
    QoUser::it().token.clear();
    platform::http::Request request;
    request.url = u"http://127.0.0.1:9000/api/x"_s;
    platform::http::Response response;
    QoHttpInterceptor interceptor;
    runTask(interceptor.onRequest(request, response));
    // An empty string differs from null here: the parameter is present, just without content.
    EXPECT_EQ(request.query.get(u"token"), Value(u""_s));
}

} // namespace

namespace {

TEST(HostPages, WelcomeAllowsBackOnlyWhenAsked) {
    struct Case {
        const char* name;
        Value arguments;
        bool allows;
    };
    // Missing arguments and arguments that are no map refuse going back. A map allows it unless
    // allowBack is false, so a map holding just "x" allows it.
    const Case cases[] = {{"no arguments", Value(), false},
                          {"allowBack true", Value::map({{u"allowBack"_s, true}}), true},
                          {"allowBack absent", Value::map({{u"x"_s, 1}}), true},
                          {"allowBack false", Value::map({{u"allowBack"_s, false}}), false},
                          {"not a map", Value(u"allowBack"_s), false}};
    for (const Case& c : cases)
        EXPECT_EQ(PageWelcome::allowsBack(c.arguments), c.allows) << c.name;
}

TEST_F(HostServices, DeveloperMenuSwitches) {
    // The flag is a static whose starting value is not fixed here, so the test expects it to flip,
    // builds the tip from the old value and puts it back afterwards.
    const bool printing = TqNorm::printHttpRequest;
    runTask(runBottomMenuChoice(u"打印网络请求[已关闭]"_s));
    EXPECT_EQ(TqNorm::printHttpRequest, !printing);
    runTask(runBottomMenuChoice(u"禁止应用缓存[已关闭]"_s));
    EXPECT_TRUE(TqConfig::appJumpsAlwaysReload());
    EXPECT_EQ(toasts,
              (QStringList{u"[打印网络请求]"_s + (printing ? u"已关闭"_s : u"已开启"_s), u"[禁止应用缓存]已开启"_s}));
    TqNorm::printHttpRequest = printing;

    std::vector<int> exits;
    // Replaces the process exit with a recorder, so that choosing the restart does not end the
    // test program.
    auto previousExit = std::exchange(hostExit(), [&exits](int code) { exits.push_back(code); });
    RecordingNormUi ui;
    NormUiOverride installed(ui);
    // Only the entry's presence is checked later, so an empty JSON object is enough.
    ASSERT_TRUE(EngineStatics::appCache->put(QoUser::tqInfoKey(), u"{}"_s).ok);
    // Refusing the first question must leave the sign-in stored and the program running.
    ui.dialogAnswers = {u"不进入"_s};
    runTask(runBottomMenuChoice(u"进入测试环境"_s));
    EXPECT_TRUE(EngineStatics::appCache->contains(QoUser::tqInfoKey()));
    EXPECT_TRUE(exits.empty());
    // The answers are used up in order: the first agrees to enter, the second to restart.
    ui.dialogAnswers = {u"进入"_s, u"重启"_s};
    runTask(runBottomMenuChoice(u"进入测试环境"_s));
    EXPECT_FALSE(EngineStatics::appCache->contains(QoUser::tqInfoKey()));
    // The mode is written to the cache, where it survives the restart that the second dialog asks
    // for.
    EXPECT_EQ(EngineStatics::appCache->get(u"DEV_MODE"_s), Value(1));
    EXPECT_EQ(exits, std::vector<int>{0});
    const auto dialogs = ui.callsOf(u"dialog"_s);
    // One dialog comes from the refused run and two from the accepted one, hence the indexes 1 and
    // 2 below.
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[1].text, u"确定进入测试环境吗？"_s);
    EXPECT_EQ(dialogs[2].text, u"已经进入到测试环境，重启即可生效"_s);
    // The recorder refers to the local vector, so it must not stay installed after the test.
    hostExit() = previousExit;
}

} // namespace
