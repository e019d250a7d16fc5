#pragma once
// The plain checkbox. A toggle goes to the bound script function as the proposed state; the box shows `value`
// until a script writes it, so the script decides.
#include "component/staticConst/MouseCursor.h"
#include "component/widget/LayoutFamily.h"

class CheckboxT final : public Descriptor<CheckboxT> {
public:
    CheckboxT();

    std::optional<bool> value = false;
    std::optional<bool> tristate = false;
    std::optional<kit::MouseCursor> mouseCursor;
    std::optional<kit::Color> activeColor;
    std::optional<kit::Color> checkColor;
    std::optional<kit::Color> focusColor;
    std::optional<kit::Color> hoverColor;
    std::optional<bool> autofocus = false;

    static KeyTable<CheckboxT> describe();
    kit::WidgetRef build() override;
};
