#pragma once
// The flex child of a row or column: its child fills a share of the free main-axis space.
#include "component/widget/LayoutFamily.h"

class ExpandedT final : public Descriptor<ExpandedT> {
public:
    ExpandedT();

    std::optional<std::int64_t> flex = 1;
    ComponentRef child;

    static KeyTable<ExpandedT> describe();
    ComponentRef fromJson(const base::Value& json, bool clone = false) override;
    kit::WidgetRef build() override;
};
