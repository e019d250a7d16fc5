/*
 * Checks an update archive, unpacks it into a new folder and computes a file's SHA-256. Checking
 * and unpacking share one walk over the entries, so a check reads the same data an extraction
 * would. Failures found here are thrown as runtime errors with the reason as text.
 */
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

// A null folder means check only: nothing is written, but the data of the entries is still read.
void walk(const QString& path, const QString& requiredFile, const QString* folder, const qoapp::ExtractLimits& limits) {
    // Refused by what its entries announce before anything is written.
    qoapp::checkEntries(path, limits);
    if (folder && !QDir().mkpath(*folder)) fail(u"cannot create "_s + *folder);
    bool found = false;
    int entries = 0;
    qoapp::walkEntries(path, limits, [&](archive_entry* entry, const QString& name, const auto& read) {
        ++entries;
        const auto type = archive_entry_filetype(entry);
        // The name must match exactly and belong to a regular file; a folder or a link of that
        // name does not count.
        if (type == AE_IFREG && name == requiredFile) found = true;
        std::unique_ptr<QFile> out;
        if (folder) {
            const QString target = *folder + u'/' + name;
            // An empty name stands for the target folder itself, which cannot be opened as a file.
            if (type == AE_IFDIR || name.isEmpty()) {
                if (!QDir().mkpath(target)) fail(u"cannot create "_s + target);
            } else {
                // An archive may list a file before its folder, or leave the folder out, so the
                // parent is made here.
                if (!QDir().mkpath(QFileInfo(target).path())) fail(u"cannot create the folder of "_s + target);
                out = std::make_unique<QFile>(target);
                if (!out->open(QIODevice::WriteOnly | QIODevice::Truncate))
                    fail(u"cannot write "_s + target + u": "_s + out->errorString());
            }
        }
        // Reading the data to its end is what checks each entry's CRC.
        read([&](const char* data, std::size_t size) {
            if (out && out->write(data, qint64(size)) != qint64(size)) fail(u"cannot write "_s + out->fileName());
        });
        if (out) {
            // The program and its scripts keep their execute permission.
            const mode_t mode = archive_entry_perm(entry);
            QFileDevice::Permissions p =
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
            // 0100 is the owner's execute bit: mode 0755 gives execute to all three classes, 0644
            // to none. The required file gets it whatever its mode, so the program can be started.
            if (mode & 0100 || name == requiredFile)
                p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
            out->setPermissions(p);
        }
    });
    if (entries == 0) fail(u"the archive is empty"_s);
    // Known only after the last entry, so an extraction that fails here has already written its
    // files; checkArchive finds the same without writing.
    if (!found) fail(u"the archive does not hold the program "_s + requiredFile);
}

} // namespace

void checkArchive(const QString& path, const QString& requiredFile, const qoapp::ExtractLimits& limits) {
    walk(path, requiredFile, nullptr, limits);
}

void extractArchive(const QString& path, const QString& requiredFile, const QString& folder,
                    const qoapp::ExtractLimits& limits) {
    // A new folder is required, so files of an earlier extraction cannot mix with these.
    if (QFileInfo::exists(folder)) fail(folder + u" exists already"_s);
    walk(path, requiredFile, &folder, limits);
}

// Gives 64 lower-case hex digits, so a comparison has to use the same case. The file is hashed
// from the device and not loaded whole.
QByteArray sha256OfFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(u"cannot read "_s + path + u": "_s + f.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) fail(u"cannot read "_s + path);
    return hash.result().toHex();
}

} // namespace update
