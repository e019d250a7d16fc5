/*
 * Opens web applications from links, installs their packages below one root folder and serves them
 * over loopback HTTP. openAppImpl fixes the root, starts the server and only then builds a
 * controller, because the controller's url contains the bound port. initApp later takes a package
 * from manifest to archive to unpacked folder and adds the shared fonts. Root, port, server and
 * controllers live in the one QoApp instance, which the controllers read back through its static
 * methods. Failures travel as exceptions.
 */
#include "host/qoapplication/QoApp.h"

#include "base/Json.h"
#include "host/qoapplication/QoAppCallback.h"
#include "host/qoappruntime/QoZip.h"
#include "norm/TqNorm.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>

#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <thread>

using namespace Qt::Literals::StringLiterals;

MQoAppCallback kQoAppCallback;

namespace {

// Shared by getDocDir and setDocDir through the returned reference. An empty optional means the
// system's documents folder.
std::optional<QString>& docDirOverride() {
    static std::optional<QString> folder;
    return folder;
}

[[noreturn]] void failWith(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

// Throws for an unreadable file and for JSON that is not an object; initApp catches both and then
// treats the package as not installed.
base::Value readManifest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) failWith(u"cannot read "_s + path);
    const base::Value v = base::jsonDecode(QByteArrayView(f.readAll()));
    if (!v.isMap()) failWith(u"manifest is not an object: "_s + path);
    return v;
}

// A number is not converted: a manifest with version 3 instead of "3" throws.
QString manifestText(const base::Value& manifest, const char16_t* key) {
    const base::Value v = manifest.get(key);
    if (!v.isString()) failWith(u"manifest without a text \""_s + QString::fromUtf16(key) + u'"');
    return v.toString();
}

// Rethrows the exception being handled to learn its type, so it must be called inside a catch
// block; a bare throw with nothing in flight ends the process.
std::string describeCurrent() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

// Takes its arguments by value because the coroutine may outlive the caller's expression while it
// waits. A response that is not ok becomes an exception, so callers continue only with a finished
// download.
QCoro::Task<void> downloadTo(QString url, QString path, ProgressFn onProgress) {
    platform::http::Client client;
    const platform::http::Response r = co_await client.download(url, path, onProgress);
    if (!r.ok()) failWith(u"download of "_s + url + u" failed: "_s + r.errorMessage);
}

// Strips every trailing slash first, so a setting ending in "//" still joins with a single slash.
// The setting is read at each call and not cached.
QString bucketAppBase() {
    QString base = platform::settings().value(QString::fromLatin1(platform::keys::bucketBaseUrl));
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u"/app/qoapp"_s;
}

} // namespace

namespace qoapp {

QString QoPlatform::getDocDir() {
    if (docDirOverride()) return *docDirOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Affects the package root only while QoApp has none: openAppImpl computes the root once and keeps
// it until reset.
void QoPlatform::setDocDir(std::optional<QString> folder) {
    docDirOverride() = std::move(folder);
}

// A leading dot or hyphen is refused, and so is ".." at any position: "a.b-1" passes, ".a" and
// "a..b" do not.
bool isPlainName(const QString& name) {
    static const QRegularExpression plain(u"^[A-Za-z0-9_][A-Za-z0-9_.-]{0,127}$"_s);
    return plain.match(name).hasMatch() && !name.contains(u".."_s);
}

// Compared without regard to case, since "Assets" and "assets" are the same folder on some file
// systems.
bool isAppId(const QString& id) {
    return isPlainName(id) && id.compare(u"assets"_s, Qt::CaseInsensitive) != 0 &&
           !id.endsWith(u".json"_s, Qt::CaseInsensitive);
}

} // namespace qoapp

namespace {

// True when the real path of `file`, links followed, lies inside the real folder `folder`, which must itself be
// no link, and is a regular file of one name: a hard link planted in a package may be another file of the
// machine. A folder is left for the server to answer with its index or as missing, and so is a file that does not
// exist.
bool liesInside(const QString& file, const QString& folder) {
    const QFileInfo dir(folder);
    if (!dir.isDir() || dir.isSymLink()) return false;
    const QString realFolder = dir.canonicalFilePath();
    const QFileInfo info(file);
    // exists() follows links and is false for a dangling one, so the link test still refuses that;
    // a plainly missing name passes.
    if (!info.exists()) return !info.isSymLink();
    // The added slash keeps a sibling out: "/r/ab/x" starts with "/r/a" but not with "/r/a/".
    if (!info.canonicalFilePath().startsWith(realFolder + u'/')) return false;
    if (info.isDir()) return true;
    std::error_code error;
    const std::filesystem::path real(QFile::encodeName(info.canonicalFilePath()).toStdString());
    // Both calls report errors through the code instead of throwing. A failed count returns the
    // largest value, not 1, so an unreadable file is refused.
    return std::filesystem::is_regular_file(real, error) && std::filesystem::hard_link_count(real, error) == 1;
}

// A request names this server as its host: a page elsewhere that made its own name point here (DNS rebinding)
// sends its own name.
bool namesThisServer(const std::string& host, int port) {
    // The port must be present and match: on port 8080 "LocalHost:8080" is accepted, "localhost"
    // alone is not.
    const QString given = QString::fromStdString(host).toLower();
    const QString suffix = u':' + QString::number(port);
    return given == u"127.0.0.1"_s + suffix || given == u"localhost"_s + suffix;
}

// A path with a NUL or other control byte names no file: the file system would read a shorter name.
bool hasControlByte(const std::string& path) {
    return std::any_of(path.begin(), path.end(), [](char c) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
        // control bytes, which would refuse UTF-8 names.
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7f;
    });
}

} // namespace

// The static server: only package folders and the shared fonts are served, never the manifests and archives
// that lie beside them in the root, nor what links inside them point to elsewhere.
class QoAppServer {
public:
    explicit QoAppServer(QString root)
        : root_(std::move(root)) {}
    // A std::thread destroyed while joinable ends the process, so the thread is always joined
    // first.
    ~QoAppServer() { stop(); }

    // The bound port, or nothing.
    std::optional<int> start(std::optional<int> port) {
        // The mount covers the whole root, manifests included; the handler below narrows it for
        // each request.
        server_.set_mount_point("/", QFile::encodeName(root_).toStdString());
        const QString root = root_;
        // Runs on the server's threads ahead of the file lookup. Handled ends the request with the
        // status set here, Unhandled passes it on to the mount.
        server_.set_pre_routing_handler([this, root](const httplib::Request& req, httplib::Response& res) {
            if (!namesThisServer(req.get_header_value("Host"), port_)) {
                res.status = 403;
                return httplib::Server::HandlerResponse::Handled;
            }
            const QString path = QString::fromStdString(req.path);
            const QStringList parts = path.split(u'/');
            // "/notes/js/a.js" splits into "", "notes", "js" and "a.js", so part 1 is the package
            // folder. For "/" it is empty, which isAppId refuses.
            const QString first = parts.value(1);
            // A backslash separates folders on Windows but is not split above, so a path with one
            // is refused outright.
            const bool climbs = parts.contains(u".."_s) || path.contains(u'\\') || hasControlByte(req.path);
            // A path ending in a slash is judged by the index.html that would answer it, so a
            // linked index is caught as well.
            const bool allowed =
                !climbs && (first == u"assets"_s || qoapp::isAppId(first)) &&
                liesInside(root + path + (path.endsWith(u'/') ? u"index.html"_s : QString()), root + u'/' + first);
            if (allowed) return httplib::Server::HandlerResponse::Unhandled;
            res.status = 404;
            return httplib::Server::HandlerResponse::Handled;
        });
        server_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            const QString line = u"qoapp "_s + QString::fromStdString(req.method) + u' ' +
                                 QString::fromStdString(req.path) + u' ' + QString::number(res.status);
            // The logger is called on a server thread; the line is handed to the application
            // object's thread and printed there.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [line] { TqNorm::print(line); });
        });
        int bound = -1;
        // The remembered port comes first because existing controllers carry it in their url. If
        // it is taken, the system picks another.
        if (port && server_.bind_to_port("127.0.0.1", *port)) bound = *port;
        if (bound < 0) bound = server_.bind_to_any_port("127.0.0.1");
        if (bound < 0) return std::nullopt;
        port_ = bound;
        // The socket is already bound here, so the caller can use the port at once. The wait below
        // ends after 2000 sleeps of 1 ms, roughly two seconds.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the accept loop runs would be lost and leave the thread listening for good.
        for (int waited = 0; !server_.is_running() && waited < 2000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return bound;
    }

    // May be called repeatedly: before a start and after an earlier stop there is no joinable
    // thread. The join makes sure that no handler still uses the members when they are destroyed.
    void stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }

private:
    QString root_;
    // Set before the accept loop starts, read by its handlers.
    int port_ = 0;
    httplib::Server server_;
    std::thread thread_;
};

QoApp& QoApp::it() {
    static QoApp app;
    return app;
}

void QoApp::reset() {
    QoApp& a = it();
    // Releasing the server runs its destructor, which waits for the accept thread to end.
    a.server_.reset();
    a.controllers.clear();
    a.root.reset();
    a.port.reset();
}

bool QoApp::running() const {
    return server_ != nullptr;
}

// The root exists once a first package link has been opened or a caller has set it; asking earlier
// is a logic error.
QString QoApp::appRoot() {
    if (!it().root) throw std::logic_error("web-application root not set");
    return *it().root;
}

QString QoApp::localhost() {
    return u"http://localhost:"_s + QString::number(it().port.value_or(0));
}

void QoApp::startService() {
    if (server_) return;
    // Stored in server_ only after a successful start, so running() stays false when binding
    // fails. The bound port is kept for the next start.
    auto server = std::make_shared<QoAppServer>(appRoot());
    const std::optional<int> bound = server->start(port);
    if (!bound) failWith(u"the web-application server found no free port"_s);
    port = *bound;
    server_ = std::move(server);
}

QCoro::Task<void> QoApp::stopService() {
    // Root, port and controllers stay, so a later startService asks for the same port again.
    it().server_.reset();
    co_return;
}

QCoro::Task<base::Value> QoApp::openApp(QString link) {
    return it().openAppImpl(std::move(link));
}

QCoro::Task<base::Value> QoApp::openAppImpl(QString link) {
    const bool qo = link.startsWith(u"qoapp"_s);
    if (qo && !root) {
        root = qoapp::QoPlatform::getDocDir() + u"/qoapp"_s;
        // Creates the root along with its assets folder, where initApp puts the font archives.
        QDir().mkpath(*root + u"/assets"_s);
    }
    if (qo) startService();
    auto controller = std::make_shared<QoAppController>(link);
    if (controller->isQoApp) {
        // One controller is kept per application id; a repeated opening continues with the stored
        // one, including its pendingZip. Plain links are not stored.
        auto [it, inserted] = controllers.try_emplace(controller->appId, controller);
        if (!inserted) controller = it->second;
    }
    // A copy, so that the function stays alive during the wait even if the host replaces the
    // callbacks meanwhile.
    const auto open = kQoAppCallback.onOpenApp;
    if (!open) co_return base::Value();
    // Named first: temporaries inside a co_await expression are freed twice by the compiler (GCC 12).
    kit::WidgetRef view = makeAppView(controller);
    QoAppRouteSettings settings{u"/qoapplication/"_s + controller->appId, base::Value(controller->link)};
    co_return co_await open(std::move(view), std::move(settings));
}

QoAppController::QoAppController(QString from)
    : link(std::move(from)) {
    const QUrl uri(link);
    isQoApp = uri.isValid() && uri.scheme() == u"qoapp"_s;
    // Other links keep an empty appId, which the bridge's source check refuses.
    if (!isQoApp) {
        url = link;
        return;
    }
    appId = uri.host();
    if (!qoapp::isAppId(appId)) failWith(u"not a web-application id: "_s + link);
    url = QoApp::localhost() + u'/' + link.mid(int(qstrlen("qoapp://")));
    // Strict parsing rejects what the tolerant parse above would repair, such as a space.
    if (!QUrl(url, QUrl::StrictMode).isValid()) failWith(u"not a web-application address: "_s + link);
}

QString QoAppController::appPath() const {
    return QoApp::appRoot() + u'/' + appId;
}

QString QoAppController::remoteBase() const {
    return bucketAppBase() + u'/' + appId;
}

// Writes nothing to disk; saving the manifest is left to downloadApp, so a check alone never
// changes the installed version.
QCoro::Task<base::Value> QoAppController::checkVersion(QString manifestName) const {
    platform::http::Client client({.responseType = platform::http::ResponseType::Bytes});
    const QString address = remoteBase() + u'/' + manifestName;
    const platform::http::Response r = co_await client.get(address);
    if (!r.ok()) failWith(u"manifest "_s + manifestName + u" not fetched: "_s + r.errorMessage);
    const base::JsonResult decoded = base::jsonDecodeTry(QByteArrayView(r.body));
    if (!decoded.success || !decoded.data.isMap()) failWith(u"manifest "_s + manifestName + u" is not an object"_s);
    co_return decoded.data;
}

// A caller that already holds the manifest, as an onUpdate receiver does, passes it as `version`
// and saves the second request. The archive is only fetched here; initApp unpacks it through
// pendingZip.
QCoro::Task<void> QoAppController::downloadApp(QString manifestPath, QString manifestName, ProgressFn onProgress,
                                               std::optional<base::Value> version) {
    base::Value manifest;
    if (version)
        manifest = *version;
    else
        manifest = co_await checkVersion(manifestName);
    const QString file = manifestText(manifest, u"file");
    // The name becomes part of a local path and of the download address, so it must not contain a
    // separator.
    if (!qoapp::isPlainName(file)) failWith(u"manifest names a package file that is not a plain name: "_s + file);
    // Into a folder of this package's own, which no application id can name: a file named like another
    // application's manifest or folder must not land on it.
    const QString downloads = QoApp::appRoot() + u"/.downloads/"_s + appId;
    if (!QDir().mkpath(downloads)) failWith(u"cannot create "_s + downloads);
    const QString archive = downloads + u'/' + file;
    const QString source = remoteBase() + u'/' + file;
    // The archive comes before the manifest is written: a failed download leaves the old manifest
    // in place.
    co_await downloadTo(source, archive, onProgress);
    QDir().mkpath(QFileInfo(manifestPath).path());
    QFile out(manifestPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(base::jsonEncodeUtf8(manifest)) < 0)
        failWith(u"cannot write "_s + manifestPath);
    // Set last, so a throw above leaves no new archive to unpack.
    pendingZip = archive;
}

QCoro::Task<void> QoAppController::initApp(ProgressFn onProgress, UpdateFn onUpdate) {
    if (!isQoApp) co_return;
    const QString name = appId + u".json"_s;
    const QString manifestPath = QoApp::appRoot() + u'/' + name;
    std::optional<QString> localVersion;
    // The manifest alone proves no installation, since downloadApp writes it before the archive is
    // unpacked; index.html must be there too. An unreadable manifest leaves localVersion empty and
    // leads to a fresh download.
    if (QFileInfo(manifestPath).isFile() && QFileInfo::exists(appPath() + u"/index.html"_s)) {
        try {
            localVersion = manifestText(readManifest(manifestPath), u"version");
        } catch (const std::exception&) {
        }
    }
    // The lambda has no captures and takes all as parameters: the closure is gone after this
    // statement, while the coroutine keeps its parameters.
    if (localVersion) {
        // Not awaited: the page opens with the installed package while the bucket is asked.
        TqNorm::spawn([](std::weak_ptr<int> alive, QoAppController* self, QString name, QString path, QString local,
                         UpdateFn onUpdate) -> QCoro::Task<void> {
            try {
                const base::Value remote = co_await self->checkVersion(name);
                // checkVersion uses the controller only before it waits. From here on only `alive`
                // can tell whether the controller still exists.
                if (alive.expired()) co_return;
                // Versions are compared for equality, not order, so an older remote version is
                // offered too.
                if (remote.get(u"version") != base::Value(local) && onUpdate) onUpdate(remote, path, name);
            } catch (const std::exception&) {
            }
        }(alive_, this, name, manifestPath, *localVersion, onUpdate));
    } else {
        try {
            co_await downloadApp(manifestPath, name, onProgress);
        } catch (const std::exception& e) {
            throw PackageFailure(u"应用包下载失败"_s, e.what());
        }
    }
    // Filled by the download just above or by an earlier downloadApp call, such as for an update.
    if (!pendingZip.isEmpty()) {
        const QString archive = pendingZip;
        try {
            // Named for the same reason as the view in openAppImpl: no temporaries inside the
            // co_await expression.
            const QString into = appPath();
            co_await qoapp::extraZipFile(into, archive);
        } catch (...) {
            // A broken archive is fetched again at the next opening.
            QFile::remove(archive);
            pendingZip.clear();
            throw PackageFailure(u"应用包不安全或已损坏，已拒绝安装"_s, describeCurrent());
        }
        QFile::remove(archive);
        pendingZip.clear();
    }
    const QString assets = QoApp::appRoot() + u"/assets"_s;
    for (const QoAppFont& font : kQoAppFonts) {
        // The marker file is the only record that a font set is installed. Its archive is deleted
        // after success and after failure, so a missing marker means a new download at the next
        // call.
        if (QFileInfo::exists(assets + u'/' + QString::fromLatin1(font.marker))) continue;
        const QString archive = assets + u'/' + QString::fromLatin1(font.archive);
        const QString source = bucketAppBase() + u'/' + QString::fromLatin1(font.archive);
        co_await downloadTo(source, archive, onProgress);
        try {
            co_await qoapp::extraZipFile(assets, archive);
        } catch (...) {
            QFile::remove(archive);
            // Passed on as it is, unlike a package failure, which gets a reason for the user.
            throw;
        }
        QFile::remove(archive);
    }
}
