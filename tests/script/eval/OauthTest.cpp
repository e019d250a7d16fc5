// Mini-application authorisation of scripts in an application shown in the host shell, against the local platform
// stand-in: the authorisation code by scope, the sign-in page, the authorisation sheet, user data and app info.
#include "engine/EngineTestSupport.h"

#include "DevServer.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/AppRun.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/Oauth2.h"
#include "engine/TqConfig.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/navigation/Navigator.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/Framework.h"
#include "kit/widgets/Text.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Settings.h"
#include "script/eval/EngineScripts.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "support/Fixtures.h"
#include "support/SpinUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// The script keeps its latest answer in the variable `result`, which starts as the string 'none'.
// Its functions only pass arguments on, so a test can choose how many the engine function gets:
// oauthBase and userDefault leave arguments out to reach the defaults.
const char* const kDocument =
    R"({"componentType":"AppT","componentId":1,"appId":"shop","appName":"演示","initialRoute":"/",
  "sourceCode":"var result = 'none';\noauth(scope, attach) { result = tqOauth(scope, attach); }\noauthBase() { result = tqOauth(); }\ndecrypted(code) { result = tqOauthDecrypted(code); }\nuser(url, data, raw) { result = tqOauthUser(url, data, raw); }\nuserDefault(url, data) { result = tqOauthUser(url, data); }\ninfo(id) { result = tqGetAppInfo(id); }\npop(id) { result = tqUserInfoPopWindowShow(id); }",
  "pageList":[{"componentType":"PageT","componentId":2,"componentAlias":"home","routerPath":"/"}]})";

// Each test starts a script function in an application opened inside an offscreen shell. The call
// may suspend on a tap or a reply, so its task waits in `pending` while the test pumps frames and
// the network. Once `result` has left 'none', the test compares it with the texts on screen and
// the requests that the local server received.
class Oauth : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        serveAccountFrom(server.baseUrl() + u"/api"_s);
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<platform::BoxStore>(dir.path());
        EngineStatics::appCache = store->open(u"zeVided"_s);
        TqNorm::clearPrintLog();

        registerComponentFamilies();
        // Installing an empty preparer hands back the current one, which TearDown restores.
        previous = setAppScriptPreparer({});
        installAppScriptPreparer();
        VarnAppRunCache::put(u"shop_PROD"_s, engine_test::json(kDocument));
        // Catches the loaded application for the tests. The call returns the earlier listener,
        // which is put back once the load has settled; if no load was reported by then, `app` is
        // null and SetUp fails.
        const auto listener = setAppLoadListener([this](const AppLoadOutcome& o) { app = o.app; });
        AppShellProps props;
        props.routes[u"/init"_s] = [](const Value&) { return kit::make<kit::SizedBox>(); };
        props.setting.appid = u"engine-app"_s;
        // Both getters read the fixture's fields at call time, so a test can change the token or
        // the user while a script call is waiting.
        props.setting.getAccessToken = [this] { return token; };
        props.setting.getUserInfo = [this] { return userInfo; };
        host.setRoot(AppShell::create(std::move(props)));
        host.pumpAndSettle();
        AppShell::appShellPushOpenApp(u"varn://shop"_s);
        host.pumpAndSettle();
        setAppLoadListener(listener);
        ASSERT_TRUE(app);
    }
    // Unfinished tasks go first, while the application and its widgets still exist; then the tree
    // is replaced, and only afterwards are the shared cache and the server taken away. The print
    // flag, preparer, cache and settings are global and would otherwise leak into the next test.
    // GoogleTest also runs this after a failed ASSERT.
    void TearDown() override {
        pending.clear();
        host.setRoot(kit::make<kit::SizedBox>());
        VarnAppRunCache::clear();
        TqNorm::clearPrintLog();
        TqNorm::printHttpRequest = false;
        setAppScriptPreparer(previous);
        EngineStatics::appCache.reset();
        platform::installSettings(platform::Settings());
        server.stop();
    }

    // Both account keys get the same address, so the requests end at `api` whichever of the two is
    // chosen. A whole Settings object is built on each call, so the engine's app id has to be set
    // again with it.
    static void serveAccountFrom(const QString& api) {
        platform::Settings s;
        for (const char* key : {platform::keys::accountProduction, platform::keys::accountTest})
            s.set(QString::fromLatin1(key), api);
        s.set(QString::fromLatin1(platform::keys::engineAppId), u"engine-app"_s);
        platform::installSettings(s);
    }
    // Lets frames, timers and the network run until `done` holds (or a generous number of turns has passed).
    bool settle(const std::function<bool()>& done) {
        // Each turn pumps the host with a 16 ms step. The returned flag tells a condition that
        // held from a wait that ran out, so callers assert on it.
        return testsupport::spinUntil(done, [this] { host.pump(std::chrono::milliseconds(16)); });
    }
    // Read straight from the variable: a script call would wait for the run that is still pending.
    Value result() { return app->variableStack.get()->findVariable(u"result"_s)->value; }
    // Null counts as finished, since a refusal or a failed request yields null. Only the string
    // 'none' means that the call is still running.
    bool finished() { return !(result().isString() && result().toString() == u"none"); }
    // Starts a script function and runs until it has set its result.
    Value run(const QString& name, std::vector<Value> args = {}) {
        start(name, std::move(args));
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a void function.
        // After a timeout the caller gets the leftover 'none'.
        EXPECT_TRUE(settle([this] { return finished(); })) << name.toStdString();
        return result();
    }
    void start(const QString& name, std::vector<Value> args = {}) {
        // Reset before the call: the variable still holds the previous answer, and finished()
        // would be true at once.
        app->variableStack.get()->findVariable(u"result"_s)->value = Value(u"none"_s);
        // The task is kept rather than awaited, so the test can tap or change the token while the
        // script waits.
        pending.push_back(app->runTimeLib->function(name)->invoke(scriptArgs(std::move(args)), nullptr));
    }
    QStringList texts() const {
        QStringList out;
        for (auto* e : host.findElementsOfType<kit::Text>())
            out << static_cast<const kit::Text&>(e->widget()).props.data;
        return out;
    }
    // Matches a whole text, not a part of one, so the unbound label has to be given with its
    // leading space.
    bool shows(const QString& text) const { return texts().contains(text); }
    // Taps the centre of the first text that matches, converted from the box's own coordinates to
    // the host's, then lets the effects settle. A missing text is recorded as a failure, but the
    // test goes on.
    void tapText(const QString& text) {
        host.pumpAndSettle(); // a sheet that still slides in is not where it will be
        for (kit::Element* e : host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == text) {
                auto* box = static_cast<kit::RenderBox*>(e->findRenderObject());
                host.tap(box->localToGlobal({box->size().width / 2, box->size().height / 2}));
                host.pumpAndSettle();
                return;
            }
        ADD_FAILURE() << "no text " << text.toStdString();
    }
    // Compares the full path without the query, which is a separate field. The result is a copy,
    // so a later clearReceived() doesn't empty it.
    std::vector<devserver::Received> receivedAt(const std::string& operation) const {
        std::vector<devserver::Received> out;
        for (const auto& r : server.received())
            if (r.path == "/api/oauth/v1/" + operation) out.push_back(r);
        return out;
    }
    // The form fields of a request body, in order.
    static QList<QPair<QString, QString>> fields(const devserver::Received& r) {
        // QUrlQuery keeps the pairs in the order of the body, which lets tests compare names and
        // values as lists.
        return QUrlQuery(QString::fromStdString(r.body)).queryItems(QUrl::FullyDecoded);
    }
    static QStringList names(const QList<QPair<QString, QString>>& items) {
        QStringList out;
        for (const auto& item : items)
            out << item.first;
        return out;
    }
    static QString json(const Value& v) { return base::jsonEncode(v); }

    // Members are destroyed in reverse order: tasks, application and host go while the store, its
    // directory and the server still exist. The lambda is called on the spot to fill in the config
    // inside the initialiser.
    devserver::DevServer server{[] {
        devserver::Config config;
        config.root = testsupport::fixturesDir() + u"/devserver"_s;
        return config;
    }()};
    QTemporaryDir dir;
    std::unique_ptr<platform::BoxStore> store;
    RecordingNormUi ui;
    // Refers to `ui`, which therefore has to be declared before it.
    NormUiOverride uiOverride{ui};
    std::optional<QString> token = u"user-token"_s;
    Value userInfo = engine_test::json(R"({"nick_name":"小明","avatar_url":""})");
    AppScriptPreparer previous;
    engine_test::ToastRecorder toasts;
    kit::OffscreenHost host{{400, 700}};
    std::shared_ptr<AppT> app;
    std::vector<QCoro::Task<Value>> pending;
};

TEST_F(Oauth, BaseScopeAsksForTheCodeAtOnceAndSendsAttachOnlyWhenItHoldsSomething) {
    // Called without any arguments, so this also shows that a missing scope gives the same code as
    // snsapi_base below.
    EXPECT_EQ(run(u"oauthBase"_s), Value(u"base-code"_s));
    ASSERT_EQ(receivedAt("authorize").size(), 1u);
    const auto first = fields(receivedAt("authorize")[0]);
    EXPECT_EQ(names(first), (QStringList{u"appid"_s, u"scope"_s, u"access_token"_s, u"environment"_s}));
    EXPECT_EQ(first[0].second, u"engine-app"_s);
    EXPECT_EQ(first[3].second, u"windows"_s);

    EXPECT_EQ(run(u"oauth"_s, {Value(u"snsapi_base"_s), Value::map()}), Value(u"base-code"_s));
    // The received list is not cleared in this test, so index 1 is the second call and index 2 the
    // third.
    EXPECT_FALSE(names(fields(receivedAt("authorize")[1])).contains(u"attach"_s)) << "an empty attach stays home";
    EXPECT_EQ(run(u"oauth"_s, {Value(u"snsapi_base"_s), Value::map({{u"from", u"menu"}})}), Value(u"base-code"_s));
    EXPECT_TRUE(receivedAt("authorize")[2].body.find("attach") != std::string::npos);
    EXPECT_FALSE(shows(u"授权"_s)) << "no sheet for the base scope";
    host.pumpAndSettle();
    EXPECT_EQ(VarnToast::loadingCount(), 0) << "the loading text closes after each request";
}

TEST_F(Oauth, UserInfoScopeAsksInTheSheetFirst) {
    struct Row {
        QString button;
        Value expected;
        std::size_t requests;
    };
    // Accepting yields the code after one request; refusing yields null with none.
    for (const Row& row : {Row{u"授权"_s, Value(u"info-code"_s), 1}, Row{u"拒绝"_s, Value(), 0}}) {
        // Without this the refusal would still count the request of the accepted round.
        server.clearReceived();
        start(u"oauth"_s, {Value(u"snsapi_userinfo"_s), Value()});
        // The name comes from the server, so waiting for it means the sheet's information has
        // arrived before the other rows are checked.
        ASSERT_TRUE(settle([this] { return shows(u"塔默商城"_s); })) << "the identity row shows the app's name";
        for (const QString& text : {u"申请"_s, u"获取你的昵称、头像、地区和性别"_s, u"小明"_s, u"塔默昵称头像"_s})
            EXPECT_TRUE(shows(text)) << text.toStdString();
        EXPECT_FALSE(shows(u" 未绑定appId"_s));
        EXPECT_TRUE(receivedAt("authorize").empty()) << "nothing is asked before the user chooses";
        if (row.button == u"授权") {
            host.pumpAndSettle();
            // Saved for viewing only; no check depends on the picture.
            host.image().save(QDir::temp().filePath(u"oauth_sheet.png"_s));
        }
        tapText(row.button);
        ASSERT_TRUE(settle([this] { return finished(); }));
        EXPECT_EQ(result(), row.expected) << row.button.toStdString();
        EXPECT_EQ(receivedAt("authorize").size(), row.requests) << row.button.toStdString();
        EXPECT_FALSE(shows(u"授权"_s)) << "the sheet has closed";
    }
}

TEST_F(Oauth, TheSheetIsNeitherDismissedByATapOutsideNorWithoutAUserInfoGetter) {
    start(u"oauth"_s, {Value(u"snsapi_userinfo"_s), Value()});
    ASSERT_TRUE(settle([this] { return shows(u"授权"_s); }));
    // The host is 400 by 700, so this point is near the top edge, above the sheet.
    host.tap({200, 40});
    host.pumpAndSettle();
    EXPECT_TRUE(shows(u"授权"_s)) << "a tap on the barrier leaves the sheet";
    // The tap below takes the first icon button, so there must be exactly one.
    const auto privacy = host.findElementsOfType<kit::IconButton>();
    ASSERT_EQ(privacy.size(), 1u);
    auto* icon = static_cast<kit::RenderBox*>(privacy[0]->findRenderObject());
    host.tap(icon->localToGlobal({icon->size().width / 2, icon->size().height / 2}));
    host.pumpAndSettle();
    EXPECT_TRUE(shows(Oauth2::privacyNotice())) << "the privacy icon opens the notice";
    host.image().save(QDir::temp().filePath(u"oauth_notice.png"_s));
    tapText(u"拒绝"_s);
    ASSERT_TRUE(settle([this] { return finished(); }));

    // The first call has to be finished by now, as this changes the setting that the shell's
    // application reads.
    VarnSetting::varnSetting().getUserInfo = nullptr;
    EXPECT_TRUE(run(u"oauth"_s, {Value(u"snsapi_userinfo"_s), Value()}).isNull());
    EXPECT_FALSE(shows(u"授权"_s));
    // Nothing was cleared in between, so this covers both the refused call and the one without a
    // getter.
    EXPECT_TRUE(receivedAt("authorize").empty());
}

TEST_F(Oauth, ASheetClosedBeforeItsInformationCameLeavesNoTipWhenThatRequestFails) {
    // A server that takes the sheet's request and answers nothing until it drops the connection.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        // The sockets stay owned by the QTcpServer; `held` only keeps pointers for dropping them
        // later.
        while (QTcpSocket* c = silent.nextPendingConnection())
            held.push_back(c);
    });
    // Must come before the call starts, or the sheet would ask the ordinary server and get its
    // answer.
    serveAccountFrom(u"http://127.0.0.1:%1/api"_s.arg(silent.serverPort()));
    start(u"oauth"_s, {Value(u"snsapi_userinfo"_s), Value()});
    // Waits for the connection as well as the sheet, so that a request is really open when the
    // sheet is refused.
    ASSERT_TRUE(settle([&] { return shows(u"授权"_s) && !held.empty(); }));
    tapText(u"拒绝"_s);
    ASSERT_TRUE(settle([this] { return finished(); }));
    EXPECT_FALSE(shows(u"拒绝"_s)) << "the sheet has closed";
    for (QTcpSocket* c : held)
        c->abort();
    // The log entry for the app address marks the end of the request. Checking the toasts without
    // waiting for it would pass before the failure had happened.
    const auto infoEnded = [] {
        const auto log = TqNorm::printLogList();
        return std::any_of(log->begin(), log->end(), [](const auto& entry) {
            return base::textForm(entry.log).endsWith(u"/api/oauth/v1/app"_s);
        });
    };
    ASSERT_TRUE(settle(infoEnded)) << "the request of the sheet ends";
    EXPECT_EQ(ui.countOf(u"toast"_s), 0) << "nobody is told of a request the closed sheet gave up";
}

TEST_F(Oauth, WithoutATokenTheSignInPageComesFirst) {
    // The optional still holds a value, but a null string, and that counts as having no token.
    token = QString();
    start(u"oauthBase"_s);
    ASSERT_TRUE(settle([this] { return shows(u"登录"_s); }));
    app->navigatorKey->currentState()->pop();
    ASSERT_TRUE(settle([this] { return finished(); }));
    EXPECT_TRUE(result().isNull()) << "closed by its back button, still without a token";
    EXPECT_TRUE(receivedAt("authorize").empty());

    start(u"oauthBase"_s);
    ASSERT_TRUE(settle([this] { return shows(u"登录"_s); }));
    // Set before the page is popped, because the waiting call asks for the token again once the
    // page has closed.
    token = u"user-token"_s;
    app->navigatorKey->currentState()->pop();
    ASSERT_TRUE(settle([this] { return finished(); }));
    EXPECT_EQ(result(), Value(u"base-code"_s)) << "signed in on the page, the call goes on";
}

TEST_F(Oauth, AnAnswerWithoutCodeOrAFailedRequestYieldsNull) {
    // The token picks the server's answer: this one gets a reply without a code, 'expired' a
    // failure.
    token = u"no-code"_s;
    EXPECT_TRUE(run(u"oauthBase"_s).isNull());
    token = u"expired"_s;
    EXPECT_TRUE(run(u"oauthBase"_s).isNull());
    // Counted over both runs, so the reply without a code adds no toast of its own.
    EXPECT_EQ(ui.countOf(u"toast"_s), 1) << "the wrapper reports the failure itself";
    host.pumpAndSettle();
    EXPECT_EQ(VarnToast::loadingCount(), 0);
}

TEST_F(Oauth, DecryptedDataOfTheApplicationsOwnId) {
    EXPECT_EQ(json(run(u"decrypted"_s, {Value(u"base-code"_s)})),
              uR"({"access_token":"mini-token","original":{"tessmarid":"t-7","nick_name":"小塔"}})"_s);
    EXPECT_EQ(names(fields(receivedAt("decrypted_data")[0])), (QStringList{u"appid"_s, u"code"_s, u"environment"_s}));
    EXPECT_TRUE(run(u"decrypted"_s, {Value(u"stale"_s)}).isNull());
    server.clearReceived();
    // A null code yields null like the stale one, but without a request, hence the clearing just
    // before.
    EXPECT_TRUE(run(u"decrypted"_s, {Value()}).isNull());
    EXPECT_TRUE(receivedAt("decrypted_data").empty());
}

TEST_F(Oauth, UserDataIsBuiltFromTheDecryptedDataOrPostedRaw) {
    const QString url = server.baseUrl() + u"/api/oauth/v1/user"_s;
    const Value decrypted = engine_test::json(R"({"access_token":"mini-token","original":{"tessmarid":"t-7"}})");
    // The key and the id together form one posted field: 'merchant' and 12 become merchant_id=12
    // in the list below.
    ASSERT_TRUE(TqConfig::setOrganizationKey(u"merchant"_s));
    ASSERT_TRUE(TqConfig::setOrganizationUserId(12));
    const Value built = run(u"userDefault"_s, {Value(url), decrypted});
    ASSERT_TRUE(built.isMap()) << base::textForm(built).toStdString();
    EXPECT_EQ(base::textForm(built.asMap()->value(u"method")), u"POST"_s);
    const auto posted = receivedAt("user");
    ASSERT_EQ(posted.size(), 1u);
    // The appid is the application's own 'shop', not the shell's 'engine-app', and tessmarid is
    // lifted out of `original`.
    EXPECT_EQ(fields(posted[0]), (QList<QPair<QString, QString>>{{u"appid"_s, u"shop"_s},
                                                                 {u"access_token"_s, u"mini-token"_s},
                                                                 {u"tessmarid"_s, u"t-7"_s},
                                                                 {u"merchant_id"_s, u"12"_s},
                                                                 {u"environment"_s, u"windows"_s}}));

    // With the raw flag the map is posted as given, with no appid or merchant field added to the
    // params.
    const Value raw = run(u"user"_s, {Value(url), engine_test::json(R"({"only":"this"})"), Value(true)});
    EXPECT_EQ(json(raw.asMap()->value(u"params")), uR"({"only":"this"})"_s);

    server.clearReceived();
    EXPECT_TRUE(run(u"userDefault"_s, {Value(url), engine_test::json(R"({"access_token":"x"})")}).isNull())
        << "without original nothing is sent";
    // The raw flag is set here and in the next call, so the null result can't come from a missing
    // `original`.
    EXPECT_TRUE(run(u"user"_s, {Value(), decrypted, Value(true)}).isNull());
    EXPECT_TRUE(run(u"user"_s, {Value(u"http://127.0.0.2:9/steal"_s), decrypted, Value(true)}).isNull())
        << "a host outside the platform never receives the token";
    EXPECT_TRUE(server.received().empty());
}

TEST_F(Oauth, AppInfoOfAnIdOrOfTheApplicationItself) {
    // A null id stands for the application itself, whereas the empty string further down yields
    // null without a request.
    EXPECT_EQ(json(run(u"info"_s, {Value()})), uR"({"app_name":"塔默商城","head_url":""})"_s);
    const auto asked = receivedAt("app");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_EQ(names(QUrlQuery(QString::fromStdString(asked[0].query)).queryItems()),
              (QStringList{u"_appid"_s, u"access_token"_s, u"paginate_type"_s, u"environment"_s}));
    EXPECT_TRUE(run(u"info"_s, {Value(u"gone"_s)}).isNull());
    server.clearReceived();
    EXPECT_TRUE(run(u"info"_s, {Value(u""_s)}).isNull());
    EXPECT_TRUE(receivedAt("app").empty()) << "an empty id asks nothing";
}

TEST_F(Oauth, ThePopWindowShowsAnyApplicationAndYieldsTheChoice) {
    struct Row {
        Value id;
        QString expectedName;
        bool unbound;
        QString button;
        bool expected;
    };
    // The first id is bound but has no name to show; the null id shows the unbound label instead
    // of falling back to the running application.
    const Row rows[] = {
        {Value(u"blank"_s), QString(), false, u"授权"_s, true},
        {Value(), QString(), true, u"拒绝"_s, false},
    };
    for (const Row& row : rows) {
        start(u"pop"_s, {row.id});
        // The label is only meaningful once the updating text has gone, so the wait covers both.
        ASSERT_TRUE(settle([&] { return shows(u"申请"_s) && !shows(u"正在更新..."_s); }));
        EXPECT_EQ(shows(u" 未绑定appId"_s), row.unbound) << base::textForm(row.id).toStdString();
        EXPECT_FALSE(shows(u"塔默商城"_s));
        tapText(row.button);
        ASSERT_TRUE(settle([this] { return finished(); }));
        // The window yields true or false, unlike tqOauth, where a refusal is null.
        EXPECT_EQ(result(), Value(row.expected)) << base::textForm(row.id).toStdString();
    }
}

TEST_F(Oauth, TokensStayOutOfTheRequestLog) {
    // Turned on so that the requests below are logged; TearDown turns it off again.
    TqNorm::printHttpRequest = true;
    EXPECT_EQ(run(u"oauthBase"_s), Value(u"base-code"_s));
    EXPECT_FALSE(run(u"decrypted"_s, {Value(u"base-code"_s)}).isNull());
    const auto log = TqNorm::printLogList();
    // An empty log would let the loop pass without checking anything.
    ASSERT_FALSE(log->empty());
    for (const auto& entry : *log)
        for (const QString& secret : {u"user-token"_s, u"mini-token"_s})
            EXPECT_FALSE(base::textForm(entry.log).contains(secret)) << base::textForm(entry.log).toStdString();
}

// Needs no fixture, since the notice is a static text that is read without a shell or server.
TEST(OauthNotice, ThePrivacyNoticeNamesTheComplaintNumber) {
    const QString notice = Oauth2::privacyNotice();
    // The opening quotation mark is curly and the others are straight; the comparison is exact.
    EXPECT_TRUE(notice.contains(u"“用户注册协议\"及\"用户隐私协议\"等规定"_s));
    EXPECT_TRUE(notice.endsWith(u"可电联400-000-0000进行投诉。"_s));
}

} // namespace
