/*
 * Keeps the host's process-wide values behind functions, with the platform name and the exit
 * action created on first use.
 */
#include "host/HostEnv.h"

#include <QtCore/QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace {
int gDevMode = 0;
QString& nameSlot() {
    static QString name = u"windows"_s;
    return name;
}
} // namespace

int devMode() {
    return gDevMode;
}

void setDevMode(int mode) {
    gDevMode = mode;
}

const QString& platformName() {
    return nameSlot();
}

void setPlatformName(QString name) {
    nameSlot() = std::move(name);
}

// Returned by reference, so assigning to the result replaces the exit action for every later
// caller.
std::function<void(int)>& hostExit() {
    static std::function<void(int)> exit = [](int code) { QCoreApplication::exit(code); };
    return exit;
}
