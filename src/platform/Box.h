#pragma once
// Named key-value boxes kept in files: one SQLite database in WAL mode per box, one transaction per write, so a
// crash or a killed process keeps every write that returned success and never leaves a half-written entry.
// Reads come from memory; every entry is loaded when the box opens.
#include "platform/Status.h"

#include "base/Value.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class Box {
public:
    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    const QString& name() const { return name_; }
    const QString& filePath() const { return path_; }
    bool isOpen() const { return db_ != nullptr; }
    // Why the box was opened for reading only (a file of another user or made read-only, a read-only file
    // system); empty when it takes writes.
    const QString& readOnlyReason() const { return readOnly_; }

    // Null when absent.
    base::Value get(const QString& key) const;
    std::optional<base::Value> find(const QString& key) const;
    bool contains(const QString& key) const { return entries_.contains(key); }
    int length() const { return static_cast<int>(entries_.size()); }
    // In the order the keys were first written.
    QStringList keys() const;

    // Each returns only once the change is in the file. A failure changes nothing.
    Status put(const QString& key, const base::Value& value);
    // All entries in one transaction: either every one is written or none.
    Status putAll(const base::Map& entries);
    Status remove(const QString& key);
    // The number of entries removed, or nothing when the file refused.
    std::optional<int> clear(QString* error = nullptr);
    void close();

private:
    friend class BoxStore;
    struct Slot {
        qint64 id = 0;
        // Scalars are kept as values; lists and maps as their stored bytes, so that a caller changing a list it
        // got back never changes what the box holds without a put.
        base::Value scalar;
        QByteArray bytes;
    };

    Box(QString name, QString path);
    enum class Opening { Opened, Damaged, Failed };
    // Opens the file and loads it; on failure `error` says why and the box stays closed.
    Opening openFile(QString* error);
    // Opens a file that must not be written, for reading only, and loads it.
    Opening openReadOnly(QString* error);
    // Loads every entry; false with `why` when one cannot be read (`damaged` then says whether the file is).
    bool loadEntries(QString* why, bool* damaged);
    Status writeOne(const QString& key, const base::Value& value, QHash<QString, Slot>& into);
    Status exec(const char* sql);
    Status failure(const QString& what) const;
    Status checkOpen() const;
    Status checkWritable() const;

    QString name_;
    QString path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    QHash<QString, Slot> entries_;
    QString readOnly_;
};

// Opens boxes by name under one folder; the same name gives the same open box.
class BoxStore {
public:
    explicit BoxStore(QString folder);
    ~BoxStore();

    const QString& folder() const { return folder_; }

    // A name of letters, digits, '_', '-' and inner '.', at most 64 characters, that is no device name; compared
    // without letter case, as the file systems of the desktop do.
    static bool isValidName(const QString& name);

    // The open box, or nothing with `error` set (a refused name, an unwritable folder). A box file that cannot be
    // read is moved aside as "<file>.corrupt-<time>" and a fresh box is opened; `notice` then says so. A file that
    // must not be written is opened for reading only, and `notice` says that its writes are refused.
    std::shared_ptr<Box> open(const QString& name, QString* error = nullptr, QString* notice = nullptr);
    bool isOpen(const QString& name) const;
    void closeAll();

private:
    QString folder_;
    QHash<QString, std::shared_ptr<Box>> open_;
};

// The boxes of this run, under the data folder of the settings.
BoxStore& boxes();

} // namespace platform
