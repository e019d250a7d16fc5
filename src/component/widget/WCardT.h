#pragma once
// A flat or raised surface with round corners and inner and outer spacing around one child.
#include "component/widget/LayoutFamily.h"

class WCardT final : public Descriptor<WCardT> {
public:
    WCardT();

    ComponentRef child;
    std::optional<kit::Color> color;
    std::optional<double> elevation = 0.0;
    std::optional<double> radius = 8.0;
    std::optional<kit::EdgeInsets> padding = kit::EdgeInsets::all(8);
    std::optional<kit::EdgeInsets> margin = kit::EdgeInsets::all(0);

    static KeyTable<WCardT> describe();
    kit::WidgetRef build() override;
};
