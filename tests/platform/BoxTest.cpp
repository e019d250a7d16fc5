/*
 * Drives the value codec and the sqlite-backed boxes from outside, judging them by what a later
 * open of the folder gives back. Values go in through put or putAll, the store goes out of scope
 * or is closed, and a second BoxStore on the same folder reads the file again. Damage tests step
 * between those two: they edit the closed file by hand or through sqlite, then look at the
 * entries, the notice and the files left in the folder. Each test that touches the disk has a
 * temporary folder of its own, so no test depends on another's files.
 */
#include "platform/Box.h"
#include "platform/BoxCodec.h"
#include "support/SpinUntil.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string_view>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using platform::BoxCodec;
using platform::BoxStore;

namespace {

// A value kind the codec has to refuse. The refusal tests look for the returned type name in the
// error text, so the spelling here and in those checks must stay the same.
struct Colour : base::HostObject {
    QString typeName() const override { return u"Color"_s; }
};

Value colour() {
    return Value(base::Ref<base::HostObject>(base::makeRef<Colour>()));
}

// A failed step records a test failure and yields a null Value, so the caller's comparisons still
// run. The fatal ASSERT macros cannot be used here, because they return without a value.
Value roundTrip(const Value& v) {
    QString error;
    const auto bytes = BoxCodec::encode(v, &error);
    EXPECT_TRUE(bytes.has_value()) << error.toStdString();
    const auto back = bytes ? BoxCodec::decode(*bytes, &error) : std::nullopt;
    EXPECT_TRUE(back.has_value()) << error.toStdString();
    return back.value_or(Value());
}

// Works on the file behind the box's back, so callers run it after the store has closed. A failing
// ASSERT leaves this helper alone; the calling test goes on.
void sqliteExec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Sorted by name, so two listings of a folder can be compared directly. Subfolders are left out,
// which is why the test with a folder in the box's place lists entries itself.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// A box under `folder` holding keys k0, k1 ... with the values `value` gives for them, closed again; its file.
QString writtenBox(const QString& folder, const QString& name, int count, const std::function<Value(int)>& value) {
    BoxStore store(folder);
    auto box = store.open(name);
    EXPECT_TRUE(box);
    // The check on box in the loop condition stands in for an ASSERT, which a function returning a
    // value cannot use: after a failed open the loop is skipped and the path comes back empty.
    for (int i = 0; box && i < count; ++i)
        EXPECT_TRUE(box->put(u"k%1"_s.arg(i), value(i)));
    return box ? box->filePath() : QString();
}

} // namespace

TEST(BoxCodec, ValuesComeBackWithTheirKinds) {
    // Picked for the borders between kinds: 1.0 must not come back as the int 1, the two integer
    // limits need all 64 bits, and the text goes on after a null character, so its length has to
    // be kept rather than found by a terminator.
    const Value cases[] = {
        Value(),
        Value(true),
        Value(false),
        Value(0),
        Value(std::numeric_limits<long long>::min()),
        Value(std::numeric_limits<long long>::max()),
        Value(1.0),
        Value(-0.0),
        Value(std::numeric_limits<double>::infinity()),
        Value(u""_s),
        Value(u"塔默生意 😀 \u0000 end"_s),
    };
    for (const Value& v : cases) {
        const Value back = roundTrip(v);
        EXPECT_EQ(back.kind(), v.kind()) << v.typeName().toStdString();
        EXPECT_TRUE(back.identical(v)) << v.typeName().toStdString();
    }
    // NaN is unequal to itself and -0.0 equals 0.0, so an ordinary comparison would prove nothing
    // for either; the class of the number and its sign bit are looked at instead.
    EXPECT_TRUE(std::isnan(roundTrip(Value(std::nan(""))).toDouble()));
    EXPECT_TRUE(std::signbit(roundTrip(Value(-0.0)).toDouble()));

    // The keys are given as b, a, 3, an order no sorting would produce, so the checks by position
    // below show that insertion order is kept. The int keys 3 and 7 must not turn into texts.
    const Value nested = Value::map(
        {{u"b"_s, Value::list({1, 2.5, u"x"_s, Value()})}, {u"a"_s, Value::map({{7, true}})}, {3, u"int key"_s}});
    const Value back = roundTrip(nested);
    ASSERT_TRUE(back.isMap());
    const auto& entries = back.asMap()->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key.toString(), u"b"_s);
    EXPECT_EQ(entries[1].key.toString(), u"a"_s);
    EXPECT_TRUE(entries[2].key.isInt());
    EXPECT_TRUE(back.get(u"b"_s).at(1).isDouble());
    EXPECT_TRUE(back.get(u"a"_s).asMap()->value(Value(7)).toBool());
}

TEST(BoxCodec, RefusesWhatCannotBeStored) {
    QString error;
    EXPECT_FALSE(BoxCodec::encode(colour(), &error).has_value());
    EXPECT_TRUE(error.contains(u"Color"_s)) << error.toStdString();
    // A list that contains itself has no finite encoding; the encoder has to notice this and
    // return an error instead of descending without end.
    auto list = base::makeRef<base::List>();
    const Value self(list);
    list->append(self);
    EXPECT_FALSE(BoxCodec::encode(self, &error).has_value());
    // Breaks the cycle by hand, since a list that holds a reference to itself would otherwise keep
    // itself alive after the test.
    list->clear();
}

TEST(BoxCodec, DamagedBytesAreErrorsNotValues) {
    // A valid encoding, from which the cut and the lengthened case are made. Losing two bytes and
    // gaining one must both fail, so the decoder has to use up its input exactly.
    const QByteArray good = *BoxCodec::encode(Value::list({1, u"abc"_s}), nullptr);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"unknown tag", QByteArray("\x7f", 1)},
        {"truncated int", QByteArray("\x03\x01\x02", 3)},
        {"truncated list", good.left(good.size() - 2)},
        {"trailing bytes", good + QByteArray(1, '\0')},
        {"huge count", QByteArray("\x06\xff\xff\xff\xff\x0f", 6)},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the check of
        // the next.
        QString error;
        EXPECT_FALSE(BoxCodec::decode(c.bytes, &error).has_value()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(Box, EntriesSurviveReopening) {
    QTemporaryDir dir;
    {
        // The inner scope ends this store before the second one opens the folder, so the values
        // checked below come from the file.
        BoxStore store(dir.path());
        auto box = store.open(u"zeVided"_s);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->put(u"DEV_MODE"_s, 1));
        EXPECT_TRUE(box->put(u"ratio"_s, 2.0));
        EXPECT_TRUE(box->put(u"info"_s, Value::map({{u"access_token"_s, u"t"_s}, {u"ids"_s, Value::list({1, 2})}})));
        EXPECT_TRUE(box->put(u"gone"_s, u"x"_s));
        EXPECT_TRUE(box->remove(u"gone"_s));
        // Overwriting keeps the key's place: DEV_MODE was put first and is still first in the key
        // list below, although this is the last write.
        EXPECT_TRUE(box->put(u"DEV_MODE"_s, 2));
    }
    BoxStore store(dir.path());
    auto box = store.open(u"zeVided"_s);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->keys(), (QStringList{u"DEV_MODE"_s, u"ratio"_s, u"info"_s}));
    EXPECT_EQ(box->length(), 3);
    EXPECT_TRUE(box->get(u"DEV_MODE"_s).isInt());
    EXPECT_EQ(box->get(u"DEV_MODE"_s).toInt(), 2);
    EXPECT_TRUE(box->get(u"ratio"_s).isDouble());
    EXPECT_EQ(box->get(u"info"_s).get(u"ids"_s).at(1).toInt(), 2);
    EXPECT_FALSE(box->contains(u"gone"_s));
    EXPECT_TRUE(box->get(u"gone"_s).isNull());
    // For a missing key, get gives null, which a stored null would give as well; find gives no
    // value at all, so it is the call that tells the two apart.
    EXPECT_FALSE(box->find(u"gone"_s).has_value());
    // The result is the number of entries removed, here the three left after gone was taken out.
    // On a closed box it is empty instead of 0, as FailedWritesChangeNothing checks.
    EXPECT_EQ(box->clear(), std::optional<int>(3));
    EXPECT_EQ(box->length(), 0);
}

TEST(Box, TextsWithLoneSurrogatesSurviveReopening) {
    // Half a surrogate pair has no valid UTF-8 form, and a plain toUtf8 would replace it, making
    // different keys alike. DC00 before D800 is the wrong order, so both stay unpaired. The first
    // Hangul letter, U+D750, is ED 9D 90 in UTF-8, while a surrogate in the same three-byte form
    // would run from ED A0 to ED BF: the first byte alone cannot tell them apart.
    const QString texts[] = {
        QString(QChar(0xD800)),  u"a"_s + QChar(0xDC01) + u"b"_s,
        u"x"_s + QChar(0xDBFF),  QString(QChar(0xDC00)) + QChar(0xD800),
        u"😀 흐름 ok"_s, // a pair, and Hangul whose UTF-8 also starts with 0xED
        u"😀"_s + QChar(0xD83D),
    };
    QTemporaryDir dir;
    {
        BoxStore store(dir.path());
        auto box = store.open(u"VarnDB"_s);
        ASSERT_TRUE(box);
        // Each text serves as box key, list element, map key and map value, so both the key's path
        // to the file and the codec's path for nested texts are covered.
        for (const QString& t : texts)
            ASSERT_TRUE(box->put(t, Value::list({t, Value::map({{t, t}})})));
    }
    BoxStore store(dir.path());
    auto box = store.open(u"VarnDB"_s);
    ASSERT_TRUE(box);
    // Fewer entries than texts would mean that two different keys had been written as the same
    // one.
    ASSERT_EQ(box->length(), static_cast<int>(std::size(texts)));
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toUtf8().toHex().toStdString());
        const Value v = box->get(t);
        ASSERT_TRUE(v.isList());
        EXPECT_EQ(v.at(0).toString(), t);
        EXPECT_EQ(v.at(1).get(t).toString(), t);
        EXPECT_EQ(BoxCodec::textFromBytes(BoxCodec::textBytes(t).constData(), BoxCodec::textBytes(t).size()), t);
    }
    // Texts without lone surrogates keep their plain UTF-8 form, so existing files read as before.
    EXPECT_EQ(BoxCodec::textBytes(u"😀 흐름"_s), u"😀 흐름"_s.toUtf8());
}

TEST(Box, RemovingAKeyAnotherWriterAddedRemovesItFromTheFile) {
    QTemporaryDir dir;
    BoxStore mine(dir.path());
    // Opened before the other store adds token, so this box cannot have learned of the key at
    // open. Its remove has to act on the file and not just on the entries it saw then.
    auto box = mine.open(u"VarnDB"_s);
    ASSERT_TRUE(box);
    {
        BoxStore theirs(dir.path());
        auto other = theirs.open(u"VarnDB"_s);
        ASSERT_TRUE(other);
        ASSERT_TRUE(other->put(u"token"_s, u"secret"_s));
    }
    EXPECT_TRUE(box->remove(u"token"_s));
    mine.closeAll();
    BoxStore again(dir.path());
    auto reopened = again.open(u"VarnDB"_s);
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->contains(u"token"_s));
}

TEST(Box, ChangingAReturnedListChangesNothingStored) {
    QTemporaryDir dir;
    BoxStore store(dir.path());
    auto box = store.open(u"VarnDB"_s);
    ASSERT_TRUE(box);
    const Value list = Value::list({1});
    ASSERT_TRUE(box->put(u"l"_s, list));
    // Neither the list handed to put nor the one handed out by get may share its contents with the
    // box: after an append to each, the stored list still has its one element.
    list.asList()->append(2);
    box->get(u"l"_s).asList()->append(3);
    EXPECT_EQ(box->get(u"l"_s).asList()->size(), 1);
}

TEST(Box, FailedWritesChangeNothing) {
    QTemporaryDir dir;
    BoxStore store(dir.path());
    auto box = store.open(u"VarnDB"_s);
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->put(u"a"_s, 1));
    const platform::Status refused = box->put(u"a"_s, colour());
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains(u"Color"_s));
    EXPECT_EQ(box->get(u"a"_s).toInt(), 1);

    // A batch is all or nothing. b could be stored by itself, but c cannot, so b must be missing
    // afterwards as well.
    base::Map batch;
    batch.insert(u"b"_s, 2);
    batch.insert(u"c"_s, colour());
    EXPECT_FALSE(box->putAll(batch).ok);
    EXPECT_FALSE(box->contains(u"b"_s));
    base::Map good;
    good.insert(u"b"_s, 2);
    good.insert(u"c"_s, 3);
    EXPECT_TRUE(box->putAll(good).ok);
    // After close the box object still answers, but its writes fail. Opening the same name from
    // the same store then gives a working box, whose keys show that d was not written.
    box->close();
    EXPECT_FALSE(box->put(u"d"_s, 4).ok);
    EXPECT_FALSE(box->clear().has_value());

    auto reopened = store.open(u"VarnDB"_s);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->keys(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

// Names that differ in letter case lead to one shared box object and one lower-case file. Without
// the folding, a case-sensitive file system would hold two files here.
TEST(Box, OneNameOneBoxWhateverTheLetterCase) {
    QTemporaryDir dir;
    BoxStore store(dir.path());
    auto a = store.open(u"VarnDB"_s);
    auto b = store.open(u"varndb"_s);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_TRUE(store.isOpen(u"VARNDB"_s));
    EXPECT_EQ(QDir(dir.path()).entryList({u"*.box"_s}, QDir::Files), (QStringList{u"varndb.box"_s}));
}

TEST(Box, HostileNamesAreRefused) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"boxes"_s);
    BoxStore store(folder);
    // Covers path separators and parent folders, dots at either end or doubled, blanks and
    // wildcard characters, and the device names Windows reserves, which stay reserved with an
    // extension after them, as in nul.box.
    const char* refused[] = {"",     "../zeVided", "..",        "a/b", "a\\b",    "/etc/passwd", "C:evil",
                             "x..y", ".hidden",    "trailing.", "CON", "nul.box", "com1",        "LPT9.txt",
                             "a b",  "a\tb",       "a*b",       "a?b", "a\"b",    "a<b"};
    for (const char* name : refused) {
        QString error;
        EXPECT_FALSE(store.open(QString::fromUtf8(name), &error)) << name;
        EXPECT_TRUE(error.contains(u"not a valid box name"_s)) << name;
    }
    EXPECT_FALSE(store.open(QString(65, u'a')));
    // Looks in the parent of the box folder, where a name such as ../zeVided would have put its
    // file.
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    // The near misses that must pass: single dots and dashes inside a name, letters outside ASCII,
    // and com10, since the reserved names stop at COM9.
    for (const char* name : {"zeVided", "VarnDB", "varn.cache-1", "缓存_2", "com10"})
        EXPECT_TRUE(store.open(QString::fromUtf8(name))) << name;
}

// Boxes hold sign-in tokens: their files and their folder are the owner's alone, also where an older client
// left them readable to others.
TEST(Box, FilesAndTheirFolderAreTheOwnersOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"data/boxes"_s);
    const QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A folder needs the execute right to be entered, so the owner's rights are 0700 here against
    // 0600 for the files.
    const QFileDevice::Permissions ownerFolder = ownerFile | QFileDevice::ExeOwner;
    const auto mode = [](const QString& path) {
        // The user's and the owner's flags are one on this system; compare the owner's and the others'.
        return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    {
        BoxStore store(folder);
        auto box = store.open(u"zeVided"_s);
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->put(u"token"_s, Value(u"t"_s)));
        EXPECT_EQ(mode(folder), ownerFolder);
        // Runs while the box is open, so files that sqlite keeps beside it at that time are
        // checked too. The check for zevided.box after the loop makes sure the listing was not
        // empty.
        for (const QString& file : filesIn(folder))
            EXPECT_EQ(mode(QDir(folder).filePath(file)), ownerFile) << file.toStdString();
        EXPECT_TRUE(filesIn(folder).contains(u"zevided.box"_s));
    }
    // Loosens the files to 0644 and the folder to 0705. Opening the box again has to bring both
    // back to the owner alone and still find the token.
    const QFileDevice::Permissions open = ownerFile | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(folder, ownerFolder | QFileDevice::ReadOther | QFileDevice::ExeOther));
    for (const QString& file : filesIn(folder))
        ASSERT_TRUE(QFile::setPermissions(QDir(folder).filePath(file), open));
    BoxStore again(folder);
    auto box = again.open(u"zeVided"_s);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->get(u"token"_s), Value(u"t"_s));
    EXPECT_EQ(mode(folder), ownerFolder);
    for (const QString& file : filesIn(folder))
        EXPECT_EQ(mode(QDir(folder).filePath(file)), ownerFile) << file.toStdString();
}

TEST(Box, AFileThatMustNotBeWrittenIsReadWholeAndRefusesWrites) {
    // One way of making a finished box file unwritable: reason is a piece of the text
    // readOnlyReason must contain, and mode holds the rights the file must still have at the end.
    struct Case {
        const char* what;
        // Makes the box file one that must not be written; false when this system cannot.
        std::function<bool(const QString& path)> make;
        const char* reason;
        QFileDevice::Permissions mode;
    };
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The second case needs a process that may give files away, normally the superuser, who could
    // write the file in spite of its rights. The refusal must therefore come from who owns the
    // file, not from a failed attempt to write.
    const std::vector<Case> cases{
        {"made read-only by its owner",
         [](const QString& path) { return QFile::setPermissions(path, QFileDevice::ReadOwner); },
         "the file is read-only", QFileDevice::ReadOwner},
        {"another user's, readable to all",
         [readable](const QString& path) {
             // Only the superuser can give a file away; elsewhere this case is left out.
             return ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0 &&
                    QFile::setPermissions(path, readable | QFileDevice::WriteOwner);
         },
         "another user", readable | QFileDevice::WriteOwner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = writtenBox(dir.path(), u"shared"_s, 50, [](int i) { return Value(i); });
        if (!c.make(path)) continue;
        // Taken before the box is opened and compared after closeAll, so a journal or a copy left
        // beside the file would show up.
        const QStringList before = filesIn(dir.path());
        BoxStore store(dir.path());
        QString error, notice;
        auto box = store.open(u"shared"_s, &error, &notice);
        ASSERT_TRUE(box) << error.toStdString();
        EXPECT_EQ(box->length(), 50);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(box->get(u"k%1"_s.arg(i)), Value(i)) << i;
        EXPECT_TRUE(box->readOnlyReason().contains(QLatin1String(c.reason))) << box->readOnlyReason().toStdString();
        EXPECT_TRUE(notice.contains(u"writes to it are refused"_s)) << notice.toStdString();
        const platform::Status put = box->put(u"k0"_s, Value(-1));
        EXPECT_FALSE(put);
        EXPECT_TRUE(put.message.contains(u"writes are refused"_s)) << put.message.toStdString();
        EXPECT_FALSE(box->remove(u"k1"_s));
        // An empty batch is refused too, although it has nothing to write; success here would hide
        // from the caller that the box takes no writes.
        EXPECT_FALSE(box->putAll(base::Map()));
        EXPECT_FALSE(box->clear());
        EXPECT_EQ(box->get(u"k0"_s), Value(0));
        EXPECT_EQ(box->length(), 50);
        // The file keeps the rights it was given, and nothing was added beside it.
        const auto ownerAndOthers =
            QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        // Opening tightens the rights of a writable box, as the test before this one shows, but a
        // file that must not be written keeps its rights as they are.
        EXPECT_EQ(ownerAndOthers, c.mode);
        store.closeAll();
        EXPECT_EQ(filesIn(dir.path()), before);
    }
}

TEST(Box, UnreadableFilesAreMovedAsideAndAFreshBoxOpens) {
    // Four kinds of damage, found at different depths. The overwritten and the cut file are broken
    // as databases, while the last two are sound ones: one holds values that do not decode, the
    // other carries a different application id.
    const struct {
        const char* name;
        std::function<void(const QString& path)> damage;
    } cases[] = {
        {"not a database",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(4096, 'z'));
         }},
        {"truncated database",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_GT(f.size(), 4096);
             // Half of a file made of 4096-byte pages is a multiple of 2048, so 100 bytes more put
             // the end inside a page: 20480 bytes become 10340, two whole pages and a part of the
             // third.
             f.resize(f.size() / 2 + 100);
         }},
        {"damaged entry", [](const QString& path) { sqliteExec(path, "UPDATE entries SET value = x'7f01'"); }},
        {"foreign database", [](const QString& path) { sqliteExec(path, "PRAGMA application_id = 42"); }},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = writtenBox(dir.path(), u"zeVided"_s, 200, [](int) { return Value(QString(40, u'v')); });
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // Moves what the write-ahead log holds into the main file and empties the log. Otherwise
        // pages still in the log could cover the damage done to the main file next.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_close(db);
        c.damage(path);

        BoxStore store(dir.path());
        QString error, notice;
        auto box = store.open(u"zeVided"_s, &error, &notice);
        ASSERT_TRUE(box) << c.name << error.toStdString();
        EXPECT_TRUE(notice.contains(u"was unreadable"_s)) << c.name;
        // Only a cut file still holds entries that can be read back; the salvage table below covers those.
        if (std::string_view(c.name) != "truncated database") EXPECT_EQ(box->length(), 0) << c.name;
        // Entries that came back must hold the value written. For the cases that start out empty
        // the loop has nothing to do.
        for (const QString& key : box->keys())
            EXPECT_EQ(box->get(key).toString(), QString(40, u'v')) << c.name;
        EXPECT_TRUE(box->put(u"fresh"_s, 1)) << c.name;
        const QStringList aside = filesIn(dir.path()).filter(u"zevided.box.corrupt-"_s);
        // Has to stand beside the next check: value(0) of an empty list is an empty string, and a
        // search for that succeeds in every notice.
        EXPECT_FALSE(aside.isEmpty()) << c.name;
        EXPECT_TRUE(notice.contains(aside.value(0))) << c.name;
    }
}

TEST(Box, AFileThatCannotBeOpenedIsLeftInPlace) {
    QTemporaryDir dir;
    // A folder in the place of the box file makes the open itself fail. That is an error and not
    // damage, so nothing is moved aside, no notice is given and the folder stays where it was.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"zevided.box"_s));
    BoxStore store(dir.path());
    QString error, notice;
    EXPECT_FALSE(store.open(u"zeVided"_s, &error, &notice));
    EXPECT_TRUE(error.contains(u"cannot be opened"_s)) << error.toStdString();
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"zevided.box"_s});
}

TEST(Box, AKilledWriterLosesNoAcknowledgedWrite) {
    QTemporaryDir dir;
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The count is far above the 2000 entries waited for, so the writer is still busy when it is
    // killed. It prints an entry's number after put has returned success, which makes a printed
    // number a promise that the entry is kept.
    writer.start(QString::fromUtf8(BOX_WRITER), {dir.path(), u"zeVided"_s, u"1000000"_s});
    ASSERT_TRUE(writer.waitForStarted(testsupport::kHangCapMs));
    long acknowledged = -1;
    QByteArray pending;
    while (acknowledged < 2000) {
        ASSERT_TRUE(writer.waitForReadyRead(testsupport::kHangCapMs)) << "writer stopped after " << acknowledged;
        pending += writer.readAllStandardOutput();
        // A read can end in the middle of a number, so only complete lines are parsed and the rest
        // waits for more. From "1998\n1999\n20" the loop takes 1999 and keeps "20".
        const qsizetype lastLine = pending.lastIndexOf('\n');
        if (lastLine < 0) continue;
        const QByteArray complete = pending.left(lastLine);
        pending = pending.mid(lastLine + 1);
        acknowledged = complete.mid(complete.lastIndexOf('\n') + 1).toLong();
    }
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(testsupport::kHangCapMs));
    // Shows that the kill ended the writer; a normal exit would mean that it had stopped writing
    // by itself.
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    // Collects numbers printed between the last read and the kill. A number cut short is smaller
    // than the whole one, and the maximum keeps such a piece from lowering the count.
    pending += writer.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n'))
        if (!line.isEmpty()) acknowledged = std::max(acknowledged, line.toLong());

    BoxStore store(dir.path());
    QString notice;
    auto box = store.open(u"zeVided"_s, nullptr, &notice);
    ASSERT_TRUE(box);
    EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
    // Entries are numbered from 0, so N acknowledged last means at least N + 1 entries. There may
    // be more, since the kill can fall between a finished put and its printed line.
    ASSERT_GE(box->length(), acknowledged + 1);
    for (long i = 0; i <= acknowledged; ++i) {
        const Value v = box->get(u"k%1"_s.arg(i));
        // The default of -1 keeps a missing field from passing for the 0 expected in entry k0.
        ASSERT_EQ(v.get(u"i"_s).toInt(-1), i);
        ASSERT_EQ(v.get(u"text"_s).toString(), u"entry %1"_s.arg(i));
    }
}

namespace {

// The table leaf page of every entry id of a box file: leaf pages of a table b-tree are type 13, and every such page
// but the first (the schema's) belongs to the one table of a box.
std::map<qint64, int> pagesOfIds(const QByteArray& file) {
    const auto be16 = [&](qsizetype at) { return (uchar(file[at]) << 8) | uchar(file[at + 1]); };
    // Reads sqlite's variable-length integer and moves the position past it: seven bits a byte,
    // highest first, with the top bit saying that more follow. 81 00 gives 1, then 1 * 128 + 0 =
    // 128. A ninth byte, if reached, adds all its eight bits.
    const auto varint = [&](qsizetype& at) {
        qint64 v = 0;
        for (int i = 0; i < 9; ++i) {
            const uchar b = uchar(file[at++]);
            if (i == 8) return (v << 8) | b;
            v = (v << 7) | (b & 0x7f);
            if (!(b & 0x80)) break;
        }
        return v;
    };
    // The page size is stored in two bytes at offset 16, where 65536 does not fit; the format
    // writes 1 for it.
    const int pageSize = be16(16) == 1 ? 65536 : be16(16);
    std::map<qint64, int> pages;
    for (int page = 2; qsizetype(page) * pageSize <= file.size(); ++page) {
        // Pages count from 1, so page 2 starts one page size into the file.
        const qsizetype base = qsizetype(page - 1) * pageSize;
        if (file[base] != 13) continue;
        // In a leaf page the cell count is at offset 3 and the two-byte cell pointers start at
        // offset 8, each counted from the start of the page.
        for (int cell = 0; cell < be16(base + 3); ++cell) {
            qsizetype at = base + be16(base + 8 + 2 * cell);
            // A cell begins with the length of its payload, read here just to step over it; the
            // number after it is the entry's id.
            varint(at);
            pages[varint(at)] = page;
        }
    }
    return pages;
}

} // namespace

// A file cut short, with flipped bytes or a zeroed page still gives back every entry whose page is whole, and none
// that is wrong.
TEST(Box, ADamagedFileGivesBackEveryEntryOfItsSoundPages) {
    constexpr int kEntries = 5000;
    QTemporaryDir dir;
    QString path;
    QHash<QString, Value> written;
    {
        BoxStore store(dir.path());
        auto box = store.open(u"zeVided"_s);
        ASSERT_TRUE(box);
        path = box->filePath();
        base::Map all;
        for (int i = 0; i < kEntries; ++i) {
            // Mixes kinds and lengths so that the cells differ in size: entry 6 is the int 42,
            // entry 7 the text "value 7 " followed by seven x.
            const Value v = i % 3 ? Value(u"value %1 %2"_s.arg(i).arg(QString(i % 40, u'x'))) : Value(qint64(i) * 7);
            all.insert(Value(u"key-%1"_s.arg(i)), v);
            written.insert(u"key-%1"_s.arg(i), v);
        }
        ASSERT_TRUE(box->putAll(all));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // The pages are read from the main file alone, so the entries still in the write-ahead log
    // have to be moved there first.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // The page map knows entries by id and the box knows them by key; this joins the two when the
    // salvaged box is checked.
    std::map<qint64, QString> keyOfId;
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id, key FROM entries", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        keyOfId[sqlite3_column_int64(stmt, 0)] =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray sound = original.readAll();
    original.close();
    const int pageSize = 4096;
    ASSERT_EQ((uchar(sound[16]) << 8) | uchar(sound[17]), pageSize);
    const std::map<qint64, int> pageOf = pagesOfIds(sound);
    // Finding all 5000 ids shows that the page reader above works, before its result decides which
    // entries must come back.
    ASSERT_EQ(pageOf.size(), size_t(kEntries));
    std::vector<int> leaves;
    // The map runs in id order and a leaf holds a contiguous run of ids, so comparing with the
    // last page added is enough to list each leaf once.
    for (const auto& [id, page] : pageOf)
        if (leaves.empty() || leaves.back() != page) leaves.push_back(page);
    const int middleLeaf = leaves[leaves.size() / 2];
    // Searches from the middle of the file towards its start for a page of type 10, a leaf of an
    // index b-tree.
    int indexPage = 0;
    for (int page = int(sound.size() / pageSize) / 2; !indexPage && page > 2; --page)
        if (sound[qsizetype(page - 1) * pageSize] == 10) indexPage = page;
    ASSERT_GT(indexPage, 0);

    // A file to salvage from, and the numbers of the pages whose entries need not come back.
    struct Case {
        std::string name;
        QByteArray file;
        std::set<int> damaged;
    };
    std::vector<Case> cases;
    const int pages = int(sound.size() / pageSize);
    for (int percent : {10, 30, 50, 70, 90, 99}) {
        const qsizetype cut = sound.size() * percent / 100 + 123;
        Case c{"cut at " + std::to_string(percent) + "%", sound.left(cut), {}};
        // A page is lost unless it ends at or before the cut. With 100 pages of 4096 bytes, 30%
        // gives 122880 + 123 = 123003 bytes: page 30 ends at 122880 and is whole, page 31 is not.
        for (int page = 1; page <= pages; ++page)
            if (qsizetype(page) * pageSize > cut) c.damaged.insert(page);
        cases.push_back(std::move(c));
    }
    {
        // Flipped bits over the head and cell pointers of a leaf in the middle, as a bad sector gives.
        Case c{"bytes flipped in the middle", sound, {middleLeaf}};
        const qsizetype base = qsizetype(middleLeaf - 1) * pageSize;
        // The 64 bytes cover the 8-byte page head and the first 28 cell pointers. The type byte 13
        // becomes 0x57, so the page no longer reads as a leaf.
        for (qsizetype at = base; at < base + 64; ++at)
            c.file[at] = char(c.file[at] ^ 0x5a);
        cases.push_back(std::move(c));
    }
    {
        Case c{"a leaf page zeroed", sound, {middleLeaf}};
        c.file.replace(qsizetype(middleLeaf - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        cases.push_back(std::move(c));
    }
    {
        // The index page holds no entry of the table itself, so no id maps to it and all 5000
        // entries are still required.
        Case c{"a page of the key index zeroed", sound, {indexPage}};
        c.file.replace(qsizetype(indexPage - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        cases.push_back(std::move(c));
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString casePath = QDir(caseDir.path()).filePath(u"zevided.box"_s);
        {
            QFile f(casePath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        BoxStore store(caseDir.path());
        QString error, notice;
        auto box = store.open(u"zeVided"_s, &error, &notice);
        ASSERT_TRUE(box) << error.toStdString();
        int expected = 0;
        for (const auto& [id, page] : pageOf) {
            if (c.damaged.contains(page)) continue;
            ++expected;
            const QString& key = keyOfId.at(id);
            EXPECT_TRUE(box->contains(key)) << key.toStdString();
        }
        // More entries than required may come back, such as some from a damaged page, but each one
        // must equal what was written under its key.
        for (const QString& key : box->keys())
            ASSERT_TRUE(box->get(key) == written.value(key)) << key.toStdString();
        // If entries were lost, the notice must give the number that came back and the damaged
        // file must still be there under its new name.
        if (box->length() < kEntries) {
            EXPECT_TRUE(notice.contains(u"the %1 entries"_s.arg(box->length()))) << notice.toStdString();
            EXPECT_FALSE(filesIn(caseDir.path()).filter(u"zevided.box.corrupt-"_s).isEmpty());
        }
        // The box goes on working and keeps what came back.
        EXPECT_TRUE(box->put(u"fresh"_s, 1));
        // Leaves out the entry named fresh, which was added just above to show that the salvaged
        // box takes writes.
        const int back = box->length() - 1;
        store.closeAll();
        EXPECT_EQ(store.open(u"zeVided"_s)->length(), back + 1);
        std::printf("salvage: %-32s %4d of %d entries back (%d on sound pages)\n", c.name.c_str(), back, kEntries,
                    expected);
    }
}
