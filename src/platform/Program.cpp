/*
 * Answers where the program and the user's folders are by asking Qt on each call, with nothing
 * cached; the program's own paths need a QCoreApplication to exist first.
 */
#include "platform/Program.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace platform {

QString Program::filePath() {
    return QCoreApplication::applicationFilePath();
}

QString Program::folder() {
    return QFileInfo(filePath()).absolutePath();
}

QString Program::fileName() {
    return QFileInfo(filePath()).fileName();
}

QString Program::documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString Program::temporaryFolder() {
    return QDir::tempPath();
}

} // namespace platform
