// The page view of web applications in the offscreen web view: the fixture application inside its screen, each
// bridge method answered, documents of another origin unanswered, the back request asking the page, and the update
// dialog that replaces the package.
#include "ArchiveMaker.h"
#include "DevServer.h"
#include "StandIn.h"
#include "base/Json.h"
#include "host/qoapplication/QoApp.h"
#include "host/qoapplication/QoAppCallback.h"
#include "host/qoapplication/QoWebView.h"
#include "host/qoapplication/WAppViewWindows.h"
#include "host/qoapplication/WebViewSurface.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/navigation/BackKey.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "platform/Settings.h"
#include "support/Fixtures.h"
#include "support/RunTask.h"
#include "support/SpinUntil.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QInputMethodEvent>

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>

using namespace Qt::Literals::StringLiterals;
using testing_support::runTask;

namespace {

QByteArray readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class QoAppView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QoWebView::canDraw()) << "the view tests need a widget application";
        QoApp::reset();
        qoapp::QoPlatform::setDocDir(docs.path());
        // The stand-in's bucket holds the demo package, version 1.0.1.
        server = hosttest::serveBucket(testsupport::fixturesDir() + u"/devserver"_s);
        ASSERT_TRUE(server);
        for (const QoAppFont& font : kQoAppFonts)
            testsupport::writeFile(root() + u"/assets/"_s + QString::fromLatin1(font.marker), "font");
        fakeHost();
        host.setRoot(kit::make<kit::Navigator>({.key = navigatorKey, .routes = {{u"/"_s, [](kit::BuildContext&) {
                                                                                     return kit::make<kit::ColoredBox>(
                                                                                         {.color = kit::Colors::white});
                                                                                 }}}}));
    }
    void TearDown() override {
        host.setRoot(kit::make<kit::SizedBox>({}));
        kQoAppCallback = {};
        QoApp::reset();
        qoapp::QoPlatform::setDocDir(std::nullopt);
        platform::installSettings(platform::Settings());
    }

    // The demo package's page from the local server under another host name: a plain page, not the application.
    void openPlainPage() {
        install(u"1.0.1"_s);
        QoApp::it().root = root();
        QoApp::it().startService();
        QUrl plain(QoApp::localhost() + u"/demo/index.html"_s);
        plain.setHost(u"127.0.0.1"_s);
        open(plain.toString());
    }

    // Every callback answers something recognisable; pages open on the test's navigator.
    void fakeHost() {
        kQoAppCallback = {};
        kQoAppCallback.onOpenApp = [this](kit::WidgetRef view,
                                          QoAppRouteSettings settings) -> QCoro::Task<base::Value> {
            ++opened;
            auto popped = navigatorKey->currentState()->push(
                kit::makePageRoute({.settings = {settings.name, settings.arguments},
                                    .builder = [view](kit::BuildContext&) { return view; }}));
            co_await popped;
            co_return base::Value();
        };
        kQoAppCallback.onError = [this](QString error, QString) { errors << error; };
        kQoAppCallback.storeGetString = [this](QString app, QString key) { return store.value(app + u'/' + key); };
        kQoAppCallback.storeSetString = [this](QString app, QString key, QString value) -> QCoro::Task<bool> {
            store[app + u'/' + key] = value;
            co_return true;
        };
        kQoAppCallback.storeGetInt = [this](QString app, QString key) {
            return std::int64_t(store.value(app + u'/' + key).toLongLong());
        };
        kQoAppCallback.storeSetInt = [this](QString app, QString key, std::int64_t value) -> QCoro::Task<bool> {
            store[app + u'/' + key] = QString::number(value);
            co_return true;
        };
        kQoAppCallback.onOauth = [](QString, QString appId) -> QCoro::Task<QString> { co_return u"token-"_s + appId; };
        kQoAppCallback.onSaveImage = [this](QByteArray image) -> QCoro::Task<bool> {
            saved << image;
            co_return true;
        };
        kQoAppCallback.onShareFriend = [](QByteArray) -> QCoro::Task<bool> { co_return false; };
        kQoAppCallback.onOpenUrl = [](QString link) -> QCoro::Task<base::Value> { co_return u"opened "_s + link; };
        kQoAppCallback.onGetLocale = [] { return std::optional<VarnLocale>({u"zh"_s, u"CN"_s}); };
        kQoAppCallback.onGetConfig = [] { return std::optional(base::Value::map({{u"dev_mode"_s, 0}})); };
        kQoAppCallback.onGetQuery = [] { return base::Value::map({{u"environment"_s, u"windows"_s}}); };
    }

    QString root() const { return docs.filePath(u"qoapp"_s); }
    // The fixture page of one version, installed with its manifest.
    void install(const QString& version) {
        const QByteArray page = readText(testsupport::fixturesDir() + u"/webapp/demo/index.html"_s);
        ASSERT_FALSE(page.isEmpty());
        testsupport::writeFile(root() + u"/demo/index.html"_s, QByteArray(page).replace("VERSION", version.toUtf8()));
        testsupport::writeFile(root() + u"/demo.json"_s,
                               base::jsonEncodeUtf8(base::Value::map({{u"version"_s, version},
                                                                      {u"file"_s, u"demo-"_s + version + u".zip"_s},
                                                                      {u"name"_s, u"Demo"_s},
                                                                      {u"content"_s, u"old"_s}})));
    }

    // Real waits with a frame after each: the web view and the servers work on their own threads and processes.
    bool pumpUntil(const std::function<bool()>& done) {
        return testsupport::spinUntil(done, [this] { host.pump(std::chrono::milliseconds(16)); });
    }
    void pumpFor(int ms) {
        QElapsedTimer elapsed;
        elapsed.start();
        pumpUntil([&] { return elapsed.elapsed() >= ms; });
    }

    void open(const QString& link) {
        TqNorm::spawn([](QString l) -> QCoro::Task<void> { co_await QoApp::openApp(l); }(link));
    }
    std::shared_ptr<QoWebView> webView() const {
        const auto surfaces = host.findElementsOfType<WebViewSurface>();
        if (surfaces.empty()) return nullptr;
        return static_cast<const WebViewSurface&>(surfaces.back()->widget()).props.view;
    }
    base::Value eval(const QString& script) {
        const auto view = webView();
        if (!view) return base::Value();
        try {
            return runTask(view->runScript(script));
        } catch (const std::exception&) {
            return base::Value();
        }
    }
    // Waits until the page's script yields `expected`.
    bool pageShows(const QString& script, const base::Value& expected) {
        QElapsedTimer every;
        every.start();
        bool seen = false;
        return pumpUntil([&] {
            if (!seen && every.elapsed() >= 150) {
                every.restart();
                seen = eval(script) == expected;
            }
            return seen;
        });
    }
    size_t routeCount() const { return navigatorKey->currentState()->routes().size(); }
    QStringList texts() const {
        QStringList all;
        for (auto* e : host.findElementsOfType<kit::Text>())
            all << static_cast<const kit::Text&>(e->widget()).props.data;
        return all;
    }
    void tapElement(kit::Element* e) {
        auto* box = dynamic_cast<kit::RenderBox*>(e->findRenderObject());
        ASSERT_TRUE(box);
        host.tap(box->localToGlobal({box->size().width / 2, box->size().height / 2}));
    }
    void shoot(const QString& name) {
        const QImage shot = host.image();
        ASSERT_FALSE(shot.isNull());
        shot.save(QDir::temp().filePath(name));
    }

    QTemporaryDir docs;
    std::unique_ptr<devserver::DevServer> server;
    kit::OffscreenHost host{{480, 640}};
    std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>> navigatorKey =
        kit::GlobalKey<kit::NavigatorState>::create();
    QMap<QString, QString> store;
    QList<QByteArray> saved;
    QStringList errors;
    int opened = 0;
};

const QString kAnswers =
    u"JSON.stringify(Array.from(document.querySelectorAll('li')).map(function (l) { return l.textContent; }))"_s;

// A web view shows nothing before its first page has come in: a view taken over from the engine started ahead
// still holds its blank 800 by 600 document, which showed as a white box over the spinner.
TEST(QoWebViewFrames, NothingOfAViewShowsBeforeItsFirstPage) {
    ASSERT_TRUE(QoWebView::canDraw());
    QoWebView view;
    bool finished = false;
    view.onLoadFinished = [&finished](bool) { finished = true; };
    view.setViewport({320, 240});
    view.setShown(true);
    EXPECT_TRUE(view.frame().isNull());
    view.load(QUrl(u"data:text/html,<body style='background:%2300f'>page</body>"_s));
    EXPECT_TRUE(view.frame().isNull());
    ASSERT_TRUE(testsupport::spinUntil([&finished] { return finished; }));
    EXPECT_FALSE(view.frame().isNull());
}

TEST_F(QoAppView, FixtureApplicationAnswersEachBridgeMethodInItsScreen) {
    install(u"1.0.1"_s);
    open(u"qoapp://demo/index.html"_s);
    ASSERT_TRUE(pumpUntil([&] { return webView() != nullptr; }));
    // Every answer line is there and none still waits: an empty list would pass the second check alone.
    ASSERT_TRUE(pageShows(u"(function (items) { return items.length >= 10 && items.every("
                          "function (l) { return !l.textContent.endsWith('…'); }); })"
                          "(Array.from(document.querySelectorAll('li')))"_s,
                          base::Value(true)))
        << base::jsonEncode(eval(kAnswers)).toStdString();
    const base::Value answers = base::jsonDecode(QStringView(eval(kAnswers).toString()));
    ASSERT_TRUE(answers.isList());
    QStringList lines;
    for (const base::Value& line : *answers.asList())
        lines << line.toString();
    ASSERT_EQ(lines.size(), 10) << lines.join(u" | "_s).toStdString();
    // The config answer is a JSON text inside the answer.
    EXPECT_TRUE(lines[0].startsWith(u"config: \"{\\\"left\\\":0.0,"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(uR"(\"language_code\":\"zh\",\"country_code\":\"CN\")"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(uR"(\"dev_mode\":0)"_s)) << lines[0].toStdString();
    const QStringList rest = lines.mid(1);
    EXPECT_EQ(rest, (QStringList{u"storeSetString: true"_s, u"storeGetString: \"hello\""_s, u"storeSetInt: true"_s,
                                 u"storeGetInt: 1"_s, u"oauth: \"token-demo\""_s, u"saveImage: true"_s,
                                 u"shareFriend: false"_s, u"shareTimeline: false"_s,
                                 u"openUrl: \"opened qoapp://demo/index.html\""_s}));
    EXPECT_EQ(saved, (QList<QByteArray>{"hello"}));
    EXPECT_EQ(store.value(u"demo/greeting"_s), u"hello"_s);

    // After the config call the loading view goes and the page shows with its close button, without an app bar.
    pumpUntil([&] { return host.findElementsOfType<WLoading>().empty(); });
    EXPECT_TRUE(host.findElementsOfType<WLoading>().empty());
    EXPECT_EQ(host.findElementsOfType<kit::IconButton>().size(), 1u);
    // The page's own heading is painted: dark text pixels where the page starts, once the web view has drawn.
    const auto darkInHeading = [this] {
        const QImage shot = host.image();
        int dark = 0;
        for (int y = 10; y < 60; ++y)
            for (int x = 10; x < 300; ++x)
                dark += qGray(shot.pixel(x, y)) < 100;
        return dark;
    };
    pumpUntil([&] { return darkInHeading() > 50; });
    shoot(u"qoapp_fixture_screen.png"_s);
    EXPECT_GT(darkInHeading(), 50) << "the page's heading is not in the window";

    // The close button closes the page without asking.
    tapElement(host.findElementsOfType<kit::IconButton>().front());
    EXPECT_TRUE(pumpUntil([&] { return routeCount() == 1; }));
}

// The demo's points mall comes from the stand-in's bucket; its loading view closes once the page asks for its
// configuration, and an exchange spends the points kept in the application's store.
TEST_F(QoAppView, ThePointsMallDownloadsOpensAndExchanges) {
    open(u"qoapp://mall/index.html"_s);
    ASSERT_TRUE(pumpUntil([&] { return webView() != nullptr; }));
    ASSERT_TRUE(pageShows(u"document.getElementById('points').textContent"_s, base::Value(u"2000"_s)));
    EXPECT_TRUE(pumpUntil([&] { return host.findElementsOfType<WLoading>().empty(); }));
    EXPECT_EQ(eval(u"document.title"_s), base::Value(u"积分商城"_s));
    eval(u"document.getElementById('exchange-bag').click(); 1"_s);
    ASSERT_TRUE(pageShows(u"document.getElementById('points').textContent"_s, base::Value(u"1800"_s)));
    EXPECT_EQ(store.value(u"mall/points"_s), u"1800"_s);
    EXPECT_EQ(eval(u"document.getElementById('exchange-oil').disabled"_s), base::Value(true));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(QoAppView, DocumentOfAnotherOriginGetsNoAnswer) {
    install(u"1.0.1"_s);
    // The same server under another host name is another origin.
    testsupport::writeFile(root() + u"/demo/evil.html"_s, R"(<html><body><script>
      qoapp.storeSetString('stolen', 'yes').then(function () { document.title = 'answered'; });
      document.title = 'evil';
    </script></body></html>)");
    open(u"qoapp://demo/index.html"_s);
    ASSERT_TRUE(pumpUntil([&] { return webView() != nullptr; }));
    ASSERT_TRUE(pageShows(u"document.title"_s, base::Value(u"Demo web application"_s)));
    QUrl other(QoApp::localhost());
    other.setHost(u"127.0.0.1"_s);
    eval(u"location.href = '"_s + other.toString() + u"/demo/evil.html'; 1"_s);
    ASSERT_TRUE(pageShows(u"document.title"_s, base::Value(u"evil"_s)));
    pumpFor(800);
    EXPECT_EQ(eval(u"document.title"_s), base::Value(u"evil"_s));
    EXPECT_FALSE(store.contains(u"demo/stolen"_s));
}

// The page is drawn by the client's window, so the window's pointer, wheel and key input must reach it.
TEST_F(QoAppView, InputReachesThePage) {
    install(u"1.0.1"_s);
    testsupport::writeFile(root() + u"/demo/input.html"_s,
                           R"(<html><body style="margin:0"><script>qoapp.config(false, false);</script>
      <input id="field" style="position:absolute;left:20px;top:100px;width:200px;height:30px">
      <button style="position:absolute;left:20px;top:200px;width:200px;height:60px;cursor:pointer"
              onclick="document.title = 'pressed'">press</button>
      <div style="height:3000px"></div></body></html>)");
    open(u"qoapp://demo/input.html"_s);
    ASSERT_TRUE(pumpUntil([&] { return webView() != nullptr && host.findElementsOfType<WLoading>().empty(); }));
    ASSERT_TRUE(pageShows(u"document.readyState"_s, base::Value(u"complete"_s)));
    pumpFor(200);
    host.tap({120, 230}, 1);
    EXPECT_TRUE(pageShows(u"document.title"_s, base::Value(u"pressed"_s)));
    host.tap({120, 115}, 1);
    ASSERT_TRUE(pageShows(u"document.activeElement.id"_s, base::Value(u"field"_s)));
    host.sendKey(Qt::Key_H, u"h"_s);
    host.sendKey(Qt::Key_I, u"i"_s);
    EXPECT_TRUE(pageShows(u"document.getElementById('field').value"_s, base::Value(u"hi"_s)));
    // An input method composes into the focused field and commits there.
    QInputMethodEvent composing(u"ni"_s, {});
    ASSERT_TRUE(host.services().textInput().sendInputMethodEvent(composing));
    QInputMethodEvent committed;
    committed.setCommitString(u"你好"_s);
    ASSERT_TRUE(host.services().textInput().sendInputMethodEvent(committed));
    EXPECT_TRUE(pageShows(u"document.getElementById('field').value"_s, base::Value(u"hi你好"_s)));
    // The caret's place is told in the window's coordinates, inside the field.
    const QRectF caret = host.services().textInput().inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    EXPECT_TRUE(QRectF(20, 100, 200, 30).adjusted(-2, -2, 2, 2).contains(caret.center()))
        << caret.x() << "," << caret.y();
    // The page's cursor shows in the window from the move after the one that reached it.
    int moves = 0;
    EXPECT_TRUE(pumpUntil([&] {
        host.hover({120.0 + moves++ % 2, 230});
        return host.services().mouseTracker().cursor() == Qt::PointingHandCursor;
    }));
    host.scroll({240, 400}, {0, 300});
    EXPECT_TRUE(pageShows(u"window.scrollY > 0"_s, base::Value(true)));
}

TEST_F(QoAppView, BackRequestAsksThePage) {
    struct Case {
        const char* name;
        const char* script;
        bool closes;
    };
    const Case cases[] = {
        {"refuses", "qoapp.canPop = function () { return false; };", false},
        {"allows", "qoapp.canPop = function () { return true; };", true},
        {"no canPop", "", true},
        {"throws", "qoapp.canPop = function () { throw new Error('x'); };", true},
        {"promise", "qoapp.canPop = function () { return Promise.resolve(false); };", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString page = QString::fromLatin1(c.name).replace(u' ', u'_') + u".html"_s;
        testsupport::writeFile(root() + u"/demo/"_s + page, "<html><head><title>ready</title></head><body><script>" +
                                                                QByteArray(c.script) + "</script></body></html>");
        testsupport::writeFile(root() + u"/demo.json"_s, R"({"version":"1.0.1","file":"demo-1.0.1.zip"})");
        testsupport::writeFile(root() + u"/demo/index.html"_s, "<html></html>");
        QoApp::it().controllers.clear();
        open(u"qoapp://demo/"_s + page);
        ASSERT_TRUE(pumpUntil([&] { return routeCount() == 2 && webView() != nullptr; }));
        ASSERT_TRUE(pageShows(u"document.title"_s, base::Value(u"ready"_s)));
        EXPECT_EQ(host.findElementsOfType<WLoading>().size(), 1u) << "no config call: the loading view stays";
        runTask(navigatorKey->currentState()->maybePop());
        // A page that closes is waited for; one that stays gets a short while to close wrongly.
        if (c.closes)
            pumpUntil([&] { return routeCount() == 1; });
        else
            pumpFor(200);
        EXPECT_EQ(routeCount(), c.closes ? 1u : 2u);
        if (routeCount() == 2) {
            navigatorKey->currentState()->pop();
            ASSERT_TRUE(pumpUntil([&] { return routeCount() == 1 && webView() == nullptr; }));
        }
        pumpUntil([&] { return webView() == nullptr; });
    }
}

// What Qt logs meanwhile (the page's console messages among it).
class LoggedMessages {
public:
    LoggedMessages() {
        std::lock_guard lock(mutex());
        seen().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            std::lock_guard lock(mutex());
            seen() << message;
        });
    }
    ~LoggedMessages() { qInstallMessageHandler(previous_); }
    QStringList lines() const {
        std::lock_guard lock(mutex());
        return seen();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static QStringList& seen() {
        static QStringList s;
        return s;
    }
    QtMessageHandler previous_;
};

// Escape and the mouse's back button (the back key) are the client's back request even while a field inside the
// page has the focus; a page without canPop closes on it, and nothing complains that it has none.
TEST_F(QoAppView, BackKeysGoBackWhateverHasTheFocusInThePage) {
    const kit::BackKeyDispatcher back(host.binding(), navigatorKey);
    install(u"1.0.1"_s);
    testsupport::writeFile(root() + u"/demo/field.html"_s,
                           R"(<html><head><title>ready</title></head><body style="margin:0">
      <script>qoapp.config(false, false);</script>
      <input id="field" style="position:absolute;left:20px;top:100px;width:200px;height:30px"></body></html>)");
    for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Back)}) {
        SCOPED_TRACE(key);
        const LoggedMessages logged;
        open(u"qoapp://demo/field.html"_s);
        ASSERT_TRUE(pumpUntil([&] { return routeCount() == 2 && webView() != nullptr; }));
        ASSERT_TRUE(pumpUntil([&] { return host.findElementsOfType<WLoading>().empty(); }));
        ASSERT_TRUE(pageShows(u"document.readyState"_s, base::Value(u"complete"_s)));
        pumpFor(300);
        host.tap({120, 115}, 1);
        ASSERT_TRUE(pageShows(u"document.activeElement.id"_s, base::Value(u"field"_s)));
        host.sendKey(key);
        EXPECT_TRUE(pumpUntil([&] { return routeCount() == 1; })) << "the page kept the key";
        pumpUntil([&] { return webView() == nullptr; });
        EXPECT_TRUE(logged.lines().filter(u"canPop"_s).isEmpty()) << logged.lines().join(u'\n').toStdString();
        if (routeCount() == 2) {
            navigatorKey->currentState()->pop();
            ASSERT_TRUE(pumpUntil([&] { return routeCount() == 1 && webView() == nullptr; }));
        }
    }
}

TEST_F(QoAppView, UpdateDialogReplacesThePackage) {
    install(u"1.0.0"_s);
    open(u"qoapp://demo/index.html"_s);
    // The bucket holds 1.0.1: the dialog comes over the page.
    ASSERT_TRUE(pumpUntil([&] { return texts().contains(u"立即更新"_s); })) << texts().join(u", "_s).toStdString();
    EXPECT_TRUE(texts().contains(u"Demo"_s));
    EXPECT_TRUE(texts().contains(u"新版本：列出每个桥接方法的回答"_s));
    pumpFor(1500);
    shoot(u"qoapp_update_dialog.png"_s);
    host.tapKey(kit::valueKey(u"qoappUpdate"_s));
    // The page closes and opens again; the new one unpacks the downloaded archive.
    ASSERT_TRUE(pumpUntil([&] { return opened == 2 && webView() != nullptr; }));
    EXPECT_TRUE(pageShows(u"document.querySelector('h3').textContent"_s, base::Value(u"Bridge answers (1.0.1)"_s)));
    EXPECT_EQ(routeCount(), 2u);
    EXPECT_EQ(base::jsonDecode(QByteArrayView(readText(root() + u"/demo.json"_s))).get(u"version"),
              base::Value(u"1.0.1"_s));
    EXPECT_FALSE(QFile::exists(root() + u"/demo-1.0.1.zip"_s));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u"; "_s).toStdString();
}

TEST_F(QoAppView, FailedUpdateReportsAndLeavesThePackage) {
    install(u"1.0.0"_s);
    open(u"qoapp://demo/index.html"_s);
    ASSERT_TRUE(pumpUntil([&] { return texts().contains(u"立即更新"_s); }));
    // The bucket goes away before the button is pressed.
    server.reset();
    host.tapKey(kit::valueKey(u"qoappUpdate"_s));
    ASSERT_TRUE(pumpUntil([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(pumpUntil([&] { return texts().contains(u"立即更新"_s); })) << "the button is enabled again";
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(readText(root() + u"/demo/index.html"_s).contains("(1.0.0)"));
}

TEST_F(QoAppView, PlainPageShowsItsAppBar) {
    openPlainPage();
    ASSERT_TRUE(pumpUntil([&] { return texts().contains(u"Demo web application"_s); }))
        << texts().join(u", "_s).toStdString();
    EXPECT_TRUE(host.findElementsOfType<WLoading>().empty());
    ASSERT_TRUE(pageShows(u"document.querySelectorAll('li').length"_s, base::Value(10)));
    pumpFor(500);
    // Its bridge calls stay unanswered.
    EXPECT_EQ(eval(u"document.querySelectorAll('li')[2].textContent"_s), base::Value(u"storeGetString: …"_s));
    EXPECT_TRUE(store.isEmpty());
    shoot(u"qoapp_plain_page.png"_s);
    // The page's own pop-ups open where it shows: below the app bar, once the page has slid in.
    EXPECT_TRUE(pumpUntil([&] { return webView()->screenPosition() == QPoint(0, 56); }))
        << webView()->screenPosition().x() << "," << webView()->screenPosition().y();
    // The app bar's one action loads the address again.
    eval(u"window.marker = 1; 1"_s);
    const auto buttons = host.findElementsOfType<kit::IconButton>();
    ASSERT_EQ(buttons.size(), 2u) << "the back arrow and the refresh action, no close button";
    tapElement(buttons.back());
    EXPECT_TRUE(pageShows(u"window.marker === undefined && document.readyState === 'complete'"_s, base::Value(true)));
}

// A package that is refused leaves nothing to load: the page's place says why in the client's words, with the
// details, and a way back, instead of the server's 404 under a loading ring.
TEST_F(QoAppView, ARefusedPackageSaysWhyAndLeadsBack) {
    QTemporaryDir bucket;
    testsupport::writeFile(bucket.filePath(u"app/qoapp/evil/evil.json"_s), R"({"version":"1","file":"evil-1.zip"})");
    testsupport::writeZip(bucket.filePath(u"app/qoapp/evil/evil-1.zip"_s),
                          {{u"index.html"_s, "<html>evil</html>"}, {u"../escape.html"_s, "x"}});
    server = hosttest::serveBucket(bucket.path());
    ASSERT_TRUE(server);
    open(u"qoapp://evil/index.html"_s);
    const auto said = [this] {
        for (const QString& t : texts())
            if (t.startsWith(u"应用无法打开：应用包不安全或已损坏，已拒绝安装\n"_s) &&
                t.contains(u"outside the destination"_s))
                return true;
        return false;
    };
    ASSERT_TRUE(pumpUntil(said)) << texts().join(u", "_s).toStdString();
    EXPECT_TRUE(host.findElementsOfType<WebViewSurface>().empty());
    EXPECT_TRUE(host.findElementsOfType<WLoading>().empty());
    EXPECT_FALSE(QFile::exists(root() + u"/evil/index.html"_s));
    ASSERT_EQ(routeCount(), 2u);
    // A page takes taps once it has come in.
    const auto settled = [this] {
        const auto* page = dynamic_cast<const kit::ModalRoute*>(navigatorKey->currentState()->routes().back().get());
        return page && page->controller() && page->controller()->isCompleted();
    };
    ASSERT_TRUE(pumpUntil(settled));
    shoot(u"qoapp_package_refused.png"_s);
    host.tapKey(kit::valueKey(u"webViewFailureBack"_s));
    EXPECT_TRUE(pumpUntil([&] { return routeCount() == 1; }));
}

// A page whose process ends (here killed) leaves the client running and says why in the page's place.
TEST_F(QoAppView, APageWhoseProcessEndsShowsWhyInItsPlace) {
    openPlainPage();
    ASSERT_TRUE(pageShows(u"document.querySelectorAll('li').length"_s, base::Value(10)));
    const qint64 pid = webView()->renderProcessId();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    const auto failure = [this] {
        for (const QString& t : texts())
            if (t.startsWith(u"网页无法显示："_s)) return true;
        return false;
    };
    ASSERT_TRUE(pumpUntil(failure)) << texts().join(u", "_s).toStdString();
    EXPECT_TRUE(host.findElementsOfType<WebViewSurface>().empty());
    shoot(u"qoapp_page_failed.png"_s);
    // The bar stays, with its way back and its reload action.
    EXPECT_EQ(host.findElementsOfType<kit::IconButton>().size(), 2u);
}

} // namespace
