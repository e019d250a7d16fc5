#pragma once
// Turns its child by an angle in degrees and then scales it, both about its centre.
#include "component/widget/LayoutFamily.h"

class RotatingT final : public Descriptor<RotatingT> {
public:
    RotatingT();

    std::optional<double> angle;
    std::optional<double> scale;
    ComponentRef child;

    static KeyTable<RotatingT> describe();
    kit::WidgetRef build() override;
};
