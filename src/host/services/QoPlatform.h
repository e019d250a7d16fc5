#pragma once
// The device service: the version check against the update server, the download and installation of a new
// version, and the device questions whose answers are fixed on the desktop.
#include "host/services/IService.h"
#include "host/services/SemVersion.h"

#include <functional>
#include <memory>

namespace platform {
class CommandRunner;
}

class QoPlatformAbs {
public:
    using OnNewVersion = std::function<QCoro::Task<void>(QString archiveUrl, QString version)>;
    using OnProgress = std::function<void(qint64 received, qint64 total)>;
    virtual ~QoPlatformAbs() = default;
    virtual QCoro::Task<bool> versionCheck(OnNewVersion onNewVersion) = 0;
    virtual QCoro::Task<bool> downloadVersion(QString url, std::function<void(QString path)> onDone,
                                              OnProgress onProgress) = 0;
    // Completes once the installing step runs on its own.
    virtual QCoro::Task<void> install(QString path) = 0;
};

// Where the update comes from and what it replaces; tests point it at a temporary program folder.
struct UpdateTarget {
    // Address prefix, ending in "/", of "upd.windows.txt" and the "<version>.zip" archives.
    QString updateBase;
    QString programFolder;
    QString programFile;
    // The process that the installing step waits for.
    qint64 pid = 0;
    std::shared_ptr<platform::CommandRunner> runner;

    // The running program, the "update.baseUrl" setting and a real process runner.
    static UpdateTarget current();
};

class QoPlatformWindowsImp final : public QoPlatformAbs {
public:
    explicit QoPlatformWindowsImp(UpdateTarget target = UpdateTarget::current());

    QCoro::Task<bool> versionCheck(OnNewVersion onNewVersion) override;
    QCoro::Task<bool> downloadVersion(QString url, std::function<void(QString path)> onDone,
                                      OnProgress onProgress) override;
    QCoro::Task<void> install(QString path) override;

    const SemVersion& version() const { return version_; }
    const UpdateTarget& target() const { return target_; }

private:
    UpdateTarget target_;
    SemVersion version_;
};

// The Windows batch of the installing step: ends this process by its id and expands the archive over the
// program folder, every path quoted.
QString windowsUpdateBatch(qint64 pid, const QString& archivePath, const QString& programFolder);
// The folder that the installing step prepares beside the program folder.
QString updateStagingFolder(const QString& programFolder);

class QoPlatform : public IService {
public:
    static constexpr const char* kName = "QoPlatform";
    static QoPlatform& it();

    explicit QoPlatform(std::unique_ptr<QoPlatformAbs> controller = nullptr);

    QString platform() const { return QStringLiteral("windows"); }
    bool isApp() const { return false; }

    QCoro::Task<void> requestPermission();
    QCoro::Task<bool> patch();
    // True when a newer version was found; onNewVersion then gets the archive's address and the version.
    QCoro::Task<bool> versionCheck(QoPlatformAbs::OnNewVersion onNewVersion,
                                   std::function<void(QString error)> onError);
    QCoro::Task<bool> downloadVersion(std::function<void(QString path)> onDone,
                                      std::function<void(QString error)> onError, QString url,
                                      QoPlatformAbs::OnProgress onProgress = {});
    QCoro::Task<void> install(QString path);

    QoPlatformAbs& controller() { return *controller_; }

private:
    std::unique_ptr<QoPlatformAbs> controller_;
};
