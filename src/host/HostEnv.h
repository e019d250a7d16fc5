#pragma once
// Process-wide values of the host: the environment switch read once at start-up and the platform name.
#include <QtCore/QString>

#include <functional>

// 0 production, 1 test, 2 local test server; any other value behaves as production.
int devMode();
void setDevMode(int mode);
// "windows" once the services are up; the prefix of the host's stored keys.
const QString& platformName();
void setPlatformName(QString name);
// Ends the program with an exit code (environment switch, patch); tests put a recorder in its place.
std::function<void(int)>& hostExit();
