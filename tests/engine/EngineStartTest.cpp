/*
 * Covers the engine's start-up state: what the static getters answer before initialisation, what
 * varnInit puts in place, and whether keys written through TqConfig are still there when the box
 * is reopened. Two independent tests cover URL parameters and toasts. EngineStatics is shared by
 * the whole process, so the tests that change loginInfo, appCache or requestTqIsUat put them back
 * at their end, and the first test relies on finding them untouched.
 */
#include "EngineTestSupport.h"

#include "engine/EditingEnvironmentType.h"
#include "engine/TqConfig.h"
#include "engine/VarnInit.h"
#include "engine/VarnSetting.h"
#include "platform/Box.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

TEST(EngineStart, BeforeInitTheDefaultsAnswer) {
    EXPECT_FALSE(EngineStatics::requestTqIsUat());
    EXPECT_FALSE(TqConfig::appJumpsAlwaysReload());
    EXPECT_FALSE(TqConfig::setAppJumpsAlwaysReload(true).ok) << "no box, no write";
    VarnSetting defaults;
    EXPECT_FALSE(defaults.getAccessToken().has_value());
    EXPECT_TRUE(defaults.getUserInfo().isMap());
    EXPECT_EQ(defaults.getUserInfo().asMap()->size(), 0);
    EXPECT_TRUE(runTask(defaults.hostCallback(HostListen{Value(u"x"_s)})).isNull());
    EXPECT_FALSE(defaults.appBeforeRunIntercept);
    EXPECT_FALSE(EditingEnvironment::editingEnvironmentIsVarn());
}

TEST(EngineStart, SignInAnswerFeedsTheDefaultGetters) {
    // The token is read from "access_token" and the user info from the "original" map, so
    // get("name") below yields "n".
    EngineStatics::loginInfo = engine_test::json(R"({"access_token":"tok","original":{"name":"n"}})");
    VarnSetting defaults;
    EXPECT_EQ(defaults.getAccessToken(), u"tok"_s);
    EXPECT_EQ(defaults.getUserInfo().get(u"name").toString(), u"n"_s);
    // Static state outlives the test: an answer left here would give a token to a later test that
    // expects none.
    EngineStatics::loginInfo = Value();
}

TEST(EngineStart, InitOpensTheBoxAndKeysPersist) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The inner scope destroys this store before a second one opens the same directory, so the
        // values read further down must come from what was written there.
        platform::BoxStore store(dir.path());
        base::Completer<void> started;
        runTask(
            varnInit(started, WeChatAppSDKConfig{u"wx"_s, true, true, u"https://x/"_s}, [] { return true; }, &store));
        EXPECT_TRUE(EngineStatics::requestTqIsUat());
        EXPECT_EQ(EngineStatics::appPackTitle, u"塔默生意"_s);
        ASSERT_TRUE(EngineStatics::appCache);
        EXPECT_FALSE(TqConfig::appJumpsAlwaysReload());
        EXPECT_TRUE(TqConfig::setAppJumpsAlwaysReload(true).ok);
        EXPECT_TRUE(TqConfig::appJumpsAlwaysReload());
        EXPECT_TRUE(TqConfig::setOrganizationKey(u"shop"_s).ok);
        EXPECT_TRUE(TqConfig::setOrganizationUserId(42).ok);
        // Completed only now: everything checked above is already in place while started is still
        // pending.
        started.complete();
        EXPECT_FALSE(EngineStatics::weChatSdk) << "the desktop registers nothing with WeChat";
        // Lets go of the cache while the store it was opened from is still alive.
        EngineStatics::appCache.reset();
    }
    platform::BoxStore again(dir.path());
    runTask(varnInit(base::Completer<void>(), {}, nullptr, &again));
    EXPECT_TRUE(TqConfig::appJumpsAlwaysReload());
    EXPECT_EQ(TqConfig::organizationKey(), u"shop"_s);
    EXPECT_EQ(TqConfig::organizationUserId(), 42);
    // Writing nullopt clears the key, and the getter then answers no value instead of an empty
    // string.
    EXPECT_TRUE(TqConfig::setOrganizationKey(std::nullopt).ok);
    EXPECT_FALSE(TqConfig::organizationKey().has_value());
    EngineStatics::appCache.reset();
    EngineStatics::requestTqIsUat = [] { return false; };
}

TEST(EngineStart, UrlParams) {
    struct Case {
        std::optional<QString> url;
        const char* expected;
    };
    // No address gives null, while an address without a query gives an empty map. For "x=1&x=2&y"
    // the last x wins and y, having no "=", becomes an empty string. A "+" decodes to a space, so
    // a literal plus has to be sent as %2B.
    const Case cases[] = {
        {std::nullopt, "null"},
        {u"https://a.b/path"_s, "{}"},
        {u"https://a.b/p?x=1&x=2&y"_s, R"({"x":"2","y":""})"},
        {u"varn://app/p?name=a+b&q=%E4%B8%AD&e=%2B"_s, R"({"name":"a b","q":"中","e":"+"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::jsonEncode(getUrlParams(c.url)), QString::fromUtf8(c.expected))
            << c.url.value_or(u"(null)"_s).toStdString();
    EXPECT_TRUE(getUrlParams().isNull());
}

TEST(EngineStart, ToastKindsAndEmptyText) {
    engine_test::ToastRecorder toasts;
    EXPECT_EQ(VarnToast::colorOfKind(u"e"_s), 0xFFF44336u);
    EXPECT_EQ(VarnToast::colorOfKind(u"w"_s), 0xFFFF9800u);
    EXPECT_EQ(VarnToast::colorOfKind(u"x"_s), 0x8A000000u);
    // A null text must not reach the sink at all, which is why the recorder stays empty.
    VarnToast::showText(QString());
    EXPECT_TRUE(toasts.toasts.empty());
}
