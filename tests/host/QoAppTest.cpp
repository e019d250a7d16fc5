// Web-application packages: manifests and version checks against the stand-in bucket, downloads, unpacking and
// the local static server.
#include "host/qoapplication/QoApp.h"
#include "ArchiveMaker.h"
#include "DevServer.h"
#include "StandIn.h"
#include "host/qoapplication/QoAppCallback.h"
#include "platform/Settings.h"
#include "support/RunTask.h"
#include "support/SpinUntil.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>

#include <httplib.h>

#include <filesystem>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using testing_support::runTask;

namespace {

// Runs the package code against real files and real HTTP: a test publishes a manifest and a zip
// into a temporary bucket folder, a local server hands them out, and the results are read back
// from a second temporary folder. The usual path is open(), which starts the application and
// yields its controller, then initApp on that controller, which installs the package or compares
// versions. Controllers, root and port live in the shared QoApp::it(), so the fixture resets that
// state before and after a test. Reading a file that can't be opened gives "<missing>", so an
// absent file can't pass for an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class QoAppPackages : public ::testing::Test {
protected:
    // Leaves version 1.0.0 of "demo" and the font archives in the bucket, with nothing installed
    // locally. If the server doesn't start, the ASSERT ends SetUp and the test body is skipped,
    // while TearDown still runs and puts the shared state back.
    void SetUp() override {
        QoApp::reset();
        kQoAppCallback = {};
        qoapp::QoPlatform::setDocDir(docs.path());
        server = hosttest::serveBucket(bucket.path());
        ASSERT_TRUE(server);
        publish(u"1.0.0"_s, "<html>v1</html>");
        // A font archive holds just its marker file, whose presence after unpacking shows that the
        // archive was fetched and opened.
        for (const QoAppFont& font : kQoAppFonts)
            testsupport::writeZip(remote(QString::fromLatin1(font.archive)),
                                  {{QString::fromLatin1(font.marker), "font"}});
    }
    void TearDown() override {
        QoApp::reset();
        qoapp::QoPlatform::setDocDir(std::nullopt);
        platform::installSettings(platform::Settings());
    }
    QString remote(const QString& name) const { return bucket.filePath(u"app/qoapp/"_s + name); }
    QString local(const QString& name) const { return docs.filePath(u"qoapp/"_s + name); }
    // Overwrites the one remote manifest but names the archive after its version, so publishing
    // 2.0.0 adds demo-2.0.0.zip beside demo-1.0.0.zip. Calling it again with the same version also
    // repairs an archive or manifest that a test has damaged.
    void publish(const QString& version, const QByteArray& index) {
        const QString file = u"demo-"_s + version + u".zip"_s;
        testsupport::writeFile(remote(u"demo/demo.json"_s), (u"{\"version\":\""_s + version + u"\",\"file\":\""_s +
                                                             file + u"\",\"name\":\"Demo\",\"content\":\"new\"}"_s)
                                                                .toUtf8());
        testsupport::writeZip(remote(u"demo/"_s + file), {{u"index.html"_s, index}, {u"js/a.js"_s, "1"}});
    }
    // Waits for openApp to finish, then looks the controller up under the id "demo", whatever the
    // link was. The result is null when no such controller was registered, so callers check it
    // before use where opening is itself in question.
    std::shared_ptr<QoAppController> open(const QString& link = u"qoapp://demo/index.html"_s) {
        runTask(QoApp::openApp(link));
        const auto it = QoApp::it().controllers.find(u"demo"_s);
        return it == QoApp::it().controllers.end() ? nullptr : it->second;
    }
    // Runs initApp and gives the update offers it made: waits for the `expected` ones (the check runs beside
    // initApp), then a short while for any more. The count outlives this call, as a late offer may come after it.
    int initAndCountUpdates(QoAppController& c, int expected) {
        auto updates = std::make_shared<int>(0);
        runTask(c.initApp({}, [updates](base::Value, QString, QString) { ++*updates; }));
        // With 0 expected this returns at once, and the fixed wait below is what gives an unwanted
        // offer the time to show up.
        testsupport::spinUntil([&] { return *updates >= expected; });
        QTest::qWait(300);
        return *updates;
    }

    // Members are destroyed in reverse order, so the server goes before the folder it serves from.
    // Keep it declared after the bucket.
    QTemporaryDir docs;
    QTemporaryDir bucket;
    std::unique_ptr<devserver::DevServer> server;
};

TEST_F(QoAppPackages, FirstOpeningDownloadsUnpacksAndFetchesFonts) {
    auto c = open();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->url, QoApp::localhost() + u"/demo/index.html"_s);
    std::vector<std::pair<qint64, qint64>> progress;
    runTask(c->initApp([&](qint64 r, qint64 t) { progress.emplace_back(r, t); }, {}));
    EXPECT_EQ(readAll(local(u"demo/index.html"_s)), "<html>v1</html>");
    EXPECT_EQ(readAll(local(u"demo/js/a.js"_s)), "1");
    EXPECT_FALSE(QFile::exists(local(u"demo-1.0.0.zip"_s)));
    EXPECT_TRUE(c->pendingZip.isEmpty());
    // Fonts unpack into the assets folder beside the package folders, and their archives are
    // removed afterwards like the package's own.
    for (const QoAppFont& font : kQoAppFonts) {
        EXPECT_TRUE(QFile::exists(local(u"assets/"_s + QString::fromLatin1(font.marker))));
        EXPECT_FALSE(QFile::exists(local(u"assets/"_s + QString::fromLatin1(font.archive))));
    }
    // The last report must have received equal to total. The check for emptiness has to stop the
    // test, as back() on an empty vector is undefined.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, progress.back().second);
}

TEST_F(QoAppPackages, VersionCheckOffersAnyDifferentVersionOnly) {
    auto c = open();
    runTask(c->initApp({}, {}));
    EXPECT_EQ(initAndCountUpdates(*c, 0), 0) << "same version";
    // The comparison is for difference, not order: 0.9.0 against the installed 1.0.0 still counts
    // as an update.
    publish(u"0.9.0"_s, "<html>older</html>");
    EXPECT_EQ(initAndCountUpdates(*c, 1), 1) << "an older version is offered too";
    testsupport::writeFile(remote(u"demo/demo.json"_s), "{broken");
    EXPECT_EQ(initAndCountUpdates(*c, 0), 0) << "a broken remote manifest offers nothing";
    // An offer by itself installs nothing: although 0.9.0 was offered, the page on disk is still
    // that of 1.0.0.
    EXPECT_EQ(readAll(local(u"demo/index.html"_s)), "<html>v1</html>");
}

TEST_F(QoAppPackages, LocalManifestWithoutIndexDownloadsAgain) {
    auto c = open();
    runTask(c->initApp({}, {}));
    // The manifest stays behind and still says 1.0.0. Without its index page the package counts as
    // not installed, so initApp fetches 2.0.0 directly instead of offering it.
    QFile::remove(local(u"demo/index.html"_s));
    publish(u"2.0.0"_s, "<html>v2</html>");
    EXPECT_EQ(initAndCountUpdates(*c, 0), 0);
    EXPECT_EQ(readAll(local(u"demo/index.html"_s)), "<html>v2</html>");
}

TEST_F(QoAppPackages, FailedDownloadsAndBrokenArchivesKeepTheInstalledPackage) {
    auto c = open();
    runTask(c->initApp({}, {}));
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    // The climbing entry is chosen so that its target can be checked: from docs/qoapp/demo,
    // "../../escape.html" lands at docs/escape.html, the path looked for after each case.
    const std::vector<Case> cases = {
        {"missing archive", [&] { QFile::remove(remote(u"demo/demo-1.0.0.zip"_s)); }},
        {"broken archive", [&] { testsupport::writeFile(remote(u"demo/demo-1.0.0.zip"_s), "PK\x03\x04 truncated"); }},
        {"hostile archive",
         [&] { testsupport::writeZip(remote(u"demo/demo-1.0.0.zip"_s), {{u"../../escape.html"_s, "x"}}); }},
        {"file name climbing out",
         [&] { testsupport::writeFile(remote(u"demo/demo.json"_s), R"({"version":"3","file":"../demo-1.0.0.zip"})"); }},
        {"manifest without file", [&] { testsupport::writeFile(remote(u"demo/demo.json"_s), R"({"version":"3"})"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Puts a good manifest and archive back first, so that a case shows its own damage and not
        // what the case before it left.
        publish(u"1.0.0"_s, "<html>v1</html>");
        k.prepare();
        // Some failures may surface in the download and others only when initApp unpacks, so both
        // run in one task and a throw from either counts. The controller is passed as a parameter
        // because the coroutine frame keeps its own copy of it.
        EXPECT_ANY_THROW(runTask([](std::shared_ptr<QoAppController> c) -> QCoro::Task<void> {
            const QString path = QoApp::appRoot() + u"/demo.json"_s;
            co_await c->downloadApp(path, u"demo.json"_s, {});
            co_await c->initApp({}, {});
        }(c)));
        EXPECT_EQ(readAll(local(u"demo/index.html"_s)), "<html>v1</html>");
        EXPECT_FALSE(QFile::exists(docs.filePath(u"escape.html"_s)));
        EXPECT_FALSE(QFile::exists(local(u"demo-1.0.0.zip"_s)));
    }
}

TEST_F(QoAppPackages, APackageWritesOnlyItsOwnFiles) {
    // Application "good" is installed; "demo"'s manifest names good's manifest and folder as its package file.
    testsupport::writeFile(local(u"good.json"_s), R"({"version":"1","file":"good-1.zip"})");
    testsupport::writeFile(local(u"good/index.html"_s), "<html>good</html>");
    // These names already exist in the local folder as a manifest, a package folder and the font
    // folder. An archive saved under the name from its manifest would overwrite or collide with
    // them.
    for (const char* file : {"good.json", "good", "assets"}) {
        SCOPED_TRACE(file);
        testsupport::writeFile(remote(u"demo/demo.json"_s), QByteArray(R"({"version":"2","file":")") + file + R"("})");
        testsupport::writeZip(remote(u"demo/"_s + QString::fromLatin1(file)), {{u"index.html"_s, "<html>v2</html>"}});
        // Drops the controller of the previous pass, so open() builds a new one for the changed
        // manifest. The files on disk stay, which is why the local manifest is removed separately
        // at the end of the pass.
        QoApp::reset();
        auto c = open();
        ASSERT_TRUE(c);
        runTask(c->initApp({}, {}));
        EXPECT_EQ(readAll(local(u"demo/index.html"_s)), "<html>v2</html>");
        EXPECT_EQ(readAll(local(u"good.json"_s)), R"({"version":"1","file":"good-1.zip"})");
        EXPECT_EQ(readAll(local(u"good/index.html"_s)), "<html>good</html>");
        EXPECT_TRUE(QFileInfo(local(u"assets"_s)).isDir());
        QFile::remove(local(u"demo.json"_s));
    }
}

TEST_F(QoAppPackages, LinksAreParsedAndIdsValidated) {
    // The controllers here are constructed directly, without openApp, so the root is set by hand.
    QoApp::it().root = docs.filePath(u"qoapp"_s);
    const QoAppController plain(u"https://example.com/a"_s);
    EXPECT_FALSE(plain.isQoApp);
    EXPECT_EQ(plain.url, u"https://example.com/a"_s);
    EXPECT_TRUE(plain.appId.isEmpty());
    // The id is lowered to "shop", while the address keeps the link's spelling in host, path,
    // query and fragment.
    const QoAppController upper(u"qoapp://Shop/Index.html?x=1#Top"_s);
    EXPECT_EQ(upper.appId, u"shop"_s);
    EXPECT_TRUE(upper.url.endsWith(u"/Shop/Index.html?x=1#Top"_s));
    // A host that is no URI host makes no web-application link: it opens as a plain address, without packages.
    EXPECT_FALSE(QoAppController(u"qoapp://%2E%2E/x"_s).isQoApp);
    // An id that ends as a manifest would make its folder where that application's manifest belongs.
    for (const char16_t* bad : {u"qoapp://assets/x.html", u"qoapp:///x.html", u"qoapp://mall.json/index.html",
                                u"qoapp://Mall.JSON/x", u"qoapp://Assets/x"})
        EXPECT_THROW(QoAppController{QString::fromUtf16(bad)}, std::runtime_error)
            << QString::fromUtf16(bad).toStdString();
}

TEST_F(QoAppPackages, AnIdNamedAsAnotherManifestIsRefusedAndThatApplicationStillInstalls) {
    EXPECT_THROW(runTask(QoApp::openApp(u"qoapp://demo.json/index.html"_s)), std::runtime_error);
    // Checks for a file or a folder alike: the refusal has to come before anything is created at
    // the path where demo's manifest goes. After the real install, isFile() confirms that a
    // manifest sits there and not a folder.
    EXPECT_FALSE(QFileInfo::exists(local(u"demo.json"_s)));
    auto c = open();
    ASSERT_TRUE(c);
    runTask(c->initApp({}, {}));
    EXPECT_EQ(readAll(local(u"demo/index.html"_s)), "<html>v1</html>");
    EXPECT_TRUE(QFileInfo(local(u"demo.json"_s)).isFile());
}

TEST_F(QoAppPackages, SecondLinkOfAnApplicationReusesItsController) {
    auto first = open(u"qoapp://demo/y.html"_s);
    auto second = open(u"qoapp://demo/x.html"_s);
    EXPECT_EQ(first, second);
    // The controller keeps the address of the link that created it, y.html, even though the second
    // link named x.html.
    EXPECT_TRUE(second->url.endsWith(u"/demo/y.html"_s));
    // A plain address adds no entry to the controllers, so the count stays at the one for "demo".
    runTask(QoApp::openApp(u"https://example.com"_s));
    EXPECT_EQ(QoApp::it().controllers.size(), 1u);
}

// Adds nothing to the fixture; it gives the server tests a suite name of their own.
class QoAppServer : public QoAppPackages {};

TEST_F(QoAppServer, ServesPackageFoldersAndFontsOnlyWithGzip) {
    auto c = open();
    runTask(c->initApp({}, {}));
    // A run of 20000 equal bytes shrinks greatly, so the size check below can't pass or fail by a
    // narrow margin.
    testsupport::writeFile(local(u"demo/big.js"_s), QByteArray(20000, 'x'));
    // Links inside a package that lead out of its folder: to a file, a folder, another package, and a package
    // folder that is itself a link.
    testsupport::writeFile(docs.filePath(u"outside/secret.txt"_s), "secret");
    testsupport::writeFile(local(u"other/index.html"_s), "<html>other</html>");
    // Creating the links is asserted because a link that was not made would also answer 404, and
    // the refusals below would then prove nothing.
    ASSERT_TRUE(QFile::link(docs.filePath(u"outside/secret.txt"_s), local(u"demo/plink"_s)));
    ASSERT_TRUE(QFile::link(docs.filePath(u"outside"_s), local(u"demo/dlink"_s)));
    ASSERT_TRUE(QFile::link(local(u"other/index.html"_s), local(u"demo/olink.html"_s)));
    ASSERT_TRUE(QFile::link(docs.filePath(u"outside"_s), local(u"linked"_s)));
    // This link stays inside its own package, so it is still served: what counts is where a link
    // leads, not that it is one.
    ASSERT_TRUE(QFile::link(local(u"demo/index.html"_s), local(u"demo/inner.html"_s)));
    // The port is an optional that opening an application fills by starting the server; reading it
    // before open() would be undefined.
    httplib::Client http("127.0.0.1", *QoApp::it().port);
    struct Case {
        const char* path;
        int status;
        const char* body;
    };
    // The manifest lies beside the package folder, at qoapp/demo.json, and is refused both
    // directly and by way of "..", which "%2E%2E" also decodes to. A null body means that just the
    // status is compared.
    const Case cases[] = {
        {"/demo/", 200, "<html>v1</html>"},
        {"/demo/index.html", 200, "<html>v1</html>"},
        {"/assets/KFOmCnqEu92Fr1Me5WZLCzYlKw.ttf", 200, "font"},
        {"/demo.json", 404, nullptr},
        {"/demo/../demo.json", 404, nullptr},
        {"/%2E%2E/", 404, nullptr},
        {"/nothere/index.html", 404, nullptr},
        {"/demo/plink", 404, nullptr},
        {"/demo/dlink/secret.txt", 404, nullptr},
        {"/demo/olink.html", 404, nullptr},
        {"/linked/secret.txt", 404, nullptr},
        {"/demo/inner.html", 200, "<html>v1</html>"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        const auto r = http.Get(k.path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status);
        if (k.body) {
            EXPECT_EQ(r->body, k.body);
        }
    }
    httplib::Client raw("127.0.0.1", *QoApp::it().port);
    // The client would otherwise unpack the answer itself and the body would measure 20000 bytes
    // again.
    raw.set_decompress(false);
    const auto gz = raw.Get("/demo/big.js", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(gz);
    EXPECT_EQ(gz->get_header_value("Content-Encoding"), "gzip");
    EXPECT_LT(gz->body.size(), 20000u);
}

// A page elsewhere reaches the server only under its own name (DNS rebinding sends that name); a control byte
// cuts a path short in the file system; a hard link planted in a package is another file of the machine.
TEST_F(QoAppServer, AnswersOnlyItsOwnHostAndPlainFilesOfOneName) {
    auto c = open();
    runTask(c->initApp({}, {}));
    testsupport::writeFile(docs.filePath(u"outside/secret.txt"_s), "secret");
    // A hard link has no target to resolve, so its path looks like an ordinary file inside demo;
    // its link count of 2 is what sets it apart. The call throws if the file system can't make
    // one.
    std::filesystem::create_hard_link(QFile::encodeName(docs.filePath(u"outside/secret.txt"_s)).toStdString(),
                                      QFile::encodeName(local(u"demo/hard.txt"_s)).toStdString());
    const int port = *QoApp::it().port;
    const std::string own = "127.0.0.1:" + std::to_string(port);
    const std::string named = "localhost:" + std::to_string(port);
    struct Case {
        const char* path;
        std::string host;
        int status;
    };
    // Host names match without regard to case, but the port must be the server's own: the next
    // port up is refused, and so is "localhost" with no port.
    const Case cases[] = {
        {"/demo/index.html", own, 200},
        {"/demo/index.html", named, 200},
        {"/demo/index.html", "LOCALHOST:" + std::to_string(port), 200},
        {"/demo/index.html", "evil.example", 403},
        {"/demo/index.html", "evil.example:" + std::to_string(port), 403},
        {"/demo/index.html", "127.0.0.1:" + std::to_string(port + 1), 403},
        {"/demo/index.html", "localhost", 403},
        {"/demo/index.html%00.txt", own, 404},
        {"/demo/index.html%0a", own, 404},
        {"/demo/hard.txt", own, 404},
    };
    httplib::Client http("127.0.0.1", port);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.path) + " for " + k.host);
        const auto r = http.Get(k.path, {{"Host", k.host}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status);
        if (k.status != 200) {
            // A refusal must not carry the page or the linked file in its body either, whatever
            // its status says.
            EXPECT_EQ(r->body.find("v1"), std::string::npos);
            EXPECT_EQ(r->body.find("secret"), std::string::npos);
        }
    }
}

TEST_F(QoAppServer, BindsLoopbackOnlyAndKeepsItsPortAcrossRestarts) {
    open();
    const int port = *QoApp::it().port;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        // Loopback and IPv6 addresses are skipped, so on a machine with no other IPv4 address this
        // loop checks nothing.
        if (a.isLoopback() || a.protocol() != QAbstractSocket::IPv4Protocol) continue;
        httplib::Client outside(a.toString().toStdString(), port);
        // An address that drops packets silently would otherwise hold the test for the client's
        // longer default timeout.
        outside.set_connection_timeout(1);
        EXPECT_FALSE(outside.Get("/demo/")) << "reachable on " << a.toString().toStdString();
    }
    runTask(QoApp::stopService());
    EXPECT_FALSE(QoApp::it().running());
    open();
    EXPECT_EQ(*QoApp::it().port, port);
    runTask(QoApp::stopService());
    // Takes the remembered port while the service is stopped, since listening would fail with the
    // service still on it. The next opening then has to settle for another port and still come up.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, quint16(port)));
    open();
    EXPECT_NE(*QoApp::it().port, port);
    EXPECT_TRUE(QoApp::it().running());
}

} // namespace
