#pragma once
// Properties of an enumeration or constant type: documents carry the value's name, scripts see the value itself.
// Including this header lets a descriptor declare `std::optional<kit::Axis> direction;` like any other key.
#include "component/enum/EnumCodec.h"
#include "engine/KeyCodec.h"

// A value of a named enumeration as scripts hold it; it prints as "Type.name" and encodes as its name.
template <NamedEnumeration T> class EnumValue final : public base::HostObject {
public:
    explicit EnumValue(T value)
        : value(std::move(value)) {}
    static base::Value make(T value) {
        return base::Value(base::Ref<base::HostObject>(new EnumValue(std::move(value))));
    }
    static const EnumValue* from(const base::Value& v) { return dynamic_cast<const EnumValue*>(v.asObject()); }

    QString typeName() const override { return EnumCodecOf<T>::codec().typeName(); }
    QString textForm() const override { return EnumCodecOf<T>::codec().textForm(value); }
    bool equals(const base::HostObject& other) const override {
        const auto* o = dynamic_cast<const EnumValue*>(&other);
        return o && EnumCodecOf<T>::codec().equal(value, o->value);
    }
    std::size_t hash() const override { return qHash(textForm()); }
    std::optional<base::Value> jsonForm() const override {
        const base::Value name = EnumCodecOf<T>::codec().toJson(value);
        return name.isNull() ? std::nullopt : std::optional<base::Value>(name);
    }

    const T value;
};

// A document value that is not a text is a type error of the component read; a text the table lacks reads as
// null. Scripts pass the value itself or its name; anything else is a type error.
template <NamedEnumeration T> struct KeyCodec<std::optional<T>> {
    static QString typeName() { return EnumCodecOf<T>::codec().typeName(); }
    static std::optional<T> read(const base::Value& v) {
        if (v.isNull()) return std::nullopt;
        if (!v.isString()) throwValueTypeError(v, typeName());
        return EnumCodecOf<T>::codec().fromName(v.toString());
    }
    static base::Value write(const std::optional<T>& v) { return EnumCodecOf<T>::codec().toJson(v); }
    static std::optional<T> set(const base::Value& v) {
        if (v.isNull()) return std::nullopt;
        if (const EnumValue<T>* e = EnumValue<T>::from(v)) return e->value;
        if (v.isString())
            if (std::optional<T> named = EnumCodecOf<T>::codec().fromName(v.toString())) return named;
        throwValueTypeError(v, typeName());
    }
    static base::Value get(const std::optional<T>& v) { return v ? EnumValue<T>::make(*v) : base::Value(); }
    static std::optional<T> copy(const std::optional<T>& v) { return v; }
};
