#pragma once
// How a property of a given C++ type is read from JSON, written back, read and set by scripts, and copied. The
// descriptor framework picks the codec by the field's type; a family with an unusual key passes its own codec
// (a struct with the same static members) to KeyTable::prop.
#include "base/TextForm.h"
#include "base/Value.h"
#include "engine/ComponentTypeError.h"
#include "engine/ConfigData.h"

#include <optional>

// Raises the type error that a script sees for a value of the wrong type.
[[noreturn]] void throwValueTypeError(const base::Value& value, const QString& expected);

template <typename T> struct KeyCodec;

// The same rules for documents and scripts, values copied as they are.
template <typename T> struct PlainCodec {
    static T set(const base::Value& v) { return KeyCodec<T>::read(v); }
    static base::Value get(const T& v) { return KeyCodec<T>::write(v); }
    static T copy(const T& v) { return v; }
};

template <> struct KeyCodec<std::optional<bool>> : PlainCodec<std::optional<bool>> {
    static QString typeName() { return QStringLiteral("bool"); }
    static std::optional<bool> read(const base::Value& v) {
        if (v.isNull()) return std::nullopt;
        if (!v.isBool()) throwValueTypeError(v, typeName());
        return v.toBool();
    }
    static base::Value write(const std::optional<bool>& v) { return v ? base::Value(*v) : base::Value(); }
};

template <> struct KeyCodec<std::optional<QString>> : PlainCodec<std::optional<QString>> {
    static QString typeName() { return QStringLiteral("String"); }
    static std::optional<QString> read(const base::Value& v) {
        if (v.isNull()) return std::nullopt;
        if (!v.isString()) throwValueTypeError(v, typeName());
        return v.toString();
    }
    static base::Value write(const std::optional<QString>& v) { return v ? base::Value(*v) : base::Value(); }
};

// Numbers are read from the value's text form, so 12 and "12" read alike; what does not parse reads as null.
template <> struct KeyCodec<std::optional<std::int64_t>> : PlainCodec<std::optional<std::int64_t>> {
    static QString typeName() { return QStringLiteral("int"); }
    static std::optional<std::int64_t> read(const base::Value& v) {
        if (v.isInt()) return v.toInt();
        return v.isNull() ? std::nullopt : base::intTryParse(base::textForm(v));
    }
    static base::Value write(const std::optional<std::int64_t>& v) { return v ? base::Value(*v) : base::Value(); }
};

template <> struct KeyCodec<std::optional<double>> : PlainCodec<std::optional<double>> {
    static QString typeName() { return QStringLiteral("double"); }
    static std::optional<double> read(const base::Value& v) {
        // A number's text form parses back to the same double: skip the text.
        if (v.isDouble()) return v.toDouble();
        if (v.isInt()) return static_cast<double>(v.toInt());
        return v.isNull() ? std::nullopt : base::doubleTryParse(base::textForm(v));
    }
    static base::Value write(const std::optional<double>& v) { return v ? base::Value(*v) : base::Value(); }
};

// Free-form JSON data; a copy never shares mutable data with its source.
template <> struct KeyCodec<base::Value> {
    static QString typeName() { return QStringLiteral("dynamic"); }
    static base::Value read(const base::Value& v) { return v; }
    static base::Value write(const base::Value& v) { return v; }
    static base::Value set(const base::Value& v) { return v; }
    static base::Value get(const base::Value& v) { return v; }
    static base::Value copy(const base::Value& v);
};

template <> struct KeyCodec<std::optional<kit::Color>> : PlainCodec<std::optional<kit::Color>> {
    static QString typeName() { return QStringLiteral("Color"); }
    static std::optional<kit::Color> read(const base::Value& v) { return ConfigDataColor::fromJson(v); }
    static base::Value write(const std::optional<kit::Color>& v) { return ConfigDataColor::toJson(v); }
};

// Composite values: the codec's JSON shape in both directions. A document always gives a value (an absent key reads
// as the codec's empty value), while a script may set null.
template <typename T, typename Codec, const char* Name> struct CompositeCodec {
    static QString typeName() { return QString::fromLatin1(Name); }
    static std::optional<T> read(const base::Value& v) { return Codec::fromJson(v); }
    static base::Value write(const std::optional<T>& v) { return Codec::toJson(v); }
    static std::optional<T> set(const base::Value& v) {
        return v.isNull() ? std::nullopt : std::optional<T>(Codec::fromJson(v));
    }
    static base::Value get(const std::optional<T>& v) { return v ? write(v) : base::Value(); }
    static std::optional<T> copy(const std::optional<T>& v) { return v; }
};

namespace key_codec_names {
inline constexpr char edgeInsets[] = "EdgeInsets";
inline constexpr char borderRadius[] = "BorderRadius";
inline constexpr char border[] = "Border";
inline constexpr char offset[] = "Offset";
inline constexpr char duration[] = "Duration";
inline constexpr char systemUiOverlayStyle[] = "SystemUiOverlayStyle";
} // namespace key_codec_names

template <>
struct KeyCodec<std::optional<kit::EdgeInsets>>
    : CompositeCodec<kit::EdgeInsets, ConfigDataEdge, key_codec_names::edgeInsets> {};
template <>
struct KeyCodec<std::optional<kit::BorderRadius>>
    : CompositeCodec<kit::BorderRadius, ConfigDataBorderRadius, key_codec_names::borderRadius> {};
template <>
struct KeyCodec<std::optional<kit::Border>> : CompositeCodec<kit::Border, ConfigDataBorder, key_codec_names::border> {};
template <>
struct KeyCodec<std::optional<kit::Offset>> : CompositeCodec<kit::Offset, ConfigDataOffset, key_codec_names::offset> {};
template <>
struct KeyCodec<std::optional<kit::Duration>>
    : CompositeCodec<kit::Duration, ConfigDataDuration, key_codec_names::duration> {};
// The style's own reader gives null for null.
template <>
struct KeyCodec<std::optional<kit::SystemUiOverlayStyle>> : PlainCodec<std::optional<kit::SystemUiOverlayStyle>> {
    static QString typeName() { return QString::fromLatin1(key_codec_names::systemUiOverlayStyle); }
    static std::optional<kit::SystemUiOverlayStyle> read(const base::Value& v) {
        return ConfigDataSystemUiOverlayStyle::fromJson(v);
    }
    static base::Value write(const std::optional<kit::SystemUiOverlayStyle>& v) {
        return ConfigDataSystemUiOverlayStyle::toJson(v);
    }
};
