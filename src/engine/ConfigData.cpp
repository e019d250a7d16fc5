/*
 * Translates composite property values between JSON and the kit's types. Most readers pass through
 * mapOrNull, which lets null through as "no map" and raises for other non-map values, and then
 * pick fields with number or colorAt, so a missing number is 0 and a missing colour is none.
 * Writers always give their full set of keys when they write a map. Some of them turn an absent
 * value into zeros and others into null, so a round trip need not preserve absence.
 */
#include "engine/ConfigData.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "base/routines/DateTime.h"
#include "engine/ComponentTypeError.h"

#include <cmath>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// The returned pointer is borrowed from json and is good only as long as that value lives. The
// codec name serves the error text alone.
const base::Map* mapOrNull(const Value& json, const char16_t* codec) {
    if (json.isNull()) return nullptr;
    if (!json.isMap())
        throw ComponentTypeError(QString::fromUtf16(codec) + u": expected a map, got "_s + json.typeName());
    return json.asMap();
}

// A number inside a composite map: absent or null is 0, otherwise its text form must read as a number.
double number(const base::Map* map, QStringView key) {
    // A null map is allowed and reads as a map without the key. With {"left": "12", "top": null},
    // left gives 12 and top gives 0, while "12px" raises.
    const Value* found = map ? map->find(key) : nullptr;
    if (!found || found->isNull()) return 0;
    const Value& v = *found;
    if (v.isDouble()) return v.toDouble();
    if (v.isInt()) return static_cast<double>(v.toInt());
    const auto d = base::doubleTryParse(base::textForm(v));
    if (!d) throw ComponentTypeError(u"invalid number under \""_s + key.toString() + u"\": "_s + base::textForm(v));
    return *d;
}

std::optional<kit::Color> colorAt(const base::Map* map, QStringView key) {
    return map ? ConfigDataColor::fromJson(map->value(key)) : std::nullopt;
}

Value numbers(std::initializer_list<std::pair<const char16_t*, double>> entries) {
    auto map = base::Ref<base::Map>(new base::Map);
    for (const auto& [k, v] : entries)
        map->insert(QString::fromUtf16(k), v);
    return Value(map);
}

} // namespace

std::optional<kit::Color> ConfigDataColor::fromJson(const Value& json) {
    if (json.isNull()) return std::nullopt;
    // Scripts hand over the colour that color() makes as well as its integer.
    const std::optional<std::uint32_t> argb = script::colourArgb(json);
    if (!argb) throw ComponentTypeError(u"colour: expected an integer or a Color, got "_s + json.typeName());
    return kit::Color{*argb};
}

Value ConfigDataColor::toJson(const std::optional<kit::Color>& color) {
    if (!color) return {};
    // Widened to a signed 64-bit integer so that a high alpha does not turn the number negative:
    // 0xFF000000 is written as 4278190080.
    return static_cast<std::int64_t>(color->value);
}

kit::EdgeInsets ConfigDataEdge::fromJson(const Value& json) {
    const auto* m = mapOrNull(json, u"EdgeInsets");
    // Positional initialisation: these calls must follow the field order of the kit type, which
    // differs from the order of the keys in toJson.
    return {number(m, u"left"), number(m, u"top"), number(m, u"right"), number(m, u"bottom")};
}

Value ConfigDataEdge::toJson(const std::optional<kit::EdgeInsets>& insets) {
    // Absent insets are written as four zeros, not as null, which is also what fromJson makes of
    // null.
    const auto e = insets.value_or(kit::EdgeInsets{});
    return numbers({{u"top", e.top}, {u"right", e.right}, {u"bottom", e.bottom}, {u"left", e.left}});
}

kit::BorderRadius ConfigDataBorderRadius::fromJson(const Value& json) {
    const auto* m = mapOrNull(json, u"BorderRadius");
    return {kit::Radius::circular(number(m, u"topLeft")), kit::Radius::circular(number(m, u"topRight")),
            kit::Radius::circular(number(m, u"bottomLeft")), kit::Radius::circular(number(m, u"bottomRight"))};
}

Value ConfigDataBorderRadius::toJson(const std::optional<kit::BorderRadius>& radius) {
    // An absent radius is written as integer zeros, whereas a present one goes through numbers()
    // and is written as doubles.
    if (!radius)
        return Value::map({{u"topLeft"_s, 0}, {u"topRight"_s, 0}, {u"bottomLeft"_s, 0}, {u"bottomRight"_s, 0}});
    // One number per corner is enough for radii read by fromJson, whose corners are circular and
    // so have equal x and y.
    return numbers({{u"topLeft", radius->topLeft.x},
                    {u"topRight", radius->topRight.x},
                    {u"bottomLeft", radius->bottomLeft.x},
                    {u"bottomRight", radius->bottomRight.x}});
}

kit::Border ConfigDataBorder::fromJson(const Value& json) {
    const auto* m = mapOrNull(json, u"Border");
    auto side = [m](const char16_t* width, const char16_t* color) {
        // A side with nothing set becomes a solid side of width 0 in colour 0, which is fully
        // transparent. The kit's own defaults for a side are not used.
        return kit::BorderSide{colorAt(m, color).value_or(kit::Color{0}), number(m, width), kit::BorderStyle::solid};
    };
    return {side(u"top", u"topColor"), side(u"right", u"rightColor"), side(u"bottom", u"bottomColor"),
            side(u"left", u"leftColor")};
}

Value ConfigDataBorder::toJson(const std::optional<kit::Border>& border) {
    auto map = base::Ref<base::Map>(new base::Map);
    const char16_t* widths[] = {u"top", u"right", u"bottom", u"left"};
    const char16_t* colors[] = {u"topColor", u"rightColor", u"bottomColor", u"leftColor"};
    // The pointers stay null for an absent border, so all eight keys are still written, each
    // holding null. Read back, that gives four transparent sides of zero width. The style is not
    // written, since fromJson makes every side solid.
    const kit::BorderSide* sides[] = {nullptr, nullptr, nullptr, nullptr};
    if (border) {
        sides[0] = &border->top;
        sides[1] = &border->right;
        sides[2] = &border->bottom;
        sides[3] = &border->left;
    }
    for (int i = 0; i < 4; ++i)
        map->insert(QString::fromUtf16(widths[i]), sides[i] ? Value(sides[i]->width) : Value());
    for (int i = 0; i < 4; ++i)
        map->insert(QString::fromUtf16(colors[i]), sides[i] ? ConfigDataColor::toJson(sides[i]->color) : Value());
    return Value(map);
}

kit::Offset ConfigDataOffset::fromJson(const Value& json) {
    const auto* m = mapOrNull(json, u"Offset");
    return {number(m, u"x"), number(m, u"y")};
}

Value ConfigDataOffset::toJson(const std::optional<kit::Offset>& offset) {
    const auto o = offset.value_or(kit::Offset{});
    return numbers({{u"x", o.dx}, {u"y", o.dy}});
}

kit::Duration ConfigDataDuration::fromJson(const Value& json) {
    // The duration that the script routines make, as well as its map of parts.
    if (const auto* d = json.asObject<script::Duration>()) return kit::Duration{d->micros()};
    const auto* m = mapOrNull(json, u"Duration");
    if (!m) return kit::Duration{0};
    // Stricter than number(): once there is a map, all five parts must be present as integers,
    // because a missing one reads as null and raises. One hour and thirty minutes, with zeros for
    // the rest, gives 3,600,000,000 + 1,800,000,000 = 5,400,000,000 microseconds.
    auto field = [m](const char16_t* key) {
        const Value v = m->value(QStringView(key));
        if (!v.isInt())
            throw ComponentTypeError(u"Duration: \""_s + QString::fromUtf16(key) + u"\" must be an integer"_s);
        return v.toInt();
    };
    const std::int64_t us = field(u"hours") * 3'600'000'000LL + field(u"minutes") * 60'000'000LL +
                            field(u"seconds") * 1'000'000LL + field(u"milliseconds") * 1'000LL + field(u"microseconds");
    return kit::Duration{us};
}

// The fields follow the duration's text form H:MM:SS.ffffff, where a minus sign rides on the hours alone and a
// remainder below one millisecond is dropped.
Value ConfigDataDuration::toJson(const std::optional<kit::Duration>& duration) {
    const std::int64_t us = duration.value_or(kit::Duration{0}).count();
    // The magnitude is taken in unsigned arithmetic, because negating the smallest 64-bit value as
    // a signed number would overflow.
    const std::uint64_t mag = us < 0 ? 0 - static_cast<std::uint64_t>(us) : static_cast<std::uint64_t>(us);
    const auto hours = static_cast<std::int64_t>(mag / 3'600'000'000ULL);
    const auto minutes = static_cast<std::int64_t>(mag / 60'000'000ULL % 60);
    const auto rest = static_cast<std::int64_t>(mag % 60'000'000ULL);
    // r is the part below one second. For 1,500,250 it is 500,250, giving 500 milliseconds and 250
    // microseconds. For 1,000,250 it is 250, less than one millisecond, so both fields are 0.
    const std::int64_t r = rest % 1'000'000;
    const std::int64_t millis = r > 0 ? r / 1'000 : 0;
    const std::int64_t micros = millis > 0 ? r % 1'000 : 0;
    return Value::map({{u"hours"_s, us < 0 ? -hours : hours},
                       {u"minutes"_s, minutes},
                       {u"seconds"_s, rest / 1'000'000},
                       {u"milliseconds"_s, millis},
                       {u"microseconds"_s, micros}});
}

namespace {
const QString kDefault = u"default"_s;

// Null, a missing key and the word "default" all mean that no choice was made. Anything else must
// be a real bool, so the text "true" raises.
std::optional<bool> contrastFrom(const base::Map* m, QStringView key) {
    const Value v = m->value(key);
    if (v.isNull() || (v.isString() && v.toString() == kDefault)) return std::nullopt;
    if (!v.isBool()) throw ComponentTypeError(u"SystemUiOverlayStyle: \""_s + key.toString() + u"\" must be a bool"_s);
    return v.toBool();
}

// Only the word "default" gives none. Every value other than "default" and "light" reads as dark,
// null and a missing key included, and nothing raises here.
std::optional<kit::Brightness> brightnessFrom(const base::Map* m, QStringView key) {
    const Value v = m->value(key);
    if (v.isString() && v.toString() == kDefault) return std::nullopt;
    if (v.isString() && v.toString() == u"light"_s) return kit::Brightness::light;
    return kit::Brightness::dark;
}

Value contrastTo(const std::optional<bool>& b) {
    return b ? Value(*b) : Value(kDefault);
}

// None is written as the word "default" rather than null, because brightnessFrom would read null
// back as dark.
Value brightnessTo(const std::optional<kit::Brightness>& b) {
    if (!b) return kDefault;
    return *b == kit::Brightness::light ? u"light"_s : u"dark"_s;
}
} // namespace

std::optional<kit::SystemUiOverlayStyle> ConfigDataSystemUiOverlayStyle::fromJson(const Value& json) {
    const auto* m = mapOrNull(json, u"SystemUiOverlayStyle");
    // A null style stays none, which differs from an empty map: that gives a style with its
    // colours and contrasts unset and its brightnesses dark.
    if (!m) return std::nullopt;
    kit::SystemUiOverlayStyle s;
    s.systemNavigationBarColor = colorAt(m, u"systemNavigationBarColor");
    s.systemNavigationBarDividerColor = colorAt(m, u"systemNavigationBarDividerColor");
    s.systemNavigationBarContrastEnforced = contrastFrom(m, u"systemNavigationBarContrastEnforced");
    s.statusBarColor = colorAt(m, u"statusBarColor");
    s.statusBarBrightness = brightnessFrom(m, u"statusBarBrightness");
    s.statusBarIconBrightness = brightnessFrom(m, u"statusBarIconBrightness");
    s.systemStatusBarContrastEnforced = contrastFrom(m, u"systemStatusBarContrastEnforced");
    s.systemNavigationBarIconBrightness = brightnessFrom(m, u"systemNavigationBarIconBrightness");
    return s;
}

Value ConfigDataSystemUiOverlayStyle::toJson(const std::optional<kit::SystemUiOverlayStyle>& style) {
    if (!style) return {};
    const auto& s = *style;
    return Value::map(
        {{u"systemNavigationBarColor"_s, ConfigDataColor::toJson(s.systemNavigationBarColor)},
         {u"systemNavigationBarDividerColor"_s, ConfigDataColor::toJson(s.systemNavigationBarDividerColor)},
         {u"systemNavigationBarContrastEnforced"_s, contrastTo(s.systemNavigationBarContrastEnforced)},
         {u"statusBarColor"_s, ConfigDataColor::toJson(s.statusBarColor)},
         {u"statusBarBrightness"_s, brightnessTo(s.statusBarBrightness)},
         {u"statusBarIconBrightness"_s, brightnessTo(s.statusBarIconBrightness)},
         {u"systemStatusBarContrastEnforced"_s, contrastTo(s.systemStatusBarContrastEnforced)},
         {u"systemNavigationBarIconBrightness"_s, brightnessTo(s.systemNavigationBarIconBrightness)}});
}

std::optional<QDateTime> ConfigDataDateTime::fromJson(const Value& json) {
    if (!json.isString()) return std::nullopt;
    QString text = json.toString().trimmed();
    // Index 10 is the place just after a date written as yyyy-MM-dd, so "2024-01-02 03:04:05"
    // becomes "2024-01-02T03:04:05". The size test keeps a bare date from being indexed past its
    // end.
    if (text.size() > 10 && text.at(10) == u' ') text[10] = u'T';
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Text that is refused as a date-time gets a second try as a plain date, which then stands for
    // the start of that day in local time.
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid()) dt = d.startOfDay();
    }
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

Value ConfigDataDynamic::toJson(const Value& value) {
    // The encoded bytes are a temporary that lives until the end of this statement, so the view
    // over them stays valid while they are decoded.
    return base::jsonDecode(QByteArrayView(base::jsonEncodeUtf8(value)));
}
