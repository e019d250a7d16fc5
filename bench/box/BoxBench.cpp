// Box writes and reads against the same inserts done on raw SQLite with the box's file settings, so the figures
// show what the box layer costs on top of the database.
#include "platform/Box.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs 100000 writes or reads per iteration, to be compared in pairs: BoxPut with RawSqliteInsert,
// BoxGet with RawSqliteSelect. The write cases make a new temporary directory and database in each
// iteration, so opening and closing them count in the time. The read cases fill one database
// before the loop, which keeps the filling out of theirs. All four take their keys from keys() and
// store i under key i.
constexpr int kCount = 100000;

QStringList makeKeys() {
    QStringList keys;
    keys.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        keys << u"key%1"_s.arg(i);
    return keys;
}

// The list is built on the first call and shared from then on, so the case that calls first bears
// the cost of building it.
const QStringList& keys() {
    static const QStringList k = makeKeys();
    return k;
}

void BoxPut(benchmark::State& state) {
    for (auto _ : state) {
        // Declared before the store and the box so that it is destroyed after them: the files are
        // removed once their users are gone.
        QTemporaryDir dir;
        platform::BoxStore store(dir.path());
        auto box = store.open(u"bench"_s);
        for (int i = 0; i < kCount; ++i)
            if (!box->put(keys()[i], base::Value(i))) state.SkipWithError("put failed");
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BoxGet(benchmark::State& state) {
    QTemporaryDir dir;
    platform::BoxStore store(dir.path());
    auto box = store.open(u"bench"_s);
    for (int i = 0; i < kCount; ++i)
        box->put(keys()[i], base::Value(i));
    for (auto _ : state) {
        // Needs 64 bits: the values 0 to 99999 add up to 4999950000, past the range of a 32-bit
        // int.
        std::int64_t sum = 0;
        for (int i = 0; i < kCount; ++i)
            sum += box->get(keys()[i]).toInt();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// One autocommit insert per value, the same journal settings as a box.
void RawSqliteInsert(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(dir.filePath(u"raw.db"_s)).constData(), &db);
        // With WAL and synchronous=NORMAL a commit does not wait for a disk sync. UNIQUE adds an
        // index on key, so each insert updates that index as well as the table.
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE entries(id INTEGER PRIMARY "
                     "KEY, key TEXT NOT NULL UNIQUE, value BLOB NOT NULL)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO entries(key, value) VALUES(?1, ?2)", -1, &stmt, nullptr);
        for (int i = 0; i < kCount; ++i) {
            const QByteArray key = keys()[i].toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, as key is destroyed at the end of each
            // pass while the binding stays on the statement.
            sqlite3_bind_text(stmt, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 2, i);
            if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError("insert failed");
            // A stepped statement must be reset before it takes new bindings; without this the
            // binds of the next pass would be refused.
            sqlite3_reset(stmt);
        }
        // Statements go first: sqlite3_close refuses to close a connection that still has an
        // unfinalized one.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Reads of the same rows by key through a prepared SELECT.
void RawSqliteSelect(benchmark::State& state) {
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(dir.filePath(u"raw.db"_s)).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE entries(key TEXT PRIMARY KEY, value)", nullptr, nullptr,
                 nullptr);
    // One transaction around the whole filling saves a commit per row.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO entries VALUES(?1, ?2)", -1, &insert, nullptr);
    for (int i = 0; i < kCount; ++i) {
        const QByteArray key = keys()[i].toUtf8();
        sqlite3_bind_text(insert, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?1", -1, &select, nullptr);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int i = 0; i < kCount; ++i) {
            const QByteArray key = keys()[i].toUtf8();
            sqlite3_bind_text(select, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(select) == SQLITE_ROW) sum += sqlite3_column_int64(select, 0);
            sqlite3_reset(select);
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kCount);
}

} // namespace

BENCHMARK(BoxPut)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSqliteInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BoxGet)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSqliteSelect)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
