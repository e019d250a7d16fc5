#pragma once
// The bounds and the path check that every unpacking of a downloaded archive keeps (web packages, fonts and the
// client's own update), so that a small archive cannot fill the disk or write outside its folder.
#include <QtCore/QString>

#include <cstdint>
#include <functional>

struct archive_entry;

namespace qoapp {

struct ExtractLimits {
    std::int64_t maxTotalBytes = std::int64_t(1) << 30;
    std::int64_t maxEntryBytes = std::int64_t(512) << 20;
    int maxEntries = 20000;
};

// The entry's path below the destination, its parts joined by "/"; a backslash separates parts as on Windows.
// Throws std::runtime_error for an empty name, an absolute path, a drive or stream (":"), a ".." part or a control
// character.
QString safeEntryPath(const QString& raw);

// Counts one unpacking against the limits. Each entry's header is admitted before its data, then each chunk of
// its data is counted; a refusal throws std::runtime_error with the reason.
class ExtractBudget {
public:
    explicit ExtractBudget(const ExtractLimits& limits)
        : limits_(limits) {}
    // The entry's safe path (empty for the destination itself); refuses links and devices, one entry too many, and
    // a size that the entry announces beyond the limits.
    QString admit(archive_entry* entry);
    // Counts `bytes` more of the entry admitted last; refuses data past the size it announced or past the limits.
    void count(std::int64_t bytes);

private:
    ExtractLimits limits_;
    int entries_ = 0;
    std::int64_t announcedTotal_ = 0;
    std::int64_t total_ = 0;
    std::int64_t entryBytes_ = 0;
    std::int64_t entryAnnounced_ = -1;
    QString entryName_;
};

// What a walk hands each entry: its header, its safe path, and a reader of its data that gives it piece by piece
// to `sink`, counted against the limits. An entry whose data is not read is skipped.
using DataSink = std::function<void(const char* data, std::size_t size)>;
using EntryVisitor =
    std::function<void(archive_entry* entry, const QString& path, const std::function<void(const DataSink&)>& read)>;

// Goes through the entries of the archive (a zip by its name, else any format and compression that the library
// reads) in order, each admitted by an ExtractBudget before `visit` sees it. A broken archive throws
// std::runtime_error saying so.
void walkEntries(const QString& archivePath, const ExtractLimits& limits, const EntryVisitor& visit);

// The headers of the archive alone, without its data, refused as ExtractBudget does: an archive beyond the limits
// is refused before a byte of it is written.
void checkEntries(const QString& archivePath, const ExtractLimits& limits);

} // namespace qoapp
