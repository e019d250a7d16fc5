#pragma once
// Fills its child's area with a theme colour chosen by role, looked up each time it is shown.
#include "component/widget/LayoutFamily.h"

#include "engine/Enumerations.h"

class WColoredBoxT final : public Descriptor<WColoredBoxT> {
public:
    WColoredBoxT();

    ComponentRef child;
    std::optional<EColorType> colorType = EColorType::primaryColor;
    std::optional<kit::Color> customColor;

    static KeyTable<WColoredBoxT> describe();
    kit::WidgetRef build() override;
};
