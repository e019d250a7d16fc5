#include "host/services/UpdateArchive.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace update {
namespace {

[[noreturn]] void fail(const QString& why) {
    throw std::runtime_error(why.toStdString());
}

QString archiveError(archive* a) {
    const char* s = archive_error_string(a);
    return s ? QString::fromUtf8(s) : u"unreadable archive"_s;
}

// Entry names are relative paths that stay inside the folder.
QString safeName(const QString& raw) {
    QString name = raw;
    while (name.startsWith(u"./"_s))
        name.remove(0, 2);
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':'))
        fail(u"the archive names an unsafe path: "_s + raw);
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts))
        if (part == u".."_s) fail(u"the archive names an unsafe path: "_s + raw);
    return name;
}

void walk(const QString& path, const QString& requiredFile, const QString* folder, const qoapp::ExtractLimits& limits) {
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK)
        fail(u"cannot open the archive: "_s + archiveError(a.get()));
    if (folder && !QDir().mkpath(*folder)) fail(u"cannot create "_s + *folder);
    bool found = false;
    int entries = 0;
    std::int64_t total = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) fail(u"damaged archive: "_s + archiveError(a.get()));
        const QString name = safeName(QString::fromUtf8(
            archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry) : archive_entry_pathname(entry)));
        const auto type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR) fail(u"the archive holds a link or device: "_s + name);
        if (++entries > limits.maxEntries) fail(u"the archive has too many entries"_s);
        // An entry that announces more than it may hold is refused before a byte of it is unpacked.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.maxEntryBytes)
            fail(u"the archive is too large to unpack: "_s + name);
        if (type == AE_IFREG && name == requiredFile) found = true;
        std::unique_ptr<QFile> out;
        if (folder) {
            const QString target = *folder + u'/' + name;
            if (type == AE_IFDIR) {
                if (!QDir().mkpath(target)) fail(u"cannot create "_s + target);
            } else {
                if (!QDir().mkpath(QFileInfo(target).path())) fail(u"cannot create the folder of "_s + target);
                out = std::make_unique<QFile>(target);
                if (!out->open(QIODevice::WriteOnly | QIODevice::Truncate))
                    fail(u"cannot write "_s + target + u": "_s + out->errorString());
            }
        }
        // Reading the data to its end is what checks each entry's CRC.
        char buffer[64 * 1024];
        std::int64_t entryBytes = 0;
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) fail(u"damaged archive entry "_s + name + u": "_s + archiveError(a.get()));
            entryBytes += n;
            total += n;
            if (entryBytes > limits.maxEntryBytes || total > limits.maxTotalBytes)
                fail(u"the archive is too large to unpack: "_s + name);
            if (out && out->write(buffer, n) != n) fail(u"cannot write "_s + out->fileName());
        }
        if (out) {
            // The program and its scripts keep their execute permission.
            const mode_t mode = archive_entry_perm(entry);
            QFileDevice::Permissions p =
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
            if (mode & 0100 || name == requiredFile)
                p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
            out->setPermissions(p);
        }
    }
    if (entries == 0) fail(u"the archive is empty"_s);
    if (!found) fail(u"the archive does not hold the program "_s + requiredFile);
}

} // namespace

void checkArchive(const QString& path, const QString& requiredFile, const qoapp::ExtractLimits& limits) {
    walk(path, requiredFile, nullptr, limits);
}

void extractArchive(const QString& path, const QString& requiredFile, const QString& folder,
                    const qoapp::ExtractLimits& limits) {
    if (QFileInfo::exists(folder)) fail(folder + u" exists already"_s);
    walk(path, requiredFile, &folder, limits);
}

QByteArray sha256OfFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(u"cannot read "_s + path + u": "_s + f.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) fail(u"cannot read "_s + path);
    return hash.result().toHex();
}

} // namespace update
