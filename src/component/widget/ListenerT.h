#pragma once
// The toolkit's raw pointer listener around one child; it logs presses and pressed moves and raises no events.
#include "component/enum/HitTestBehavior.h"
#include "component/widget/LayoutFamily.h"

class ListenerT final : public Descriptor<ListenerT> {
public:
    ListenerT();

    std::optional<kit::HitTestBehavior> behavior = kit::HitTestBehavior::deferToChild;
    ComponentRef child;

    // Identifies this object in the log for the life of the program.
    const std::uint64_t identity;

    static KeyTable<ListenerT> describe();
    kit::WidgetRef build() override;
};
