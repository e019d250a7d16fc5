#pragma once
// The item row as a component of its own: four slots for the leading icon, the key, the value and the action.
#include "component/widget/LayoutFamily.h"

class WItemT final : public Descriptor<WItemT> {
public:
    WItemT();

    ComponentRef leading;
    ComponentRef childKey;
    ComponentRef childValue;
    ComponentRef action;
    std::optional<QString> tooltip;
    std::optional<double> indent = 0.0;
    std::optional<double> endIndent = 0.0;
    std::optional<double> itemHeight;
    std::optional<kit::Color> borderColor;
    std::optional<double> errorBorderWidth = 0.0;
    std::optional<bool> inkWell;

    static KeyTable<WItemT> describe();
    kit::WidgetRef build() override;
};
