/*
 * Collects facts about the machine from Qt, sysconf and the environment into a new map on each
 * read. Keys without a source here are still present, with an empty, zero or null value, so a
 * script finds the same set of keys on any machine.
 */
#include "platform/DeviceInfo.h"

#include <QtCore/QOperatingSystemVersion>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace platform {
namespace {

// sysconf gives -1 for a value it cannot tell, which becomes 0 here. The product is widened first
// so that it does not overflow a 32-bit long: 4194304 pages of 4096 bytes give 16384.
long long memoryInMegabytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<long long>(pages) * pageSize / (1024 * 1024);
}

// Takes the first variable that is set and not empty, so USERNAME wins over USER.
QString userName() {
    for (const char* name : {"USERNAME", "USER", "LOGNAME"})
        if (const QString v = qEnvironmentVariable(name); !v.isEmpty()) return v;
    return {};
}

} // namespace

base::Value SystemDeviceInfo::read(bool) {
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    const QString kernel = QSysInfo::kernelVersion();
    auto info = base::makeRef<base::Map>();
    const auto put = [&](const char16_t* key, base::Value value) { info->insert(QString::fromUtf16(key), value); };
    put(u"computerName", QSysInfo::machineHostName());
    put(u"userName", userName());
    put(u"csdVersion", QString());
    put(u"buildLab", kernel);
    put(u"buildLabEx", kernel);
    put(u"displayVersion", QSysInfo::productVersion());
    put(u"editionId", QSysInfo::productType());
    put(u"productId", QString());
    put(u"productName", QSysInfo::prettyProductName());
    put(u"registeredOwner", QString());
    put(u"releaseId", QSysInfo::productVersion());
    put(u"deviceId", QString::fromLatin1(QSysInfo::machineUniqueId()));
    // Counts logical processors, so a core with two hardware threads counts twice.
    put(u"numberOfCores", QThread::idealThreadCount());
    put(u"systemMemoryInMegabytes", memoryInMegabytes());
    // Qt reports an unknown version part as -1; scripts get 0 instead.
    put(u"majorVersion", std::max(os.majorVersion(), 0));
    put(u"minorVersion", std::max(os.minorVersion(), 0));
    put(u"buildNumber", std::max(os.microVersion(), 0));
    put(u"platformId", 0);
    put(u"servicePackMajor", 0);
    put(u"servicePackMinor", 0);
    put(u"suitMask", 0);
    put(u"productType", 0);
    put(u"reserved", 0);
    // The encoded product key of Windows is never read.
    put(u"digitalProductId", base::Value::list());
    put(u"installDate", base::Value());
    return base::Value(std::move(info));
}

} // namespace platform
