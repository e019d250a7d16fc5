#include "platform/Box.h"

#include "platform/BoxCodec.h"
#include "platform/Settings.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sqlite3.h>

#include <algorithm>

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

// Boxes hold sign-in tokens: a new file is the owner's alone from its first byte, and one an older client left
// readable to others is closed to them. What cannot be changed (another user's file, something that is no file)
// is left for the opening to judge.
void keepFileToOwner(const QString& path, bool create) {
    const QFileInfo info(path);
    if (info.isFile()) {
        QFile::setPermissions(path, kOwnerFile);
    } else if (create && !info.exists()) {
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile);
    }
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

Box::Opening Box::openFile(QString* error) {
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

    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA application_id", -1, &stmt, nullptr) != SQLITE_OK)
        return fail(sqliteMessage(db_));
    int appId = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW) appId = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (appId != 0 && appId != kApplicationId) return fail(u"not a box file"_s, true);

    // NORMAL keeps every committed write through a killed process; FULL would only add power-loss safety for
    // the last commits at the price of one disk flush per write.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"})
        if (Status s = exec(sql); !s) return fail(s.message);
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) return fail(sqliteMessage(db_));
    QString check;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        check = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (check != u"ok"_s)
        return fail(u"damaged file: "_s + (check.isEmpty() ? sqliteMessage(db_) : check), !check.isEmpty());

    const QByteArray schema = "CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, "
                              "value BLOB NOT NULL); PRAGMA application_id=" +
                              QByteArray::number(kApplicationId);
    if (Status s = exec(schema.constData()); !s) return fail(s.message);

    if (sqlite3_prepare_v2(db_, "SELECT id, key, value FROM entries", -1, &stmt, nullptr) != SQLITE_OK)
        return fail(sqliteMessage(db_));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const QString key = BoxCodec::textFromBytes(keyText, sqlite3_column_bytes(stmt, 1));
        const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(stmt, 2)), sqlite3_column_bytes(stmt, 2));
        QString why;
        const auto value = BoxCodec::decode(bytes, &why);
        if (!value) {
            sqlite3_finalize(stmt);
            return fail(u"entry \"%1\" cannot be read: %2"_s.arg(key, why), true);
        }
        Slot slot{sqlite3_column_int64(stmt, 0), {}, {}};
        if (isScalar(*value))
            slot.scalar = *value;
        else
            slot.bytes = bytes;
        entries_.insert(key, std::move(slot));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return fail(sqliteMessage(db_));

    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO entries(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM entries WHERE key = ?1", -1, &delete_, nullptr) != SQLITE_OK)
        return fail(sqliteMessage(db_));
    return Opening::Opened;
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
    if (Status s = checkOpen(); !s) return s;
    return writeOne(key, value, entries_);
}

Status Box::putAll(const base::Map& entries) {
    if (Status s = checkOpen(); !s) return s;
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
    if (Status s = checkOpen(); !s) return s;
    // Delete on the file even when this box never saw the key: another process may have written it.
    bindText(delete_, 1, key);
    if (!stepDone(delete_)) return failure(u"cannot delete \"%1\""_s.arg(key));
    entries_.remove(key);
    return Status::success();
}

std::optional<int> Box::clear(QString* error) {
    Status s = checkOpen();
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
        if (!QFile::rename(path, aside))
            return refuse(u"box \"%1\" cannot be opened (%2) nor moved aside"_s.arg(name, why));
        for (const char* suffix : {"-wal", "-shm"})
            if (QFile::exists(path + QLatin1String(suffix)))
                QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
        QString again;
        if (box->openFile(&again) != Box::Opening::Opened)
            return refuse(u"box \"%1\" cannot be created: %2"_s.arg(name, again));
        const QString message =
            u"box \"%1\" was unreadable (%2); it was moved to %3 and opened empty"_s.arg(name, why, aside);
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
