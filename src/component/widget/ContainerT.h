#pragma once
// The general box: size, alignment, fill colour, margin, padding, border and rounded corners around one child.
#include "component/widget/LayoutFamily.h"

class ContainerT final : public Descriptor<ContainerT> {
public:
    ContainerT();

    // Scripts may set the size by any value: its text form is read as a number.
    std::optional<double> height;
    std::optional<double> width;
    std::optional<kit::Alignment> alignment;
    ComponentRef child;
    std::optional<kit::Color> color;
    std::optional<kit::EdgeInsets> margin;
    std::optional<kit::EdgeInsets> padding;
    std::optional<kit::Border> border;
    std::optional<kit::BorderRadius> borderRadius;

    static KeyTable<ContainerT> describe();
    kit::WidgetRef build() override;
};
