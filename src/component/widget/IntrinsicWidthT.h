#pragma once
// Gives its child its natural width (and height), each rounded up to a step when one is set.
#include "component/widget/LayoutFamily.h"

class IntrinsicWidthT final : public Descriptor<IntrinsicWidthT> {
public:
    IntrinsicWidthT();

    std::optional<double> stepWidth;
    std::optional<double> stepHeight;
    ComponentRef child;

    static KeyTable<IntrinsicWidthT> describe();
    kit::WidgetRef build() override;
};
