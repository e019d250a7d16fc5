/*
 * Finds, fetches and installs a newer version of the program. A version check reads a small text
 * file under the update base and hands the archive's address to a callback. The download stores
 * that archive in the program folder and keeps it only if its checksum and contents pass. The
 * install step then starts a detached script or batch that replaces the program's files. Failures
 * travel as exceptions up to the outer service, which turns those of check and download into an
 * error callback and false, and lets those of install through.
 */
#include "host/services/QoPlatform.h"

#include "host/HostEnv.h"
#include "host/services/UpdateArchive.h"
#include "norm/TqNorm.h"
#include "platform/CommandRunner.h"
#include "platform/HttpClient.h"
#include "platform/Program.h"
#include "platform/Settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

[[noreturn]] void fail(const QString& why) {
    throw std::runtime_error(why.toStdString());
}

// Rethrows the exception, the only way to look into an exception_ptr. fail stores its message as
// UTF-8 through toStdString, hence fromUtf8 here.
QString errorText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

// Updates come over https; plain http only from the local stand-in in DEV_MODE 2.
void checkSource(const QString& address, const QString& updateBase) {
    const QUrl url(address);
    const QString host = url.host();
    const bool local = host == u"127.0.0.1"_s || host == u"localhost"_s;
    if (url.scheme() != u"https"_s && !(devMode() == 2 && url.scheme() == u"http"_s && local))
        fail(u"更新地址不安全（只接受 https）："_s + address);
    // The whole prefix must match, not just the host: with a base ending in "/app/", an archive
    // under "/other/" on the same host is refused.
    if (!address.startsWith(updateBase)) fail(u"安装包不在更新服务器上："_s + address);
}

platform::http::ClientOptions plainOptions() {
    return {.responseType = platform::http::ResponseType::Text};
}

// A GET on a fresh client of its own: no interceptors, no shared state.
QCoro::Task<platform::http::Response> fetchText(QString address) {
    platform::http::Client client(plainOptions());
    platform::http::Request request;
    request.url = std::move(address);
    co_return co_await client.send(std::move(request));
}

// The archive's expected SHA-256 from "<archive>.sha256" beside it. Downloaded code is never run unchecked: an
// archive without one is refused.
QCoro::Task<QByteArray> expectedChecksum(QString address) {
    const platform::http::Response r = co_await fetchText(address);
    if (!r.ok() && r.status == 404) fail(u"更新服务器上没有安装包的校验值"_s);
    if (!r.ok()) fail(u"读取安装包校验值失败："_s + r.errorMessage);
    // Keeps the text up to the first space, so a sha256sum line of digest and file name gives the
    // digest alone. The pattern below accepts lower case only.
    const QString text = r.data.toString().trimmed().section(u' ', 0, 0).toLower();
    static const QRegularExpression hex(u"^[0-9a-f]{64}$"_s);
    if (!hex.match(text).hasMatch()) fail(u"安装包校验值格式不对"_s);
    co_return text.toLatin1();
}

// Waits for the client to end, replaces the program folder by the prepared one, keeps the old folder's other
// files, and starts the new version; any failure puts the old folder back. Paths come as arguments only.
const char* const kUpdateScript = R"(#!/bin/sh
pid="$1"; dir="$2"; stage="$3"; program="$4"
old="$dir.previous"
while kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
[ -d "$stage" ] || exit 1
cp -a -n -- "$dir/." "$stage/" || exit 1
rm -rf -- "$old"
mv -- "$dir" "$old" || exit 1
if mv -- "$stage" "$dir" && [ -x "$dir/$program" ]; then
    rm -rf -- "$old"
    cd -- "$dir" || exit 1
    exec "$dir/$program"
fi
rm -rf -- "$dir"
mv -- "$old" "$dir"
exit 1
)";

} // namespace

UpdateTarget UpdateTarget::current() {
    return {.updateBase = platform::settings().value(QString::fromLatin1(platform::keys::updateBaseUrl)),
            .programFolder = platform::Program::folder(),
            .programFile = platform::Program::fileName(),
            .pid = QCoreApplication::applicationPid(),
            .runner = std::make_shared<platform::ProcessRunner>()};
}

QoPlatformWindowsImp::QoPlatformWindowsImp(UpdateTarget target)
    : target_(std::move(target)) {}

QCoro::Task<bool> QoPlatformWindowsImp::versionCheck(OnNewVersion onNewVersion) {
    // Milliseconds times 1000, sent as the query t, make the address differ from check to check,
    // so a cache keyed by address does not answer with an old file.
    const QString t = QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
    const QString address = target_.updateBase + u"upd.windows.txt?t="_s + t;
    checkSource(address, target_.updateBase);
    const platform::http::Response r = co_await fetchText(address);
    if (!r.ok()) fail(u"检查新版本失败："_s + r.errorMessage);
    if (!r.data.isString()) co_return false;
    // Holds the server's version from here on, even when it turns out not to be newer.
    version_ = SemVersion::parse(r.data.toString());
    const bool newer = needUpdate(version_);
    if (newer) {
        TqNorm::print(u"版本检测 windows 直连"_s);
        const QString archiveUrl = target_.updateBase + version_.text() + u".zip?t="_s + t;
        // Spawned, not awaited: the check's answer does not depend on how the callback's task
        // ends.
        if (onNewVersion) TqNorm::spawn(onNewVersion(archiveUrl, version_.text()));
    }
    co_return newer;
}

QCoro::Task<bool> QoPlatformWindowsImp::downloadVersion(QString url, std::function<void(QString)> onDone,
                                                        OnProgress onProgress) {
    checkSource(url, target_.updateBase);
    const QUrl parsed(url);
    // fileName leaves out the query: "2.4.1.zip?t=17" gives "2.4.1.zip", and without its last four
    // characters "2.4.1" is parsed as a version.
    const QString name = parsed.fileName();
    if (!name.endsWith(u".zip"_s)) fail(u"安装包名不对："_s + name);
    (void)SemVersion::parse(name.chopped(4));
    const QString path = target_.programFolder + u'/' + name;

    platform::http::Client client(plainOptions());
    const platform::http::Response r = co_await client.download(url, path, std::move(onProgress));
    if (!r.ok()) fail(u"下载新版本失败："_s + r.errorMessage);
    try {
        QUrl sidecar = parsed;
        // The suffix goes on the path, since appended to the whole address it would land in the
        // query: "2.4.1.zip?t=17" becomes "2.4.1.zip.sha256?t=17".
        sidecar.setPath(parsed.path() + u".sha256"_s);
        const QString sidecarUrl = sidecar.toString();
        const QByteArray expected = co_await expectedChecksum(sidecarUrl);
        // The digest is compared first, so the archive is opened only when its bytes match the
        // server's checksum.
        if (update::sha256OfFile(path) != expected) fail(u"安装包与校验值不符"_s);
        update::checkArchive(path, target_.programFile);
    } catch (...) {
        // A package that failed its check is never left where the install step could take it.
        QFile::remove(path);
        // Wraps the inner text, so that a missing checksum, a mismatch and a bad archive are all
        // reported as a failed check with nothing installed.
        fail(u"安装包校验失败，未安装："_s + errorText(std::current_exception()));
    }
    // Runs outside the try, so an exception from onDone does not delete the checked archive.
    if (onDone) onDone(path);
    co_return true;
}

// "/opt/app" gives "/opt/.app.update". The folder must come without a trailing slash, as QFileInfo
// would then see an empty file name.
QString updateStagingFolder(const QString& programFolder) {
    const QFileInfo info(programFolder);
    return info.absolutePath() + u"/."_s + info.fileName() + u".update"_s;
}

QString windowsUpdateBatch(qint64 pid, const QString& archivePath, const QString& programFolder) {
    // Inside a PowerShell single-quoted string only the quote itself needs doubling; batch expands % signs.
    const auto quoted = [](QString s) {
        // "it's 5%" becomes "'it''s 5%%'", which batch and PowerShell together read back as the
        // original.
        s.replace(u'\'', u"''"_s);
        s.replace(u'%', u"%%"_s);
        return u'\'' + s + u'\'';
    };
    // The process has to end before the archive is expanded, because Windows does not let a
    // running executable be overwritten.
    return u"taskkill /pid "_s + QString::number(pid) + u" /f\n"_s +
           u"powershell -NoProfile -Command \"Expand-Archive -LiteralPath "_s + quoted(archivePath) +
           u" -DestinationPath "_s + quoted(programFolder) + u" -Force\""_s;
}

QCoro::Task<void> QoPlatformWindowsImp::install(QString path) {
    const QString dir = target_.programFolder;
#ifdef Q_OS_WIN
    // Checked here too, since path comes from the caller and need not have passed through
    // downloadVersion.
    update::checkArchive(path, target_.programFile);
    const QString batch = dir + u"/update.bat"_s;
    QFile file(batch);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(windowsUpdateBatch(target_.pid, QDir::toNativeSeparators(path), QDir::toNativeSeparators(dir))
                       .toLocal8Bit()) < 0)
        fail(u"无法写入 "_s + batch);
    file.close();
    const platform::Status started =
        target_.runner->startDetached(u"cmd"_s, {u"/c"_s, QDir::toNativeSeparators(batch)});
#else
    // The new folder is prepared whole while this version still runs; the script only swaps folders.
    const QString stage = updateStagingFolder(dir);
    // Clears what an interrupted install may have left, so that old files do not mix with the new
    // version.
    QDir(stage).removeRecursively();
    try {
        update::extractArchive(path, target_.programFile, stage);
    } catch (...) {
        // Drops a half-extracted folder before the error goes on to the caller.
        QDir(stage).removeRecursively();
        throw;
    }
    const QString script = dir + u"/update.sh"_s;
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(kUpdateScript) < 0)
        fail(u"无法写入 "_s + script);
    // Closing flushes the buffered text, so the shell finds the whole script.
    file.close();
    // The list after the script's path fills its $1 to $4, so the order must stay pid, program
    // folder, staging folder, program file. The script waits until that pid is gone, and nothing
    // here ends the process. Run through /bin/sh, the file needs no execute permission.
    const platform::Status started = target_.runner->startDetached(
        u"/bin/sh"_s, {script, QString::number(target_.pid), dir, stage, target_.programFile}, dir);
#endif
    if (!started) fail(u"无法启动安装："_s + started.message);
    co_return;
}

QoPlatform& QoPlatform::it() {
    return ServiceLocator::get<QoPlatform>();
}

QoPlatform::QoPlatform(std::unique_ptr<QoPlatformAbs> controller)
    : controller_(controller ? std::move(controller) : std::make_unique<QoPlatformWindowsImp>()) {}

QCoro::Task<void> QoPlatform::requestPermission() {
    co_return;
}

QCoro::Task<bool> QoPlatform::patch() {
    co_return false;
}

// False means either that no newer version was found or that the check failed; onError tells the
// two apart.
QCoro::Task<bool> QoPlatform::versionCheck(QoPlatformAbs::OnNewVersion onNewVersion,
                                           std::function<void(QString)> onError) {
    std::exception_ptr error;
    try {
        co_return co_await controller_->versionCheck(std::move(onNewVersion));
    } catch (...) {
        error = std::current_exception();
    }
    // Reached only after an exception, as success returns from within the try.
    if (onError) onError(errorText(error));
    co_return false;
}

// The callbacks come first here, while the controller takes the address first. An exception thrown
// by onDone is reported through onError as well.
QCoro::Task<bool> QoPlatform::downloadVersion(std::function<void(QString)> onDone, std::function<void(QString)> onError,
                                              QString url, QoPlatformAbs::OnProgress onProgress) {
    std::exception_ptr error;
    try {
        co_return co_await controller_->downloadVersion(std::move(url), std::move(onDone), std::move(onProgress));
    } catch (...) {
        error = std::current_exception();
    }
    if (onError) onError(errorText(error));
    co_return false;
}

// Has no error callback, so the caller must catch what the controller throws.
QCoro::Task<void> QoPlatform::install(QString path) {
    co_await controller_->install(std::move(path));
}
