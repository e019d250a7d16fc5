/*
 * Moves icon properties between the name a document carries and the object a script holds. Reading
 * and JSON output pass through the icon-name table, while a script's assignment unwraps the object
 * directly, so it can also set an icon the table lacks.
 */
#include "component/staticConst/IconKeyCodec.h"

using namespace Qt::Literals::StringLiterals;

base::Value IconValue::make(kit::IconData icon) {
    return base::Value(base::Ref<base::HostObject>(new IconValue(std::move(icon))));
}

QString IconValue::typeName() const {
    return u"IconData"_s;
}

QString IconValue::textForm() const {
    // Pads to five hex digits without cutting longer ones: 0xE88A prints as IconData(U+0E88A).
    return u"IconData(U+"_s + QString::number(uint(icon.codePoint), 16).toUpper().rightJustified(5, u'0') + u')';
}

bool IconValue::equals(const base::HostObject& other) const {
    const auto* o = dynamic_cast<const IconValue*>(&other);
    return o && o->icon == icon;
}

std::size_t IconValue::hash() const {
    // Weight and text direction are left out, so icons that differ only there share a hash and
    // `equals` must decide.
    return qHash(icon.codePoint) ^ qHash(icon.fontFamily);
}

std::optional<base::Value> IconValue::jsonForm() const {
    const base::Value name = iconDataToJson(icon);
    return name.isNull() ? std::nullopt : std::optional<base::Value>(name);
}

QString KeyCodec<std::optional<kit::IconData>>::typeName() {
    return u"IconData"_s;
}

std::optional<kit::IconData> KeyCodec<std::optional<kit::IconData>>::read(const base::Value& v) {
    // Tested before the type check, because null means no icon and is no error.
    if (v.isNull()) return std::nullopt;
    if (!v.isString()) throwValueTypeError(v, typeName());
    return iconDataFromJson(v);
}

std::optional<kit::IconData> KeyCodec<std::optional<kit::IconData>>::set(const base::Value& v) {
    if (v.isNull()) return std::nullopt;
    // A name is the document's form: scripts make the icon from it with `icon`.
    if (const IconValue* value = IconValue::from(v)) return value->icon;
    throwValueTypeError(v, typeName());
}
