#pragma once
// The plain switch. A flip writes `value` (and rebuilds) before the bound function runs without arguments; the
// event key is of the older kind, written as "" and read back as nothing.
#include "component/staticConst/MouseCursor.h"
#include "component/widget/ButtonFamily.h"

class SwitchT final : public Descriptor<SwitchT> {
public:
    SwitchT();

    std::optional<bool> value = false;
    FunTypeKey onChanged;
    std::optional<kit::Color> activeColor;
    std::optional<kit::Color> activeTrackColor;
    std::optional<kit::Color> inactiveThumbColor;
    std::optional<kit::Color> inactiveTrackColor;
    std::optional<kit::MouseCursor> mouseCursor;
    std::optional<kit::Color> focusColor;
    std::optional<kit::Color> hoverColor;
    std::optional<bool> autofocus = false;

    static KeyTable<SwitchT> describe();
    KeyValueTypes getKeyValueType(ComponentKeyType which) const override;
    kit::WidgetRef build() override;
    // What a flip by the user does, in the designer too (there no function is bound).
    void flipped(bool now);
};
