#pragma once
// Paints its children on top of one another, the first at the bottom.
#include "component/widget/LayoutFamily.h"

class StackT final : public Descriptor<StackT> {
public:
    StackT();

    std::optional<kit::Alignment> alignment = kit::Alignment::topLeft();
    std::optional<kit::TextDirection> textDirection;
    std::optional<ComponentList> children;

    static KeyTable<StackT> describe();
    kit::WidgetRef build() override;
};
