/*
 * Unpacks an archive in three steps: the headers are checked against the limits, the entries are
 * written to a staging folder, and the finished files are moved into the destination. The move
 * starts after the whole archive has unpacked, so damage found on the way stops the work before
 * the destination changes. extraZipFile runs this on a worker thread and carries a failure back as
 * text.
 */
#include "host/qoappruntime/QoZip.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace qoapp {
namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

void unpackInto(const QString& archivePath, const QString& staging, const ExtractLimits& limits) {
    const QDir root(staging);
    walkEntries(archivePath, limits, [&root](archive_entry* entry, const QString& relative, const auto& read) {
        // This is the destination itself, which exists already as the staging folder.
        if (relative.isEmpty()) return;
        const QString target = root.filePath(relative);
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            if (!root.mkpath(relative)) fail(u"cannot create folder "_s + target);
            return;
        }
        // An archive may list a file without its folder. For "a/b.txt" this makes "a"; for "b.txt"
        // the path is ".", which is there.
        if (!root.mkpath(QFileInfo(relative).path())) fail(u"cannot create folder for "_s + target);
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(u"cannot write "_s + target);
        read([&](const char* data, std::size_t size) {
            if (out.write(data, qint64(size)) != qint64(size)) fail(u"cannot write "_s + target);
        });
    });
}

// Moves every file of `from` to the same place below `to`, replacing what is there.
void mergeInto(const QString& from, const QString& to) {
    const QDir source(from);
    QDir target(to);
    if (!target.mkpath(u"."_s)) fail(u"cannot create folder "_s + to);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = source.relativeFilePath(file);
        const QString dest = target.filePath(relative);
        if (!target.mkpath(QFileInfo(relative).path())) fail(u"cannot create folder for "_s + dest);
        // The rename does not replace what is there: a folder in the file's place goes with its
        // contents, and an old file is removed next.
        if (QFileInfo(dest).isDir()) QDir(dest).removeRecursively();
        QFile::remove(dest);
        if (!QFile::rename(file, dest)) fail(u"cannot move "_s + dest);
    }
    // The loop above made folders just for files; this one adds folders that held none.
    QDirIterator dirs(from, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext())
        target.mkpath(source.relativeFilePath(dirs.next()));
}

} // namespace

void extractFileToDisk(const QString& archive, const QString& destination, const ExtractLimits& limits) {
    // Refused by what its entries announce before anything is written.
    checkEntries(archive, limits);
    const QFileInfo dest(destination);
    // Lies beside the destination, so that the moves normally stay on one volume, with a random
    // part that keeps two runs apart: "/d/app" gives "/d/.app.unpack-" and 32 hex digits.
    const QString staging =
        dest.absolutePath() + u"/."_s + dest.fileName() + u".unpack-"_s + QUuid::createUuid().toString(QUuid::Id128);
    // Removes the staging folder on return and on a thrown error alike.
    struct Cleanup {
        QString path;
        ~Cleanup() { QDir(path).removeRecursively(); }
    } cleanup{staging};
    if (!QDir().mkpath(staging)) fail(u"cannot create folder "_s + staging);
    unpackInto(archive, staging, limits);
    mergeInto(staging, dest.absoluteFilePath());
}

QCoro::Task<void> extraZipFile(QString destination, QString archive) {
    // The worker returns its error as text, and an empty text means success.
    QFuture<QString> work = QtConcurrent::run([archive, destination]() -> QString {
        try {
            extractFileToDisk(archive, destination);
            return {};
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
    const QString error = co_await work;
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
}

} // namespace qoapp
