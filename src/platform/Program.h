#pragma once
// Where the running program and the user's folders are.
#include <QtCore/QString>

namespace platform {

struct Program {
    // Full path of the running program's file, its folder (no trailing separator) and its file name.
    static QString filePath();
    static QString folder();
    static QString fileName();
    // The user's documents folder and the system's temporary folder.
    static QString documentsFolder();
    static QString temporaryFolder();
};

} // namespace platform
