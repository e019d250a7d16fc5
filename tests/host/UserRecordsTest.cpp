/*
 * Checks how the account records are read from JSON and written back. Each test decodes a literal
 * text, builds a record from it and looks at its fields or at the map that toJson() returns.
 * Between them they separate three kinds of data: optional records that vanish when not present,
 * plain fields that are written as null, and strict records where a missing key is an error.
 */
#include "host/services/UserRecords.h"
#include "base/Json.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
base::Value json(const char* text) {
    return base::jsonDecode(QString::fromUtf8(text));
}
// The keys in the order the map holds them, so a test can check the order of writing. The value
// must be a map, as the result of asMap() is used unchecked.
QStringList keysOf(const base::Value& map) {
    QStringList out;
    for (const auto& e : map.asMap()->entries())
        out << e.key.toString();
    return out;
}
} // namespace

TEST(UserRecords, OptionalMembersAndNestedRecordsOnlyWhenPresent) {
    // A null "tessmar" reads like a missing one, and neither is written back. A plain field such
    // as nick_name behaves differently: missing here, it is still written, as null.
    const TQUserInfo flat = TQUserInfo::fromJson(json(R"({"token":"t","id":5,"tessmar":null})"));
    EXPECT_EQ(flat.intOf(u"id"), 5);
    EXPECT_EQ(flat.textOf(u"token"), u"t"_s);
    EXPECT_FALSE(flat.tessmar());
    EXPECT_FALSE(flat.permissionRole());
    const base::Value written = flat.toJson();
    EXPECT_FALSE(written.asMap()->contains(u"tessmar"_s));
    EXPECT_FALSE(written.asMap()->contains(u"permission_role"_s));
    // Nulls are written, in the table's order.
    const QStringList keys = keysOf(written);
    EXPECT_EQ(keys.front(), u"id"_s);
    EXPECT_EQ(keys.back(), u"token"_s);
    EXPECT_TRUE(written.asMap()->contains(u"nick_name"_s));
    EXPECT_TRUE(written.get(u"nick_name").isNull());

    const TQUserInfo nested = TQUserInfo::fromJson(
        json(R"({"permission_role":{"id":2,"permission_group":[{"id":9,"page_uri":"app://x"}]},"tessmar":{"id":1}})"));
    ASSERT_TRUE(nested.permissionRole());
    const auto groups = nested.permissionRole()->permissionGroups();
    ASSERT_TRUE(groups);
    // Stops the test before the index below could reach into an empty list.
    ASSERT_EQ(groups->size(), 1u);
    EXPECT_EQ((*groups)[0].textOf(u"page_uri"), u"app://x"_s);
    EXPECT_EQ(nested.tessmar()->intOf(u"id"), 1);
}

// An empty list and a missing one must stay different through reading and writing: [] comes back
// as [], while a missing list leaves no key at all.
TEST(UserRecords, PermissionGroupListEmptyOrAbsent) {
    const PermissionRole empty = PermissionRole::fromJson(json(R"({"permission_group":[]})"));
    const base::Value groups = empty.toJson().get(u"permission_group");
    ASSERT_TRUE(groups.isList());
    EXPECT_TRUE(groups.asList()->isEmpty());
    const PermissionRole absent = PermissionRole::fromJson(json(R"({"id":1})"));
    EXPECT_FALSE(absent.permissionGroups());
    EXPECT_FALSE(absent.toJson().asMap()->contains(u"permission_group"_s));
}

TEST(UserRecords, WrongTypesAndMissingStrictKeysAreErrors) {
    // One wrong type per row, at different depths: a text for a number, a number for a text, a
    // text deep inside a nested list, and a list where a record belongs. Nothing is converted, so
    // "5" is no id.
    const char* bad[] = {
        R"({"id":"5"})",
        R"({"token":7})",
        R"({"permission_role":{"permission_group":[{"sort":"1"}]}})",
        R"({"tessmar":[]})",
    };
    for (const char* text : bad)
        EXPECT_THROW(TQUserInfo::fromJson(json(text)), RecordError) << text;
    EXPECT_THROW(MUser::fromJson(json(R"({"id":1,"tessmar":{"id":1,"tessmarid":"a","mobile":"m","nick_name":"n",
            "create_time":1},"token":"t"})")),
                 RecordError);
    // Only create_time is absent here; the next text has it, but with a word that is no time.
    EXPECT_THROW(MTessMar::fromJson(json(R"({"id":1,"tessmarid":"a","mobile":"m","nick_name":"n"})")), RecordError);
    EXPECT_THROW(MTessMar::fromJson(json(R"({"id":1,"tessmarid":"a","mobile":"m","nick_name":"n",
        "create_time":"yesterday"})")),
                 RecordError);
}

// The creation time may come as seconds, as milliseconds in a text, or as an ISO date. 1700000000
// and "1700000000000" name the same moment, so both records must give equal times.
TEST(UserRecords, StrictRecordsAndCreateTimeForms) {
    const MOauth grant = MOauth::fromJson(json(R"({"id":"g","access_token":"a","expires_in":60,"refresh_in":30,
        "refresh_token":"r","original":{"id":1,"tessmarid":"tm","mobile":"m","nick_name":"n",
        "create_time":1700000000}})"));
    EXPECT_EQ(grant.original().textOf(u"tessmarid"), u"tm"_s);
    EXPECT_EQ(grant.original().createTime().toSecsSinceEpoch(), 1700000000);
    const MTessMar millis = MTessMar::fromJson(
        json(R"({"id":1,"tessmarid":"tm","mobile":"m","nick_name":"n","create_time":"1700000000000"})"));
    EXPECT_EQ(millis.createTime(), grant.original().createTime());
    const MTessMar iso = MTessMar::fromJson(
        json(R"({"id":1,"tessmarid":"tm","mobile":"m","nick_name":"n","create_time":"2024-01-02T03:04:05.000Z"})"));
    EXPECT_TRUE(iso.createTime().isValid());
    EXPECT_EQ(keysOf(grant.toJson()), (QStringList{u"id"_s, u"access_token"_s, u"expires_in"_s, u"refresh_in"_s,
                                                   u"refresh_token"_s, u"original"_s}));
}

// Accepted is only what an integer looks like when written out again: "007" and "+5" have a
// numeric value but would come back as "7" and "5".
TEST(UserRecords, IsIntAcceptsOnlyTheDecimalForm) {
    const std::pair<const char*, bool> cases[] = {{"12", true},  {"-3", true},   {"0", true}, {"007", false},
                                                  {"+5", false}, {"1.0", false}, {"", false}, {"abc", false}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ExtString::isInt(QString::fromUtf8(text)), expected) << text;
}
