#pragma once
// Wraps one child and turns the user's gestures on it into script events; it has no look of its own.
#include "component/enum/DragStartBehavior.h"
#include "component/enum/HitTestBehavior.h"
#include "component/widget/LayoutFamily.h"

class GestureDetectorT final : public Descriptor<GestureDetectorT> {
public:
    GestureDetectorT();

    ComponentRef child;
    std::optional<kit::HitTestBehavior> behavior;
    std::optional<bool> excludeFromSemantics = false;
    std::optional<kit::DragStartBehavior> dragStartBehavior = kit::DragStartBehavior::start;

    // The event keys in schema order.
    static const QStringList& eventKeys();
    static KeyTable<GestureDetectorT> describe();
    kit::WidgetRef build() override;
};
