#include "platform/Box.h"

#include "platform/BoxCodec.h"
#include "platform/Settings.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/statvfs.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace platform {
namespace {

// Marks our box files, so that a foreign database under a box's name is treated as unreadable.
constexpr int kApplicationId = 0x56424f58;

bool isScalar(const base::Value& v) {
    switch (v.kind()) {
    case base::Value::Kind::Null:
    case base::Value::Kind::Bool:
    case base::Value::Kind::Int:
    case base::Value::Kind::Double:
    case base::Value::Kind::String:
        return true;
    default:
        return false;
    }
}

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

bool ownedByUser(const QFileInfo& info) {
#ifdef Q_OS_UNIX
    return info.ownerId() == ::geteuid();
#else
    Q_UNUSED(info);
    return true;
#endif
}

// Boxes hold sign-in tokens: a new file is the owner's alone from its first byte, and one an older client left
// readable to others is closed to them; the owner's own rights stay as the owner set them. What cannot be changed
// (another user's file, something that is no file) is left for the opening to judge.
void keepFileToOwner(const QString& path, bool create) {
    const QFileInfo info(path);
    if (info.isFile()) {
        constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                     QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                     QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (ownedByUser(info) && (info.permissions() & kOthers))
            QFile::setPermissions(path, info.permissions() & kOwnerFolder);
    } else if (create && !info.exists()) {
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile);
    }
}

// Why a box file must be read only, or nothing: it is another user's (whose rights are not ours to change), its
// owner made it read-only, or its folder takes no new files (a read-only file system), which its journal needs.
QString whyReadOnly(const QString& path) {
    const QFileInfo info(path);
#ifdef Q_OS_UNIX
    struct statvfs fs{};
    if (info.exists() && ::statvfs(QFile::encodeName(info.absolutePath()).constData(), &fs) == 0 &&
        (fs.f_flag & ST_RDONLY))
        return u"the file system is read-only"_s;
#endif
    if (info.exists() && !ownedByUser(info)) return u"the file belongs to another user"_s;
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner)) return u"the file is read-only"_s;
    if (info.exists() && !info.isWritable()) return u"the file cannot be written"_s;
    if (info.exists() && !QFileInfo(info.absolutePath()).isWritable()) return u"its folder cannot be written"_s;
    return {};
}

bool keepFolderToOwner(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists() && !(QDir().mkpath(info.absolutePath()) && QDir().mkdir(folder, kOwnerFolder))) return false;
    QFile::setPermissions(folder, kOwnerFolder);
    return true;
}

QString sqliteMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : u"out of memory"_s;
}

// One step of a prepared statement that yields no rows.
bool stepDone(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

void bindText(sqlite3_stmt* stmt, int index, const QString& text) {
    const QByteArray utf8 = BoxCodec::textBytes(text);
    sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

const QByteArray& schemaSql() {
    static const QByteArray sql =
        "CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, "
        "value BLOB NOT NULL); PRAGMA application_id=" +
        QByteArray::number(kApplicationId);
    return sql;
}

int pragmaInt(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    int value = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

struct SalvagedEntry {
    qint64 id = 0;
    QByteArray key;
    QByteArray value;
};

// Every entry of a damaged box file that SQLite can still read, walking the table by id: where a page cannot be
// read, the first id whose page can is searched for (doubling steps, then halving), so one bad page costs only
// the entries on it. Entries whose stored value no longer decodes are left out rather than given back wrong.
std::vector<SalvagedEntry> readSoundEntries(const QString& path) {
    std::vector<SalvagedEntry> out;
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return out;
    }
    // A file shorter than its header says is read as far as it goes, and pages whose cells overrun each other are
    // refused as damaged instead of read.
    sqlite3_exec(db, "PRAGMA writable_schema=ON; PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* scan = nullptr;
    sqlite3_stmt* probe = nullptr;
    if (pragmaInt(db, "PRAGMA application_id") != kApplicationId ||
        sqlite3_prepare_v2(db, "SELECT id, key, value FROM entries WHERE id >= ?1 ORDER BY id", -1, &scan, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT id FROM entries WHERE id >= ?1 ORDER BY id LIMIT 1", -1, &probe, nullptr) !=
            SQLITE_OK) {
        sqlite3_finalize(scan);
        sqlite3_close_v2(db);
        return out;
    }
    const auto readableFrom = [probe](qint64 id) {
        sqlite3_bind_int64(probe, 1, id);
        const int rc = sqlite3_step(probe);
        const bool readable = rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_int64(probe, 0) >= id);
        sqlite3_reset(probe);
        return readable;
    };
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 from = std::numeric_limits<qint64>::min();
    for (;;) {
        sqlite3_bind_int64(scan, 1, from);
        int rc;
        std::optional<qint64> lastRead;
        while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
            SalvagedEntry entry;
            entry.id = sqlite3_column_int64(scan, 0);
            // A damaged tree can lead back to ids already passed: the walk only goes forward.
            if (entry.id < from || (lastRead && entry.id <= *lastRead)) {
                rc = SQLITE_CORRUPT;
                break;
            }
            entry.key =
                QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(scan, 1)), sqlite3_column_bytes(scan, 1));
            entry.value =
                QByteArray(static_cast<const char*>(sqlite3_column_blob(scan, 2)), sqlite3_column_bytes(scan, 2));
            lastRead = entry.id;
            if (BoxCodec::decode(entry.value, nullptr)) out.push_back(std::move(entry));
        }
        sqlite3_reset(scan);
        if (rc == SQLITE_DONE || lastRead == kMax) break;
        if (lastRead) {
            from = *lastRead + 1;
            continue;
        }
        // Nothing can be read from `from` on: find the first start past it that can.
        qint64 bad = from, step = 1;
        std::optional<qint64> good;
        while (bad <= kMax - step) {
            if (readableFrom(bad + step)) {
                good = bad + step;
                break;
            }
            bad += step;
            if (step <= kMax / 2) step *= 2;
        }
        if (!good) break;
        while (*good - bad > 1) {
            const qint64 middle = bad + (*good - bad) / 2;
            if (readableFrom(middle))
                good = middle;
            else
                bad = middle;
        }
        from = *good;
    }
    sqlite3_finalize(scan);
    sqlite3_finalize(probe);
    sqlite3_close_v2(db);
    return out;
}

void removeBoxFile(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The entries still readable in the damaged box file at `path`, read from a copy: a page the file ends inside would
// be read with zeros for its missing part, so the copy ends at the last whole page, and the damaged file stays as
// it was found.
std::vector<SalvagedEntry> salvageEntries(const QString& path) {
    const QString copy = path + u".reading"_s;
    removeBoxFile(copy);
    std::vector<SalvagedEntry> out;
    if (QFile::copy(path, copy) &&
        (!QFile::exists(path + u"-wal"_s) || QFile::copy(path + u"-wal"_s, copy + u"-wal"_s))) {
        keepFileToOwner(copy, false);
        keepFileToOwner(copy + u"-wal"_s, false);
        QFile file(copy);
        QByteArray head(100, '\0');
        if (file.open(QIODevice::ReadWrite) && file.read(head.data(), head.size()) == head.size()) {
            const int field = (uchar(head[16]) << 8) | uchar(head[17]);
            const qint64 pageSize = field == 1 ? 65536 : field;
            if (pageSize >= 512) file.resize(file.size() / pageSize * pageSize);
            file.close();
            out = readSoundEntries(copy);
        }
    }
    removeBoxFile(copy);
    return out;
}

// A fresh box file at `path` holding `entries` with their ids, so that their order stays; false when it cannot be
// written whole.
bool writeBoxFile(const QString& path, const std::vector<SalvagedEntry>& entries) {
    removeBoxFile(path);
    keepFileToOwner(path, true);
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    const QByteArray file = QFile::encodeName(path);
    bool ok =
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, schemaSql().constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO entries(id, key, value) VALUES(?1, ?2, ?3)", -1, &insert,
                           nullptr) == SQLITE_OK;
    for (auto it = entries.begin(); ok && it != entries.end(); ++it) {
        sqlite3_bind_int64(insert, 1, it->id);
        sqlite3_bind_text(insert, 2, it->key.constData(), static_cast<int>(it->key.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 3, it->value.constData(), static_cast<int>(it->value.size()), SQLITE_STATIC);
        ok = stepDone(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    if (!ok) QFile::remove(path);
    return ok;
}

// Moves a box file and its journal files to `to`.
bool moveBoxFile(const QString& from, const QString& to) {
    if (!QFile::rename(from, to)) return false;
    for (const char* suffix : {"-wal", "-shm"})
        if (QFile::exists(from + QLatin1String(suffix)))
            QFile::rename(from + QLatin1String(suffix), to + QLatin1String(suffix));
    return true;
}

} // namespace

Box::Box(QString name, QString path)
    : name_(std::move(name))
    , path_(std::move(path)) {}

Box::~Box() {
    close();
}

void Box::close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    upsert_ = delete_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    entries_.clear();
}

Status Box::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return Status::success();
    const QString why = message ? QString::fromUtf8(message) : sqliteMessage(db_);
    sqlite3_free(message);
    return Status::failure(why);
}

Status Box::failure(const QString& what) const {
    return Status::failure(u"box \"%1\": %2: %3"_s.arg(name_, what, sqliteMessage(db_)));
}

Status Box::checkOpen() const {
    if (!db_) return Status::failure(u"box \"%1\" is closed"_s.arg(name_));
    return Status::success();
}

Status Box::checkWritable() const {
    if (Status s = checkOpen(); !s) return s;
    if (!readOnly_.isEmpty())
        return Status::failure(u"box \"%1\" is read-only (%2): writes are refused"_s.arg(name_, readOnly_));
    return Status::success();
}

Box::Opening Box::openFile(QString* error) {
    readOnly_ = whyReadOnly(path_);
    if (!readOnly_.isEmpty()) return openReadOnly(error);
    // Only a file that SQLite or our own checks find damaged is moved aside; a busy, locked or unreachable file
    // is left as it is, since another client may be using it.
    const auto fail = [&](const QString& why, bool damaged = false) {
        const int code = db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM;
        *error = why;
        close();
        return damaged || code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Opening::Damaged : Opening::Failed;
    };
    keepFileToOwner(path_, true);
    for (const char* suffix : {"-wal", "-shm"})
        keepFileToOwner(path_ + QLatin1String(suffix), false);
    const QByteArray file = QFile::encodeName(path_);
    if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(sqliteMessage(db_));
    sqlite3_extended_result_codes(db_, 1);
    // Another process may hold the box for a moment (a second client window); wait rather than fail.
    sqlite3_busy_timeout(db_, 2000);

    if (const int appId = pragmaInt(db_, "PRAGMA application_id"); appId != 0 && appId != kApplicationId)
        return fail(u"not a box file"_s, true);

    // NORMAL keeps every committed write through a killed process; FULL would only add power-loss safety for
    // the last commits at the price of one disk flush per write.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"})
        if (Status s = exec(sql); !s) return fail(s.message);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) return fail(sqliteMessage(db_));
    QString check;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        check = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (check != u"ok"_s)
        return fail(u"damaged file: "_s + (check.isEmpty() ? sqliteMessage(db_) : check), !check.isEmpty());

    if (Status s = exec(schemaSql().constData()); !s) return fail(s.message);
    QString why;
    bool damaged = false;
    if (!loadEntries(&why, &damaged)) return fail(why, damaged);

    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO entries(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM entries WHERE key = ?1", -1, &delete_, nullptr) != SQLITE_OK)
        return fail(sqliteMessage(db_));
    return Opening::Opened;
}

Box::Opening Box::openReadOnly(QString* error) {
    // Nothing here writes: a damaged file cannot be moved aside either, so every failure leaves it as it is.
    const QString reason = readOnly_;
    // A box that no client has open (no journal beside it) is read as a file nobody changes: reading it as a
    // journalled one would create journal files beside it, which would then be ours in another user's folder. A
    // box with a journal is read through it, and as unchanging where that cannot be done (a read-only file system).
    const QByteArray plain = QFile::encodeName(path_);
    const QByteArray unchanging = QUrl::fromLocalFile(path_).toEncoded() + "?immutable=1";
    const bool journalled = QFileInfo::exists(path_ + u"-wal"_s);
    QString why;
    for (int attempt = journalled ? 0 : 1; attempt < 2; ++attempt) {
        const bool immutable = attempt == 1;
        const QByteArray& name = immutable ? unchanging : plain;
        const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
        bool damaged = false;
        if (sqlite3_open_v2(name.constData(), &db_, flags, nullptr) == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, 2000);
            const int appId = pragmaInt(db_, "PRAGMA application_id");
            if (appId != 0 && appId != kApplicationId) {
                why = u"not a box file"_s;
            } else if (loadEntries(&why, &damaged)) {
                readOnly_ = reason;
                return Opening::Opened;
            }
        } else {
            why = sqliteMessage(db_);
        }
        close();
    }
    readOnly_ = reason;
    *error = u"%1 (read-only: %2)"_s.arg(why, reason);
    return Opening::Failed;
}

bool Box::loadEntries(QString* why, bool* damaged) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id, key, value FROM entries", -1, &stmt, nullptr) != SQLITE_OK) {
        *why = sqliteMessage(db_);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const QString key = BoxCodec::textFromBytes(keyText, sqlite3_column_bytes(stmt, 1));
        const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(stmt, 2)), sqlite3_column_bytes(stmt, 2));
        QString undecoded;
        const auto value = BoxCodec::decode(bytes, &undecoded);
        if (!value) {
            sqlite3_finalize(stmt);
            *why = u"entry \"%1\" cannot be read: %2"_s.arg(key, undecoded);
            *damaged = true;
            return false;
        }
        Slot slot{sqlite3_column_int64(stmt, 0), {}, {}};
        if (isScalar(*value))
            slot.scalar = *value;
        else
            slot.bytes = bytes;
        entries_.insert(key, std::move(slot));
    }
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE) return true;
    *why = sqliteMessage(db_);
    return false;
}

std::optional<base::Value> Box::find(const QString& key) const {
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd()) return std::nullopt;
    if (it->bytes.isEmpty()) return it->scalar;
    return BoxCodec::decode(it->bytes, nullptr);
}

base::Value Box::get(const QString& key) const {
    return find(key).value_or(base::Value());
}

QStringList Box::keys() const {
    std::vector<std::pair<qint64, QString>> ordered;
    ordered.reserve(entries_.size());
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
        ordered.emplace_back(it->id, it.key());
    std::sort(ordered.begin(), ordered.end());
    QStringList out;
    out.reserve(static_cast<qsizetype>(ordered.size()));
    for (auto& [id, key] : ordered)
        out << std::move(key);
    return out;
}

Status Box::writeOne(const QString& key, const base::Value& value, QHash<QString, Slot>& into) {
    QString why;
    auto bytes = BoxCodec::encode(value, &why);
    if (!bytes) return Status::failure(u"box \"%1\": cannot store \"%2\": %3"_s.arg(name_, key, why));
    bindText(upsert_, 1, key);
    sqlite3_bind_blob(upsert_, 2, bytes->constData(), static_cast<int>(bytes->size()), SQLITE_STATIC);
    if (!stepDone(upsert_)) return failure(u"cannot write \"%1\""_s.arg(key));
    Slot slot;
    const auto existing = entries_.constFind(key);
    slot.id = existing != entries_.constEnd() ? existing->id : sqlite3_last_insert_rowid(db_);
    if (isScalar(value))
        slot.scalar = value;
    else
        slot.bytes = std::move(*bytes);
    into.insert(key, std::move(slot));
    return Status::success();
}

Status Box::put(const QString& key, const base::Value& value) {
    if (Status s = checkWritable(); !s) return s;
    return writeOne(key, value, entries_);
}

Status Box::putAll(const base::Map& entries) {
    if (Status s = checkWritable(); !s) return s;
    if (Status s = exec("BEGIN IMMEDIATE"); !s) return failure(u"cannot begin"_s);
    QHash<QString, Slot> written;
    for (const auto& e : entries) {
        if (!e.key.isString()) {
            exec("ROLLBACK");
            return Status::failure(u"box \"%1\": keys must be texts, not %2"_s.arg(name_, e.key.typeName()));
        }
        if (Status s = writeOne(e.key.toString(), e.value, written); !s) {
            exec("ROLLBACK");
            return s;
        }
    }
    if (Status s = exec("COMMIT"); !s) {
        exec("ROLLBACK");
        return failure(u"cannot commit"_s);
    }
    entries_.insert(written);
    return Status::success();
}

Status Box::remove(const QString& key) {
    if (Status s = checkWritable(); !s) return s;
    // Delete on the file even when this box never saw the key: another process may have written it.
    bindText(delete_, 1, key);
    if (!stepDone(delete_)) return failure(u"cannot delete \"%1\""_s.arg(key));
    entries_.remove(key);
    return Status::success();
}

std::optional<int> Box::clear(QString* error) {
    Status s = checkWritable();
    if (s) s = exec("DELETE FROM entries");
    if (!s) {
        if (error) *error = s.message;
        return std::nullopt;
    }
    const int removed = length();
    entries_.clear();
    return removed;
}

BoxStore::BoxStore(QString folder)
    : folder_(std::move(folder)) {}

BoxStore::~BoxStore() {
    closeAll();
}

bool BoxStore::isValidName(const QString& name) {
    if (name.isEmpty() || name.size() > 64 || name.startsWith(u'.') || name.endsWith(u'.') || name.contains(u".."_s))
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')) return false;
    // Windows reserves these names in every folder, whatever follows the first dot.
    static const QStringList devices = {u"con"_s, u"prn"_s, u"aux"_s, u"nul"_s, u"conin$"_s, u"conout$"_s};
    const QString stem = name.section(u'.', 0, 0).toLower();
    if (devices.contains(stem)) return false;
    if (stem.size() == 4 && (stem.startsWith(u"com"_s) || stem.startsWith(u"lpt"_s)) && stem[3].isDigit()) return false;
    return true;
}

bool BoxStore::isOpen(const QString& name) const {
    const auto it = open_.constFind(name.toLower());
    return it != open_.constEnd() && (*it)->isOpen();
}

std::shared_ptr<Box> BoxStore::open(const QString& name, QString* error, QString* notice) {
    const auto refuse = [&](const QString& why) {
        if (error) *error = why;
        return std::shared_ptr<Box>();
    };
    if (!isValidName(name)) return refuse(u"\"%1\" is not a valid box name"_s.arg(name));
    const QString id = name.toLower();
    if (auto it = open_.constFind(id); it != open_.constEnd() && (*it)->isOpen()) return *it;
    if (!keepFolderToOwner(folder_)) return refuse(u"cannot create the box folder %1"_s.arg(folder_));

    const QString path = QDir(folder_).filePath(id + u".box"_s);
    std::shared_ptr<Box> box(new Box(name, path));
    QString why;
    const Box::Opening opening = box->openFile(&why);
    if (opening == Box::Opening::Failed) return refuse(u"box \"%1\" cannot be opened: %2"_s.arg(name, why));
    if (opening == Box::Opening::Damaged) {
        const QString aside = path + u".corrupt-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmsszzz"_s);
        // What can still be read goes into a fresh file first; only then is the damaged one set aside.
        const std::vector<SalvagedEntry> salvaged = salvageEntries(path);
        const QString fresh = path + u".salvage"_s;
        const bool written = !salvaged.empty() && writeBoxFile(fresh, salvaged);
        if (!moveBoxFile(path, aside)) {
            if (written) QFile::remove(fresh);
            return refuse(u"box \"%1\" cannot be opened (%2) nor moved aside"_s.arg(name, why));
        }
        if (written && !QFile::rename(fresh, path)) QFile::remove(fresh);
        QString again;
        if (box->openFile(&again) != Box::Opening::Opened)
            return refuse(u"box \"%1\" cannot be created: %2"_s.arg(name, again));
        const QString message =
            box->length() == 0
                ? u"box \"%1\" was unreadable (%2); it was moved to %3 and opened empty"_s.arg(name, why, aside)
                : u"box \"%1\" was unreadable (%2); it was moved to %3 and opened with the %4 entries that could "
                  u"still be read"_s.arg(name, why, aside)
                      .arg(box->length());
        qWarning("%s", qUtf8Printable(message));
        if (notice) *notice = message;
    } else if (!box->readOnlyReason().isEmpty()) {
        const QString message = u"box \"%1\" is opened for reading only (%2): its %3 entries are read, writes to "
                                u"it are refused"_s.arg(name, box->readOnlyReason())
                                    .arg(box->length());
        qWarning("%s", qUtf8Printable(message));
        if (notice) *notice = message;
    }
    open_.insert(id, box);
    return box;
}

void BoxStore::closeAll() {
    for (const auto& box : std::as_const(open_))
        box->close();
    open_.clear();
}

BoxStore& boxes() {
    static BoxStore store(settings().dataFolder());
    return store;
}

} // namespace platform
