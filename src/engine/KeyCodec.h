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
        return v.isNull() ? std::nullopt : base::intTryParse(base::textForm(v));
    }
    static base::Value write(const std::optional<std::int64_t>& v) { return v ? base::Value(*v) : base::Value(); }
};

template <> struct KeyCodec<std::optional<double>> : PlainCodec<std::optional<double>> {
    static QString typeName() { return QStringLiteral("double"); }
    static std::optional<double> read(const base::Value& v) {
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

template <> struct KeyCodec<std::optional<cv::Color>> : PlainCodec<std::optional<cv::Color>> {
    static QString typeName() { return QStringLiteral("Color"); }
    static std::optional<cv::Color> read(const base::Value& v) { return ConfigDataColor::fromJson(v); }
    static base::Value write(const std::optional<cv::Color>& v) { return ConfigDataColor::toJson(v); }
};

// Composite values: the codec's JSON shape in both directions.
template <typename T, typename Codec, const char* Name> struct CompositeCodec : PlainCodec<T> {
    static QString typeName() { return QString::fromLatin1(Name); }
    static T read(const base::Value& v) { return Codec::fromJson(v); }
    static base::Value write(const T& v) { return Codec::toJson(v); }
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
struct KeyCodec<cv::EdgeInsets> : CompositeCodec<cv::EdgeInsets, ConfigDataEdge, key_codec_names::edgeInsets> {};
template <>
struct KeyCodec<cv::BorderRadius>
    : CompositeCodec<cv::BorderRadius, ConfigDataBorderRadius, key_codec_names::borderRadius> {};
template <> struct KeyCodec<cv::Border> : CompositeCodec<cv::Border, ConfigDataBorder, key_codec_names::border> {};
template <> struct KeyCodec<cv::Offset> : CompositeCodec<cv::Offset, ConfigDataOffset, key_codec_names::offset> {};
template <>
struct KeyCodec<cv::Duration> : CompositeCodec<cv::Duration, ConfigDataDuration, key_codec_names::duration> {};
template <>
struct KeyCodec<std::optional<cv::SystemUiOverlayStyle>>
    : CompositeCodec<std::optional<cv::SystemUiOverlayStyle>, ConfigDataSystemUiOverlayStyle,
                     key_codec_names::systemUiOverlayStyle> {};
