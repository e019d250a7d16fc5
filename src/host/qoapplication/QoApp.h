#pragma once
// The web-application container: one package folder per application below <documents>/qoapp, downloaded from
// the bucket and unpacked when missing, offered again when its manifest's version changes, and served by a
// static HTTP server on 127.0.0.1. Links "qoapp://<appId>/<path>" name a page of a package; other links open as
// plain addresses.
#include "base/Value.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

class QoAppServer;

namespace kit {
class Widget;
using WidgetRef = std::shared_ptr<const Widget>;
} // namespace kit

namespace qoapp {
// The web-application runtime's own platform facade: where the package root lives.
class QoPlatform {
public:
    // The user's documents folder; tests point it elsewhere.
    static QString getDocDir();
    static void setDocDir(std::optional<QString> folder);
};

// Application ids and manifest file names come from links and downloads: only plain names are accepted.
bool isPlainName(const QString& name);
// An application id names the folder <root>/<id> beside the manifests <root>/<id>.json and the shared fonts: a plain
// name that is not "assets" and does not end as a manifest, so that no id lands on another application's manifest.
bool isAppId(const QString& id);
} // namespace qoapp

using ProgressFn = std::function<void(qint64 received, qint64 total)>;
using UpdateFn = std::function<void(base::Value manifest, QString manifestPath, QString manifestName)>;

// A package that could not be made ready: `reason` says why in the application's language, what() gives the
// details for the log.
class PackageFailure : public std::runtime_error {
public:
    PackageFailure(QString why, const std::string& detail)
        : std::runtime_error(detail)
        , reason(std::move(why)) {}
    QString reason;
};

class QoAppController {
public:
    // Throws std::runtime_error for a qoapp link whose id or address is not valid.
    explicit QoAppController(QString link);

    QString link;
    QString url;
    QString appId;
    bool isQoApp = false;
    QString pendingZip;

    QString appPath() const;
    // Makes the package ready: download when missing, unpack a pending archive, fetch the shared fonts; a local
    // package starts a version check that calls onUpdate when the remote version differs.
    QCoro::Task<void> initApp(ProgressFn onProgress, UpdateFn onUpdate);
    QCoro::Task<void> downloadApp(QString manifestPath, QString manifestName, ProgressFn onReceiveProgress,
                                  std::optional<base::Value> version = std::nullopt);
    // The remote manifest; throws when it cannot be fetched or is not an object.
    QCoro::Task<base::Value> checkVersion(QString manifestName) const;

private:
    QString remoteBase() const;
    // Background checks hold it weakly so that they end quietly when the controller is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class QoApp {
public:
    static QoApp& it();
    // The result of the host's onOpenApp for the link's page view, or null when the host has none.
    static QCoro::Task<base::Value> openApp(QString link);
    static QCoro::Task<void> stopService();
    static QString localhost();
    static QString appRoot();
    // Tests: forget controllers, root and port, and stop the server.
    static void reset();

    std::map<QString, std::shared_ptr<QoAppController>> controllers;
    std::optional<QString> root;
    std::optional<int> port;
    bool running() const;

    // Starts the server on the remembered port when free, else on any free port.
    void startService();

private:
    QCoro::Task<base::Value> openAppImpl(QString link);
    std::shared_ptr<QoAppServer> server_;
};

// The page view for a controller (the web view with its bridge).
kit::WidgetRef makeAppView(std::shared_ptr<QoAppController> controller);

// The shared fonts' marker files and the archives that bring them, in order.
struct QoAppFont {
    const char* marker;
    const char* archive;
};
inline constexpr QoAppFont kQoAppFonts[] = {
    {"bMrnmSyK7YY-MEu6aWjPDs-ar6uWaGWuob-r0jwvS-FGJCMY.ttf", "emoji.zip"},
    {"KFOmCnqEu92Fr1Me5WZLCzYlKw.ttf", "font.zip"},
};
