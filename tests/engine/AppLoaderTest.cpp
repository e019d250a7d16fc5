// The loader of application links against the platform stand-in: documents fetched and cached only once they run,
// the failure view with reload and back, the always-reload switch, the download hosts, the embedded application.
#include "DevServer.h"
#include "EngineTestSupport.h"
#include "engine/AppRun.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/TqConfig.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnAppLink.h"
#include "engine/VarnAppT.h"
#include "engine/VarnInit.h"
#include "engine/VarnSetting.h"
#include "engine/view/FullTipsWidget.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/Text.h"
#include "norm/AliCloudOSS.h"
#include "norm/WaterRipple.h"
#include "platform/Box.h"
#include "platform/Settings.h"
#include "support/RunTask.h"
#include "support/SpinUntil.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace engine_test;
using base::Value;
using testing_support::runTask;

namespace {

// The dev server, the installed settings and the upload client of the reload test share this one
// pair. The server knows no other, so a request signed with a different pair would not match what
// it was configured with.
constexpr char kKeyId[] = "engine-test-id";
constexpr char kKeySecret[] = "engine-test-secret";

// Each test starts with its own server, store, settings and empty run cache. Load outcomes,
// failures included, arrive through the listener and pile up in loads. A typical test mounts a
// link with show, looks at the first frame, waits with loaded, then reads loads, the texts on
// screen and the requests the server received.
class AppLoader : public ::testing::Test {
protected:
    // The order matters: the server has to be started before its base URL goes into the settings,
    // and the cache box has to be open before setDevMode writes to it. A failed assertion here
    // keeps the test body from running, but TearDown still follows.
    void SetUp() override {
        devserver::Config config;
        config.root = testsupport::fixturesDir() + u"/devserver"_s;
        config.accessKeyId = QString::fromLatin1(kKeyId);
        config.accessKeySecret = QString::fromLatin1(kKeySecret);
        // The offscreen host's manual clock dates the signatures.
        config.maxClockSkewSeconds = std::nullopt;
        server = std::make_unique<devserver::DevServer>(config);
        ASSERT_TRUE(server->start());
        platform::Settings s;
        s.set(QString::fromLatin1(platform::keys::bucketBaseUrl), server->baseUrl() + u'/');
        s.set(QString::fromLatin1(platform::keys::ossAccessKeyId), QString::fromLatin1(kKeyId));
        s.set(QString::fromLatin1(platform::keys::ossAccessKeySecret), QString::fromLatin1(kKeySecret));
        platform::installSettings(s);
        store = std::make_unique<platform::BoxStore>(data.path());
        EngineStatics::appCache = store->open(u"zeVided"_s, nullptr);
        ASSERT_TRUE(EngineStatics::appCache);
        setDevMode(2);
        VarnAppRunCache::clear();
        // The listener captures this fixture, so TearDown has to put the previous one back before
        // the object is destroyed.
        previousListener = setAppLoadListener([this](const AppLoadOutcome& o) { loads.push_back(o); });
    }
    // The root is replaced first, so that the mounted views are gone before the listener, the
    // cached documents, the settings and the server they may use are taken away.
    void TearDown() override {
        host.setRoot(kit::make<kit::SizedBox>());
        setAppLoadListener(previousListener);
        VarnAppRunCache::clear();
        VarnSetting::install(VarnSetting());
        // The handle is static and would outlive the fixture, so it is dropped here, while the
        // store that opened it still exists.
        EngineStatics::appCache.reset();
        platform::installSettings(platform::Settings());
        server->stop();
    }
    // Needs the cache box open. A fatal assertion in a helper leaves only the helper, not the test
    // that called it.
    static void setDevMode(std::int64_t mode) {
        ASSERT_TRUE(EngineStatics::appCache->put(u"DEV_MODE"_s, Value(mode)).ok);
    }
    // Pumps frames and lets replies in until the condition holds (at most ten seconds).
    bool pumpUntil(const std::function<bool()>& done) {
        return testsupport::spinUntil(done, [this] { host.pump(std::chrono::milliseconds(16)); });
    }
    // A fresh loader each time: a loader that stays in place keeps its first link, as any stateful view does.
    void show(const QString& link, VarnAppBuildOptions options = {}) {
        host.setRoot(kit::make<kit::SizedBox>());
        host.setRoot(varnAppBuild(link, std::move(options)));
        // One frame is pumped without waiting for the server, so a caller can check the loading
        // tip straight after show.
        host.pump();
    }
    // Waits for at least n outcomes since loads was last cleared, successes and failures alike.
    // More than n may be present, so tests that need an exact number check the size themselves.
    bool loaded(std::size_t n = 1) {
        return pumpUntil([&] { return loads.size() >= n; });
    }
    // Collects the text of the whole mounted tree. Tests that compare the full list therefore also
    // prove that nothing else is shown.
    QStringList texts() const {
        QStringList out;
        for (auto* e : host.findElementsOfType<kit::Text>())
            out << static_cast<const kit::Text&>(e->widget()).props.data;
        return out;
    }
    // Taps the first icon button with this tooltip, and fails the test if there is none. The tap
    // goes through the host at a screen position rather than calling the button's handler. Callers
    // pump afterwards to see the effect.
    void tapButton(const QString& tooltip) {
        for (auto* e : host.findElementsOfType<kit::IconButton>()) {
            const auto& b = static_cast<const kit::IconButton&>(e->widget());
            if (b.props.tooltip != tooltip) continue;
            auto* box = dynamic_cast<kit::RenderBox*>(e->findRenderObject());
            ASSERT_TRUE(box);
            // A null ancestor means the transform runs up to the root, which turns the local
            // bounds into host coordinates. A 40 by 40 button whose corner lands at (10, 20) is
            // tapped at its centre, (30, 40).
            const kit::Rect r = box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size()));
            host.tap({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            return;
        }
        FAIL() << "no button " << tooltip.toStdString();
    }
    // Compares the end of the path, which the server records apart from the query, so the time
    // parameter does not disturb the match. Giving the folder with the name keeps the environments
    // apart: a request for TqCPEAPPDESGIN/twoPages does not count for TqCPEAPP/twoPages.
    int requestsFor(const QString& key) const {
        int n = 0;
        for (const auto& r : server->received())
            n += QString::fromStdString(r.path).endsWith(key);
        return n;
    }

    // Members are destroyed in reverse order of declaration, so the host goes before the server,
    // and the store before the directory its files lie in.
    QTemporaryDir data;
    std::unique_ptr<platform::BoxStore> store;
    std::unique_ptr<devserver::DevServer> server;
    kit::OffscreenHost host{{400, 600}};
    std::vector<AppLoadOutcome> loads;
    AppLoadListener previousListener;
    ToastRecorder toasts;
};

// The checks up to the saved image must come before the first wait: replies are let in while
// waiting, and by then the loading view may have been replaced.
TEST_F(AppLoader, ALinkDownloadsRunsAndIsCachedAfterItRuns) {
    show(u"varn://twoPages/?id=7"_s);
    EXPECT_TRUE(texts().contains(u"正在预加载页面..."_s));
    EXPECT_EQ(host.findElementsOfType<FullTipsWidget>().size(), 1u) << "the full-area tip";
    EXPECT_EQ(host.findElementsOfType<WaterRipple>().size(), 1u) << "with its ripple while waiting";
    host.image().save(QDir::temp().filePath(u"app_loading.png"_s));
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(loads[0].app) << loads[0].failure.toStdString();
    host.pumpAndSettle();
    EXPECT_EQ(loads[0].app->appName, u"两页演示"_s);
    EXPECT_EQ(base::textForm(loads[0].app->initialParams), u"{id: 7}"_s);
    // The cache key is the application's name, an underscore and the environment. A link without a
    // suffix belongs to PROD, so the UAT key has to stay empty.
    EXPECT_TRUE(VarnAppRunCache::get(u"twoPages_PROD"_s));
    EXPECT_FALSE(VarnAppRunCache::get(u"twoPages_UAT"_s));
    // The download carries the time, so that no cache on the way answers it.
    const auto received = server->received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/TqCPEAPP/twoPages");
    EXPECT_TRUE(QString::fromStdString(received[0].query).startsWith(u"time="_s));
    EXPECT_FALSE(texts().contains(u"正在预加载页面..."_s));
}

TEST_F(AppLoader, DocumentsThatDoNotRunAreNotCached) {
    struct Case {
        QString link;
        QString failure;
    };
    // The cases fail at different stages: the text does not parse, it parses but its root is no
    // application, the server answers 404, or the environment has no folder to load from.
    const Case cases[] = {
        // The refusal says where the text breaks off.
        {u"varn://broken"_s, u"应用文档不是完整的 JSON：Invalid JSON at line 1, column 53: syntax error while parsing "
                             u"value - unexpected end of input; expected '[', '{', or a literal"_s},
        {u"varn://notApp"_s, u"文档的根不是应用"_s},
        {u"varn://missing"_s, u"下载应用失败（404）"_s},
        // DEV has no folder.
        {u"varn://twoPages.dev"_s, u"下载应用失败：TqCPEAPP/"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // Cleared for each case, so that loads[0] below is the outcome of this link and not of the
        // one before.
        loads.clear();
        show(c.link);
        ASSERT_TRUE(loaded());
        EXPECT_FALSE(loads[0].app);
        EXPECT_EQ(loads[0].failure, c.failure);
        host.pump();
        EXPECT_TRUE(texts().contains(u"加载应用失败..."_s));
        EXPECT_TRUE(texts().contains(c.failure));
        EXPECT_EQ(host.findElementsOfType<FullTipsWidget>().size(), 1u);
        EXPECT_TRUE(host.findElementsOfType<WaterRipple>().empty()) << "the reload action stands in its place";
        EXPECT_FALSE(VarnAppRunCache::get(VarnAppLink::parse(c.link)->cacheKey()));
    }
}

// The first load has to fail because the bucket does not hold the document yet. The upload then
// changes the server's side only, and the view stays in its failure state until the button is
// tapped.
TEST_F(AppLoader, ReloadAfterAFailureLoadsAgain) {
    show(u"varn://later"_s);
    ASSERT_TRUE(loaded());
    host.pump();
    ASSERT_TRUE(texts().contains(u"加载应用失败..."_s));
    // The document appears in the bucket; reload fetches it.
    const AliCloudOSS oss(server->baseUrl(), QString::fromLatin1(kKeyId), QString::fromLatin1(kKeySecret));
    // The upload goes through the real client, signed with the shared pair. The result compared
    // here is the HTTP status.
    ASSERT_EQ(runTask(oss.putFileReInt(u"TqCPEAPP/later"_s, fixture("../apps/two-pages.json"))), 200);
    tapButton(u"重新加载"_s);
    host.pump();
    EXPECT_TRUE(texts().contains(u"正在预加载页面..."_s));
    // The first failure is still in loads, so the reload's outcome is the second entry.
    ASSERT_TRUE(loaded(2));
    EXPECT_TRUE(loads[1].app);
    host.pumpAndSettle();
    EXPECT_FALSE(texts().contains(u"加载应用失败..."_s));
}

// The loader sits in a page pushed over an empty home route, so there is a route to return to. The
// count of two before the tap shows that the failure alone does not pop the page; the drop to one
// comes from the button.
TEST_F(AppLoader, AFailureWithBackPopsTheRouteThatHoldsIt) {
    const auto navigatorKey = kit::GlobalKey<kit::NavigatorState>::create();
    host.setRoot(kit::make<kit::Navigator>(
        {.key = navigatorKey, .routes = {{u"/"_s, [](kit::BuildContext&) { return kit::make<kit::SizedBox>(); }}}}));
    navigatorKey->currentState()->push(kit::makePageRoute({.builder = [](kit::BuildContext&) {
        return varnAppBuild(u"varn://missing"_s, {.loadFailAllowBack = true});
    }}));
    ASSERT_TRUE(loaded());
    host.pumpAndSettle();
    EXPECT_EQ(navigatorKey->currentState()->routes().size(), 2u);
    tapButton(u"返回"_s);
    host.pumpAndSettle();
    EXPECT_EQ(navigatorKey->currentState()->routes().size(), 1u);
}

// A page that may go back shows its back control while it loads too: a person with a mouse can leave a page whose
// server does not answer. The load's end then finds the page gone.
TEST_F(AppLoader, ALoadingPageWithBackCanBeLeftBeforeItLoads) {
    const auto navigatorKey = kit::GlobalKey<kit::NavigatorState>::create();
    host.setRoot(kit::make<kit::Navigator>(
        {.key = navigatorKey, .routes = {{u"/"_s, [](kit::BuildContext&) { return kit::make<kit::SizedBox>(); }}}}));
    navigatorKey->currentState()->push(kit::makePageRoute({.builder = [](kit::BuildContext&) {
        return varnAppBuild(u"varn://missing"_s, {.loadFailAllowBack = true});
    }}));
    // The host's frames do not turn the event loop: the answer cannot come in meanwhile.
    for (int i = 0; i < 30; ++i)
        host.pump(std::chrono::milliseconds(16));
    // The 30 frames above advance the host's clock by 480 ms, yet the loading tip is still there,
    // since no reply has been let in.
    ASSERT_TRUE(texts().contains(u"正在预加载页面..."_s));
    tapButton(u"返回"_s);
    // Another 960 ms of host time lets the pop finish, still without turning the event loop. The
    // page is therefore gone before any answer can arrive.
    for (int i = 0; i < 60; ++i)
        host.pump(std::chrono::milliseconds(16));
    EXPECT_EQ(navigatorKey->currentState()->routes().size(), 1u);
    // The load reports its outcome although its view has been removed. The frame pumped afterwards
    // checks that the late result does not disturb the tree.
    ASSERT_TRUE(loaded());
    host.pump();
}

// An explicit reLoad decides by itself, in both directions; the switch counts only when reLoad is
// unset. With the switch on and reLoad false, for example, the cached document runs and the server
// sees no request.
TEST_F(AppLoader, TheCacheDecisionFollowsReLoadElseTheSwitch) {
    struct Case {
        bool alwaysReload;
        std::optional<bool> reLoad;
        bool downloads;
    };
    const Case cases[] = {
        {false, std::nullopt, false}, {true, std::nullopt, true}, {true, false, false},
        {false, true, true},          {false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alwaysReload << " " << (c.reLoad ? int(*c.reLoad) : -1));
        // The cache is filled anew for each case, because a download in the previous one has
        // replaced the entry. The different application name tells which document ran: the old
        // name means the cache, the fixture's name means the server.
        VarnAppRunCache::put(u"twoPages_UAT"_s, json(R"({"componentType":"AppT","componentId":1,"appName":"旧的",
            "pageList":[{"componentType":"PageT","componentId":2,"routerPath":"/"}]})"));
        ASSERT_TRUE(TqConfig::setAppJumpsAlwaysReload(c.alwaysReload).ok);
        server->clearReceived();
        loads.clear();
        show(u"varn://twoPages.uat"_s, {.reLoad = c.reLoad});
        // A cached document runs at once; only a download shows its loading tip.
        if (c.downloads) {
            EXPECT_TRUE(texts().contains(u"正在预加载页面..."_s));
        }
        ASSERT_TRUE(loaded());
        ASSERT_TRUE(loads[0].app);
        EXPECT_EQ(requestsFor(u"TqCPEAPPDESGIN/twoPages"_s), c.downloads ? 1 : 0);
        EXPECT_EQ(loads[0].app->appName, c.downloads ? u"两页演示"_s : u"旧的"_s);
        // A download replaces the cached document.
        EXPECT_EQ(VarnAppRunCache::get(u"twoPages_UAT"_s)->get(u"appName"),
                  Value(c.downloads ? u"两页演示"_s : u"旧的"_s));
        // Unmounts the running application before the next case overwrites its cached document and
        // changes the switch.
        host.setRoot(kit::make<kit::SizedBox>());
    }
}

// The document is put in the cache first, so both parts run without a download. Each part
// overrides one thing and checks that the other still comes from the link.
TEST_F(AppLoader, ExplicitArgumentsAndRouteReplaceTheLinks) {
    VarnAppRunCache::put(u"twoPages_PROD"_s, json(fixture("../apps/two-pages.json").constData()));
    // Explicit arguments replace the link's parameters as a whole and are not merged with them: id
    // and x are gone and only n remains, while the route is still /second/ from the link.
    show(u"varn://twoPages/second/?id=7&x=1"_s, {.arguments = json(R"({"n":1})")});
    ASSERT_TRUE(loaded());
    EXPECT_EQ(loads[0].app->initialRoute, u"/second/"_s);
    EXPECT_EQ(base::textForm(loads[0].app->initialParams), u"{n: 1}"_s);
    loads.clear();
    show(u"varn://twoPages/second/?id=7"_s, {.initialRoute = u"/"_s});
    ASSERT_TRUE(loaded());
    EXPECT_EQ(loads[0].app->initialRoute, u"/"_s);
    EXPECT_EQ(base::textForm(loads[0].app->initialParams), u"{id: 7}"_s);
}

// A name with three dotted parts is refused while the link is parsed. No load begins, so the
// listener hears nothing and the server gets no request; the message is the only text on screen.
TEST_F(AppLoader, AnInvalidLinkLoadsNothing) {
    show(u"varn://a.b.c/x"_s);
    host.pump();
    EXPECT_EQ(texts(), QStringList{u"无效的瓦恩应用链接"_s});
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(server->received().empty());
}

// The development mode is set per case, because it decides whether a full http address of the
// local server is accepted: modes 1 and 2 let it through, 0 refuses it. Paths inside the bucket
// run in mode 0 as well, although the configured bucket base is the same http server, so the rule
// applies to the address given and not to the base.
TEST_F(AppLoader, DocumentsComeOnlyFromTheBucket) {
    struct Case {
        QString url;
        std::int64_t devMode;
        bool runs;
    };
    const QString base = server->baseUrl() + u'/';
    const Case cases[] = {
        {base + u"TqCPEAPP/twoPages"_s, 2, true},
        {base + u"TqCPEAPP/twoPages"_s, 1, true},
        // Plain http is for the local stand-in of a test run only.
        {base + u"TqCPEAPP/twoPages"_s, 0, false},
        {u"https://elsewhere.example/TqCPEAPP/twoPages"_s, 2, false},
        {u"http://elsewhere.example/TqCPEAPP/twoPages"_s, 2, false},
        // Paths inside the bucket, with or without the folder.
        {u"twoPages"_s, 0, true},
        {u"TqCPEAPP/twoPages"_s, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        setDevMode(c.devMode);
        server->clearReceived();
        int documents = 0;
        // Calls the loader directly, without a view. A refusal gives an empty result, and the
        // callback must not see a document in that case.
        auto app = runTask(openApp(c.url, std::nullopt, [&](const Value&) { ++documents; }, {}));
        EXPECT_EQ(bool(app), c.runs);
        EXPECT_EQ(documents, c.runs ? 1 : 0);
        if (!c.runs) {
            EXPECT_TRUE(server->received().empty());
        }
    }
}

// The first pass lets the hook return normally, the second makes it throw. In both the placeholder
// stays until the hook ends, and then the application takes its place.
TEST_F(AppLoader, ABeforeRunHookShowsItsPlaceholderAndTheAppRunsHoweverItEnds) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        // The completer is shared because the hook, kept in the installed settings, and the test
        // both hold it. Until the test completes it the hook stays suspended, which makes the
        // placeholder's frame certain to be seen.
        auto release = std::make_shared<base::Completer<void>>();
        VarnSetting s;
        s.appBeforeRunIntercept = [release, fails](AppT&, AppBeforeRunInterceptTransfer& t) -> QCoro::Task<void> {
            // The placeholder is changed inside update so that the view learns of it and rebuilds.
            t.update([&t] { t.placeholder = kit::make<kit::Text>({.data = u"请稍候"_s}); });
            auto wait = *release;
            co_await wait;
            if (fails) throw std::runtime_error("hook failed");
        };
        VarnSetting::install(std::move(s));
        VarnAppRunCache::put(u"twoPages_PROD"_s, json(fixture("../apps/two-pages.json").constData()));
        loads.clear();
        show(u"varn://twoPages"_s);
        // The outcome is reported while the hook is still waiting, so loading counts as finished
        // before the application is shown.
        ASSERT_TRUE(loaded());
        host.pump();
        EXPECT_TRUE(texts().contains(u"请稍候"_s));
        release->complete();
        host.pumpAndSettle();
        EXPECT_FALSE(texts().contains(u"请稍候"_s));
        // The navigator has a state only once it is mounted, so this proves that the application
        // itself is on screen, also after the hook has thrown.
        EXPECT_FALSE(loads[0].app->navigatorKey->currentState() == nullptr);
        // Takes the view down before the next pass installs new settings, which replace the hook.
        host.setRoot(kit::make<kit::SizedBox>());
    }
}

// Both documents come from the cache, so the counts in loads depend on the embedding node alone
// and not on downloads.
TEST_F(AppLoader, AnEmbeddedApplicationLoadsOncePerLink) {
    VarnAppRunCache::put(u"twoPages_PROD"_s, json(fixture("../apps/two-pages.json").constData()));
    VarnAppRunCache::put(u"other_PROD"_s, json(R"({"componentType":"AppT","componentId":1,"appName":"另一个",
        "pageList":[{"componentType":"PageT","componentId":2,"routerPath":"/"}]})"));
    auto outer = parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[{"componentType":"PageT",
        "componentId":2,"routerPath":"/","child":{"componentType":"VarnAppT","componentId":3,"componentAlias":"inner",
        "appLink":"varn://twoPages"}}]})"));
    auto lib = std::make_shared<StubRunTimeLib>();
    // The callback's name is built from the node's alias: inner gives __inner_onLoadFinish. The
    // stub records the calls, so their number and arguments can be checked.
    auto* loadFinish = lib->define(u"__inner_onLoadFinish"_s);
    outer->runTimeLib = lib;
    auto* inner = dynamic_cast<VarnAppT*>(outer->componentByAlias(u"inner"_s));
    ASSERT_TRUE(inner);
    host.setRoot(inner->builder());
    ASSERT_TRUE(loaded());
    host.pump();
    ASSERT_EQ(loadFinish->calls.size(), 1u);
    // The callback receives the loaded application's root component, the same object the listener
    // was given.
    EXPECT_EQ(loadFinish->calls[0].args[0].asWeak<Component>(), loads[0].app.get());
    // Changes a property other than the link and asks for a rebuild. Neither a second load nor a
    // second callback may follow.
    inner->setValue(u"initialRoute"_s, Value(u"/second/"_s));
    inner->update();
    host.pumpAndSettle();
    EXPECT_EQ(loads.size(), 1u) << "a rebuild with the same link keeps the application";
    EXPECT_EQ(loadFinish->calls.size(), 1u);
    // A new link starts a load by itself; unlike the change above, no update call is needed.
    inner->setValue(u"appLink"_s, Value(u"varn://other"_s));
    ASSERT_TRUE(loaded(2));
    EXPECT_EQ(loads[1].app->appName, u"另一个"_s);

    // A node without link or loadFailAllowBack shows the invalid-link view.
    auto bare = parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[{"componentType":"PageT",
        "componentId":2,"routerPath":"/","child":{"componentType":"VarnAppT","componentId":3,"componentAlias":"b"}}]})"));
    auto* b = bare->componentByAlias(u"b"_s);
    // An option missing from the document is written out as null, not as false, so a round trip
    // does not invent a value.
    EXPECT_EQ(b->toJson().get(u"loadFailAllowBack"), Value());
    host.setRoot(b->builder());
    host.pump();
    EXPECT_EQ(texts(), QStringList{u"无效的瓦恩应用链接"_s});
}

// The fetch begins before the node has a view. When the view is then built it takes over that
// load, which is why one request and one outcome remain at the end.
TEST_F(AppLoader, LoadNowStartsTheFetchThatTheViewThenReuses) {
    auto outer = parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[{"componentType":"PageT",
        "componentId":2,"routerPath":"/","child":{"componentType":"VarnAppT","componentId":3,"componentAlias":"inner",
        "appLink":"varn://twoPages"}}]})"));
    Component* inner = outer->componentByAlias(u"inner"_s);
    const auto methods = inner->getExtendedMethodList();
    ASSERT_TRUE(methods.contains(u"loadNow"_s));
    // Calls the method through the node's method table, with no arguments, before the view is
    // mounted.
    methods[u"loadNow"_s].fun->call({}, nullptr);
    host.setRoot(inner->builder());
    ASSERT_TRUE(loaded());
    host.pumpAndSettle();
    EXPECT_EQ(requestsFor(u"TqCPEAPP/twoPages"_s), 1);
    EXPECT_EQ(loads.size(), 1u);
}

// One row of the cycle test: the link that is opened first and the chain expected in the refusal.
struct EmbeddingCycle {
    const char* link;
    // The chain the refusal names, up to its first repeat.
    const char* chain;
};

class AnEmbeddingCycle : public AppLoader, public ::testing::WithParamInterface<EmbeddingCycle> {};

// An application that embeds itself, or one that embeds another that embeds it again, from the bucket: the
// embedded view at the first repeat fails with the chain and loads nothing more; no recursion without end.
TEST_P(AnEmbeddingCycle, IsRefusedAtItsFirstRepeatWithTheChain) {
    const QString refusal = u"应用嵌套成环，已停止加载："_s + QString::fromUtf8(GetParam().chain);
    show(QString::fromUtf8(GetParam().link));
    // Waits for the first failure instead of a number of outcomes, since the applications before
    // the repeat load successfully and their count differs between the rows.
    ASSERT_TRUE(pumpUntil([&] {
        return std::any_of(loads.begin(), loads.end(), [](const AppLoadOutcome& o) { return !o.failure.isEmpty(); });
    }));
    // Gives any further load the chance to start, so that the exact counts below would reveal it.
    host.pumpAndSettle();
    QStringList failures;
    for (const auto& o : loads)
        if (!o.failure.isEmpty()) failures << o.failure;
    EXPECT_EQ(failures, QStringList{refusal});
    // The arrows in the chain give the number of applications that really load, and the refusal
    // adds one outcome. For embedCycleA → embedCycleB → embedCycleA that is two arrows and three
    // outcomes; for embedSelf, one arrow and two outcomes.
    const qsizetype applications = QString::fromUtf8(GetParam().chain).count(u"→"_s);
    EXPECT_EQ(static_cast<qsizetype>(loads.size()), applications + 1);
    EXPECT_TRUE(texts().contains(refusal)) << texts().join(u" | "_s).toStdString();
    // The refusal is also shown as a toast, once, not again for the outer applications.
    EXPECT_EQ(toasts.texts(), QStringList{refusal});
}

// The last two rows enter the same cycle from either side, which shows that the chain starts at
// the link that was opened.
INSTANTIATE_TEST_SUITE_P(
    Bucket, AnEmbeddingCycle,
    ::testing::Values(EmbeddingCycle{"varn://embedSelf", "embedSelf → embedSelf"},
                      EmbeddingCycle{"varn://embedCycleA", "embedCycleA → embedCycleB → embedCycleA"},
                      EmbeddingCycle{"varn://embedCycleB", "embedCycleB → embedCycleA → embedCycleB"}));

// Tests the text function without any loading. Its first argument lists the applications already
// open, from the outside in, and the second is the one about to load. An empty result means that
// it may load; otherwise the repeated name closes the chain.
TEST(EmbeddingCycleText, NamesTheChainOnlyWhenTheLinkRepeatsIt) {
    EXPECT_EQ(embeddingCycle({}, u"a"_s), QString());
    EXPECT_EQ(embeddingCycle({u"a"_s, u"b"_s}, u"c"_s), QString());
    EXPECT_EQ(embeddingCycle({u"a"_s, u"b"_s}, u"a"_s), u"应用嵌套成环，已停止加载：a → b → a"_s);
}

// Runs without the loader fixture: no server, settings or cache box are set up here, so the node
// has to draw itself from its link alone.
TEST(EmbeddedApplication, TheDesignerShowsTheLinkAndFetchesNothing) {
    auto embedded = std::make_shared<VarnAppT>();
    embedded->appLink = u"varn://shop"_s;
    // Placing the node in the application being edited is what makes it a design-time node. The
    // same builder loads the link when the node belongs to a running application.
    addComponent(app_edit(), app_edit()->editCpe(), u"child"_s, embedded, -1);
    kit::OffscreenHost host({300, 100});
    host.setRoot(embedded->builder());
    const auto found = host.findElementsOfType<kit::Text>();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(static_cast<const kit::Text&>(found[0]->widget()).props.data, u"[瓦恩应用]varn://shop"_s);
    // The edited application is reached through a global accessor, so the node is removed again to
    // keep it out of other tests.
    delComponent(app_edit(), embedded.get());
}

} // namespace
