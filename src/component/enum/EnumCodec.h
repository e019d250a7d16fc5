#pragma once
// The tables between the JSON names of enumerations and constants and their values. A name reads as the value of
// its first row and a value writes as the name of its first equal row; names compare exactly (case counts, nothing
// is trimmed). Anything else reads and writes as null: a codec never fails.
#include "base/Value.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What every codec offers without its value type: the designer's property lists and the round-trip checks.
class EnumCodecBase {
public:
    virtual ~EnumCodecBase() = default;
    // The value type name that components report for a property of this kind.
    const QString& typeName() const { return typeName_; }
    virtual QStringList names() const = 0;
    // The name the value of `name` is written back as; null for a name outside the table.
    virtual base::Value rewrite(const base::Value& name) const = 0;
    // Whether the value of row `index`, written and read back, equals itself.
    virtual bool rowRoundTrips(std::size_t index) const = 0;

protected:
    explicit EnumCodecBase(QString typeName)
        : typeName_(std::move(typeName)) {}

private:
    QString typeName_;
};

template <typename T> class EnumCodec final : public EnumCodecBase {
public:
    struct Row {
        QString name;
        T value;
    };
    using Equal = std::function<bool(const T&, const T&)>;
    // Where reading hands out a fresh value per call instead of the row's own.
    using Fresh = std::function<T(const T&)>;
    // Where writing follows rules of its own instead of the table.
    using Writer = std::function<std::optional<QString>(const T&)>;
    struct Options {
        Equal equal = {};
        Fresh fresh = {};
        Writer writer = {};
    };

    EnumCodec(QString typeName, std::vector<Row> rows, Options options = {})
        : EnumCodecBase(std::move(typeName))
        , rows_(std::move(rows))
        , options_(std::move(options)) {
        if (!options_.equal) options_.equal = [](const T& a, const T& b) { return a == b; };
    }

    const std::vector<Row>& rows() const { return rows_; }

    std::optional<T> fromName(QStringView name) const {
        for (const Row& row : rows_)
            if (row.name == name) return options_.fresh ? options_.fresh(row.value) : row.value;
        return std::nullopt;
    }
    // Null and anything but a text read as null.
    std::optional<T> fromJson(const base::Value& name) const {
        return name.isString() ? fromName(name.toString()) : std::nullopt;
    }
    std::optional<QString> nameOf(const T& value) const {
        if (options_.writer) return options_.writer(value);
        for (const Row& row : rows_)
            if (options_.equal(row.value, value)) return row.name;
        return std::nullopt;
    }
    base::Value toJson(const std::optional<T>& value) const {
        const std::optional<QString> name = value ? nameOf(*value) : std::nullopt;
        return name ? base::Value(*name) : base::Value();
    }
    bool equal(const T& a, const T& b) const { return options_.equal(a, b); }
    // "Type.name", as the values print in logs and scripts; a value without a name prints as the type alone.
    QString textForm(const T& value) const {
        const std::optional<QString> name = nameOf(value);
        return name ? typeName() + u'.' + *name : typeName();
    }

    QStringList names() const override {
        QStringList out;
        out.reserve(qsizetype(rows_.size()));
        for (const Row& row : rows_)
            out << row.name;
        return out;
    }
    base::Value rewrite(const base::Value& name) const override { return toJson(fromJson(name)); }
    bool rowRoundTrips(std::size_t index) const override {
        if (index >= rows_.size()) return false;
        const T& value = rows_[index].value;
        const std::optional<T> back = fromJson(toJson(value));
        return back && options_.equal(*back, value);
    }

private:
    std::vector<Row> rows_;
    Options options_;
};

// Each enumeration names its codec by specialising this with a static `codec()`.
template <typename T> struct EnumCodecOf;

template <typename T>
concept NamedEnumeration = requires {
    { EnumCodecOf<T>::codec() } -> std::convertible_to<const EnumCodec<T>&>;
};

template <NamedEnumeration T> std::optional<T> enumFromJson(const base::Value& name) {
    return EnumCodecOf<T>::codec().fromJson(name);
}
template <NamedEnumeration T> base::Value enumToJson(const std::optional<T>& value) {
    return EnumCodecOf<T>::codec().toJson(value);
}

// Every codec of the client, for lists by value type name.
const std::vector<const EnumCodecBase*>& allEnumCodecs();
// Null for a type name without a codec.
const EnumCodecBase* enumCodecByTypeName(const QString& typeName);
