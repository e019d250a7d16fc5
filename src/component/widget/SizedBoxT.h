#pragma once
// Gives its child a fixed width and height; an empty box keeps its size and shows no placeholder.
#include "component/widget/LayoutFamily.h"

class SizedBoxT final : public Descriptor<SizedBoxT> {
public:
    SizedBoxT();

    std::optional<double> width;
    std::optional<double> height;
    ComponentRef child;

    static KeyTable<SizedBoxT> describe();
    kit::WidgetRef build() override;
};
