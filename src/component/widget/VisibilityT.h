#pragma once
// Shows or hides its child; while hidden it shows a replacement or keeps chosen parts of the child alive.
#include "component/widget/LayoutFamily.h"

class VisibilityT final : public Descriptor<VisibilityT> {
public:
    VisibilityT();

    ComponentRef child;
    ComponentRef replacement;
    std::optional<bool> visible = true;
    std::optional<bool> maintainState = false;
    std::optional<bool> maintainAnimation = false;
    std::optional<bool> maintainSize = false;
    std::optional<bool> maintainSemantics = false;
    std::optional<bool> maintainInteractivity = false;

    static KeyTable<VisibilityT> describe();
    kit::WidgetRef build() override;
};
