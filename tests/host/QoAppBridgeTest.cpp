// The bridge of web applications: the message table, its argument rules and senders, and one page in the
// offscreen web view that calls the host and reads the answer.
#include "base/Json.h"
#include "host/qoapplication/QoApp.h"
#include "host/qoapplication/QoAppCallback.h"
#include "host/qoapplication/QoAppJSBridge.h"
#include "host/qoapplication/QoWebView.h"
#include "norm/TqNorm.h"
#include "support/RunTask.h"
#include "support/SpinUntil.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using testing_support::runTask;

namespace {

// Feeds JSON messages to a bridge made for the package "demo" and compares the script text it
// answers with. SetUp serves a temporary directory through QoApp and fills part of kQoAppCallback
// with hooks that work on the fixture's own map. Most tests go through call or send, which run
// handleMessage to its end; an empty optional means that no script goes back to the page. The last
// test replaces this direct path with a real page, whose message travels through the web view to
// the bridge and back.
class QoAppBridge : public ::testing::Test {
protected:
    void SetUp() override {
        QoApp::reset();
        qoapp::QoPlatform::setDocDir(docs.path());
        // Root and package directory are set up before the service starts, and page() builds its
        // addresses from QoApp::localhost().
        QoApp::it().root = docs.filePath(u"qoapp"_s);
        QDir().mkpath(docs.filePath(u"qoapp/demo"_s));
        QoApp::it().startService();
        // Starts from empty hooks. Those not set below, such as the ones for integers, images and
        // sign-in, stay empty, and the table test relies on the answers given without them: 0,
        // false or an empty string.
        kQoAppCallback = {};
        kQoAppCallback.storeGetString = [this](QString app, QString key) { return store.value(app + u'/' + key); };
        kQoAppCallback.storeSetString = [this](QString app, QString key, QString value) -> QCoro::Task<bool> {
            store[app + u'/' + key] = value;
            co_return true;
        };
        // "iw" is the old language code for Hebrew; the configuration test expects it to reach the
        // page as "he".
        kQoAppCallback.onGetLocale = [] { return std::optional<VarnLocale>({u"iw"_s, u"IL"_s}); };
        kQoAppCallback.onGetConfig = [] { return std::optional(base::Value::map({{u"dev_mode"_s, 2}})); };
        kQoAppCallback.onGetQuery = [] { return base::Value::map({{u"environment"_s, u"windows"_s}}); };
        bridge.initBridge();
    }
    void TearDown() override {
        // The hooks capture this fixture, so they are dropped before it goes away.
        kQoAppCallback = {};
        QoApp::reset();
        qoapp::QoPlatform::setDocDir(std::nullopt);
    }
    QUrl page(const QString& path = u"/demo/index.html"_s) const { return QUrl(QoApp::localhost() + path); }
    std::optional<QString> send(const QString& message, const QUrl& from) {
        return runTask(bridge.handleMessage(message, from));
    }
    // The data argument is pasted in as raw JSON, which lets a test pass wrong types or an object.
    // The id is fixed at 7, so an answer begins with "window.QoAppCallback(7,".
    std::optional<QString> call(const QString& method, const QString& data) {
        return send(u"{\"method\":\""_s + method + u"\",\"id\":7,\"data\":"_s + data + u'}', page());
    }

    QTemporaryDir docs;
    QMap<QString, QString> store;
    bool exited = false;
    std::optional<std::pair<bool, bool>> configured;
    // The callbacks write to exited and configured above. QMarginsF takes left, top, right,
    // bottom, so the top inset is 24.
    QoAppJSBridge bridge{u"demo"_s,
                         {.exit = [this] { exited = true; },
                          .configured = [this](bool h, bool d) { configured = std::pair(h, d); },
                          .insets = [] { return QMarginsF(1, 24, 3, 4); }}};
};

TEST_F(QoAppBridge, AnswersEachMethodByItsRules) {
    struct Case {
        const char* method;
        const char* data;
        std::optional<const char*> answer;
    };
    // The order counts: the first case stores "k" under "k" and the second reads it back. A
    // well-formed call without a hook still gets an answer, as storeSetInt with 2 gives false,
    // while a wrong argument type, as with "2" in quotes, gets none. For oauth the second argument
    // has to be the bridge's own package, so "demo" is answered and "other" is not.
    const Case cases[] = {
        {"storeSetString", R"(["k"])", "window.QoAppCallback(7,true)"},
        {"storeGetString", R"(["k"])", "window.QoAppCallback(7,\"k\")"},
        {"storeSetString", R"(["n", 1])", std::nullopt},
        {"storeGetInt", R"(["k"])", "window.QoAppCallback(7,0)"},
        {"storeSetInt", R"(["k", 2])", "window.QoAppCallback(7,false)"},
        {"storeSetInt", R"(["k", "2"])", std::nullopt},
        {"storeGetString", "[]", std::nullopt},
        {"storeGetString", R"([3])", std::nullopt},
        {"oauth", R"(["http://x/token", "demo"])", "window.QoAppCallback(7,\"\")"},
        {"oauth", R"(["http://x/token", "other"])", std::nullopt},
        {"saveImage", R"(["aGVsbG8="])", "window.QoAppCallback(7,false)"},
        {"shareFriend", R"(["not base64!"])", std::nullopt},
        {"openUrl", R"(["https://example.com"])", "window.QoAppCallback(7,null)"},
        {"exitQoApp", "[]", "window.QoAppCallback(7,null)"},
        {"noSuchMethod", "[]", std::nullopt},
        {"storeGetString", R"({"k": 1})", std::nullopt},
        {"config", R"([1, 2])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.data);
        const auto answer = call(QString::fromLatin1(c.method), QString::fromUtf8(c.data));
        // Both sides become optional QString values, so the texts are compared and not the
        // pointers of the table.
        EXPECT_EQ(answer, c.answer ? std::optional(QString::fromUtf8(*c.answer)) : std::nullopt);
    }
    EXPECT_EQ(store.value(u"demo/k"_s), u"k"_s) << "one argument is both key and value";
    EXPECT_TRUE(exited);
}

TEST_F(QoAppBridge, ConfigAnswersInsetsLocaleQueryAndHostEntries) {
    const auto answer = call(u"config"_s, u"[true, false]"_s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(configured, std::pair(true, false));
    const QString prefix = u"window.QoAppCallback(7,"_s;
    ASSERT_TRUE(answer->startsWith(prefix));
    // Cutting the prefix and the closing parenthesis leaves a JSON string literal. Decoding it
    // once gives the configuration, itself JSON text, and the exact comparison below also fixes
    // the order of its keys.
    const base::Value text = base::jsonDecode(QStringView(*answer).mid(prefix.size()).chopped(1));
    ASSERT_TRUE(text.isString());
    EXPECT_EQ(text.toString(), uR"({"left":1.0,"top":24.0,"right":3.0,"bottom":4.0,"language_code":"he",)"
                               uR"("country_code":"IL","query":{"environment":"windows"},"dev_mode":2})"_s);
}

TEST_F(QoAppBridge, IgnoresOtherSendersAndMalformedMessages) {
    const QString ok = uR"({"method":"storeGetString","id":1,"data":["k"]})"_s;
    // The same message is accepted from the right page first, so the refusals that follow can come
    // from the sender alone.
    EXPECT_TRUE(send(ok, page()));
    EXPECT_FALSE(send(ok, QUrl(u"https://evil.example/demo/index.html"_s)));
    EXPECT_FALSE(send(ok, page(u"/other/index.html"_s))) << "another package on the same server";
    QUrl otherPort = page();
    otherPort.setPort(otherPort.port() + 1);
    EXPECT_FALSE(send(ok, otherPort));
    // In turn: no JSON, an array in place of an object, a method that is no string, and an id that
    // is a string.
    for (const char16_t* bad : {u"not json", u"[1]", uR"({"method":1,"id":1,"data":[]})",
                                uR"({"method":"storeGetString","id":"1","data":["k"]})"})
        EXPECT_FALSE(send(QString::fromUtf16(bad), page())) << QString::fromUtf16(bad).toStdString();
}

TEST_F(QoAppBridge, InjectedObjectListsEveryMethodInOrder) {
    const QString script = QoAppJSBridge::injectedScript(QoApp::localhost());
    qsizetype at = script.indexOf(u"qoapp = {"_s);
    ASSERT_GE(at, 0);
    for (const char* m : {"config", "storeGetInt", "storeSetInt", "storeGetString", "storeSetString", "oauth",
                          "exitQoApp", "shareFriend", "shareTimeline", "saveImage", "openUrl"}) {
        const QString line = QString::fromLatin1(m) + u": (...args) => qoAppSendMessage('"_s + QString::fromLatin1(m);
        // Each search starts at the previous hit. A method that is absent gives -1 and one that
        // stands too early is not found again, so both fail the comparison with at.
        const qsizetype next = script.indexOf(line, at);
        EXPECT_GT(next, at) << m;
        at = next;
    }
    EXPECT_TRUE(script.contains(QoApp::localhost()));
    EXPECT_EQ(textForm(EAppJSMethod::openUrl), u"EAppJSMethod.openUrl"_s);
}

// A page on the local server calls the host through the injected bridge; the answer comes back into the page.
TEST_F(QoAppBridge, PageInTheWebViewRoundTrips) {
    QFile index(docs.filePath(u"qoapp/demo/index.html"_s));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(R"(<html><head><title>start</title></head><body><script>
      qoapp.canPop = function () { return window.allowPop === true; };
      qoapp.storeSetString('greeting', 'hello').then(function () { return qoapp.storeGetString('greeting'); })
        .then(function (v) { document.title = 'got ' + v; });
    </script></body></html>)");
    index.close();
    QoWebView view;
    QStringList titles;
    view.onTitle = [&](QString t) { titles << t; };
    view.onMessage = [&](QString message, QUrl source) {
        // The coroutine takes its values as parameters because they are copied into its frame;
        // captures would die with the temporary lambda while handleMessage is still awaited. The
        // bridge and the view are passed as pointers and have to outlive it.
        TqNorm::spawn([](QoAppJSBridge* b, QoWebView* v, QString m, QUrl s) -> QCoro::Task<void> {
            if (auto script = co_await b->handleMessage(m, s)) v->runScriptDetached(*script);
        }(&bridge, &view, message, source));
    };
    // Added before load, since the page's inline script uses qoapp as soon as it runs.
    view.addScriptAtDocumentCreation(QoAppJSBridge::injectedScript(QoApp::localhost()));
    view.load(page());
    // The title changes after two round trips, the store and then the read, while the wait keeps
    // the event loop running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles.contains(u"got hello"_s); }, testsupport::kHangCapMs))
        << titles.join(u", "_s).toStdString();
    EXPECT_EQ(store.value(u"demo/greeting"_s), u"hello"_s);
    // The page's own canPop compares with true strictly, so it gives false until allowPop is set.
    EXPECT_EQ(runTask(view.runScript(u"qoapp.canPop();"_s)), base::Value(false));
    EXPECT_EQ(runTask(view.runScript(u"window.allowPop = true; qoapp.canPop();"_s)), base::Value(true));
}

} // namespace
