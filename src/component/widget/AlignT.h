#pragma once
// Places its child at a point of the space it is given, optionally sized by a factor of the child's size.
#include "component/widget/LayoutFamily.h"

class AlignT final : public Descriptor<AlignT> {
public:
    AlignT();

    std::optional<kit::Alignment> alignment = kit::Alignment::center();
    std::optional<double> widthFactor;
    std::optional<double> heightFactor;
    ComponentRef child;

    static KeyTable<AlignT> describe();
    kit::WidgetRef build() override;
};
