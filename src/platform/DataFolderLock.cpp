/*
 * Guards the data folder with a lock file that stays held as long as this object lives, since
 * destroying the QLockFile releases it.
 */
#include "platform/DataFolderLock.h"

#include <QtCore/QDir>
#include <QtCore/QLockFile>

using namespace Qt::Literals::StringLiterals;

namespace platform {

DataFolderLock::DataFolderLock(QString folder)
    : folder_(std::move(folder)) {}

// Defined here, where QLockFile is a complete type, as the unique_ptr needs for deletion.
DataFolderLock::~DataFolderLock() = default;

Status DataFolderLock::acquire() {
    if (lock_ && lock_->isLocked()) return Status::success();
    if (!QDir().mkpath(folder_)) return Status::failure(u"cannot create the data folder %1"_s.arg(folder_));
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(u".client.lock"_s));
    // Only a holder that has ended leaves a stale lock; a client that runs for hours still holds its folder.
    lock_->setStaleLockTime(0);
    // Zero means no waiting: a held folder is reported at once.
    if (lock_->tryLock(0)) return Status::success();
    // LockFailedError means that another holder exists; other errors, such as missing permission,
    // have no process to name.
    if (lock_->error() != QLockFile::LockFailedError)
        return Status::failure(u"cannot lock the data folder %1"_s.arg(folder_));
    qint64 pid = 0;
    QString host, app;
    lock_->getLockInfo(&pid, &host, &app);
    return Status::failure(u"another client (process %1) is using the data folder %2: close it first, or give this "
                           u"one a folder of its own with VARN_DATA_FOLDER"_s.arg(pid)
                               .arg(folder_));
}

} // namespace platform
