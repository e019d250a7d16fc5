#pragma once
// A form row with a title and a switch. A flip writes `value` (and rebuilds) before the bound function runs.
#include "component/widget/LayoutFamily.h"

class SwitchListTileItemT final : public Descriptor<SwitchListTileItemT> {
public:
    SwitchListTileItemT();

    std::optional<QString> title = QString();
    std::optional<bool> value = false;

    static KeyTable<SwitchListTileItemT> describe();
    kit::WidgetRef build() override;
    void flipped(bool now);
};
