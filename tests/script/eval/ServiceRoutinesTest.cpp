// The run-time services and platform functions of the host function table, over the platform's stand-ins.
#include "ScriptFixture.h"

#include "../../platform/LoopbackServer.h"
#include "engine/VarnSetting.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Services.h"
#include "script/eval/ProvidedRoutines.h"
#include "support/SpinUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using base::Value;

namespace {

// Each test gets a fresh folder and a fresh application, but services, script boxes, settings and
// the in-app log are reached through global functions and not through the fixture. Within one test
// every run() reloads source into the same application, so recorded tips add up across runs: a
// later count includes the earlier tips unless the test clears the list.
class ServiceRoutines : public ::testing::Test {
protected:
    void SetUp() override {
        platform::installServices(platform::Services::standIns());
        useScriptBoxes(std::make_unique<platform::BoxStore>(folder.path()));
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the store over the folder
        // is given up while the temporary directory still exists.
        useScriptBoxes(nullptr);
        platform::installServices(platform::Services::desktop());
    }
    // main's value, with the tips it left.
    QString run(const char* body) { return run(QString::fromUtf8(body)); }
    // The body becomes the inside of main, and the result is compared as text, so null reads
    // "null" and an empty string reads as nothing. Because the body is put in by a single arg()
    // call, percent sequences inside it, such as %E4, are left alone. The top-level variable later
    // gives a callback somewhere to leave its value after main has returned.
    QString run(const QString& body) {
        app.load(QStringLiteral("var later;\nmain() {\n  %1\n}").arg(body));
        return base::textForm(app.call(QStringLiteral("main")));
    }
    void turnUntil(const std::function<bool()>& done) { testsupport::spinUntil(done); }
    // The log keeps its newest entry at the front. An empty log gives an empty string, so this can
    // be polled before anything has been written.
    QString newestLog() {
        const TqNorm::LogList log = TqNorm::printLogList();
        return log->empty() ? QString() : base::textForm(log->front().log);
    }

    QTemporaryDir folder;
    ScriptApp app;
};

TEST_F(ServiceRoutines, StorageBoxesRoundTripAndStayInTheirFolder) {
    // The value written through storage() is read back through storage('VarnDB'), which shows that
    // both open the same box; an absent key reads as null.
    EXPECT_EQ(run("var b = storage(); storageSet(b, 'k', [1, {'a': 2}]); storageSet(b, 'n', 3);\n"
                  "  return [storageGet(storage('VarnDB'), 'k'), storageGet(b, 'none'), storage() == storage(null)];"),
              QStringLiteral("[[1, {a: 2}], null, true]"));
    // The box outlives the run before it, which left k and n. With n removed, one entry remains,
    // so the first clear answers 1 and the second 0.
    EXPECT_EQ(run("var b = storage(); storageRemove(b, 'n'); return [storageClear(b), storageClear(b)];"),
              QStringLiteral("[1, 0]"));
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
    // A name that could leave the folder is refused; the engine's box name opens a box of the scripts' own.
    EXPECT_EQ(run("return storage('../zeVided');"), QStringLiteral("null"));
    ASSERT_EQ(app.host->tipsSeen.size(), 1);
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("e|方法调用失败\nstorage('../zeVided')\n")));
    run("storageSet(storage('zeVided'), 'DEV_MODE', 2);");
    EXPECT_TRUE(QFileInfo(scriptBoxes().open(QStringLiteral("zeVided"))->filePath()).absolutePath() ==
                QFileInfo(folder.path()).absoluteFilePath());
}

TEST_F(ServiceRoutines, ClipboardEnvironmentAndHostValues) {
    // The clipboard starts without text, so this gives null and leaves one tip. The same count of
    // 1 further down proves that the calls in between add none.
    EXPECT_EQ(run("return getCopyText();"), QStringLiteral("null"));
    EXPECT_EQ(app.host->tipsSeen.size(), 1);
    EXPECT_EQ(run("copyText('塔默'); return [getCopyText(), environment(), environmentIsApp(), environmentIsDesktop(),"
                  " environmentIsWeb(), environmentIsWebMobile()];"),
              QStringLiteral("[塔默, windows, false, true, false, false]"));
    // The query value is percent-decoded as UTF-8: the bytes E4 B8 AD become 中. Without an address
    // there are no parameters to read, so the result is null.
    EXPECT_EQ(run("return [tqGetLocalOrganizeInfo(), getUrlParams('https://a.test/p?x=1&y=%E4%B8%AD'),"
                  " getUrlParams(), getUrlHref(), jumpWebUrl(1, 2, 3)];"),
              QStringLiteral("[{organizeType: null, userId: null}, {x: 1, y: 中}, null, null, null]"));
    EXPECT_EQ(run("return [weChatAppSDKInstalled(), badgeCountIsSupported(), weChatAppSDKAuth('a', 'b'),"
                  " weChatAppSDKSubscribeMsg('a', 1, 't')];"),
              QStringLiteral("[false, false, null, ]"));
    EXPECT_EQ(app.host->tipsSeen.size(), 1) << app.host->tipsSeen.join(u'\n').toStdString();
    EXPECT_EQ(run("return scanCode();"), QStringLiteral("null"));
    // The host records the kind, a bar and the text, so a leading bar means the tip came with an
    // empty kind.
    EXPECT_EQ(app.host->tipsSeen.last(), QStringLiteral("|当前设备不支持扫码"));
}

TEST_F(ServiceRoutines, AddressesAndFilesOpenOnlyWhereThePlatformAllows) {
    // A refused scheme answers false and writes a log entry, while the malformed address below
    // answers null and leaves a tip instead.
    EXPECT_EQ(run("return [openUrl('https://a.test/x'), openUrl('file:///etc/passwd')];"),
              QStringLiteral("[true, false]"));
    EXPECT_EQ(newestLog(), QStringLiteral("当前平台并不支持打开该url->file:///etc/passwd"));
    EXPECT_EQ(run("return openUrl('http://[bad');"), QStringLiteral("null"));
    EXPECT_EQ(app.host->tipsSeen.size(), 1);
    // A desktop that has nothing to open web addresses with answers false, so that the script can say so.
    platform::Services noBrowser = platform::services();
    auto launcher = std::make_shared<platform::RecordingLauncher>();
    launcher->handlesWeb = false;
    // Only the opener is replaced in this copy of the installed services; TearDown puts the
    // desktop services back.
    noBrowser.opener = std::make_shared<platform::Opener>(launcher);
    platform::installServices(noBrowser);
    EXPECT_EQ(run("return openUrl('https://a.test/y');"), QStringLiteral("false"));
    EXPECT_EQ(newestLog(), QStringLiteral("当前平台并不支持打开该url->https://a.test/y"));
    EXPECT_TRUE(launcher->launched.empty());
    const QString opened = run("return fileOpen('/no/such/setup.exe');");
    EXPECT_TRUE(opened.startsWith(QStringLiteral("there are some errors when open /no/such/setup.exe   HINSTANCE=")))
        << opened.toStdString();
}

TEST_F(ServiceRoutines, TipsAndHostMessages) {
    // Of the last three calls only tips(12) leaves an entry: empty text and null are dropped, and
    // a number is shown as its text.
    EXPECT_EQ(run("t('注意', 'w'); tips('错了', 'e'); tips(''); tips(null); tips(12); return hasHostListen();"),
              QStringLiteral("true"));
    EXPECT_EQ(app.host->tipsSeen,
              QStringList({QStringLiteral("w|注意"), QStringLiteral("e|错了"), QStringLiteral("|12")}));
    // Without a host callback: an orange tip now, a red log entry at the next turn, null.
    app.host->tipsSeen.clear();
    VarnSetting none;
    none.hostCallback = nullptr;
    VarnSetting::install(none);
    EXPECT_EQ(run("return sendHostListen({'msg': 'wm_x'});"), QStringLiteral("null"));
    ASSERT_EQ(app.host->tipsSeen.size(), 1);
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("w|注意，该应用有代码直接依赖和宿主通讯的返回值")));
    turnUntil([&] { return newestLog().contains(QStringLiteral("hasHostListen")); });
    EXPECT_TRUE(
        newestLog().endsWith(QStringLiteral("规范写法是根据hasHostListen()的返回值确认是否需要调用sendHostListen")));
    VarnSetting setting;
    // The lambda captures nothing, and its by-value parameter lives in the coroutine's frame, so
    // the task does not depend on the closure staying alive. The message wm_x comes back wrapped
    // as {got: wm_x}.
    setting.hostCallback = [](HostListen listen) -> QCoro::Task<Value> {
        co_return Value::map({{u"got", listen.data.asMap()->value(QStringLiteral("msg"))}});
    };
    VarnSetting::install(setting);
    EXPECT_EQ(run("return sendHostListen({'msg': 'wm_x'});"), QStringLiteral("{got: wm_x}"));
    // TearDown does not touch this setting, so the test puts a default one back itself.
    VarnSetting::install(VarnSetting());
}

TEST_F(ServiceRoutines, DownloadsGoWholeIntoTheTemporaryFolderUnderACleanedName) {
    // A temporary folder of its own: other programs' files in the shared one say nothing of this run.
    QTemporaryDir temp;
    const QByteArray shared = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    // A null array means the variable was unset, which differs from set but empty, so it is
    // removed again in that case. The guard is declared after temp and therefore runs first, also
    // when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&] { shared.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", shared); });
    testing_support::LoopbackServer server;
    const QString saved = run(QStringLiteral("return fileDown('%1', '../a:b.txt');").arg(server.url("/echo")));
    const QFileInfo file(saved);
    EXPECT_EQ(QDir::cleanPath(file.absolutePath()), QDir::cleanPath(QDir::tempPath()));
    // The parent step is gone from the path and the colon has become an underscore: '../a:b.txt'
    // ends as _a_b.txt, directly in the temporary folder.
    EXPECT_TRUE(file.fileName().endsWith(QStringLiteral("_a_b.txt"))) << saved.toStdString();
    QFile body(saved);
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    EXPECT_EQ(body.readAll(), QByteArray("seen"));
    body.remove();
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
    // A failed answer leaves no file and a red tip; a folder elsewhere is refused.
    EXPECT_EQ(run(QStringLiteral("return fileDown('%1', 'x.txt');").arg(server.url("/status/404"))), QString());
    EXPECT_EQ(run("return fileDown('http://127.0.0.1:1/x', 'x.txt', '/etc');"), QString());
    ASSERT_EQ(app.host->tipsSeen.size(), 2) << app.host->tipsSeen.join(u'\n').toStdString();
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("e|")));
    EXPECT_TRUE(app.host->tipsSeen[1].startsWith(QStringLiteral("e|下载目录只能是临时目录或下载目录：/etc/")));
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("*_x.txt")}).isEmpty());
}

TEST_F(ServiceRoutines, DeviceInformationIsReadOnceAndHoldsNoProductKey) {
    // Both calls must give equal maps, whether or not the argument is passed. The last two results
    // are an empty text and a length of 0.
    EXPECT_EQ(run("var a = deviceInfoGet(); var b = deviceInfoGet(false);\n"
                  "  return [listContainsElement([a], b), isString(getMapValue(a, 'computerName')), getMapValue(a, "
                  "'productId'),"
                  " getLength(getMapValue(a, 'digitalProductId'))];"),
              QStringLiteral("[true, true, , 0]"));
}

TEST_F(ServiceRoutines, ExitAppEndsTheProcessWithItsCode) {
    // The statement runs in a child process, so ending it leaves the test program alive. The empty
    // pattern accepts any error output.
    EXPECT_EXIT(run("exitApp(3);"), ::testing::ExitedWithCode(3), "");
}

TEST_F(ServiceRoutines, PrintAsyncAndWait) {
    run("p('一行'); p('红', color(4294198070));");
    const TqNorm::LogList log = TqNorm::printLogList();
    // At least two, not exactly two, because entries from earlier tests may still be in the log.
    // The entry written last comes first.
    ASSERT_GE(log->size(), 2u);
    EXPECT_EQ(base::textForm((*log)[0].log), QStringLiteral("红"));
    EXPECT_EQ((*log)[0].color, 4294198070u);
    EXPECT_EQ(base::textForm((*log)[1].log), QStringLiteral("一行"));
    // The log viewer opens over the whole log or over given entries.
    EXPECT_EQ(run("showPrintLog(); showPrintLog([{'log': 'x', 'color': 4278190080, 'num': 2, 'time': 1}]);"
                  " return showPrintLog('x');"),
              QStringLiteral("null"));
    ASSERT_EQ(app.host->tipsSeen.size(), 1) << app.host->tipsSeen.join(u'\n').toStdString();
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("e|方法调用失败\nshowPrintLog('x')\n")));
    // The function runs after the calling script's next statement; the callback gets its result.
    EXPECT_EQ(run("var order = [];\n  async((a, b) { listAdd(order, 'f'); return a + b; }, (r) { later = r; }, [1, 2]);"
                  " listAdd(order, 'next'); return order;"),
              QStringLiteral("[next]"));
    turnUntil([&] { return !app.var(QStringLiteral("later")).isNull(); });
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("later"))), QStringLiteral("3"));
    // A failure there goes to the in-app log in red.
    run("async(null, null);");
    turnUntil([&] { return newestLog().startsWith(QStringLiteral("拦截到错误")); });
    EXPECT_TRUE(newestLog().startsWith(QStringLiteral("拦截到错误\r\n"))) << newestLog().toStdString();
    EXPECT_EQ(TqNorm::printLogList()->front().color, logColor::red);
    // wait lets other events run before the next statement.
    EXPECT_EQ(run("var order = [];\n  async(() { listAdd(order, 'f'); }, null); wait(0); listAdd(order, 'next');"
                  " return order;"),
              QStringLiteral("[f, next]"));
}

TEST_F(ServiceRoutines, AsyncFunctionsOfAClosedApplicationEndQuietly) {
    // The test before this one may leave an error entry at the front of the log, which would spoil
    // the last check.
    TqNorm::clearPrintLog();
    run("async(() { later = 1; }, null);");
    // The application is closed after main has returned but before the test turns the event loop,
    // while the deferred function is still waiting.
    app.lib->close();
    bool turned = false;
    // This marker is posted after the script's own deferred call. Once it has run, the loop has
    // turned, so an unset variable means the function was dropped and not merely late.
    base::currentClock().post([&turned] { turned = true; });
    turnUntil([&] { return turned; });
    ASSERT_TRUE(turned);
    EXPECT_TRUE(app.var(QStringLiteral("later")).isNull()) << "the function no longer runs";
    EXPECT_FALSE(newestLog().contains(QStringLiteral("拦截到错误"))) << newestLog().toStdString();
}

} // namespace
