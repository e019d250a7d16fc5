#include "host/HostEnv.h"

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
