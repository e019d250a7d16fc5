/*
 * Reads archives through libarchive and refuses entries that are unsafe or too large. walkEntries
 * opens the archive and has the budget admit each header before the visitor sees the entry; the
 * reader handed to the visitor counts each chunk before passing it on. checkEntries is the same
 * walk with a visitor that reads nothing. A refusal is thrown as an exception and ends the walk.
 */
#include "host/qoappruntime/ExtractLimits.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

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

// Without a UTF-8 form the raw bytes are read in the local encoding. A missing name gives an empty
// string, which safeEntryPath refuses.
QString entryName(archive_entry* entry) {
    const char* utf8 = archive_entry_pathname_utf8(entry);
    if (utf8) return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(entry);
    return raw ? QString::fromLocal8Bit(raw) : QString();
}

} // namespace

QString safeEntryPath(const QString& raw) {
    QString path = raw;
    // Must come before the checks, so that they also see the parts of a name written with
    // backslashes.
    path.replace(u'\\', u'/');
    const auto unsafe = [&raw](QStringView why) {
        fail(u"archive entry with an unsafe path ("_s + why.toString() + u"): "_s + raw);
    };
    if (path.isEmpty()) unsafe(u"no name");
    if (path.startsWith(u'/')) unsafe(u"an absolute path");
    if (path.contains(u':')) unsafe(u"a drive or stream name");
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) unsafe(u"a control character");
    QStringList kept;
    // Empty and "." parts are dropped, so "a/./b//c" becomes "a/b/c" and "./" becomes empty.
    // "a/../b" is refused although it would stay inside.
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".."_s) unsafe(u"outside the destination");
        if (part != u"."_s) kept << part;
    }
    return kept.join(u'/');
}

QString ExtractBudget::admit(archive_entry* entry) {
    entryName_ = safeEntryPath(entryName(entry));
    const auto type = archive_entry_filetype(entry);
    // Hard links are asked for separately, since such an entry can carry the type of a plain file.
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || (type != AE_IFREG && type != AE_IFDIR))
        fail(u"archive entry that is not a plain file refused (a link or device): "_s + entryName_);
    // Counted first and compared after, so with a limit of 20000 the 20001st entry is the one
    // refused.
    if (++entries_ > limits_.maxEntries) fail(u"archive has too many entries"_s);
    entryBytes_ = 0;
    // -1 stands for an unknown size; the data of such an entry is bounded by count alone.
    entryAnnounced_ = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    if (entryAnnounced_ >= 0) {
        announcedTotal_ += entryAnnounced_;
        if (entryAnnounced_ > limits_.maxEntryBytes || announcedTotal_ > limits_.maxTotalBytes)
            fail(u"archive too large to unpack: "_s + entryName_ + u" announces "_s + QString::number(entryAnnounced_) +
                 u" bytes"_s);
    }
    return entryName_;
}

void ExtractBudget::count(std::int64_t bytes) {
    entryBytes_ += bytes;
    total_ += bytes;
    if (entryAnnounced_ >= 0 && entryBytes_ > entryAnnounced_)
        fail(u"archive entry holds more than it announces: "_s + entryName_);
    if (entryBytes_ > limits_.maxEntryBytes || total_ > limits_.maxTotalBytes)
        fail(u"archive too large to unpack: "_s + entryName_);
}

void walkEntries(const QString& archivePath, const ExtractLimits& limits, const EntryVisitor& visit) {
    // The deleter frees the reader also when a refusal is thrown in the middle of the walk.
    std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
    const auto broken = [&a](const QString& what) {
        fail(u"broken archive"_s + what + u": "_s + QString::fromUtf8(archive_error_string(a.get())));
    };
    if (archivePath.endsWith(u".zip"_s, Qt::CaseInsensitive)) {
        archive_read_support_format_zip(a.get());
    } else {
        archive_read_support_format_all(a.get());
        archive_read_support_filter_all(a.get());
    }
    if (archive_read_open_filename(a.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK)
        broken(u' ' + archivePath);
    ExtractBudget budget(limits);
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        // A mere warning still gives a usable entry; the results below it do not.
        if (r < ARCHIVE_WARN) broken({});
        const QString path = budget.admit(entry);
        visit(entry, path, [&](const DataSink& sink) {
            char buffer[64 * 1024];
            for (;;) {
                const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
                if (n == 0) break;
                if (n < 0) broken(u" entry "_s + path);
                // Counted before the sink gets it, so the chunk that breaks a limit is not passed
                // on.
                budget.count(n);
                sink(buffer, std::size_t(n));
            }
        });
    }
}

void checkEntries(const QString& archivePath, const ExtractLimits& limits) {
    walkEntries(archivePath, limits, [](archive_entry*, const QString&, const auto&) {});
}

} // namespace qoapp
