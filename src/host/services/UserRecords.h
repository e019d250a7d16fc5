#pragma once
// Records of the organisation user the account host answers (every member optional) and the strict records of the
// OAuth API clients (every key required). Members keep the platform's snake_case keys; each record is read from a
// JSON map by its field table and written back in the same order.
#include "base/Value.h"

#include <optional>
#include <stdexcept>
#include <vector>

class QDateTime;

// A key missing from a strict record, or a value of the wrong type.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FieldKind { Int, Text, Record, RecordList, DateTime };

struct RecordSchema;
struct RecordField {
    const char16_t* key;
    FieldKind kind;
    const RecordSchema* nested = nullptr;
};
struct RecordSchema {
    const char16_t* name;
    bool strict;
    std::vector<RecordField> fields;
};

class Record {
public:
    // The member under `key` as read (nested records as their JSON maps); null when unset.
    base::Value value(QStringView key) const;
    std::optional<std::int64_t> intOf(QStringView key) const;
    std::optional<QString> textOf(QStringView key) const;
    void set(QStringView key, base::Value v);
    base::Value toJson() const;

protected:
    explicit Record(const RecordSchema& schema);
    Record(const RecordSchema& schema, const base::Value& json);
    const RecordSchema* schema_;
    std::vector<base::Value> values_;
};

class Tessmar : public Record {
public:
    Tessmar();
    static Tessmar fromJson(const base::Value& json);
    static const RecordSchema& schema();

private:
    using Record::Record;
};

class CommercialTenant : public Record {
public:
    CommercialTenant();
    static CommercialTenant fromJson(const base::Value& json);
    static const RecordSchema& schema();

private:
    using Record::Record;
};

class PermissionGroup : public Record {
public:
    PermissionGroup();
    static PermissionGroup fromJson(const base::Value& json);
    static const RecordSchema& schema();

private:
    using Record::Record;
};

class PermissionRole : public Record {
public:
    PermissionRole();
    static PermissionRole fromJson(const base::Value& json);
    static const RecordSchema& schema();
    // Null when the answer had no "permission_group".
    std::optional<std::vector<PermissionGroup>> permissionGroups() const;

private:
    using Record::Record;
};

class TQUserInfo : public Record {
public:
    TQUserInfo();
    static TQUserInfo fromJson(const base::Value& json);
    static const RecordSchema& schema();
    std::optional<Tessmar> tessmar() const;
    std::optional<CommercialTenant> commercialTenant() const;
    std::optional<PermissionRole> permissionRole() const;

private:
    using Record::Record;
};

class MTessMar : public Record {
public:
    static MTessMar fromJson(const base::Value& json);
    static const RecordSchema& schema();
    QDateTime createTime() const;

private:
    using Record::Record;
};

class MOauth : public Record {
public:
    static MOauth fromJson(const base::Value& json);
    static const RecordSchema& schema();
    MTessMar original() const;

private:
    using Record::Record;
};

class MUser : public Record {
public:
    static MUser fromJson(const base::Value& json);
    static const RecordSchema& schema();
    MTessMar tessmar() const;

private:
    using Record::Record;
};

// "create_time" made readable as a date-time: integer seconds or an integer text of milliseconds become local
// "yyyy-MM-dd HH:mm:ss.zzz"; anything else but null is handed on.
base::Value dateTimeReader(const base::Value& map);

namespace ExtString {
// Whether the text is exactly the decimal form of an integer ("12", "-3"; not "007", "+5", "1.0", "").
bool isInt(const QString& text);
} // namespace ExtString
