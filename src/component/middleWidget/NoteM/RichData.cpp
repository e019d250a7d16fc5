/*
 * Converts styled text runs between three forms: a JSON map, a set of optional fields and a kit
 * text style. Loading goes from the list through each map to typed readers, which replace null by
 * a default and throw on a wrong type. Writing goes the other way and leaves out what equals its
 * default, so both directions must use the same defaults. Comparing and merging work on the
 * optional fields themselves, where unset and default are different values.
 */
#include "component/middleWidget/NoteM/RichData.h"

#include "component/middleWidget/NoteM/TextController.h"
#include "engine/ComponentTypeError.h"

#include "base/TextForm.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Being noreturn, it lets the readers below convert the value right after their type check without
// another branch.
[[noreturn]] void spanTypeError(const QString& key, const Value& v, const char* expected) {
    throw ComponentTypeError(u"富文本片段的"_s + key + u"应为"_s + QString::fromLatin1(expected) + u"，实际为："_s +
                             base::textForm(v));
}

QString spanString(const base::Map& m, const QString& key, const QString& fallback) {
    const Value v = m.value(QStringView(key));
    if (v.isNull()) return fallback;
    if (!v.isString()) spanTypeError(key, v, "String");
    return v.toString();
}

// The cast keeps the low 32 bits, so 4278190080, as putSpanColor writes opaque black, gives
// 0xFF000000, and so does -16777216.
std::uint32_t spanColor(const base::Map& m, const QString& key, std::uint32_t fallback) {
    const Value v = m.value(QStringView(key));
    if (v.isNull()) return fallback;
    if (!v.isInt()) spanTypeError(key, v, "int");
    return static_cast<std::uint32_t>(v.toInt());
}

// Takes no fallback: null reads as false, the one value putSpanFlag leaves out.
bool spanFlag(const base::Map& m, const QString& key) {
    const Value v = m.value(QStringView(key));
    if (v.isNull()) return false;
    if (!v.isBool()) spanTypeError(key, v, "bool");
    return v.toBool();
}

// The fallback must stay the size that toJson compares with, or a size left out on writing would
// come back changed.
double spanSize(const base::Map& m) {
    const Value v = m.value(u"size");
    if (v.isNull()) return TextController::defaultTextSize();
    if (!v.isDouble()) spanTypeError(u"size"_s, v, "double");
    return v.toDouble();
}

Value spanOptionalFlag(const std::optional<bool>& v) {
    return v ? Value(*v) : Value();
}

// Flags are written when not false; an unset flag is written as null.
void putSpanFlag(base::Map& out, const char16_t* key, const std::optional<bool>& v) {
    // An unset optional is not equal to one holding false, so true is written as true, unset as
    // null, and false not at all.
    if (v != std::optional<bool>(false)) out.insert(Value(QString::fromUtf16(key)), spanOptionalFlag(v));
}

// Widened to 64 bits before storing, so that 0xFF000000 becomes the positive number 4278190080 and
// not a negative one.
void putSpanColor(base::Map& out, const char16_t* key, const std::optional<std::uint32_t>& v, std::uint32_t fallback) {
    if (v == std::optional<std::uint32_t>(fallback)) return;
    out.insert(Value(QString::fromUtf16(key)), v ? Value(static_cast<std::int64_t>(*v)) : Value());
}

} // namespace

const QString& RichDataText::defaultFamily() {
    static const QString family = u"AlibabaSans"_s;
    return family;
}

// The reference points into this span's own data or to a shared empty string, so it must not be
// kept across a change of the span.
const QString& RichDataText::text() const {
    static const QString empty;
    return data ? *data : empty;
}

// Sets every optional field, so a span that was loaded has none unset, even where the map held
// null.
RichDataText RichDataText::fromJson(const Value& json) {
    const base::Map* m = json.asMap();
    if (!m) throw ComponentTypeError(u"富文本片段应为Map，实际为："_s + base::textForm(json));
    RichDataText span;
    span.data = spanString(*m, u"data"_s, {});
    span.color = spanColor(*m, u"color"_s, kDefaultColor);
    span.bgColor = spanColor(*m, u"bgColor"_s, kDefaultBgColor);
    span.bold = spanFlag(*m, u"bold"_s);
    span.italic = spanFlag(*m, u"italic"_s);
    span.underLine = spanFlag(*m, u"underLine"_s);
    span.throughLine = spanFlag(*m, u"throughLine"_s);
    span.overLine = spanFlag(*m, u"overLine"_s);
    span.family = spanString(*m, u"family"_s, defaultFamily());
    span.size = spanSize(*m);
    return span;
}

// A span "Hi" that is bold and otherwise default gives just type, data and bold. Empty text is
// left out too and reads back as an empty string.
Value RichDataText::toJson() const {
    auto out = base::Ref<base::Map>(new base::Map);
    out->insert(Value(u"type"_s), Value(u"text"_s));
    if (!text().isEmpty()) out->insert(Value(u"data"_s), Value(text()));
    putSpanColor(*out, u"color", color, kDefaultColor);
    putSpanColor(*out, u"bgColor", bgColor, kDefaultBgColor);
    putSpanFlag(*out, u"bold", bold);
    putSpanFlag(*out, u"italic", italic);
    putSpanFlag(*out, u"underLine", underLine);
    putSpanFlag(*out, u"throughLine", throughLine);
    putSpanFlag(*out, u"overLine", overLine);
    // Comparing an unset optional with a plain value counts as different, so an unset family or
    // size is written as null, like the flags.
    if (family != defaultFamily()) out->insert(Value(u"family"_s), family ? Value(*family) : Value());
    if (size != TextController::defaultTextSize()) out->insert(Value(u"size"_s), size ? Value(*size) : Value());
    return Value(out);
}

kit::TextStyle RichDataText::getTextStyle() const {
    kit::TextStyle style;
    style.color = kit::Color(color.value_or(kDefaultColor));
    style.fontSize = size.value_or(TextController::defaultTextSize());
    style.fontWeight = bold.value_or(false) ? kit::FontWeight::bold() : kit::FontWeight::normal();
    style.fontStyle = italic.value_or(false) ? kit::FontStyle::italic : kit::FontStyle::normal;
    // The kit paints a plain background behind the glyphs; a transparent one leaves the text as it is.
    style.backgroundColor = kit::Color(bgColor.value_or(kDefaultBgColor));
    // The three lines are separate bits, so a span can carry several of them at once.
    int mask = 0;
    if (underLine.value_or(false)) mask |= kit::TextDecoration::underline().mask;
    if (throughLine.value_or(false)) mask |= kit::TextDecoration::lineThrough().mask;
    if (overLine.value_or(false)) mask |= kit::TextDecoration::overline().mask;
    style.decoration = kit::TextDecoration{mask};
    style.fontFamily = family.value_or(defaultFamily());
    return style;
}

// The counterpart of getTextStyle: properties missing from the style become defaults, so the
// result has no unset field.
RichDataText RichDataText::fromTextStyle(const kit::TextStyle& style, const QString& text) {
    RichDataText span;
    span.data = text;
    span.color = style.color ? style.color->value : kDefaultColor;
    span.bgColor = style.backgroundColor ? style.backgroundColor->value : kDefaultBgColor;
    // Only weight 700 counts as bold; a style of weight 600 or 900 comes back as not bold.
    span.bold = style.fontWeight && style.fontWeight->value == 700;
    span.italic = style.fontStyle == kit::FontStyle::italic;
    const kit::TextDecoration decoration = style.decoration.value_or(kit::TextDecoration::none());
    span.underLine = decoration.contains(kit::TextDecoration::underline());
    span.throughLine = decoration.contains(kit::TextDecoration::lineThrough());
    span.overLine = decoration.contains(kit::TextDecoration::overline());
    span.family = style.fontFamily.value_or(defaultFamily());
    span.size = style.fontSize.value_or(TextController::defaultTextSize());
    return span;
}

// Unset matches only unset: a span with no colour and one with explicit default black differ here,
// although getTextStyle gives both the same colour.
bool RichDataText::sameStyle(const RichDataText& o) const {
    return color == o.color && bgColor == o.bgColor && bold == o.bold && italic == o.italic &&
           underLine == o.underLine && throughLine == o.throughLine && overLine == o.overLine && family == o.family &&
           size == o.size;
}

// On false this span is left as it was. On true the next span still holds its text, which would
// count twice if it stayed in the list.
bool RichDataText::tryMerge(const RichDataText& next) {
    if (!sameStyle(next)) return false;
    data = text() + next.text();
    return true;
}

// One bad item throws away the whole parse, so a caller that assigns the result keeps its former
// spans. An empty list is accepted and gives no spans.
RichDataParse RichDataParse::fromJson(const Value& list) {
    const base::List* items = list.asList();
    if (!items) throw ComponentTypeError(u"富文本数据应为List，实际为："_s + base::textForm(list));
    RichDataParse parse;
    parse.data.reserve(static_cast<std::size_t>(items->size()));
    for (const auto& item : *items)
        parse.data.push_back(RichDataText::fromJson(item));
    return parse;
}

Value RichDataParse::toJson() const {
    auto out = base::Ref<base::List>(new base::List);
    out->reserve(static_cast<std::int64_t>(data.size()));
    for (const auto& span : data)
        out->append(span.toJson());
    return Value(out);
}

// Joined in list order without separators, so an offset in this text is also a position in the run
// of spans, which the edit code counts on.
QString RichDataParse::plainText() const {
    QString out;
    for (const auto& span : data)
        out += span.text();
    return out;
}
