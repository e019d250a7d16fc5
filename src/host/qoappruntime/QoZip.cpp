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

#include <memory>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace qoapp {
namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// The entry's path relative to the destination, or a refusal.
QString safeRelativePath(archive_entry* entry) {
    const char* utf8 = archive_entry_pathname_utf8(entry);
    QString path = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(entry));
    path.replace(u'\\', u'/');
    if (path.isEmpty()) fail(u"archive entry without a name"_s);
    if (path.startsWith(u'/') || (path.size() > 1 && path[1] == u':'))
        fail(u"archive entry with an absolute path refused: "_s + path);
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part == u".."_s) fail(u"archive entry outside the destination refused: "_s + path);
    QStringList kept;
    for (const QString& part : parts)
        if (part != u"."_s) kept << part;
    return kept.join(u'/');
}

void writeEntryData(archive* a, const QString& target, std::int64_t& total, const ExtractLimits& limits) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(u"cannot write "_s + target);
    std::int64_t entryBytes = 0;
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) fail(u"broken archive: "_s + QString::fromUtf8(archive_error_string(a)));
        entryBytes += n;
        total += n;
        if (entryBytes > limits.maxEntryBytes || total > limits.maxTotalBytes) fail(u"archive too large to unpack"_s);
        if (out.write(buffer, n) != n) fail(u"cannot write "_s + target);
    }
}

void unpackInto(const QString& archivePath, const QString& staging, const ExtractLimits& limits) {
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    if (archivePath.endsWith(u".zip"_s, Qt::CaseInsensitive)) {
        archive_read_support_format_zip(a.get());
    } else {
        archive_read_support_format_all(a.get());
        archive_read_support_filter_all(a.get());
    }
    if (archive_read_open_filename(a.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        fail(u"broken archive "_s + archivePath + u": "_s + QString::fromUtf8(archive_error_string(a.get())));
    const QDir root(staging);
    std::int64_t total = 0;
    int entries = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) fail(u"broken archive: "_s + QString::fromUtf8(archive_error_string(a.get())));
        if (++entries > limits.maxEntries) fail(u"archive has too many entries"_s);
        const QString relative = safeRelativePath(entry);
        const auto type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || (type != AE_IFREG && type != AE_IFDIR))
            fail(u"archive entry that is not a plain file refused: "_s + relative);
        if (relative.isEmpty()) continue;
        const QString target = root.filePath(relative);
        if (type == AE_IFDIR) {
            if (!root.mkpath(relative)) fail(u"cannot create folder "_s + target);
            continue;
        }
        if (!root.mkpath(QFileInfo(relative).path())) fail(u"cannot create folder for "_s + target);
        writeEntryData(a.get(), target, total, limits);
    }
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
        if (QFileInfo(dest).isDir()) QDir(dest).removeRecursively();
        QFile::remove(dest);
        if (!QFile::rename(file, dest)) fail(u"cannot move "_s + dest);
    }
    QDirIterator dirs(from, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext())
        target.mkpath(source.relativeFilePath(dirs.next()));
}

} // namespace

void extractFileToDisk(const QString& archive, const QString& destination, const ExtractLimits& limits) {
    const QFileInfo dest(destination);
    const QString staging =
        dest.absolutePath() + u"/."_s + dest.fileName() + u".unpack-"_s + QUuid::createUuid().toString(QUuid::Id128);
    struct Cleanup {
        QString path;
        ~Cleanup() { QDir(path).removeRecursively(); }
    } cleanup{staging};
    if (!QDir().mkpath(staging)) fail(u"cannot create folder "_s + staging);
    unpackInto(archive, staging, limits);
    mergeInto(staging, dest.absoluteFilePath());
}

QCoro::Task<void> extraZipFile(QString destination, QString archive) {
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
