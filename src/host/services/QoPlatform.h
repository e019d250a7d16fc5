#pragma once
// The device service as far as start-up needs it: the platform name and the update hooks, which on this
// desktop client find nothing to patch and no newer version.
#include "host/services/IService.h"

#include <functional>

class QoPlatform : public IService {
public:
    static constexpr const char* kName = "QoPlatform";
    static QoPlatform& it();

    QString platform() const { return QStringLiteral("windows"); }
    bool isApp() const { return false; }

    QCoro::Task<void> requestPermission();
    QCoro::Task<bool> patch();
    // True when a newer version was found (its callbacks then report the download).
    QCoro::Task<bool> versionCheck(std::function<QCoro::Task<void>(QString archiveUrl, QString version)> onNewVersion,
                                   std::function<void(QString error)> onError);
};
