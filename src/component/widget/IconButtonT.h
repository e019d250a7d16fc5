#pragma once
// A Material icon button whose icon is the child in the slot "icon"; every stored setting goes to the button.
#include "component/staticConst/Alignment.h"
#include "component/staticConst/MouseCursor.h"
#include "component/widget/LayoutFamily.h"

class IconButtonT final : public Descriptor<IconButtonT> {
public:
    IconButtonT();

    std::optional<double> iconSize = 24.0;
    std::optional<kit::EdgeInsets> padding = kit::EdgeInsets::all(8);
    std::optional<kit::Alignment> alignment = kit::Alignment::center();
    std::optional<double> splashRadius;
    std::optional<kit::Color> color;
    std::optional<kit::Color> focusColor;
    std::optional<kit::Color> hoverColor;
    std::optional<kit::Color> highlightColor;
    std::optional<kit::Color> splashColor;
    std::optional<kit::Color> disabledColor;
    std::optional<kit::MouseCursor> mouseCursor;
    std::optional<bool> autofocus = false;
    std::optional<QString> tooltip;
    std::optional<bool> enableFeedback = true;
    ComponentRef icon;

    static KeyTable<IconButtonT> describe();
    kit::WidgetRef build() override;
};
