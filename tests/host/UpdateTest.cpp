// Self-update against the stand-in: version order, the check, the checked download and the installing script.
#include "DevServer.h"

#include "host/HostEnv.h"
#include "host/services/QoPlatform.h"
#include "host/services/SemVersion.h"
#include "host/services/UpdateArchive.h"
#include "platform/CommandRunner.h"
#include "support/Fixtures.h"
#include "support/RunTask.h"
#include "support/SpinUntil.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QUrlQuery>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using testing_support::runTask;

namespace {

// One regular file to pack. The default mode 0644 has no execute bit, so a test whose program must
// be started from the unpacked folder passes 0755.
struct ZipEntry {
    QString name;
    QByteArray content;
    int mode = 0644;
};

// Packs the entries through libarchive in the order given. Names go in just as they stand, which
// lets a test pack a path such as "../evil" that leaves the target folder. A failed open ends only
// this helper and marks the test as failed; the caller runs on.
void writeZip(const QString& path, const std::vector<ZipEntry>& entries) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, e.mode);
        // The size has to be set before the header is written: libarchive takes it as the length
        // of the entry's data and does not store bytes beyond it.
        archive_entry_set_size(entry, e.content.size());
        archive_write_header(a, entry);
        archive_write_data(a, e.content.constData(), e.content.size());
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory. Until then the file on disk is not a complete
    // archive, so nothing may hash or open it before this helper returns.
    archive_write_close(a);
    archive_write_free(a);
}

// Creates missing parent folders and replaces old content. The file is closed when `f` goes out of
// scope, so the server, a hash or a script sees the whole content once the call returns.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A file that cannot be opened gives the text "<missing>", so a comparison tells it apart from an
// empty file and prints something readable.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Only neighbours are compared, so the rows must stay sorted. They cover the places where
// comparing plain text would go wrong: beta.2 lies below beta.11 and 1.2.0 below 1.10.0 because
// numbers compare as numbers, and a pre-release lies below its release.
TEST(SemVersion, OrdersAndWritesVersions) {
    // Each row orders strictly below the next.
    const QStringList ascending{u"1.0.0-alpha"_s,  u"1.0.0-alpha.1"_s, u"1.0.0-alpha.beta"_s, u"1.0.0-beta"_s,
                                u"1.0.0-beta.2"_s, u"1.0.0-beta.11"_s, u"1.0.0-rc.1"_s,       u"1.0.0"_s,
                                u"1.0.1"_s,        u"1.2.0"_s,         u"1.10.0"_s,           u"2.0.0"_s};
    for (qsizetype i = 0; i + 1 < ascending.size(); ++i)
        EXPECT_LT(SemVersion::parse(ascending[i]), SemVersion::parse(ascending[i + 1])) << ascending[i].toStdString();
    // Build metadata after "+" plays no part in the order, yet text() has to give it back
    // unchanged.
    EXPECT_EQ(SemVersion::parse(u"1.0.0+b.7"_s).compare(SemVersion::parse(u"1.0.0+other"_s)), 0);
    EXPECT_EQ(SemVersion::parse(u"6.0.8-rc.1+b.2"_s).text(), u"6.0.8-rc.1+b.2"_s);
    // Pins the program's own version. The update tests are written around it, with 6.0.7 as the
    // equal version and 6.0.8 as the next one, so raising kVersion means changing their numbers
    // too.
    EXPECT_EQ(kVersion.text(), u"6.0.7"_s);
}

// The two pre-releases show where the border lies: 6.0.7-rc.1 comes before 6.0.7 and is no update,
// while 6.0.8-beta is already above it. 6.0.7+build.5 counts as equal.
TEST(SemVersion, NeedUpdateOnlyAboveTheOwnVersion) {
    const std::vector<std::pair<QString, bool>> cases{
        {u"6.0.7"_s, false},      {u"6.0.6"_s, false},         {u"5.9.99"_s, false},
        {u"6.0.7-rc.1"_s, false}, {u"6.0.7+build.5"_s, false}, {u"6.0.8"_s, true},
        {u"6.0.8-beta"_s, true},  {u"6.1.0"_s, true},          {u"7.0.0"_s, true}};
    for (const auto& [text, newer] : cases)
        EXPECT_EQ(needUpdate(SemVersion::parse(text)), newer) << text.toStdString();
}

// Parsing must throw instead of trimming or repairing. The version text becomes part of an
// archive's name and address, so a stray line end, blank or leading "v" may not slip through.
// Leading zeros are refused in the core numbers (06) as well as in a numeric pre-release part
// (01).
TEST(SemVersion, RefusesTextThatIsNotExactlyAVersion) {
    for (const QString& text : {u"6.0.8\n"_s, u" 6.0.8"_s, u"6.0"_s, u"06.0.8"_s, u"6.0.8-"_s, u"6.0.8+"_s, u""_s,
                                u"v6.0.8"_s, u"6.0.8-01"_s})
        EXPECT_THROW(SemVersion::parse(text), std::runtime_error) << text.toStdString();
}

// The paths pass through two readers, each with its own escaping. Inside a batch file a percent
// sign is doubled, and inside a single-quoted PowerShell string the apostrophe is doubled, so
// O'Neil 100% becomes O''Neil 100%%. The ampersand needs no change because it stands within
// quotes.
TEST(WindowsUpdateBatch, QuotesPathsAndEndsTheProcessById) {
    EXPECT_EQ(windowsUpdateBatch(4242, u"C:\\Program Files\\Varn & O'Neil 100%\\6.0.8.zip"_s,
                                 u"C:\\Program Files\\Varn & O'Neil 100%"_s),
              u"taskkill /pid 4242 /f\n"
              u"powershell -NoProfile -Command \"Expand-Archive -LiteralPath "
              u"'C:\\Program Files\\Varn & O''Neil 100%%\\6.0.8.zip' -DestinationPath "
              u"'C:\\Program Files\\Varn & O''Neil 100%%' -Force\""_s);
}

class Update : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes googletest skip the test body, so the tests can rely on the
        // folders and the server being there.
        ASSERT_TRUE(serverRoot.isValid() && home.isValid());
        devserver::Config config;
        config.root = serverRoot.path();
        server = std::make_unique<devserver::DevServer>(config);
        ASSERT_TRUE(server->start());
        setDevMode(2);
        folder = home.path() + u"/my program"_s;
        writeFile(folder + u"/varn-client"_s, "old");
        publish(u"6.0.8"_s, {{u"varn-client"_s, "#!/bin/sh\n", 0755}, {u"res/a.txt"_s, "a"}});
    }
    void TearDown() override { setDevMode(0); }

    // Needs the running server, since the address comes from it. It ends in a slash because
    // callers append file names directly.
    QString base() const { return server->baseUrl() + u"/update/"_s; }
    // The place on disk of what the server offers under base() + name; writing here changes the
    // next answer.
    QString update(const QString& name) const { return serverRoot.path() + u"/update/"_s + name; }

    // The version record, the archive and its checksum file on the stand-in.
    void publish(const QString& version, const std::vector<ZipEntry>& entries) {
        // The record is written without a line end, because a version followed by one is refused.
        writeFile(update(u"upd.windows.txt"_s), version.toUtf8());
        writeZip(update(version + u".zip"_s), entries);
        // Has to come after writeZip, as the hash is taken from the finished archive. The line end
        // after the hash is accepted, unlike the one in the version record.
        writeFile(update(version + u".zip.sha256"_s), update::sha256OfFile(update(version + u".zip"_s)) + "\n");
    }

    QoPlatform makePlatform(std::optional<QString> updateBase = std::nullopt) {
        return QoPlatform(std::make_unique<QoPlatformWindowsImp>(UpdateTarget{.updateBase = updateBase.value_or(base()),
                                                                              .programFolder = folder,
                                                                              .programFile = u"varn-client"_s,
                                                                              .pid = 1,
                                                                              .runner = runner}));
    }

    // What one version check did. An announcement adds two strings, first the address and then the
    // version, so exactly one announcement means a size of 2.
    struct Check {
        bool answer = false;
        QStringList announced;
        QStringList errors;
    };
    // The callbacks write into the local `c` by reference. That holds because runTask returns only
    // with the task's answer, while `c` is still alive. The announcing lambda is a coroutine whose
    // capture lives in the function object, not in the coroutine's own frame; it uses `c` and ends
    // without awaiting anything.
    Check check(QoPlatform& p) {
        Check c;
        QoPlatformAbs::OnNewVersion onNew = [&c](QString url, QString version) -> QCoro::Task<void> {
            c.announced << url << version;
            co_return;
        };
        std::function<void(QString)> onError = [&c](QString e) { c.errors << e; };
        c.answer = runTask(p.versionCheck(std::move(onNew), std::move(onError)));
        return c;
    }

    // What one download did; `path` stays empty unless the done callback ran.
    struct Download {
        bool answer = false;
        QString path;
        QStringList errors;
    };
    // Works as check() does: both callbacks fill the local result while runTask drives the task to
    // its end.
    Download download(QoPlatform& p, const QString& url) {
        Download d;
        std::function<void(QString)> onDone = [&d](QString path) { d.path = path; };
        std::function<void(QString)> onError = [&d](QString e) { d.errors << e; };
        d.answer = runTask(p.downloadVersion(std::move(onDone), std::move(onError), url));
        return d;
    }

    // Members are destroyed in reverse order, so the server goes before the temporary folder it
    // serves from.
    QTemporaryDir serverRoot;
    QTemporaryDir home;
    QString folder;
    std::unique_ptr<devserver::DevServer> server;
    // Shared with the platforms, so a test can still read the recorded calls after handing the
    // runner over.
    std::shared_ptr<platform::RecordingRunner> runner = std::make_shared<platform::RecordingRunner>();
};

TEST_F(Update, SameOrOlderVersionIsNoUpdate) {
    for (const QString& version : {u"6.0.7"_s, u"6.0.1"_s, u"6.0.7-rc.1"_s}) {
        // Replaces the 6.0.8 that SetUp published. The newer archive stays on the server, so the
        // answer has to come from the record alone.
        writeFile(update(u"upd.windows.txt"_s), version.toUtf8());
        QoPlatform p = makePlatform();
        const Check c = check(p);
        EXPECT_FALSE(c.answer) << version.toStdString();
        EXPECT_TRUE(c.announced.isEmpty());
        EXPECT_TRUE(c.errors.isEmpty());
    }
}

TEST_F(Update, NewerVersionAnnouncesItsArchiveWithTheCheckTime) {
    for (const QString& version : {u"6.0.8"_s, u"6.0.8-beta"_s}) {
        writeFile(update(u"upd.windows.txt"_s), version.toUtf8());
        // Drops the requests of the previous round; otherwise the count of one below would fail on
        // the second version.
        server->clearReceived();
        QoPlatform p = makePlatform();
        const Check c = check(p);
        EXPECT_TRUE(c.answer);
        ASSERT_EQ(c.announced.size(), 2);
        const auto received = server->received();
        // A check makes a single request. No archive of 6.0.8-beta was published, so this also
        // shows that announcing does not depend on fetching one.
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].path, "/update/upd.windows.txt");
        // The time cannot be known beforehand, so it is read from the request the server received.
        // The announced address must carry that same value: for t=5 it would end in
        // "6.0.8.zip?t=5".
        const QString t = QUrlQuery(QString::fromStdString(received[0].query)).queryItemValue(u"t"_s);
        EXPECT_FALSE(t.isEmpty());
        EXPECT_EQ(c.announced[0], base() + version + u".zip?t="_s + t);
        EXPECT_EQ(c.announced[1], version);
    }
}

// Each failure must come out as exactly one error text with the answer false, and without an
// announcement.
TEST_F(Update, FailedChecksReportAndAnswerFalse) {
    struct Case {
        const char* what;
        QByteArray record;
        QString base;
        int devMode;
        QString errorPart;
    };
    // Each row changes one condition of a check that would otherwise succeed. Nothing is expected
    // to listen on port 1, the folder "none" does not exist on the server, and the last row has a
    // good record and server but leaves the mode in which plain http is accepted.
    const std::vector<Case> cases{
        {"trailing line end", "6.0.8\n", base(), 2, u"not a version"_s},
        {"dead server", "6.0.8", u"http://127.0.0.1:1/update/"_s, 2, u"检查新版本失败"_s},
        {"missing record", "", base() + u"none/"_s, 2, u"检查新版本失败"_s},
        {"plain http outside the stand-in mode", "6.0.8", base(), 0, u"https"_s},
    };
    for (const Case& c : cases) {
        writeFile(update(u"upd.windows.txt"_s), c.record);
        setDevMode(c.devMode);
        QoPlatform p = makePlatform(c.base);
        const Check r = check(p);
        EXPECT_FALSE(r.answer) << c.what;
        EXPECT_TRUE(r.announced.isEmpty()) << c.what;
        ASSERT_EQ(r.errors.size(), 1) << c.what;
        EXPECT_TRUE(r.errors[0].contains(c.errorPart)) << c.what << ": " << r.errors[0].toStdString();
    }
}

// The query of the address must not reach the file name: "6.0.8.zip?t=1" is stored as "6.0.8.zip".
// The bytes are compared with the served archive, not just the presence of the file.
TEST_F(Update, DownloadPutsTheCheckedArchiveBesideTheProgram) {
    publish(u"6.0.8"_s, {{u"varn-client"_s, "#!/bin/sh\n", 0755}});
    QoPlatform p = makePlatform();
    const Download d = download(p, base() + u"6.0.8.zip?t=1"_s);
    EXPECT_TRUE(d.answer);
    EXPECT_TRUE(d.errors.isEmpty()) << (d.errors.isEmpty() ? "" : d.errors[0].toStdString());
    EXPECT_EQ(d.path, folder + u"/6.0.8.zip"_s);
    EXPECT_EQ(readFile(d.path), readFile(update(u"6.0.8.zip"_s)));
}

TEST_F(Update, RefusedDownloadsLeaveNothingToInstall) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString url;
        QString errorPart;
    };
    const QString url = base() + u"6.0.8.zip?t=1"_s;
    // Each row is stopped at a different step, which its error text identifies. The wrong checksum
    // is 64 letters "a", a well-formed SHA-256 value, so it passes the format check and fails only
    // in the comparison. The last two rows damage nothing on the server; their address alone is
    // the cause.
    const std::vector<Case> cases{
        {"archive missing", [this] { QFile::remove(update(u"6.0.8.zip"_s)); }, url, u"下载新版本失败"_s},
        {"checksum wrong", [this] { writeFile(update(u"6.0.8.zip.sha256"_s), QByteArray(64, 'a')); }, url,
         u"校验值不符"_s},
        {"checksum file malformed", [this] { writeFile(update(u"6.0.8.zip.sha256"_s), "not a hash"); }, url,
         u"格式不对"_s},
        {"checksum file missing", [this] { QFile::remove(update(u"6.0.8.zip.sha256"_s)); }, url,
         u"没有安装包的校验值"_s},
        {"archive cut off",
         [this] {
             const QByteArray whole = readFile(update(u"6.0.8.zip"_s));
             writeFile(update(u"6.0.8.zip"_s), whole.left(whole.size() / 2));
             // The hash is taken again from the shortened file. Without this the checksum
             // comparison would refuse it first, and the check of the archive itself would not be
             // reached.
             writeFile(update(u"6.0.8.zip.sha256"_s), update::sha256OfFile(update(u"6.0.8.zip"_s)));
         },
         url, u"校验失败"_s},
        {"entry outside the folder",
         [this] { publish(u"6.0.8"_s, {{u"varn-client"_s, "x", 0755}, {u"../evil"_s, "x"}}); }, url, u"unsafe path"_s},
        {"no program in it", [this] { publish(u"6.0.8"_s, {{u"other"_s, "x"}}); }, url, u"varn-client"_s},
        {"another server", [] {}, u"http://127.0.0.1:1/update/6.0.8.zip"_s, u"不在更新服务器上"_s},
        {"not a version's archive", [] {}, base() + u"tool.exe"_s, u"安装包名不对"_s},
    };
    // Every round publishes a good update first, since the previous row has removed or damaged
    // files. Only then does prepare() break the one thing under test.
    for (const Case& c : cases) {
        publish(u"6.0.8"_s, {{u"varn-client"_s, "#!/bin/sh\n", 0755}});
        QFile::remove(folder + u"/6.0.8.zip"_s);
        c.prepare();
        QoPlatform p = makePlatform();
        const Download d = download(p, c.url);
        EXPECT_FALSE(d.answer) << c.what;
        EXPECT_TRUE(d.path.isEmpty()) << c.what;
        ASSERT_EQ(d.errors.size(), 1) << c.what;
        EXPECT_TRUE(d.errors[0].contains(c.errorPart)) << c.what << ": " << d.errors[0].toStdString();
        // Neither the archive may be left beside the program, where an install would look for it,
        // nor the installed client be touched.
        EXPECT_FALSE(QFile::exists(folder + u"/6.0.8.zip"_s)) << c.what;
        EXPECT_EQ(readFile(folder + u"/varn-client"_s), "old") << c.what;
    }
}

// The installing script against a real program folder with a space in its name.
class Install : public Update {
protected:
    // The sleeping process plays the running client: its id goes to the installing script, and it
    // lasts until a test ends it. keep.json is in none of the archives, so it shows what happens
    // to files an update does not bring. The base SetUp comes first because it sets `folder`.
    void SetUp() override {
        Update::SetUp();
        writeFile(folder + u"/keep.json"_s, "{}");
        sleeper.start(u"sleep"_s, {u"600"_s});
        ASSERT_TRUE(sleeper.waitForStarted(testsupport::kHangCapMs));
    }
    // Ends the sleeper also when a test failed before endClient(). After endClient() the process
    // is no longer running and both calls have nothing left to do.
    void TearDown() override {
        sleeper.kill();
        sleeper.waitForFinished();
        Update::TearDown();
    }
    // Puts the archive where a download would leave it and runs install with a runner that really
    // starts the script. When this returns the new version is only staged; the swap waits for the
    // sleeper to end, so a test can still change the staged files.
    QString installWith(const std::vector<ZipEntry>& entries) {
        const QString archive = folder + u"/6.0.8.zip"_s;
        writeZip(archive, entries);
        QoPlatform p(std::make_unique<QoPlatformWindowsImp>(UpdateTarget{.updateBase = base(),
                                                                         .programFolder = folder,
                                                                         .programFile = u"varn-client"_s,
                                                                         .pid = sleeper.processId(),
                                                                         .runner = realRunner}));
        runTask(p.install(archive));
        return archive;
    }
    // kill() returns before the process is gone. On Unix an ended child also keeps its process id
    // until its parent has collected it, so the wait is needed before the script can be expected
    // to see the client as ended.
    void endClient() {
        sleeper.kill();
        sleeper.waitForFinished();
    }
    // The script runs in a process of its own after install has returned, so its results have to
    // be polled for. The answer must be checked, as false means they did not appear in time.
    static bool waitFor(const std::function<bool()>& done) { return testsupport::spinUntil(done, {}, 50); }

    QProcess sleeper;
    std::shared_ptr<platform::ProcessRunner> realRunner = std::make_shared<platform::ProcessRunner>();
};

// The new program writes a file "started" beside itself, found through its own path. That file
// proves both that the script ran the program and that it ran from the program folder.
TEST_F(Install, ReplacesTheFolderAfterTheClientEndsAndStartsTheNewVersion) {
    installWith({{u"varn-client"_s, "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n", 0755},
                 {u"res/a.txt"_s, "new"}});
    // Nothing changes while the client still runs.
    QThread::msleep(500);
    EXPECT_EQ(readFile(folder + u"/varn-client"_s), "old");
    endClient();
    ASSERT_TRUE(waitFor([this] { return QFile::exists(folder + u"/started"_s); }));
    // Can be read without waiting: the program starts from the swapped folder, so once "started"
    // exists the new files are in place.
    EXPECT_EQ(readFile(folder + u"/res/a.txt"_s), "new");
    // The archive does not hold this file, so the swap must have carried it over from the old
    // folder.
    EXPECT_EQ(readFile(folder + u"/keep.json"_s), "{}");
    // Polled on its own, because the old folder may be removed only after the new program has
    // started.
    EXPECT_TRUE(waitFor([this] { return !QFileInfo::exists(folder + u".previous"_s); }));
    EXPECT_FALSE(QFileInfo::exists(updateStagingFolder(folder)));
}

TEST_F(Install, AFailedSwapRestoresTheInstalledFolder) {
    installWith({{u"varn-client"_s, "#!/bin/sh\n", 0755}, {u"res/a.txt"_s, "new"}});
    const QString stage = updateStagingFolder(folder);
    // The staged program has to exist now, as the next step changes it. It also means the wait
    // further down cannot be satisfied before the script has acted.
    ASSERT_TRUE(QFile::exists(stage + u"/varn-client"_s));
    // A new program that cannot run must not replace the old one.
    QFile(stage + u"/varn-client"_s).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    endClient();
    // Both folders being gone marks the end of the rollback. Looking at the staging folder alone
    // could catch the script in the middle of the swap, while the old folder still has its other
    // name.
    ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(stage) && !QFileInfo::exists(folder + u".previous"_s); }));
    EXPECT_EQ(readFile(folder + u"/varn-client"_s), "old");
    EXPECT_EQ(readFile(folder + u"/keep.json"_s), "{}");
    // This file came only with the new archive, so finding it would mean that the folder is a
    // mixture of both versions.
    EXPECT_FALSE(QFileInfo::exists(folder + u"/res/a.txt"_s));
}

// The content begins like a zip but is none. install has to throw before it stages anything or
// hands a command to the runner; the recording runner's empty list shows the latter.
TEST_F(Install, ABrokenArchiveIsNeverInstalled) {
    const QString archive = folder + u"/6.0.8.zip"_s;
    writeFile(archive, "PK not really");
    QoPlatform p = makePlatform();
    EXPECT_THROW(runTask(p.install(archive)), std::runtime_error);
    EXPECT_TRUE(runner->calls.empty());
    EXPECT_FALSE(QFileInfo::exists(updateStagingFolder(folder)));
    EXPECT_EQ(readFile(folder + u"/varn-client"_s), "old");
}

TEST(UpdateArchive, ArchivesBeyondTheBoundsAreRefusedBeforeTheyFillTheDisk) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(u"6.0.8.zip"_s);
    // Small bounds keep the test quick, and they are chosen so that each case below breaks only
    // one of them.
    const qoapp::ExtractLimits limits{.maxTotalBytes = 6000, .maxEntryBytes = 4000, .maxEntries = 3};
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        const char* errorPart;
    };
    const QByteArray zeros(3000, '\0');
    // The first case has an entry of 5000 bytes against 4000, with a total of 5001 still within
    // 6000. The second has 1 + 3000 + 3000 = 6001 bytes, one over the total, though each entry
    // fits and three entries are allowed. The third has four tiny entries against three.
    const std::vector<Case> cases{
        {"one entry too large", {{u"varn-client"_s, "x", 0755}, {u"zeros"_s, QByteArray(5000, '\0')}}, "too large"},
        {"all entries too large", {{u"varn-client"_s, "x", 0755}, {u"a"_s, zeros}, {u"b"_s, zeros}}, "too large"},
        {"too many entries",
         {{u"varn-client"_s, "x", 0755}, {u"a"_s, "a"}, {u"b"_s, "b"}, {u"c"_s, "c"}},
         "too many entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeZip(archive, c.entries);
        const QString stage = dir.filePath(u"stage"_s);
        // Removes what an earlier case may have unpacked, so each case starts without a staging
        // folder.
        QDir(stage).removeRecursively();
        // The check and the unpacking must both keep the bounds, since either can be called
        // without the other.
        for (const bool unpack : {false, true}) {
            try {
                if (unpack)
                    update::extractArchive(archive, u"varn-client"_s, stage, limits);
                else
                    update::checkArchive(archive, u"varn-client"_s, limits);
                // Reached only when nothing was thrown. It records a failure and lets the loop go
                // on to the remaining cases.
                ADD_FAILURE() << "accepted, unpack " << unpack;
            } catch (const std::runtime_error& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.errorPart))) << e.what();
            }
        }
    }
    // Within the bounds, the same archive unpacks whole.
    writeZip(archive, {{u"varn-client"_s, "x", 0755}, {u"a"_s, zeros}});
    // 3001 bytes in two entries stay under all three bounds, which shows that the refusals above
    // come from the bounds and not from the way the archive is written.
    EXPECT_NO_THROW(update::extractArchive(archive, u"varn-client"_s, dir.filePath(u"fits"_s), limits));
    EXPECT_EQ(readFile(dir.filePath(u"fits/a"_s)), zeros);
}

// Guards the checked-in fixtures against the program's version. When kVersion reaches 6.0.8, the
// fixture of the newer version has to move on as well.
TEST(UpdateFixture, TheStandInOffersNothingByDefaultAndAValidNewerVersionApart) {
    const QString dir = testsupport::fixturesDir() + u"/devserver/"_s;
    EXPECT_FALSE(needUpdate(SemVersion::parse(QString::fromUtf8(readFile(dir + u"update/upd.windows.txt"_s)))));
    EXPECT_EQ(readFile(dir + u"update-newer/upd.windows.txt"_s), "6.0.8");
    // A SHA-256 value is 64 hex digits; whatever follows them in the file, such as a line end, is
    // left out of the comparison.
    EXPECT_EQ(readFile(dir + u"update-newer/6.0.8.zip.sha256"_s).left(64),
              update::sha256OfFile(dir + u"update-newer/6.0.8.zip"_s));
    EXPECT_NO_THROW(update::checkArchive(dir + u"update-newer/6.0.8.zip"_s, u"varn-client"_s));
}

} // namespace
