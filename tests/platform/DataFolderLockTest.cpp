/*
 * Checks that a data folder has one holder at a time, first between lock objects in this process
 * and then against a second process that is killed while holding the lock.
 */
#include "platform/DataFolderLock.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using platform::DataFolderLock;

namespace {

TEST(DataFolderLock, OneClientPerFolderAndOthersOnFoldersOfTheirOwn) {
    QTemporaryDir dir;
    DataFolderLock first(dir.filePath(u"data"_s));
    ASSERT_TRUE(first.acquire());
    // The same object may ask again and succeeds; a second object on the folder is refused even
    // within one process.
    EXPECT_TRUE(first.acquire()) << "taking a held folder again";
    DataFolderLock second(dir.filePath(u"data"_s));
    const platform::Status refused = second.acquire();
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.message.contains(u"another client"_s)) << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains(dir.filePath(u"data"_s))) << refused.message.toStdString();
    DataFolderLock elsewhere(dir.filePath(u"other"_s));
    EXPECT_TRUE(elsewhere.acquire());
}

TEST(DataFolderLock, AFolderIsFreeOnceItsClientEndsHoweverItEnds) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"data"_s);
    {
        DataFolderLock ended(folder);
        ASSERT_TRUE(ended.acquire());
    }
    QProcess holder;
    // The helper prints its line after it has tried to take the lock, so reading "locked"
    // guarantees that the folder is held before this process tries.
    holder.start(QStringLiteral(BOX_WRITER), {u"--lock"_s, folder});
    ASSERT_TRUE(holder.waitForReadyRead(60000));
    ASSERT_EQ(holder.readLine().trimmed(), "locked");
    DataFolderLock mine(folder);
    const platform::Status refused = mine.acquire();
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.message.contains(QString::number(holder.processId()))) << refused.message.toStdString();
    // Killed, the holder leaves its lock file behind: it names a process that no longer runs.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(testsupport::kHangCapMs));
    // The object refused above can simply try again.
    EXPECT_TRUE(mine.acquire());
}

} // namespace
