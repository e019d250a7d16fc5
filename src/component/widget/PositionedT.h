#pragma once
// A child of a stack placed by distances from the stack's edges and an optional size.
#include "component/widget/LayoutFamily.h"

class PositionedT final : public Descriptor<PositionedT> {
public:
    PositionedT();

    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> right;
    std::optional<double> bottom;
    std::optional<double> width;
    std::optional<double> height;
    ComponentRef child;

    static KeyTable<PositionedT> describe();
    kit::WidgetRef build() override;
};
