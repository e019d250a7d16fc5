#pragma once
// One client per data folder, as desktop programs keep it: two clients on one folder would each keep their own
// copy of the boxes in memory and overwrite each other's changes.
#include "platform/Status.h"

#include <QtCore/QString>

#include <memory>

class QLockFile;

namespace platform {

class DataFolderLock {
public:
    explicit DataFolderLock(QString folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the folder for this process; fails with a message fit to show when another running client holds it.
    // A lock left by a client that has ended is taken over.
    Status acquire();

private:
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace platform
