#pragma once
// Icon properties: documents carry the icon's name, scripts see the icon itself.
#include "component/staticConst/Icons.h"
#include "engine/KeyCodec.h"

// An icon as scripts hold it; it encodes as its name and prints as its code point.
class IconValue final : public base::HostObject {
public:
    explicit IconValue(kit::IconData icon)
        : icon(std::move(icon)) {}
    static base::Value make(kit::IconData icon);
    static const IconValue* from(const base::Value& v) { return dynamic_cast<const IconValue*>(v.asObject()); }

    QString typeName() const override;
    QString textForm() const override;
    bool equals(const base::HostObject& other) const override;
    std::size_t hash() const override;
    std::optional<base::Value> jsonForm() const override;

    const kit::IconData icon;
};

// A document value that is not a text is a type error of the component read; an unknown name reads as null, and
// an icon without a name is written as null. Scripts pass an icon (the host function `icon` makes one of a name).
template <> struct KeyCodec<std::optional<kit::IconData>> {
    static QString typeName();
    static std::optional<kit::IconData> read(const base::Value& v);
    static base::Value write(const std::optional<kit::IconData>& v) { return iconDataToJson(v); }
    static std::optional<kit::IconData> set(const base::Value& v);
    static base::Value get(const std::optional<kit::IconData>& v) { return v ? IconValue::make(*v) : base::Value(); }
    static std::optional<kit::IconData> copy(const std::optional<kit::IconData>& v) { return v; }
};
