#pragma once
// A wrapper whose texts below share one size group, so that all of them end at the tightest one's font size.
#include "component/widget/LayoutFamily.h"

namespace kit {
class AutoSizeGroup;
}

class AutoSizeTextGroupT final : public Descriptor<AutoSizeTextGroupT> {
public:
    AutoSizeTextGroupT();

    ComponentRef child;
    // Each descriptor has its own, a copy a fresh one.
    const std::shared_ptr<kit::AutoSizeGroup> autoSizeGroup;

    static KeyTable<AutoSizeTextGroupT> describe();
    kit::WidgetRef build() override;
};
