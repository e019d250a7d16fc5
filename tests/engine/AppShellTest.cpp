// Links, the host shell's statics and routes, its forwarding of host messages and the developer gesture.
#include "engine/AppShell.h"
#include "EngineTestSupport.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnAppLink.h"
#include "engine/VarnInit.h"
#include "kit/foundation/Listenable.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/Localizations.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "platform/Settings.h"
#include "support/RunTask.h"

using namespace Qt::Literals::StringLiterals;
using namespace engine_test;
using base::Value;
using testing_support::runTask;

namespace {

// An id, then at most one dot and an environment, then an optional route and query. The scheme and
// the environment are read without regard to case, while the id keeps its case.
TEST(VarnAppLinkTest, Grammar) {
    // The defaults describe the barest link: production, no route and null arguments. A row
    // therefore names only what differs from that.
    struct Case {
        QString link;
        bool valid;
        QString appId{};
        VarnAppEnv env = VarnAppEnv::PROD;
        QString route{};
        QString arguments = u"null"_s;
    };
    // In the encoded row a plus sign becomes a space and %E4%B8%AD becomes one Chinese character.
    // A fragment such as "#frag" is dropped from the route. A second dot, an empty id, an empty or
    // unknown environment and a foreign scheme each make the link invalid.
    const Case cases[] = {
        {u"varn://shop/list/?id=7"_s, true, u"shop"_s, VarnAppEnv::PROD, u"/list/"_s, u"{id: 7}"_s},
        {u"varn://shop.UAT"_s, true, u"shop"_s, VarnAppEnv::UAT},
        {u"varn://App.Uat/p/"_s, true, u"App"_s, VarnAppEnv::UAT, u"/p/"_s},
        {u"varn://app.uat/p/"_s, true, u"app"_s, VarnAppEnv::UAT, u"/p/"_s},
        {u"VARN://shop.dev/x#frag"_s, true, u"shop"_s, VarnAppEnv::DEV, u"/x"_s},
        {u"varn://shop.prod?a=1&b=two+words&c=%E4%B8%AD"_s,
         true,
         u"shop"_s,
         VarnAppEnv::PROD,
         {},
         u"{a: 1, b: two words, c: 中}"_s},
        {u"varn://app"_s, true, u"app"_s},
        {u"varn://a.b.c/x"_s, false},
        {u"varn://shop./x"_s, false},
        {u"varn://.uat/x"_s, false},
        {u"varn://shop.test/x"_s, false},
        {u"https://shop/x"_s, false},
        {u"varn:///x"_s, false},
        {u"not a link"_s, false},
        {u""_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        const auto link = VarnAppLink::parse(c.link);
        // Must stop the test on a mismatch, since the checks below read the parsed link. For an
        // invalid row the empty result is all there is to check.
        ASSERT_EQ(link.has_value(), c.valid);
        if (!link) continue;
        EXPECT_EQ(link->appId, c.appId);
        EXPECT_EQ(link->env, c.env);
        EXPECT_EQ(link->initialRoute, c.route);
        EXPECT_EQ(base::textForm(link->arguments), c.arguments);
    }
    // The id keeps its case and the environment is written in capitals, so "App.Uat" gives
    // "App_UAT" however the environment was typed.
    EXPECT_EQ(VarnAppLink::parse(u"varn://App.Uat/p/"_s)->cacheKey(), u"App_UAT"_s);
}

// The environment chooses the folder, and the id is added as the last part. Development has no
// download address, so the result is empty.
TEST(VarnAppLinkTest, DownloadAddresses) {
    platform::Settings s;
    // The base ends in a slash, and the expected addresses show that no second one is added.
    s.set(QString::fromLatin1(platform::keys::bucketBaseUrl), u"https://bucket.example/"_s);
    platform::installSettings(s);
    EXPECT_EQ(appShellGetAppDownUrl(u"shop"_s, VarnAppEnv::PROD), u"https://bucket.example/TqCPEAPP/shop"_s);
    EXPECT_EQ(appShellGetAppDownUrl(u"shop"_s, VarnAppEnv::UAT), u"https://bucket.example/TqCPEAPPDESGIN/shop"_s);
    EXPECT_EQ(appShellGetAppDownUrl(u"shop"_s, VarnAppEnv::DEV), QString());
    // The settings are shared by the whole process, so the address is taken out again for the
    // tests that follow.
    platform::installSettings(platform::Settings());
}

// Time and position are passed in as plain numbers, so the limits can be tested to the millisecond
// and the pixel without a clock or a window.
TEST(AppShellTapCounterTest, EightQuickReleasesInOnePlace) {
    struct Step {
        std::int64_t atMs;
        kit::Offset position{100, 100};
        // Sends a move of 6 pixels just before this release.
        bool dragBefore = false;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool opens;
    };
    // Releases start at 1000 ms, so quick(8) runs from 1000 to 3100. A gap of exactly 300 ms still
    // counts; 301 does not.
    auto quick = [](int n, std::int64_t gap = 300) {
        std::vector<Step> s;
        for (int i = 0; i < n; ++i)
            s.push_back({1000 + i * gap});
        return s;
    };
    std::vector<Step> pause = quick(8);
    pause[4].atMs += 1;
    // Shifting the later releases by the same millisecond leaves a single long gap: 1900 to 2201
    // is 301 ms, while all the others stay at 300. One slow step in the middle is enough to lose
    // the count.
    for (std::size_t i = 5; i < pause.size(); ++i)
        pause[i].atMs += 1;
    std::vector<Step> far = quick(8);
    far[3].position = {150, 100};
    std::vector<Step> near = quick(8);
    // At 49 pixels on both axes the straight distance is about 69, yet this still counts. So the
    // limit of 50 applies to each axis by itself.
    near[3].position = {149, 149};
    std::vector<Step> dragged = quick(8);
    dragged[5].dragBefore = true;
    const Case cases[] = {
        {"seven", quick(7), false},
        {"eight", quick(8), true},
        {"slow", quick(8, 301), false},
        {"a pause starts over", pause, false},
        {"50 pixels away starts over", far, false},
        {"within 50 pixels counts", near, true},
        {"a drag starts over", dragged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppShellTapCounter counter;
        bool opened = false;
        for (const Step& s : c.steps) {
            if (s.dragBefore) counter.move({0, 6});
            // The release stands on the left of the "or" so that it is carried out for every step;
            // the other way round, steps after the opening one would be skipped.
            opened = counter.release(s.position, s.atMs) || opened;
        }
        EXPECT_EQ(opened, c.opens);
    }
    // While the menu is open releases neither count nor reset; after it closes eight more are needed.
    AppShellTapCounter counter;
    // The eighth release opens the menu, and the counter stays busy until done() is called.
    for (const Step& s : quick(8))
        counter.release(s.position, s.atMs);
    EXPECT_TRUE(counter.busy());
    EXPECT_FALSE(counter.release({100, 100}, 4000));
    counter.done();
    bool again = false;
    // Seven releases from 5000 to 5060 ms are not enough. The one at 5070 is the eighth since
    // done(), which shows that the release made while busy was not carried over.
    for (int i = 0; i < 7; ++i)
        again = counter.release({100, 100}, 5000 + i * 10) || again;
    EXPECT_FALSE(again);
    EXPECT_TRUE(counter.release({100, 100}, 5070));
    // A small move leaves the count.
    counter.done();
    // A single release followed by a move of 5 pixels on each axis keeps the count at one, whereas
    // the drag in the table, 6 pixels, starts it over.
    counter.release({1, 1}, 9000);
    counter.move({5, -5});
    EXPECT_EQ(counter.count(), 1);
}

// Runs the whole shell in an offscreen window. The shell keeps its navigator key, settings and log
// in static places, so each test must leave them as it found them.
class Shell : public ::testing::Test {
protected:
    // Unmounts the shell before the settings it uses are replaced by empty ones.
    void TearDown() override {
        host.setRoot(kit::make<kit::SizedBox>());
        VarnSetting::install(VarnSetting());
        platform::installSettings(platform::Settings());
        TqNorm::clearPrintLog();
    }
    kit::WidgetRef shell(AppShellProps props = {}) {
        // Without routes of its own, a test gets three that print their name and arguments, so
        // "/home" opened with "x" shows "/home x". The lambda keeps only the pointer to the name,
        // which is a string literal and stays valid.
        if (props.routes.empty())
            for (const char* name : {"/init", "/login", "/home"})
                props.routes[QString::fromLatin1(name)] = [name](const Value& args) {
                    return kit::make<kit::Text>({.data = QString::fromLatin1(name) + u' ' + base::textForm(args)});
                };
        return AppShell::create(std::move(props));
    }
    // Every text in the tree, including those of routes lower in the stack, which is why the tests
    // with several routes use contains().
    QStringList texts() const {
        QStringList out;
        for (auto* e : host.findElementsOfType<kit::Text>())
            out << static_cast<const kit::Text&>(e->widget()).props.data;
        return out;
    }
    // Needs a mounted shell: the key may be null before that, and its state is read unchecked.
    kit::NavigatorState& root() { return *AppShell::appShellRootNavigatorKey->currentState(); }

    kit::OffscreenHost host{{400, 600}};
};

TEST_F(Shell, StartsAtInitInstallsTheSettingsAndForwardsHostMessages) {
    std::vector<QString> received;
    VarnSetting host_;
    host_.appid = u"host-app"_s;
    // Records whatever gets through to the host and gives a fixed answer, so a reply of "answered"
    // proves the message was passed on.
    host_.hostCallback = [&received](HostListen m) -> QCoro::Task<Value> {
        received.push_back(base::textForm(m.data));
        co_return Value(u"answered"_s);
    };
    int inits = 0;
    host.setRoot(shell({.setting = host_, .onInit = [&inits] { ++inits; }}));
    host.pumpAndSettle();
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(EngineStatics::rootNavigatorForApps);
    EXPECT_EQ(texts(), QStringList{u"/init null"_s});
    EXPECT_EQ(VarnSetting::varnSetting().appid, u"host-app"_s);

    // Drops what starting up may have logged, so that the checks below see only the messages sent
    // from here.
    TqNorm::clearPrintLog();
    // Taken from the installed settings rather than from host_, because the shell puts its own
    // handling in front of the host's callback. The badge message is answered with null there and
    // never reaches the host; the login message goes on to it and is logged on the way.
    auto& callback = VarnSetting::varnSetting().hostCallback;
    EXPECT_EQ(runTask(callback({json(R"({"msg":"AppShellNavBarUpdateBadges"})")})), Value());
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(TqNorm::printLogList()->empty()) << "the badge message is not logged";
    EXPECT_EQ(runTask(callback({json(R"({"msg":"wm_login","password":"secret1"})")})), Value(u"answered"_s));
    ASSERT_EQ(received.size(), 1u);
    const QString logged = base::textForm(TqNorm::printLogList()->front().log);
    EXPECT_TRUE(logged.startsWith(u"瓦恩应用请求宿主方法:"_s)) << logged.toStdString();
    EXPECT_FALSE(logged.contains(u"secret1"_s)) << "secrets never reach the log";
}

// With no locale set, the route starts with zh_CH. The builder asks for the locale through its
// context, so a switch must rebuild a route that is already on show.
TEST_F(Shell, ALocaleSwitchReachesTheShownRoute) {
    AppShellProps props;
    props.routes[u"/init"_s] = [](const Value&) {
        return kit::make<kit::Builder>({.builder = [](kit::BuildContext& context) {
            const auto locale = kit::Localizations::localeOf(context);
            return kit::make<kit::Text>({.data = locale ? locale->name() : u"none"_s});
        }});
    };
    host.setRoot(shell(std::move(props)));
    host.pumpAndSettle();
    EXPECT_EQ(texts(), QStringList{u"zh_CH"_s});
    VarnSetting::switchLocale({u"en"_s, u"US"_s});
    host.pumpAndSettle();
    EXPECT_EQ(texts(), QStringList{u"en_US"_s});
}

TEST_F(Shell, GoToReplacesOrStacksHostRoutes) {
    host.setRoot(shell());
    host.pumpAndSettle();
    root().pushNamed(u"/login"_s);
    host.pumpAndSettle();
    ASSERT_EQ(root().routes().size(), 2u);
    // By default the whole stack is replaced: "/init" and "/login" both go and "/home" is left
    // alone. Passing false as the third argument puts the new route on top instead.
    AppShell::appShellGoTo(u"/home"_s, Value(u"x"_s));
    host.pumpAndSettle();
    ASSERT_EQ(root().routes().size(), 1u);
    EXPECT_EQ(root().currentRoute()->settings().name, u"/home"_s);
    EXPECT_TRUE(texts().contains(u"/home x"_s));
    AppShell::appShellGoTo(u"/login"_s, {}, false);
    host.pumpAndSettle();
    EXPECT_EQ(root().routes().size(), 2u);
    // An unknown name is reported through the returned task, so the test has to run the task to
    // see the error.
    EXPECT_THROW(runTask(AppShell::appShellGoTo(u"/nowhere"_s)), kit::NavigatorError);
}

TEST_F(Shell, PushOpenAppNeedsTheRootNavigator) {
    // Puts the shell in the state it has before it is first mounted. Creating and mounting it
    // later supplies a new key, so the second half of the test can use root().
    AppShell::appShellRootNavigatorKey.reset();
    try {
        runTask(AppShell::appShellPushOpenApp(u"varn://shop"_s));
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "appShell的根路由没有检测到context");
    }
    host.setRoot(shell());
    host.pumpAndSettle();
    // Two dots make the link invalid. A route is pushed all the same, and it has no name and shows
    // the message in place of an application.
    AppShell::appShellPushOpenApp(u"varn://a.b.c"_s);
    host.pumpAndSettle();
    EXPECT_EQ(root().routes().size(), 2u);
    EXPECT_TRUE(root().currentRoute()->settings().name.isEmpty());
    EXPECT_TRUE(texts().contains(u"无效的瓦恩应用链接"_s));
}

TEST_F(Shell, BackClosesTheApplicationsTopPageThenTheApplication) {
    VarnAppRunCache::put(u"twoPages_PROD"_s, json(fixture("../apps/two-pages.json").constData()));
    std::shared_ptr<AppT> opened;
    // Catches the application as it loads. The lambda refers to a local variable, so the former
    // listener is put back as soon as loading is over.
    const auto previous = setAppLoadListener([&opened](const AppLoadOutcome& o) { opened = o.app; });
    host.setRoot(shell());
    host.pumpAndSettle();
    AppShell::appShellPushOpenApp(u"varn://twoPages"_s, Value(json(R"({"id":1})")));
    host.pumpAndSettle();
    setAppLoadListener(previous);
    ASSERT_TRUE(opened);
    EXPECT_EQ(base::textForm(opened->initialParams), u"{id: 1}"_s);
    // Valid only while the application is mounted, so it is not touched after the second back
    // request.
    auto& inner = *opened->navigatorKey->currentState();
    inner.pushNamed(u"/second/"_s);
    host.pumpAndSettle();
    ASSERT_EQ(inner.routes().size(), 2u);
    // The request is made to the outer navigator but closes a page in the inner one: the
    // application goes from two pages to one while the shell keeps its two routes.
    EXPECT_TRUE(runTask(root().handleBack()));
    host.pumpAndSettle();
    EXPECT_EQ(inner.routes().size(), 1u);
    EXPECT_EQ(root().routes().size(), 2u);
    EXPECT_TRUE(runTask(root().handleBack()));
    host.pumpAndSettle();
    EXPECT_EQ(root().routes().size(), 1u) << "on its first page back leaves the application";
    EXPECT_EQ(opened->rootContext, nullptr);
    // The cache outlives the shell, so the document is removed for later tests.
    VarnAppRunCache::clear();
}

TEST_F(Shell, TheDeveloperMenuOpensOnlyWhenTheSettingAllowsIt) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        platform::Settings s;
        // Leaving the setting out altogether is the case that forbids the menu.
        if (allowed) s.set(QString::fromLatin1(platform::keys::developerMenu), u"true"_s);
        platform::installSettings(s);
        int menus = 0;
        host.setRoot(shell({.onShowBottomMenu = [&menus](kit::BuildContext&) -> QCoro::Task<void> {
            ++menus;
            co_return;
        }}));
        host.pumpAndSettle();
        // Eight taps in one place, 100 ms apart, lie well within the counter's limits, so when no
        // menu opens the setting is the reason.
        for (int i = 0; i < 8; ++i) {
            host.tap({200, 300});
            host.pump(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(menus, allowed ? 1 : 0);
        // Unmounts this shell before the next pass installs other settings.
        host.setRoot(kit::make<kit::SizedBox>());
    }
}

TEST_F(Shell, LifecycleChangesReachTheHost) {
    std::vector<kit::AppLifecycleState> seen;
    host.setRoot(shell({.onLifecycleChange = [&seen](kit::AppLifecycleState s) { seen.push_back(s); }}));
    kit::AppLifecycle::report(kit::AppLifecycleState::paused);
    kit::AppLifecycle::report(kit::AppLifecycleState::resumed);
    // Once the shell is gone, reports must no longer reach its callback, so the two below are not
    // in the expected list. The last one also leaves the process resumed for later tests.
    host.setRoot(kit::make<kit::SizedBox>());
    kit::AppLifecycle::report(kit::AppLifecycleState::inactive);
    kit::AppLifecycle::report(kit::AppLifecycleState::resumed);
    EXPECT_EQ(seen, (std::vector{kit::AppLifecycleState::paused, kit::AppLifecycleState::resumed}));
}

} // namespace
