// The client's start against the local stand-in: the init page signs in from stored entries and goes to "/home",
// asks for sign-in when nothing is stored, and a sign-out comes back to "/home" through "/reLogin".
#include "host/HostStart.h"
#include "AppDriver.h"
#include "SignInSupport.h"
#include "StandIn.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/TqConfig.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/qoapplication/QoApp.h"
#include "host/router/HostPages.h"
#include "host/services/QoHttp.h"
#include "host/services/QoMenu.h"
#include "host/services/QoPlatform.h"
#include "host/services/QoStorage.h"
#include "host/services/QoUser.h"
#include "host/services/QoVarn.h"
#include "kit/app/AppLifecycle.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/Navigator.h"
#include "kit/rendering/RenderObject.h"
#include "kit/text/FontLibrary.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Image.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/CommandRunner.h"
#include "platform/Settings.h"
#include "support/Fixtures.h"

#include "support/RunTask.h"
#include "support/ShownTexts.h"
#include "support/SpinUntil.h"
#include <QtCore/QFile>

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

namespace {

// Mounts the client in an offscreen host and follows it frame by frame through sign-in, guide,
// home, sign-out and update. SetUp starts the local server, points the settings at it and runs
// hostStart, but leaves mounting to the test, which can first store a sign-in or swap a service.
// Tests then pump until a route, a text or a service's state shows that the work is done.
// Applications are answered with wm_exit messages or, in AccountFlow, driven through their
// components. The state is largely process-wide, so TearDown unmounts the client before it resets
// the statics and stops the server.
class HostStart : public ::testing::Test {
protected:
    void SetUp() override {
        server = hosttest::startStandIn();
        ASSERT_TRUE(server);
        platform::Settings s = hosttest::standInSettings(
            *server, {platform::keys::apiLocal, platform::keys::accountProduction, platform::keys::merchantProduction});
        s.set(QString::fromLatin1(platform::keys::bucketBaseUrl), server->baseUrl() + u'/');
        platform::installSettings(s);
        // The locator and the run cache outlive a test within one process, so both are emptied
        // before the client starts.
        ServiceLocator::reset();
        VarnAppRunCache::clear();
        previousSink = VarnToast::setSink([this](const ToastRequest& t) { toasts << t.text; });
        store = std::make_unique<platform::BoxStore>(data.path());
        // Runs the start to its end but keeps just the widget. The init page begins its work when
        // the test mounts it.
        root = runTask(hostStart(store.get(), 2));
        ASSERT_TRUE(EngineStatics::appCache);
    }
    void TearDown() override {
        // Replacing the root takes the client's pages down while the services and the server they
        // use still exist.
        host.setRoot(kit::make<kit::SizedBox>());
        VarnToast::setSink(previousSink);
        hosttest::resetHostStatics();
        server->stop();
    }
    // Call this after SetUp and before mounting root. The organization entry "admin_3" with 345 is
    // what later shows up as the organization key "admin" and the user id 345.
    void storeSignIn() {
        hosttest::storeSignInEntries(
            Value::map({{u"loginType"_s, 1}, {u"organization"_s, Value::map({{u"admin_3"_s, 345}})}}));
    }
    // Gives an empty name while no navigator or route exists, so it can be polled from the first
    // frame on.
    QString currentRoute() const {
        auto* navigator =
            AppShell::appShellRootNavigatorKey ? AppShell::appShellRootNavigatorKey->currentState() : nullptr;
        if (!navigator || !navigator->currentRoute()) return {};
        return navigator->currentRoute()->settings().name;
    }
    // Pumps a 16 ms frame between checks and returns whether the condition came true, so callers
    // have to assert on the result.
    bool pumpUntil(const std::function<bool()>& done) {
        return testsupport::spinUntil(done, [this] { host.pump(std::chrono::milliseconds(16)); });
    }
    // Matches the whole text, not a part of it, and gives the first hit or null. Look the element
    // up again after pumping, as a rebuild may replace it.
    kit::Element* findText(const QString& text) const {
        for (const auto& t : testsupport::shownTexts(host))
            if (t.data == text) return t.element;
        return nullptr;
    }
    QStringList shownTexts() const {
        QStringList out;
        for (const auto& t : testsupport::shownTexts(host))
            out << t.data;
        return out;
    }
    // Maps the text's box into root coordinates and taps its centre: a box from (100, 40) to (180,
    // 60) is tapped at (140, 50). A failed assertion here leaves just this helper, and the test
    // itself goes on.
    void tapText(const QString& text) {
        kit::Element* e = findText(text);
        ASSERT_TRUE(e) << text.toStdString();
        auto* box = dynamic_cast<kit::RenderBox*>(e->findRenderObject());
        ASSERT_TRUE(box);
        const kit::Rect r = box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size()));
        host.tap({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // Home counts as loaded while its application is alive. A test that signs out from home
    // therefore resets homeApp first, or the wait would be met by the old home.
    bool homeLoaded() const {
        const auto* varn = ServiceLocator::find<QoVarn>();
        return varn && !varn->homeApp.expired();
    }

    // Comes before the store so that the folder is still there when the store is destroyed.
    QTemporaryDir data;
    std::unique_ptr<platform::BoxStore> store;
    std::unique_ptr<devserver::DevServer> server;
    kit::OffscreenHost host{{800, 600}};
    kit::WidgetRef root;
    QStringList toasts;
    VarnToast::Sink previousSink;
};

TEST_F(HostStart, StoredSignInGoesStraightHome) {
    storeSignIn();
    host.setRoot(root);
    ASSERT_TRUE(pumpUntil([&] { return homeLoaded(); })) << currentRoute().toStdString();
    EXPECT_EQ(currentRoute(), u"/home"_s);
    auto* navigator = AppShell::appShellRootNavigatorKey->currentState();
    // A single route means the init page was replaced and not covered, so there is nothing to go
    // back to.
    EXPECT_EQ(navigator->routes().size(), 1u);
    // The pointer form of any_cast gives null for another type instead of throwing, which the next
    // line turns into a plain failure.
    const auto* arguments = std::any_cast<Value>(&navigator->currentRoute()->settings().arguments);
    ASSERT_TRUE(arguments);
    EXPECT_EQ(arguments->get(u"initNavName"), Value(u"首页"_s));
    // The part of "admin_3" before the underscore.
    EXPECT_EQ(arguments->get(u"organizationKey"), Value(u"admin"_s));
    QoUser& user = QoUser::it();
    // The token for requests comes from the server and is also written to storage. It is not the
    // sign-in's own access token, which is checked further down.
    EXPECT_EQ(user.token, u"standin-organization-token"_s);
    EXPECT_EQ(QoStorage::it().getString(u"token"_s), u"standin-organization-token"_s);
    EXPECT_EQ(TqConfig::organizationUserId(), std::optional<std::int64_t>(345));
    // The store with id 0 is dropped.
    EXPECT_EQ(user.stores.asList()->size(), 1);
    // The glyph map's code is hexadecimal: 0xe600 is 58880.
    EXPECT_EQ(QoMenu::it().iconCodes[u"e600"_s], 58880);
    // The engine reads the sign-in through the settings the init callback set.
    EXPECT_EQ(VarnSetting::varnSetting().getAccessToken(), std::optional<QString>(u"at-1"_s));
    EXPECT_EQ(VarnSetting::varnSetting().appid, u"10000000001"_s);
    EXPECT_FALSE(toasts.contains(u"图标资源加载失败"_s)) << toasts.join(u"; "_s).toStdString();
}

// The home asks for the recent entries when it shows (at once, and again once its tips play, as the menu's history
// may come after the load) and when it shows again after an entry opened from the menu has closed, not on a timer:
// the log gains no line of it while the home stands, and the line names the entry once the entry's application has
// gone.
TEST_F(HostStart, HomeAsksForRecentEntriesWhenShownAgain) {
    // Adds each matching entry's num instead of counting entries, so an entry that stands for
    // several lines counts for all of them.
    const auto logged = [](const QString& what) {
        std::int64_t n = 0;
        if (const TqNorm::LogList logs = TqNorm::printLogList())
            for (const Log& l : *logs)
                if (base::textForm(l.log).contains(what)) n += l.num;
        return n;
    };
    const auto asked = [&] { return logged(u"wm_user_history"_s); };
    // The asks logged after the first play of the tips.
    const auto askedAfterTips = [] {
        std::int64_t n = 0;
        // Stays true from the first play onwards, so asks logged earlier are left out of the sum.
        bool played = false;
        if (const TqNorm::LogList logs = TqNorm::printLogList())
            for (const Log& l : *logs) {
                const QString text = base::textForm(l.log);
                played = played || text.contains(u"wm_app_center_play_animation"_s);
                if (played && text.contains(u"wm_user_history"_s)) n += l.num;
            }
        return n;
    };
    // Gives the whole line, prefix included, or an empty string while the home does not show it.
    const auto recentLine = [this] {
        for (const QString& t : shownTexts())
            if (t.startsWith(u"最近使用："_s)) return t;
        return QString();
    };
    storeSignIn();
    host.setRoot(root);
    // Waits for the ask that follows the tips as well; a count taken before it would still grow by
    // one and fail the check for a quiet home.
    ASSERT_TRUE(pumpUntil([&] { return homeLoaded() && !recentLine().isEmpty() && askedAfterTips() > 0; }))
        << currentRoute().toStdString();
    const std::int64_t first = asked();
    // 300 frames of 16 ms are 4.8 seconds of frame time, room for a repeating timer to show itself
    // in the log.
    for (int frame = 0; frame < 300; ++frame)
        host.pump(std::chrono::milliseconds(16));
    EXPECT_EQ(asked(), first) << "asked again while the home stood still";

    MenuItemRef card;
    for (const auto& [id, item] : QoMenu::it().menuMap)
        if (item->text == u"会员卡"_s) card = item;
    ASSERT_TRUE(card);
    bool closed = false;
    // The values are passed as parameters, not captured: parameters are copied into the
    // coroutine's frame, while captures would go with the temporary lambda at the first
    // suspension. The flag is a local of the test, which therefore waits for it before returning.
    TqNorm::spawn([](MenuItemRef item, bool* closed) -> QCoro::Task<void> {
        co_await QoMenu::it().menuSelect(item);
        *closed = true;
    }(card, &closed));
    ASSERT_TRUE(pumpUntil([&] { return currentRoute() != u"/home"_s || findText(u"提交开卡"_s); }));
    ASSERT_TRUE(pumpUntil([&] { return findText(u"提交开卡"_s) != nullptr; }));
    // With the entry still open, the line must not name it yet; the refresh belongs to the entry's
    // closing.
    EXPECT_FALSE(recentLine().startsWith(u"最近使用：  会员卡"_s)) << recentLine().toStdString();
    // Closing the entry's page is what lets menuSelect return and the flag become true.
    AppShell::appShellRootNavigatorKey->currentState()->pop();
    ASSERT_TRUE(pumpUntil([&] { return closed && recentLine().startsWith(u"最近使用：  会员卡"_s); }))
        << recentLine().toStdString();
    // Coming back to home costs exactly one more ask.
    EXPECT_EQ(asked(), first + 1);

    // Signed in again, the home names the entry the stand-in kept, though the menu's history comes after the load.
    ServiceLocator::get<QoVarn>().homeApp.reset();
    bool again = false;
    TqNorm::spawn([](bool* again) -> QCoro::Task<void> {
        co_await QoUser::it().logout(false, false);
        *again = true;
    }(&again));
    EXPECT_TRUE(pumpUntil([&] { return again && homeLoaded() && recentLine().startsWith(u"最近使用：  会员卡"_s); }))
        << recentLine().toStdString();
}

TEST_F(HostStart, PausedHomeStopsTheWebApplicationServer) {
    storeSignIn();
    host.setRoot(root);
    ASSERT_TRUE(pumpUntil([&] { return homeLoaded(); })) << currentRoute().toStdString();
    // Starts from a fresh instance whose files go into the test's own folder and vanish with it.
    QoApp::reset();
    QoApp::it().root = data.filePath(u"qoapp"_s);
    QoApp::it().startService();
    ASSERT_TRUE(QoApp::it().running());
    kit::AppLifecycle::report(kit::AppLifecycleState::paused);
    // The server does not have to be down when the report returns, so the test pumps until it is.
    EXPECT_TRUE(pumpUntil([&] { return !QoApp::it().running(); }));
    // The lifecycle state is shared by the process; left at paused, it would carry over into the
    // next test.
    kit::AppLifecycle::report(kit::AppLifecycleState::resumed);
    QoApp::reset();
}

TEST_F(HostStart, NothingStoredOpensTheSignInApplication) {
    host.setRoot(root);
    ASSERT_TRUE(pumpUntil([&] { return currentRoute() == u"/login"_s; })) << currentRoute().toStdString();
    auto* navigator = AppShell::appShellRootNavigatorKey->currentState();
    // The sign-in page is pushed over the init page, which stays below and waits for its result.
    ASSERT_EQ(navigator->routes().size(), 2u);
    EXPECT_EQ(navigator->routes().front()->settings().name, u"/init"_s);
    // The sign-in page refuses going back; only its application closes it with a result.
    runTask(navigator->maybePop());
    EXPECT_EQ(currentRoute(), u"/login"_s);
    // The sign-in application answers through wm_exit; then the guide is asked for.
    runTask(QoVarn::it().varnCallback(
        {Value::map({{u"msg"_s, u"wm_exit"_s}, {u"data"_s, Value::map({{u"access_token"_s, u"at-2"_s}})}})}));
    ASSERT_TRUE(pumpUntil([&] { return currentRoute() == u"/welcome"_s; })) << currentRoute().toStdString();
    EXPECT_TRUE(EngineStatics::appCache->contains(QoUser::tqInfoKey()));
    // The guide's answer picks the identity: "merchant_12" gives the organization key "merchant".
    runTask(QoVarn::it().varnCallback({Value::map(
        {{u"msg"_s, u"wm_exit"_s},
         {u"data"_s, Value::map({{u"loginType"_s, 0}, {u"organization"_s, Value::map({{u"merchant_12"_s, 12}})}})}})}));
    ASSERT_TRUE(pumpUntil([&] { return homeLoaded(); })) << currentRoute().toStdString();
    EXPECT_EQ(TqConfig::organizationKey(), std::optional<QString>(u"merchant"_s));
}

TEST_F(HostStart, SignOutSignsInAgainThroughReLogin) {
    storeSignIn();
    host.setRoot(root);
    ASSERT_TRUE(pumpUntil([&] { return homeLoaded(); }));
    // Without this the wait below would be satisfied at once by the home that is being left.
    ServiceLocator::get<QoVarn>().homeApp.reset();
    bool done = false;
    TqNorm::spawn([](bool* done) -> QCoro::Task<void> {
        co_await QoUser::it().logout(false, false);
        *done = true;
    }(&done));
    // The flag is already set when spawn returns, before a single frame is pumped, so other code
    // can see that a sign-out is under way.
    EXPECT_TRUE(QoUser::it().loggingOut);
    ASSERT_TRUE(pumpUntil([&] { return done && homeLoaded(); })) << currentRoute().toStdString();
    EXPECT_FALSE(QoUser::it().loggingOut);
    EXPECT_EQ(currentRoute(), u"/home"_s);
    // Neither the old home nor the "/reLogin" page is left under the new home.
    EXPECT_EQ(AppShell::appShellRootNavigatorKey->currentState()->routes().size(), 1u);
}

TEST_F(HostStart, IconFontFallsBackQuietlyAndTipsOnABrokenGlyphMap) {
    // An unreachable bucket falls back to the built-in map and font without a tip. A bucket that
    // answers with something other than JSON shows the tip and leaves the code table empty.
    const struct {
        const char* name;
        QString bucket;
        bool tip;
        bool builtIn;
    } cases[] = {{"unreachable", u"http://127.0.0.1:1/"_s, false, true},
                 {"not JSON", server->baseUrl() + u"/badicons/"_s, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the installed settings so that the bucket address is the one thing that
        // changes.
        platform::Settings s = platform::settings();
        s.set(QString::fromLatin1(platform::keys::bucketBaseUrl), c.bucket);
        platform::installSettings(s);
        toasts.clear();
        // Codes left from an earlier load would hide the outcome of this one, most of all in the
        // case that expects an empty table.
        QoMenu::it().iconCodes.clear();
        runTask(QoFontsLoader::init());
        EXPECT_EQ(toasts.contains(u"图标资源加载失败"_s), c.tip) << toasts.join(u"; "_s).toStdString();
        if (c.builtIn) {
            // The built-in glyph map and font: a menu tile's code draws a glyph of the icon font.
            EXPECT_EQ(QoMenu::it().iconCodes[u"e600"_s], 58880);
            ASSERT_TRUE(QFontDatabase::families().contains(u"tqicons"_s));
            // The same code as 58880 above, written in hexadecimal.
            EXPECT_TRUE(QFontMetrics(QFont(u"tqicons"_s)).inFont(QChar(0xe600)));
        } else {
            EXPECT_TRUE(QoMenu::it().iconCodes.empty());
        }
    }
}

TEST_F(HostStart, RequestsCarryTheTokenAndPagingKeysTheCallerLeftOut) {
    QoUser::it().token = u"user-token"_s;
    QoHttp& http = QoHttp::it();
    const auto params = [](const Value& echo) { return echo.get(u"params"); };
    // The server sends back what it received. The caller's per_page of 5 wins over the option's
    // 20, while current_page, which the caller left out, is filled in from the option as 2.
    Value echo = runTask(http.get(u"echo"_s, Value::map({{u"per_page"_s, 5}}), {.currentPage = 2, .perPage = 20}));
    EXPECT_EQ(echo.get(u"method"), Value(u"GET"_s));
    EXPECT_EQ(params(echo).get(u"paginate_type").toString(), u"1"_s);
    EXPECT_EQ(params(echo).get(u"current_page").toString(), u"2"_s);
    EXPECT_EQ(params(echo).get(u"per_page").toString(), u"5"_s);
    EXPECT_EQ(params(echo).get(u"token").toString(), u"user-token"_s);

    // Asking for all entries leaves the paging type out, and a token given by the caller is not
    // overwritten by the user's.
    echo = runTask(http.get(u"echo"_s, Value::map({{u"token"_s, u"own"_s}}), {.paginateType = EPaginateType::all}));
    EXPECT_TRUE(params(echo).get(u"paginate_type").isNull());
    EXPECT_EQ(params(echo).get(u"token").toString(), u"own"_s);

    // A DELETE without a body still declares JSON as its content type.
    echo = runTask(http.del(u"echo"_s, 7, Value(), false));
    EXPECT_EQ(echo.get(u"method"), Value(u"DELETE"_s));
    EXPECT_EQ(echo.get(u"headers").get(u"content-type").toString(), u"application/json"_s);

    // The shell's init callback fills the table; here it is not mounted.
    QoVarn::it().varnRegisterCallback();
    // The message's method is given in lower case and reaches the server as POST, its address
    // being relative to the API like those above.
    echo = runTask(QoVarn::it().varnCallback({Value::map({{u"msg"_s, u"wm_request"_s},
                                                          {u"method"_s, u"post"_s},
                                                          {u"url"_s, u"echo"_s},
                                                          {u"data"_s, Value::map({{u"a"_s, 1}})},
                                                          {u"showloading"_s, false}})}));
    EXPECT_EQ(echo.get(u"method"), Value(u"POST"_s));
    // Compared as text, so it does not matter whether the number comes back as a number or as a
    // string.
    EXPECT_EQ(base::textForm(params(echo).get(u"a")), u"1"_s);
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u"; "_s).toStdString();
}

TEST_F(HostStart, DeveloperMenuOffersItsFourEntries) {
    storeSignIn();
    host.setRoot(root);
    ASSERT_TRUE(pumpUntil([&] { return homeLoaded(); }));
    auto* navigator = AppShell::appShellRootNavigatorKey->currentState();
    bool closed = false;
    // Spawned and not awaited, because the menu's coroutine ends only once a choice is made, and
    // the test has to pump and tap before that.
    TqNorm::spawn([](kit::BuildContext& context, bool* closed) -> QCoro::Task<void> {
        co_await showBottomMenu(context);
        *closed = true;
    }(navigator->context(), &closed));
    const QString cache = u"禁止应用缓存[已关闭]"_s;
    ASSERT_TRUE(pumpUntil([&] { return findText(cache) != nullptr; }));
    // The tap position is computed from the current layout, so the menu has to stop moving first.
    host.pumpAndSettle();
    for (const QString& label : {u"打开日志"_s, u"进入测试环境"_s})
        EXPECT_TRUE(findText(label)) << label.toStdString();
    tapText(cache);
    // Waits for the menu's coroutine to end, by which time the choice has been carried out and its
    // effects can be checked.
    ASSERT_TRUE(pumpUntil([&] { return closed; }));
    EXPECT_TRUE(TqConfig::appJumpsAlwaysReload());
    EXPECT_TRUE(toasts.contains(u"[禁止应用缓存]已开启"_s));
}

TEST_F(HostStart, AnExpiredSignInSignsOutOnceAndLoopsUntilASignInSucceeds) {
    storeSignIn();
    host.setRoot(root);
    ASSERT_TRUE(pumpUntil([&] { return homeLoaded(); }));
    int answered = 0;
    // Two requests meet the expired sign-in at about the same time; the single toast counted below
    // shows that they share one sign-out.
    for (int i = 0; i < 2; ++i)
        TqNorm::spawn([](int* answered) -> QCoro::Task<void> {
            // The call returns to its caller although nobody has signed in again, so a caller is
            // not held up by the sign-out.
            co_await QoHttp::it().get(u"expired"_s);
            ++*answered;
        }(&answered));
    // The wrapper answers at once and hands the sign-out to the handler.
    ASSERT_TRUE(pumpUntil([&] { return answered == 2 && currentRoute() == u"/login"_s; }))
        << currentRoute().toStdString();
    EXPECT_EQ(toasts.count(u"登录信息已失效，正在进行的请求被迫中断，请重新登录。"_s), 1);
    EXPECT_FALSE(EngineStatics::appCache->contains(QoUser::tqInfoKey()));
    // The sign-out lasts until a sign-in succeeds, so the flag is still set on the sign-in page.
    EXPECT_TRUE(QoUser::it().loggingOut);

    // The sign-in application closes without an answer: the re-sign-in page offers to try again.
    runTask(QoVarn::it().varnCallback({Value::map({{u"msg"_s, u"wm_exit"_s}})}));
    ASSERT_TRUE(pumpUntil([&] { return findText(u"登录失败！继续尝试？"_s) != nullptr; }));
    EXPECT_EQ(currentRoute(), u"/reLogin"_s);
    host.pumpAndSettle();
    tapText(u"登录失败！继续尝试？"_s);
    // The retry opens the sign-in application again; the loop continues from here with a real
    // answer.
    ASSERT_TRUE(pumpUntil([&] { return currentRoute() == u"/login"_s; })) << currentRoute().toStdString();
    runTask(QoVarn::it().varnCallback(
        {Value::map({{u"msg"_s, u"wm_exit"_s}, {u"data"_s, Value::map({{u"access_token"_s, u"at-3"_s}})}})}));
    ASSERT_TRUE(pumpUntil([&] { return currentRoute() == u"/welcome"_s; })) << currentRoute().toStdString();
    runTask(QoVarn::it().varnCallback({Value::map(
        {{u"msg"_s, u"wm_exit"_s},
         {u"data"_s, Value::map({{u"loginType"_s, 2}, {u"organization"_s, Value::map({{u"admin_3"_s, 345}})}})}})}));
    // Waits for the flag too, since home may be loaded before the sign-out has finished.
    ASSERT_TRUE(pumpUntil([&] { return homeLoaded() && !QoUser::it().loggingOut; })) << currentRoute().toStdString();
    EXPECT_EQ(currentRoute(), u"/home"_s);
}

TEST_F(HostStart, ASignOutWaitingOnAReSignInPageThatGoesEndsWithIt) {
    storeSignIn();
    host.setRoot(root);
    ASSERT_TRUE(pumpUntil([&] { return homeLoaded(); }));
    bool done = false;
    TqNorm::spawn([](bool* done) -> QCoro::Task<void> {
        co_await QoUser::it().logout(true, true);
        *done = true;
    }(&done));
    ASSERT_TRUE(pumpUntil([&] { return currentRoute() == u"/login"_s; })) << currentRoute().toStdString();
    // Closing without an answer brings the sign-out to the retry panel, where it waits for a press
    // that will not come.
    runTask(QoVarn::it().varnCallback({Value::map({{u"msg"_s, u"wm_exit"_s}})}));
    ASSERT_TRUE(pumpUntil([&] { return findText(u"登录失败！继续尝试？"_s) != nullptr; }));
    // The client's window goes with the retry panel waiting for a press.
    host.setRoot(kit::make<kit::SizedBox>());
    EXPECT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_FALSE(QoUser::it().loggingOut);
}

TEST(GeneralBufferViewTest, LoadRunsOnceAfterTheFirstFrameAndShowsItsStates) {
    kit::OffscreenHost host({800, 600});
    int loads = 0;
    BufferRebuild rebuild;
    // Keeps the rebuild callback and returns at once, so the test can change the page's state from
    // outside whenever it wants.
    host.setRoot(kit::make<GeneralBufferView>({.load = [&](BufferRebuild r) -> QCoro::Task<void> {
        ++loads;
        rebuild = std::move(r);
        co_return;
    }}));
    // Mounting alone must not start the load.
    EXPECT_EQ(loads, 0);
    // Runs Qt's event loop for 10 ms so that posted or timed work gets its turn before the next
    // frame is pumped.
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
    host.pump(std::chrono::milliseconds(16));
    ASSERT_EQ(loads, 1);
    const auto texts = [&] {
        QStringList out;
        for (auto* e : host.findElementsOfType<kit::Text>())
            out << static_cast<const kit::Text&>(e->widget()).props.data;
        return out;
    };
    // The function changes the view's state, and the new content shows with the next frame.
    rebuild([](GeneralBufferViewState& s) { s.message = u"正在初始化应用..."_s; });
    host.pump(std::chrono::milliseconds(16));
    EXPECT_TRUE(texts().contains(u"正在初始化应用..."_s));
    // The replacement takes the place of the status: both of its choices appear and the message
    // set before is gone.
    rebuild([](GeneralBufferViewState& s) { s.replacement = WLogin([] {}, [] {}); });
    host.pump(std::chrono::milliseconds(16));
    EXPECT_TRUE(texts().contains(u"登录失败！继续尝试？"_s));
    EXPECT_TRUE(texts().contains(u"清空本地信息重试"_s));
    EXPECT_FALSE(texts().contains(u"正在初始化应用..."_s));
    // Rebuilding the view twice has not started the load a second time.
    EXPECT_EQ(loads, 1);
}

TEST(GeneralBufferViewTest, TheSplashShowsTheLogoPictureAboveTheStatus) {
    kit::OffscreenHost host({800, 600});
    // A load that finishes without touching the state leaves the splash as it first looks.
    host.setRoot(kit::make<GeneralBufferView>({.load = [](BufferRebuild) -> QCoro::Task<void> { co_return; }}));
    host.pump();
    EXPECT_EQ(host.findElementsOfType<kit::Image>().size(), 1u);
    EXPECT_TRUE(host.findElementsOfType<kit::Text>().empty()) << "no text in the logo's place";
    // The logo is white on the page's blue; nothing else above the status is.
    const auto whiteAbove = [&] {
        const QImage shot = host.image();
        int white = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < shot.width(); ++x)
                white += QColor(shot.pixel(x, y)).lightness() > 240;
        return white;
    };
    // The picture may decode after the first frame, so the count is polled. 2000 pixels are under
    // one percent of the 800 by 300 area, so a small logo passes while a few stray pixels do not.
    EXPECT_TRUE(testsupport::spinUntil([&] { return whiteAbove() > 2000; }, [&] { host.pump(); }))
        << "the logo picture decodes and shows";
    EXPECT_TRUE(host.errors().empty());
    host.image().save(QDir::temp().filePath(u"host_splash.png"_s));
}

TEST_F(HostStart, ANewerVersionIsDownloadedAndInstalledInsteadOfGoingHome) {
    storeSignIn();
    QTemporaryDir program;
    auto runner = std::make_shared<platform::RecordingRunner>();
    // Replaces the platform service before the root is mounted, so the init page asks this one for
    // updates. Its program folder is temporary and its runner records commands instead of starting
    // them.
    ServiceLocator::put(std::make_shared<QoPlatform>(
        std::make_unique<QoPlatformWindowsImp>(UpdateTarget{.updateBase = server->baseUrl() + u"/update-newer/"_s,
                                                            .programFolder = program.path(),
                                                            .programFile = u"varn-client"_s,
                                                            .pid = 1,
                                                            .runner = runner})));
    std::vector<int> exits;
    // Installing ends the program, so the exit is recorded here; the real one would stop the test
    // run.
    auto previousExit = std::exchange(hostExit(), [&exits](int code) { exits.push_back(code); });
    host.setRoot(root);
    // The install button takes the place of the status text.
    EXPECT_TRUE(pumpUntil([&] { return findText(u"若没有自动安装,点我去安装。"_s) && !exits.empty(); }))
        << shownTexts().join(u'|').toStdString();
    // Restored before the assertions, one of which can leave the test early, since the recorder
    // refers to a local vector.
    hostExit() = previousExit;
    EXPECT_NE(currentRoute(), u"/home"_s);
    // The download is named after the offered version, 6.0.8, which is newer than the client's own
    // 6.0.7.
    EXPECT_TRUE(QFile::exists(program.path() + u"/6.0.8.zip"_s));
    ASSERT_EQ(runner->calls.size(), 1u);
    // The installation is one command: the shell runs the update script from the program folder,
    // and the client then exits with code 0.
    EXPECT_EQ(runner->calls[0].program, u"/bin/sh"_s);
    EXPECT_EQ(runner->calls[0].arguments.value(0), program.path() + u"/update.sh"_s);
    EXPECT_EQ(exits, std::vector<int>{0});
}

} // namespace

namespace {

// The account flows as a user meets them: the stand-in's sign-in and guide applications are driven with taps and
// typing, and the host's pages come and go on the root navigator.
class AccountFlow : public HostStart {
protected:
    void SetUp() override {
        HostStart::SetUp();
        // Records applications as they load. An outcome that carries no application is skipped.
        previousListener = setAppLoadListener([this](const AppLoadOutcome& o) {
            if (o.app) shownApps.push_back(o.app);
        });
    }
    void TearDown() override {
        // The listener captures this fixture, so it is taken out before the base class tears the
        // client down.
        setAppLoadListener(previousListener);
        HostStart::TearDown();
    }
    // Writes the sign-in and the guide's answer as JSON text, the form in which stored reads them
    // back. Like storeSignIn, it has to run before the root is mounted.
    void storeAccount(const Value& signIn, const Value& guide) {
        auto& box = *EngineStatics::appCache;
        ASSERT_TRUE(box.put(QoUser::tqInfoKey(), base::jsonEncode(signIn)).ok);
        ASSERT_TRUE(box.put(QoUser::guideInfoKey(), base::jsonEncode(guide)).ok);
    }
    static Value adminSignIn() { return Value::map({{u"access_token"_s, u"at-admin"_s}, {u"id"_s, u"tm-admin"_s}}); }
    // guideOf(1, "admin_3", 345) gives loginType 1, an organization map with the one entry
    // admin_3: 345, and a null info.
    static Value guideOf(std::int64_t loginType, const QString& organization, std::int64_t id, Value info = {}) {
        return Value::map({{u"loginType"_s, loginType},
                           {u"organization"_s, Value::map({{organization, id}})},
                           {u"info"_s, std::move(info)}});
    }
    // Gives null for a key that is missing or holds no text, so a lookup on the result fails a
    // comparison and nothing more.
    Value stored(const QString& key) const {
        const Value text = EngineStatics::appCache->get(key);
        return text.isString() ? base::jsonDecode(text.toString()) : Value();
    }
    // Maps compare by identity; their JSON text by content.
    static std::string json(const Value& v) { return base::jsonEncode(v).toStdString(); }
    // Steps on the newest application still open, once its component shows.
    void drive(const DriveStep& step) {
        std::shared_ptr<AppT> app;
        // The application is picked anew on each turn, newest first and skipping those already
        // closed, because the one that fits may open while the test waits. The shared pointer then
        // keeps it alive for the whole step.
        ASSERT_TRUE(pumpUntil([&] {
            app.reset();
            for (auto it = shownApps.rbegin(); it != shownApps.rend() && !app; ++it)
                app = it->lock();
            return app && readyFor(host, *app, step);
        })) << step.name.toStdString();
        // A page still moving in takes no pointer.
        host.pumpAndSettle();
        // The driver's messages are dropped. Between its actions it runs the event loop for 5 ms
        // and pumps a frame, so that replies arrive and the page follows.
        AppDriver driver(
            host, [](const QString&) {},
            [this] {
                QEventLoop loop;
                QTimer::singleShot(5, &loop, &QEventLoop::quit);
                loop.exec();
                host.pump(std::chrono::milliseconds(16));
            });
        driver.run(*app, step);
    }
    // The password is typed last, which leaves the focus where the Enter variant needs it.
    void signInAs(const QString& account, const QString& password, bool pressEnter = false) {
        drive({u"account"_s, account});
        drive({u"password"_s, password});
        // Enter in the password field (still focused from the typing) submits it as the button does.
        if (pressEnter)
            host.sendKey(Qt::Key_Return);
        else
            drive({u"login"_s, std::nullopt});
    }
    // Whether the open guide's bar offers a way back.
    Value guideOffersBack() {
        // Looks for the newest open guide. The result is null when there is none or it has no bar,
        // which differs from an explicit false.
        for (auto it = shownApps.rbegin(); it != shownApps.rend(); ++it)
            if (auto app = it->lock(); app && app->appId == u"adminUserGuide"_s)
                if (Component* bar = app->componentByAlias(u"bar"_s))
                    return bar->getValue(u"automaticallyImplyLeading"_s);
        return {};
    }
    bool shows(const QString& text) {
        return pumpUntil([&] { return findText(text) != nullptr; });
    }
    // The text is awaited twice because settling may remove the page that showed it first. The tap
    // then goes to a page at rest.
    void tapWhenShown(const QString& text) {
        ASSERT_TRUE(shows(text)) << text.toStdString() << ": " << shownTexts().join(u'|').toStdString();
        host.pumpAndSettle();
        // A page that was leaving may have shown the text: the one that stays shows it after the transition.
        ASSERT_TRUE(shows(text)) << text.toStdString() << ": " << shownTexts().join(u'|').toStdString();
        tapText(text);
    }
    bool onRoute(const QString& route) {
        return pumpUntil([&] { return currentRoute() == route; });
    }
    // All three conditions are needed: during a sign-out the application, the flag and the route
    // do not change in the same frame.
    bool backHome() {
        return pumpUntil([&] { return homeLoaded() && !QoUser::it().loggingOut && currentRoute() == u"/home"_s; });
    }
    // Takes its text by value, so the coroutine owns it when it is spawned and the caller's string
    // is gone.
    static QCoro::Task<void> message(QString msg) {
        HostListen listen{Value::map({{u"msg"_s, msg}})};
        co_await QoVarn::it().varnCallback(std::move(listen));
    }

    // Weak references, so that recording an application does not keep it alive after its page has
    // closed.
    std::vector<std::weak_ptr<AppT>> shownApps;
    AppLoadListener previousListener;
};

TEST_F(AccountFlow, TheSignInAndGuideApplicationsLeadHomeAndASignOutAsksForBothAgain) {
    host.setRoot(root);
    ASSERT_TRUE(onRoute(u"/login"_s)) << currentRoute().toStdString();
    // A wrong password is refused with the platform's tip: the sign-in application stays open and nothing is stored.
    signInAs(u"admin"_s, u"wrong"_s);
    // The tip joins the server's code and message, "(400)" coming before the text.
    ASSERT_TRUE(shows(u"(400)账号或密码错误"_s)) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(currentRoute(), u"/login"_s);
    EXPECT_FALSE(EngineStatics::appCache->contains(QoUser::tqInfoKey()));
    // The user clears both fields and tries again.
    for (const QString& field : {u"account"_s, u"password"_s})
        shownApps.back().lock()->componentByAlias(field)->setValue(u"data"_s, Value(QString()));

    signInAs(u"admin"_s, u"admin-pass"_s);
    ASSERT_TRUE(onRoute(u"/welcome"_s)) << currentRoute().toStdString();
    EXPECT_EQ(stored(QoUser::tqInfoKey()).get(u"access_token"), Value(u"at-admin"_s));
    // The administrator acts for three identities and picks the merchant; there is no way back.
    for (const QString& identity : {u"塔默平台管理"_s, u"体验商户"_s})
        EXPECT_TRUE(shows(identity)) << identity.toStdString();
    // On a first sign-in the guide's bar says false: an identity has to be chosen.
    EXPECT_EQ(guideOffersBack(), Value(false));
    tapWhenShown(u"演示商家"_s);
    ASSERT_TRUE(backHome()) << currentRoute().toStdString();
    EXPECT_EQ(TqConfig::organizationKey(), std::optional<QString>(u"merchant"_s));
    EXPECT_EQ(QoUser::it().token, u"standin-merchant-token"_s);
    EXPECT_EQ(stored(QoUser::guideInfoKey()).get(u"organization").get(u"merchant_12"), Value(12));

    // A full sign-out forgets both answers: another account signs in and has a single identity.
    QoUser::it().oauthTokens.insert(u"a1"_s, u"app-token"_s);
    ServiceLocator::get<QoVarn>().homeApp.reset();
    // Spawned because the message finishes only after the next sign-in, which the test performs
    // itself; running it to its end here would never get there.
    TqNorm::spawn(message(u"wm_logout"_s));
    ASSERT_TRUE(onRoute(u"/login"_s)) << currentRoute().toStdString();
    EXPECT_TRUE(QoUser::it().oauthTokens.isEmpty());
    EXPECT_FALSE(EngineStatics::appCache->contains(QoUser::guideInfoKey()));
    // This sign-in is submitted with Enter, the earlier ones with the button.
    signInAs(u"nogroups"_s, u"nogroups-pass"_s, true);
    tapWhenShown(u"无权限门店"_s);
    ASSERT_TRUE(backHome()) << currentRoute().toStdString();
    EXPECT_EQ(QoUser::it().token, u"standin-nogroups-token"_s);
    EXPECT_EQ(TqConfig::organizationUserId(), std::optional<std::int64_t>(13));
    EXPECT_EQ(AppShell::appShellRootNavigatorKey->currentState()->routes().size(), 1u);
}

TEST_F(AccountFlow, AnIdentitySwitchKeepsTheSignInAndALeftGuideChangesNothing) {
    storeAccount(adminSignIn(), guideOf(1, u"admin_3"_s, 345));
    host.setRoot(root);
    ASSERT_TRUE(backHome());
    bool switched = false;
    // Clears the flag before each use, so a wait cannot be met by the previous switch.
    const auto switchIdentity = [&] {
        switched = false;
        TqNorm::spawn([](bool* done) -> QCoro::Task<void> {
            co_await message(u"wm_switch_identity"_s);
            *done = true;
        }(&switched));
    };
    // The guide opens over home and may be left: the identity stays and nobody is signed out.
    switchIdentity();
    ASSERT_TRUE(onRoute(u"/welcome"_s));
    ASSERT_TRUE(shows(u"演示商家"_s));
    // With an identity already in place the guide may be left, unlike at the first sign-in.
    EXPECT_EQ(guideOffersBack(), Value(true));
    // The guide lies over home, which stays mounted below it.
    EXPECT_EQ(AppShell::appShellRootNavigatorKey->currentState()->routes().size(), 2u);
    // Here going back is accepted, while the sign-in page refuses the same call.
    EXPECT_TRUE(runTask(AppShell::appShellRootNavigatorKey->currentState()->maybePop()));
    ASSERT_TRUE(pumpUntil([&] { return switched; }));
    EXPECT_EQ(currentRoute(), u"/home"_s);
    EXPECT_FALSE(QoUser::it().loggingOut);
    // Leaving the guide must not overwrite the identity chosen earlier.
    EXPECT_EQ(stored(QoUser::guideInfoKey()).get(u"organization").get(u"admin_3"), Value(345));
    host.pumpAndSettle();

    // Opened again, it still lists the account's identities; the chosen one signs in again with the kept
    // sign-in and nothing else asked.
    switchIdentity();
    ASSERT_TRUE(onRoute(u"/welcome"_s));
    tapWhenShown(u"演示商家"_s);
    ASSERT_TRUE(pumpUntil([&] { return switched; }));
    ASSERT_TRUE(backHome()) << currentRoute().toStdString();
    EXPECT_EQ(TqConfig::organizationKey(), std::optional<QString>(u"merchant"_s));
    EXPECT_EQ(QoUser::it().token, u"standin-merchant-token"_s);
    // The sign-in is unchanged to the letter while the guide's answer below is replaced: a switch
    // gives up the identity, not the account.
    EXPECT_EQ(json(stored(QoUser::tqInfoKey())), json(adminSignIn()));
    EXPECT_EQ(stored(QoUser::guideInfoKey()).get(u"organization").get(u"merchant_12"), Value(12));
    EXPECT_EQ(AppShell::appShellRootNavigatorKey->currentState()->routes().size(), 1u);
}

// Each mode's way out, every one from a fresh start of its own (they run in separate shares where the tests are
// shared out): the question asked, the answer given and where the user lands.
class LeavingEachMode : public AccountFlow, public ::testing::WithParamInterface<std::string> {
protected:
    struct Case {
        std::string name;
        Value guide;
        QString question;
        QString answer;
        // Where the user lands: home unchanged, the sign-in page, or the guide with the own sign-in kept.
        QString route;
        // Set in the "refused" case, where returning to the own sign-in fails and the client
        // forces a new one.
        bool failureTip = false;
    };
    // The suite's parameter is just a name, so these values are built while a test runs and not
    // while the suites are being registered.
    static Case caseNamed(const std::string& name) {
        const Value experience = Value::map({{u"access_token"_s, u"at-experience"_s}});
        const Value trustee = Value::map({{u"access_token"_s, u"at-trustee"_s}});
        const Value unknown = Value::map({{u"access_token"_s, u"at-unknown"_s}});
        // The login type decides the question: 1 asks about signing out, 3 about leaving the
        // experience, 4 and 5 about leaving the trusteeship. The info map carries an access token
        // that differs from the account's own, and the one in "refused" is not accepted, so that
        // case ends at the sign-in page.
        const Case cases[] = {
            {"normal", guideOf(1, u"admin_3"_s, 345), u"确定要退出登录吗？"_s, u"退出"_s, u"/login"_s},
            {"kept", guideOf(1, u"admin_3"_s, 345), u"确定要退出登录吗？"_s, u"取消"_s, u"/home"_s},
            {"experience", guideOf(3, u"merchant_12"_s, 12, experience), u"确定要退出体验吗？"_s, u"退出"_s,
             u"/welcome"_s},
            {"trusteeship", guideOf(4, u"merchant_12"_s, 12, trustee), u"确定要退出托管吗？"_s, u"退出"_s,
             u"/welcome"_s},
            {"refused", guideOf(5, u"merchant_12"_s, 12, unknown), u"确定要退出托管吗？"_s, u"退出"_s, u"/login"_s,
             true},
        };
        for (const Case& c : cases)
            if (c.name == name) return c;
        // A misspelt name fails the test here instead of running it with an empty case unnoticed.
        ADD_FAILURE() << "no case " << name;
        return {};
    }
};

TEST_P(LeavingEachMode, AsksFirstAndLandsWhereThatModeSends) {
    const Case c = caseNamed(GetParam());
    storeAccount(adminSignIn(), c.guide);
    host.setRoot(root);
    ASSERT_TRUE(backHome());
    // Drops the reference to the present home before leaving, as in the other sign-out tests.
    ServiceLocator::get<QoVarn>().homeApp.reset();
    // The message waits for the answer to its question, so it is spawned and the answer is tapped
    // below.
    TqNorm::spawn(message(u"wm_personal_center_exit"_s));
    ASSERT_TRUE(shows(c.question)) << shownTexts().join(u'|').toStdString();
    tapWhenShown(c.answer);
    ASSERT_TRUE(onRoute(c.route)) << currentRoute().toStdString();
    // Compared with the flag in both directions: the tip must show in the refused case and must be
    // absent in the others.
    EXPECT_EQ(toasts.contains(u"退出体验或托管模式失败,将强制重新登录。"_s), c.failureTip)
        << toasts.join(u"; "_s).toStdString();
    if (c.route == u"/welcome"_s) {
        // Back to the own sign-in, out of the mode, choosing an identity again.
        EXPECT_EQ(stored(QoUser::tqInfoKey()).get(u"access_token"), Value(u"at-admin"_s));
        EXPECT_FALSE(QoUser::it().isExperience() || QoUser::it().isTrusteeship());
        EXPECT_TRUE(shows(u"塔默平台管理"_s));
    } else if (c.route == u"/login"_s) {
        EXPECT_FALSE(EngineStatics::appCache->contains(QoUser::tqInfoKey()));
        EXPECT_FALSE(EngineStatics::appCache->contains(QoUser::guideInfoKey()));
    } else {
        // After cancelling, the route was "/home" all along, so the question's disappearance is
        // what shows the answer was taken.
        EXPECT_TRUE(pumpUntil([&] { return findText(c.question) == nullptr; }));
        EXPECT_EQ(json(stored(QoUser::guideInfoKey())), json(c.guide));
    }
}

// The names also become the ends of the test names, for example ".../normal", so they may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AccountFlow, LeavingEachMode,
                         ::testing::Values("normal", "kept", "experience", "trusteeship", "refused"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace

namespace {

TEST_F(HostStart, TheStandInServesTheIconFontOfItsGlyphMap) {
    runTask(QoFontsLoader::init());
    // No tip means the map was read without trouble; the comparison with the file further down
    // shows that it is the server's map.
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u"; "_s).toStdString();
    ASSERT_TRUE(QFontDatabase::families().contains(u"tqicons"_s));
    // Icons of the family ask for this face first, not for the text faces and Qt's fallback search.
    EXPECT_EQ(kit::FontLibrary::instance().resolve({u"tqicons"_s}).value(0), u"tqicons"_s);
    const QFontMetrics metrics(QFont(u"tqicons"_s));
    // Every glyph of the map is drawn by the font.
    QFile map(testsupport::fixturesDir() + u"/devserver/admin/tqicons.json"_s);
    // Reads the file behind the server's answer, so the loaded codes are compared with their
    // source.
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    // The document is held: the list lives inside it.
    const base::Value doc = base::jsonDecode(QByteArrayView(map.readAll()));
    const auto glyphs = doc.get(u"glyphs"_s).asList();
    ASSERT_TRUE(glyphs);
    // Equal sizes show that no glyph was dropped and that no two share a name.
    EXPECT_EQ(QoMenu::it().iconCodes.size(), glyphs->size());
    EXPECT_GT(glyphs->size(), 2u);
    for (const auto& [name, code] : QoMenu::it().iconCodes) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(metrics.inFontUcs4(static_cast<uint>(code)));
        // A glyph can exist and still be blank, so its width is checked as well. A code such as
        // 0xe600 fits one 16-bit unit, which the cast relies on.
        EXPECT_GT(metrics.boundingRect(QString(QChar(static_cast<char16_t>(code)))).width(), 0);
    }
}

} // namespace
