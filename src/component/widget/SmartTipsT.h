#pragma once
// A help icon, or a child in its place, that opens an arrow bubble with a text or a second child.
#include "component/enum/PreferDirection.h"
#include "component/widget/LayoutFamily.h"

class SmartTipsT final : public Descriptor<SmartTipsT> {
public:
    SmartTipsT();

    ComponentRef child;
    ComponentRef showChild;
    std::optional<bool> tapShow;
    std::optional<bool> cursorEntersShow;
    std::optional<kit::PreferDirection> showDirection;
    std::optional<kit::Color> backgroundColor;
    std::optional<double> horizontalOffset;
    std::optional<double> verticalOffset;
    std::optional<QString> defaultText;

    static KeyTable<SmartTipsT> describe();
    kit::WidgetRef build() override;
};
