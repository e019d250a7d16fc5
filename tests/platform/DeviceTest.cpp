#include "platform/Clipboard.h"
#include "platform/CommandRunner.h"
#include "platform/DeviceControls.h"
#include "platform/DeviceInfo.h"
#include "platform/FilePicker.h"
#include "platform/Opener.h"
#include "platform/Program.h"
#include "platform/Services.h"
#include "platform/WeChatSdk.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using testing_support::runTask;

namespace {

// The file is closed when this function returns, so its content is on disk before a caller uses
// the path. A file already there under that name is replaced.
QString makeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content = "x") {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

} // namespace

TEST(Opener, HandsOnlyWebMailAndPhoneAddressesToTheSystem) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://example.com/a?b=1", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:someone@example.com", true},
        {"tel:+8610123456", true},
        {"file:///etc/passwd", false},
        {"file:///C:/Windows/system32/calc.exe", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"smb://server/share", false},
        {"ms-settings:display", false},
        {"C:\\Windows\\notepad.exe", false},
        {"http://", false},
        {"mailto:", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // A new launcher for each case, so the count of launched addresses belongs to this address
        // alone.
        auto launcher = std::make_shared<platform::RecordingLauncher>();
        platform::Opener opener(launcher);
        const QString text = QString::fromUtf8(c.url);
        const platform::Status status = opener.openUrl(text);
        EXPECT_EQ(status.ok, c.allowed) << c.url;
        EXPECT_EQ(launcher->launched.size(), c.allowed ? 1u : 0u) << c.url;
        if (!c.allowed) {
            EXPECT_EQ(status.message, u"当前平台并不支持打开该url->"_s + text) << c.url;
        }
    }
}

TEST(Opener, ReportsALauncherThatCannotOpen) {
    auto launcher = std::make_shared<platform::RecordingLauncher>();
    // The address is a valid one, so the failure has to be the launcher's own answer passed on to
    // the caller.
    launcher->accept = false;
    EXPECT_FALSE(platform::Opener(launcher).openUrl(u"https://example.com"_s).ok);
}

TEST(Opener, AsksTheLauncherFirstAndHandsNothingToADesktopWithoutAHandler) {
    auto launcher = std::make_shared<platform::RecordingLauncher>();
    // Without a handler for web addresses the opener gives up before launching: the record stays
    // empty, and the message is the one used for a refused scheme.
    launcher->handlesWeb = false;
    const platform::Status status = platform::Opener(launcher).openUrl(u"https://example.com"_s);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, u"当前平台并不支持打开该url->https://example.com"_s);
    EXPECT_TRUE(launcher->launched.empty());
}

TEST(Opener, OpensDocumentsButNoProgramsOrMissingFiles) {
    QTemporaryDir dir;
    const QString text = makeFile(dir, u"report.xlsx"_s);
    const QString script = makeFile(dir, u"run.sh"_s);
    // Without an execute right the script can be refused for its extension alone. The file named
    // tool below is the reverse: no extension, but marked executable.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner);
    const QString flagged = makeFile(dir, u"tool"_s);
    QFile::setPermissions(flagged, QFile::ReadOwner | QFile::ExeOwner);
    const struct {
        QString path;
        bool opens;
    } cases[] = {
        {text, true},
        {makeFile(dir, u"setup.EXE"_s), false},
        {makeFile(dir, u"update.bat"_s), false},
        {makeFile(dir, u"x.ps1"_s), false},
        {script, false},
        {flagged, false},
        {dir.filePath(u"missing.pdf"_s), false},
        {dir.path(), false},
    };
    for (const auto& c : cases) {
        auto launcher = std::make_shared<platform::RecordingLauncher>();
        const platform::Status status = platform::Opener(launcher).openFile(c.path);
        EXPECT_EQ(status.ok, c.opens) << c.path.toStdString() << " " << status.message.toStdString();
        if (c.opens) {
            ASSERT_EQ(launcher->launched.size(), 1u);
            // The launcher receives a file URL and not the bare path. openUrl refuses such URLs
            // from its callers, so openFile is the way to a local document.
            EXPECT_EQ(launcher->launched[0], QUrl::fromLocalFile(c.path));
        } else {
            EXPECT_TRUE(launcher->launched.empty());
            EXPECT_FALSE(status.message.isEmpty());
        }
    }
}

TEST(CommandRunner, ArgumentsReachTheProgramLiterally) {
    platform::ProcessRunner runner;
    // A shell would split this text at the semicolon, run id and open a pipe. Arriving as one
    // argument, it is printed unchanged; echo adds the blank before the second argument and the
    // line end.
    const QString hostile = u"a; echo injected && $(id) | x"_s;
    const platform::CommandResult r = runTask(runner.run(u"/bin/echo"_s, {hostile, u"b c"_s}));
    ASSERT_TRUE(r.started) << r.error.toStdString();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(r.output), hostile + u" b c\n"_s);
}

TEST(CommandRunner, ExitCodesAndMissingPrograms) {
    platform::ProcessRunner runner;
    // A program that ran and failed counts as started and reports through its exit code. One that
    // could not be found is not started, and the error names its path.
    const platform::CommandResult failed = runTask(runner.run(u"/bin/false"_s, {}));
    EXPECT_TRUE(failed.started);
    EXPECT_NE(failed.exitCode, 0);
    const platform::CommandResult missing = runTask(runner.run(u"/nonexistent/program"_s, {}));
    EXPECT_FALSE(missing.started);
    EXPECT_TRUE(missing.error.contains(u"/nonexistent/program"_s));
    EXPECT_FALSE(runner.startDetached(u"/nonexistent/program"_s, {}).ok);
}

TEST(CommandRunner, StandInRecordsCalls) {
    platform::RecordingRunner runner;
    // The call succeeds although this system need not have a program named cmd; the checks below
    // concern the record of the call.
    EXPECT_TRUE(runner.startDetached(u"cmd"_s, {u"/c"_s, u"C:/app/update.bat"_s}, u"C:/app"_s).ok);
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].arguments, (QStringList{u"/c"_s, u"C:/app/update.bat"_s}));
    EXPECT_TRUE(runner.calls[0].detached);
}

TEST(Program, KnowsItsOwnFileAndTheUserFolders) {
    // The name is that of the test executable, so renaming its build target means changing it here
    // as well.
    EXPECT_EQ(platform::Program::fileName(), u"platform_tests"_s);
    EXPECT_TRUE(QDir(platform::Program::folder()).exists(u"platform_tests"_s));
    EXPECT_EQ(platform::Program::folder() + u'/' + platform::Program::fileName(), platform::Program::filePath());
    EXPECT_FALSE(platform::Program::documentsFolder().isEmpty());
    EXPECT_TRUE(QDir(platform::Program::temporaryFolder()).exists());
}

TEST(DeviceControls, BrightnessRangeThenNotSupported) {
    platform::DesktopScreenBrightness brightness;
    // All four calls fail, and the message tells why. The range is checked first and includes both
    // ends: 1.5 and -0.1 are out of range, while 1.0 and 0.0 get as far as the missing support.
    const struct {
        double value;
        const char* message;
    } cases[] = {{1.5, "outside 0 to 1"}, {-0.1, "outside 0 to 1"}, {1.0, "not supported"}, {0.0, "not supported"}};
    for (const auto& c : cases) {
        const platform::Status s = brightness.set(c.value);
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.message.contains(QString::fromUtf8(c.message))) << c.value;
    }
    QString error;
    EXPECT_FALSE(brightness.current(&error).has_value());
    EXPECT_TRUE(error.contains(u"not supported"_s));
    platform::DesktopBadge badge;
    EXPECT_FALSE(badge.isSupported());
    EXPECT_FALSE(badge.update(3).ok);
    EXPECT_FALSE(badge.remove().ok);
}

TEST(WeChatSdk, AbsentSdkAnswersWithTheFallbacks) {
    platform::AbsentWeChatSdk sdk;
    EXPECT_FALSE(runTask(sdk.registerApp(u"wx1"_s, u"https://x/wechat/ios/"_s)));
    EXPECT_FALSE(runTask(sdk.isInstalled()));
    EXPECT_FALSE(runTask(sdk.authorise(u"snsapi_userinfo"_s, u"wechat_sdk_demo_test"_s)).has_value());
    EXPECT_FALSE(runTask(sdk.pay({})));
    // In Qt a null and an empty string compare equal, so this accepts either as the fallback.
    EXPECT_EQ(runTask(sdk.subscribeMessage(u"wx1"_s, 1, u"t"_s, std::nullopt)), QString());
}

TEST(FilePicker, KindsAndFilters) {
    // The last two are names the picker does not know, png and the empty one; both fall back to
    // images.
    const struct {
        const char* name;
        platform::FileKind kind;
    } cases[] = {{"image", platform::FileKind::Image},   {"video", platform::FileKind::Video},
                 {"media", platform::FileKind::Media},   {"audio", platform::FileKind::Audio},
                 {"custom", platform::FileKind::Custom}, {"any", platform::FileKind::Any},
                 {"png", platform::FileKind::Image},     {"", platform::FileKind::Image}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::FilePicker::kindFromName(QString::fromUtf8(c.name)), c.kind) << c.name;
    // Extensions may come with or without their dot; both forms end up as one pattern each, *.csv
    // and *.xlsx. With the list emptied the filter admits all files instead of none.
    platform::FilePickRequest custom{platform::FileKind::Custom, {}, {u".csv"_s, u"xlsx"_s}};
    EXPECT_EQ(platform::FilePicker::nameFilter(custom), u"Files (*.csv *.xlsx)"_s);
    custom.extensions.clear();
    EXPECT_EQ(platform::FilePicker::nameFilter(custom), u"All files (*)"_s);
    EXPECT_TRUE(platform::FilePicker::nameFilter({}).contains(u"*.png"_s));
}

TEST(FilePicker, ScriptedAnswersReadLikeTheDialog) {
    QTemporaryDir dir;
    const QString a = makeFile(dir, u"a.png"_s, "12345");
    const QString b = makeFile(dir, u"b.png"_s, "67");
    platform::ScriptedFilePicker picker;
    // Each pick takes the next answer. The first names a file that does not exist, which is
    // dropped, leaving two of three; the second is empty, like a dialog that was cancelled.
    picker.answers = {{a, dir.filePath(u"gone.png"_s), b}, {}, {a}};
    const auto picked = runTask(picker.pick({platform::FileKind::Image, u"塔默生意"_s, {}, true, true}));
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].name, u"a.png"_s);
    EXPECT_EQ(picked[0].data, QByteArray("12345"));
    EXPECT_EQ(picked[1].size, 2);
    EXPECT_TRUE(runTask(picker.pick({})).empty());
    // Without the data being asked for, the result still carries the file's size, 5 bytes for
    // "12345".
    const auto noData = runTask(picker.pick({platform::FileKind::Any, {}, {}, false, false}));
    ASSERT_EQ(noData.size(), 1u);
    EXPECT_FALSE(noData[0].data.has_value());
    EXPECT_EQ(noData[0].size, 5);
    EXPECT_EQ(picker.requests.size(), 3u);
    EXPECT_EQ(picker.requests[0].title, u"塔默生意"_s);
}

TEST(Clipboard, SystemAndMemoryKeepPlainText) {
    platform::SystemClipboard system;
    platform::MemoryClipboard memory;
    // Asked of the memory clipboard alone, since what the system's holds at this point depends on
    // the machine.
    EXPECT_FALSE(memory.text().has_value());
    // The casts give both pointers the same type, which a braced list in a loop needs.
    for (platform::Clipboard* c :
         {static_cast<platform::Clipboard*>(&system), static_cast<platform::Clipboard*>(&memory)}) {
        c->setText(u"复制 text"_s);
        EXPECT_EQ(c->text(), std::optional<QString>(u"复制 text"_s));
    }
}

TEST(DeviceInfo, CarriesEveryKeyOfTheRecordWithItsKind) {
    const base::Value info = platform::SystemDeviceInfo().read(false);
    ASSERT_TRUE(info.isMap());
    const char* texts[] = {"computerName", "userName",        "csdVersion", "buildLab",
                           "buildLabEx",   "displayVersion",  "editionId",  "productId",
                           "productName",  "registeredOwner", "releaseId",  "deviceId"};
    const char* ints[] = {"numberOfCores", "systemMemoryInMegabytes", "majorVersion",     "minorVersion", "buildNumber",
                          "platformId",    "servicePackMajor",        "servicePackMinor", "suitMask",     "productType",
                          "reserved"};
    for (const char* key : texts)
        EXPECT_TRUE(info.get(QString::fromUtf8(key)).isString()) << key;
    for (const char* key : ints)
        EXPECT_TRUE(info.get(QString::fromUtf8(key)).isInt()) << key;
    EXPECT_TRUE(info.get(u"digitalProductId"_s).isList());
    // Presence alone is checked for installDate, so its value may be of any kind, null included.
    EXPECT_TRUE(info.asMap()->contains(QStringView(u"installDate")));
    // The sum of the keys above: 12 texts, 11 ints, digitalProductId and installDate. A key added
    // to the record has to be added to one of these checks too.
    EXPECT_EQ(info.asMap()->size(), 25);
    EXPECT_GE(info.get(u"numberOfCores"_s).toInt(), 1);
    EXPECT_GT(info.get(u"systemMemoryInMegabytes"_s).toInt(), 0);
}

TEST(Services, StandInsKeepEverythingInsideTheProcess) {
    // Replaces the services for the whole process, so the last line has to restore the desktop set
    // for tests that run later. The checks between are EXPECTs, which let the test reach that line
    // after a failure.
    platform::installServices(platform::Services::standIns());
    platform::Services& s = platform::services();
    EXPECT_TRUE(s.opener->openUrl(u"https://example.com"_s).ok);
    // The cast gives null for another type, so this shows which runner is installed without
    // running a command.
    EXPECT_TRUE(dynamic_cast<platform::RecordingRunner*>(s.commands.get()));
    EXPECT_TRUE(dynamic_cast<platform::MemoryClipboard*>(s.clipboard.get()));
    EXPECT_FALSE(s.badge->isSupported());
    EXPECT_FALSE(runTask(s.weChat->isInstalled()));
    platform::installServices(platform::Services::desktop());
}
