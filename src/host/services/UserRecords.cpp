/*
 * Reads JSON maps into records checked against a static field table for each type, and writes them
 * back. fromJson hands its table and the map to the Record constructor; readRecordMap walks the
 * table, readField checks each value by kind, and nested records recurse into readRecordMap. The
 * checked values land in a vector parallel to the table, so value(), set() and toJson() work by
 * position. The first bad value ends the whole read with a RecordError.
 */
#include "host/services/UserRecords.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text names the innermost record, not the path to it: a bad id inside a user's permission
// group reads "PermissionGroup.id: not an integer". All three parts go into one arg() call, which
// fills the markers in a single pass, so a "%1" within a part is not replaced again.
[[noreturn]] void recordFail(const RecordSchema& schema, const char16_t* key, const QString& why) {
    throw RecordError(
        QStringLiteral("%1.%2: %3").arg(QString::fromUtf16(schema.name), QString::fromUtf16(key), why).toStdString());
}

base::Value readRecordMap(const RecordSchema& schema, const base::Value& json);

QString dateTimeText(const QDateTime& at) {
    return at.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

// Expects a value that is not null; readRecordMap handles missing and null keys before calling
// this. Int and Text values are passed on unconverted, so a text in an Int field throws, in
// lenient records as well as strict ones.
base::Value readField(const RecordSchema& schema, const RecordField& f, const base::Value& v) {
    switch (f.kind) {
    case FieldKind::Int:
        if (!v.isInt()) recordFail(schema, f.key, u"not an integer"_s);
        return v;
    case FieldKind::Text:
        if (!v.isString()) recordFail(schema, f.key, u"not a text"_s);
        return v;
    case FieldKind::Record:
        return readRecordMap(*f.nested, v);
    // One bad item fails the whole list. A null item counts as bad, since it is not a map,
    // although a null field of a lenient record is accepted.
    case FieldKind::RecordList: {
        const base::List* items = v.asList();
        if (!items) recordFail(schema, f.key, u"not a list"_s);
        base::Value out = base::Value::list();
        for (const base::Value& item : *items)
            out.asList()->append(readRecordMap(*f.nested, item));
        return out;
    }
    case FieldKind::DateTime: {
        // dateTimeReader looks up "create_time" and nothing else, so a DateTime field has to carry
        // that key. The one-entry map only serves to fit its parameter.
        const base::Value text = dateTimeReader(base::Value::map({{base::Value(QString::fromUtf16(f.key)), v}}));
        const QDateTime at =
            text.isString() ? QDateTime::fromString(text.toString(), u"yyyy-MM-dd HH:mm:ss.zzz"_s) : QDateTime();
        // ISO texts must be accepted because this case also produces them: MOauth::original() and
        // MUser::tessmar() read an already normalised map a second time. There
        // "2023-11-14T22:13:20.000" fails the first pattern on its "T" and parses here.
        const QDateTime parsed = at.isValid() ? at : QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
        if (!parsed.isValid()) recordFail(schema, f.key, u"not a date-time"_s);
        return parsed.toString(Qt::ISODateWithMs);
    }
    }
    return {};
}

// Validates and normalises one record's map: keys in table order, unknown keys dropped.
base::Value readRecordMap(const RecordSchema& schema, const base::Value& json) {
    const base::Map* in = json.asMap();
    if (!in) throw RecordError(QStringLiteral("%1: not a map").arg(QString::fromUtf16(schema.name)).toStdString());
    base::Value out = base::Value::map();
    for (const RecordField& f : schema.fields) {
        const QString key = QString::fromUtf16(f.key);
        const base::Value* v = in->find(key);
        // This is the one point where strict and lenient records differ. Reading {"id": 7, "x": 1}
        // as the lenient Tessmar gives a map with id 7, the other table keys null and x gone; a
        // strict table would throw at its first missing key.
        if (!v || v->isNull()) {
            if (schema.strict) recordFail(schema, f.key, u"missing"_s);
            out.asMap()->insert(key, base::Value());
            continue;
        }
        out.asMap()->insert(key, readField(schema, f, *v));
    }
    return out;
}

} // namespace

Record::Record(const RecordSchema& schema)
    : schema_(&schema)
    , values_(schema.fields.size()) {}

// The complete map is checked before a slot is filled, so a failing field throws out of the
// constructor and no half-read record exists. readRecordMap has entered every table key, null or
// not, so each get() below finds its entry.
Record::Record(const RecordSchema& schema, const base::Value& json)
    : Record(schema) {
    const base::Value read = readRecordMap(schema, json);
    for (std::size_t i = 0; i < schema.fields.size(); ++i)
        values_[i] = read.get(QStringView(schema.fields[i].key));
}

base::Value Record::value(QStringView key) const {
    for (std::size_t i = 0; i < schema_->fields.size(); ++i)
        if (key == QStringView(schema_->fields[i].key)) return values_[i];
    return {};
}

// Empty for a null, an unknown key and a value of another type alike, so a misspelt key looks the
// same as an unset field.
std::optional<std::int64_t> Record::intOf(QStringView key) const {
    const base::Value v = value(key);
    return v.isInt() ? std::optional(v.toInt()) : std::nullopt;
}

std::optional<QString> Record::textOf(QStringView key) const {
    const base::Value v = value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

// The field's kind is not checked here: a value of the wrong type is stored and shows only later,
// when a typed getter gives nothing or a nested accessor throws. Keys outside the table are
// ignored. As v is moved into the matching slot, keys must be unique within a table.
void Record::set(QStringView key, base::Value v) {
    for (std::size_t i = 0; i < schema_->fields.size(); ++i)
        if (key == QStringView(schema_->fields[i].key)) values_[i] = std::move(v);
}

base::Value Record::toJson() const {
    base::Value out = base::Value::map();
    for (std::size_t i = 0; i < schema_->fields.size(); ++i) {
        const RecordField& f = schema_->fields[i];
        const bool nested = f.kind == FieldKind::Record || f.kind == FieldKind::RecordList;
        // Unset nested fields are left out, while other unset fields are written as null. This
        // covers the record's own fields only: a permission_role without groups still carries a
        // null "permission_group" when written as part of a user, because readRecordMap put it
        // there.
        if (nested && values_[i].isNull()) continue;
        out.asMap()->insert(QString::fromUtf16(f.key), values_[i]);
    }
    return out;
}

namespace {
using K = FieldKind;
// Each call reads the stored map anew into a separate record, so set() on the result does not
// reach the owner. To change a nested record, pass its toJson() to the owner's set().
template <class T> std::optional<T> nestedOf(const Record& r, QStringView key) {
    const base::Value v = r.value(key);
    if (v.isNull()) return std::nullopt;
    return T::fromJson(v);
}
} // namespace

// Built on the first call and shared by all records of the type, which keep a pointer to it. As
// create_time is Text here, it is kept as received and does not pass through dateTimeReader; an
// integer is refused.
const RecordSchema& Tessmar::schema() {
    static const RecordSchema s{u"Tessmar",
                                false,
                                {{u"id", K::Int},
                                 {u"account", K::Text},
                                 {u"mobile", K::Text},
                                 {u"nick_name", K::Text},
                                 {u"avatar_url", K::Text},
                                 {u"openid1", K::Text},
                                 {u"openid2", K::Text},
                                 {u"unionid", K::Text},
                                 {u"secret", K::Text},
                                 {u"tessmarid", K::Text},
                                 {u"subscribe_status_id", K::Int},
                                 {u"tessmar_status_id", K::Int},
                                 {u"tessmar_cancel_status_id", K::Int},
                                 {u"tessmar_work_status_id", K::Int},
                                 {u"organization_login_type_id", K::Int},
                                 {u"push_token", K::Text},
                                 {u"push_token_type_id", K::Int},
                                 {u"push_token_status_id", K::Int},
                                 {u"create_time", K::Text}}};
    return s;
}
Tessmar::Tessmar()
    : Record(schema()) {}
Tessmar Tessmar::fromJson(const base::Value& json) {
    return Tessmar(schema(), json);
}

const RecordSchema& CommercialTenant::schema() {
    static const RecordSchema s{u"CommercialTenant",
                                false,
                                {{u"id", K::Int},
                                 {u"commercial_tenant_name", K::Text},
                                 {u"agent_id", K::Int},
                                 {u"head_url", K::Text},
                                 {u"commercial_tenant_type_id", K::Int},
                                 {u"overdue_time", K::Int},
                                 {u"create_time", K::Text}}};
    return s;
}
CommercialTenant::CommercialTenant()
    : Record(schema()) {}
CommercialTenant CommercialTenant::fromJson(const base::Value& json) {
    return CommercialTenant(schema(), json);
}

const RecordSchema& PermissionGroup::schema() {
    static const RecordSchema s{u"PermissionGroup",
                                false,
                                {{u"id", K::Int},
                                 {u"appid", K::Text},
                                 {u"parent_id", K::Int},
                                 {u"permission_group_name", K::Text},
                                 {u"head_url", K::Text},
                                 {u"hook", K::Text},
                                 {u"page_uri", K::Text},
                                 {u"permission_group_color", K::Text},
                                 {u"permission_group_type_id", K::Int},
                                 {u"permission_group_custom_id", K::Int},
                                 {u"permission_role_attribute_id", K::Int},
                                 {u"sort", K::Int},
                                 {u"remark", K::Text},
                                 {u"create_time", K::Text}}};
    return s;
}
PermissionGroup::PermissionGroup()
    : Record(schema()) {}
PermissionGroup PermissionGroup::fromJson(const base::Value& json) {
    return PermissionGroup(schema(), json);
}

// Taking &PermissionGroup::schema() builds that table first and stores a pointer to its static
// object. Nesting must not form a cycle: a table that reached itself this way would re-enter its
// own static initialisation, which is undefined behaviour.
const RecordSchema& PermissionRole::schema() {
    static const RecordSchema s{u"PermissionRole",
                                false,
                                {{u"id", K::Int},
                                 {u"commercial_tenant_id", K::Int},
                                 {u"commercial_agent_id", K::Int},
                                 {u"merchant_id", K::Int},
                                 {u"merchant_name", K::Text},
                                 {u"parent_id", K::Int},
                                 {u"permission_role_name", K::Text},
                                 {u"permission_role_type_id", K::Int},
                                 {u"permission_role_attribute_id", K::Int},
                                 {u"sort", K::Int},
                                 {u"remark", K::Text},
                                 {u"create_time", K::Text},
                                 {u"permission_group", K::RecordList, &PermissionGroup::schema()}}};
    return s;
}
PermissionRole::PermissionRole()
    : Record(schema()) {}
PermissionRole PermissionRole::fromJson(const base::Value& json) {
    return PermissionRole(schema(), json);
}
// An empty list gives an empty vector, so "no groups" stays distinct from "not answered".
std::optional<std::vector<PermissionGroup>> PermissionRole::permissionGroups() const {
    const base::Value v = value(u"permission_group");
    const base::List* items = v.asList();
    if (!items) return std::nullopt;
    std::vector<PermissionGroup> out;
    for (const base::Value& item : *items)
        out.push_back(PermissionGroup::fromJson(item));
    return out;
}

const RecordSchema& TQUserInfo::schema() {
    static const RecordSchema s{u"TQUserInfo",
                                false,
                                {{u"id", K::Int},
                                 {u"organization_menu_id", K::Int},
                                 {u"tessmarid", K::Text},
                                 {u"tessmar_id", K::Int},
                                 {u"tessmar_name", K::Text},
                                 {u"organization_name", K::Text},
                                 {u"nick_name", K::Text},
                                 {u"merchant_id", K::Int},
                                 {u"agent_id", K::Int},
                                 {u"manage_id", K::Int},
                                 {u"avatar_url", K::Text},
                                 {u"job_number", K::Int},
                                 {u"permission_role_id", K::Int},
                                 {u"commercial_tenant_id", K::Int},
                                 {u"commercial_agent_id", K::Int},
                                 {u"login_time", K::Int},
                                 {u"organization_type_id", K::Int},
                                 {u"organization_status_id", K::Int},
                                 {u"create_time", K::Text},
                                 {u"tessmar", K::Record, &Tessmar::schema()},
                                 {u"commercial_tenant", K::Record, &CommercialTenant::schema()},
                                 {u"permission_role", K::Record, &PermissionRole::schema()},
                                 {u"token", K::Text}}};
    return s;
}
TQUserInfo::TQUserInfo()
    : Record(schema()) {}
TQUserInfo TQUserInfo::fromJson(const base::Value& json) {
    return TQUserInfo(schema(), json);
}
std::optional<Tessmar> TQUserInfo::tessmar() const {
    return nestedOf<Tessmar>(*this, u"tessmar");
}
std::optional<CommercialTenant> TQUserInfo::commercialTenant() const {
    return nestedOf<CommercialTenant>(*this, u"commercial_tenant");
}
std::optional<PermissionRole> TQUserInfo::permissionRole() const {
    return nestedOf<PermissionRole>(*this, u"permission_role");
}

const RecordSchema& MTessMar::schema() {
    static const RecordSchema s{u"MTessMar",
                                true,
                                {{u"id", K::Int},
                                 {u"tessmarid", K::Text},
                                 {u"mobile", K::Text},
                                 {u"nick_name", K::Text},
                                 {u"create_time", K::DateTime}}};
    return s;
}
MTessMar MTessMar::fromJson(const base::Value& json) {
    return MTessMar(schema(), json);
}
// Relies on the ISO text that readField stored. A create_time put in through set() is not
// normalised, and one in a format other than ISO gives an invalid QDateTime.
QDateTime MTessMar::createTime() const {
    return QDateTime::fromString(value(u"create_time").toString(), Qt::ISODateWithMs);
}

// Strictness is not passed down to nested reads; original is strict because MTessMar's own table
// says so. Without a mobile in it the whole MOauth fails, with the text "MTessMar.mobile:
// missing".
const RecordSchema& MOauth::schema() {
    static const RecordSchema s{u"MOauth",
                                true,
                                {{u"id", K::Text},
                                 {u"access_token", K::Text},
                                 {u"expires_in", K::Int},
                                 {u"refresh_in", K::Int},
                                 {u"refresh_token", K::Text},
                                 {u"original", K::Record, &MTessMar::schema()}}};
    return s;
}
MOauth MOauth::fromJson(const base::Value& json) {
    return MOauth(schema(), json);
}
MTessMar MOauth::original() const {
    return MTessMar::fromJson(value(u"original"));
}

const RecordSchema& MUser::schema() {
    static const RecordSchema s{
        u"MUser",
        true,
        {{u"id", K::Int}, {u"tessmar", K::Record, &MTessMar::schema()}, {u"token", K::Text}, {u"avatar_url", K::Text}}};
    return s;
}
MUser MUser::fromJson(const base::Value& json) {
    return MUser(schema(), json);
}
MTessMar MUser::tessmar() const {
    return MTessMar::fromJson(value(u"tessmar"));
}

// The type decides the unit: the integer 1700000000 and the text "1700000000000" both mean
// 2023-11-14 22:13:20 UTC, while the text "1700000000" is taken as milliseconds and lands in
// January 1970. Values handed on unconverted are left for the caller to parse.
base::Value dateTimeReader(const base::Value& map) {
    const base::Value v = map.get(u"create_time");
    if (v.isNull()) throw RecordError("create_time: missing");
    if (v.isInt()) return dateTimeText(QDateTime::fromSecsSinceEpoch(v.toInt(), Qt::UTC));
    if (v.isString() && ExtString::isInt(v.toString()))
        return dateTimeText(QDateTime::fromMSecsSinceEpoch(v.toString().toLongLong(), Qt::UTC));
    return v;
}

// Converts and prints back, so "007" returns as "7" and differs. A failed conversion is compared
// as "0", which cannot match, because the text "0" itself converts. Numbers beyond 64 bits fail to
// convert and are therefore refused.
bool ExtString::isInt(const QString& text) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return QString::number(ok ? n : 0) == text;
}
