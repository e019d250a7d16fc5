#pragma once
// The administration pages' body: a bouncing vertical column of components, with an optional component kept at the
// foot of the space, under the scrolling area.
#include "component/widget/LayoutFamily.h"

#include "kit/rendering/RenderFlex.h"

class AdminScrollViewT final : public Descriptor<AdminScrollViewT> {
public:
    AdminScrollViewT();

    std::optional<ComponentList> children;
    std::optional<kit::EdgeInsets> padding = kit::EdgeInsets{.top = 16, .bottom = 16};
    std::optional<kit::CrossAxisAlignment> crossAxisAlignment = kit::CrossAxisAlignment::start;
    ComponentRef bottomButton;

    static KeyTable<AdminScrollViewT> describe();
    kit::WidgetRef build() override;
};
