#pragma once
// One child that scrolls along one axis when it is longer than the space it is given.
#include "component/widget/LayoutFamily.h"

class SingleChildScrollViewT final : public Descriptor<SingleChildScrollViewT> {
public:
    SingleChildScrollViewT();

    std::optional<kit::Axis> scrollDirection = kit::Axis::vertical;
    std::optional<bool> reverse = false;
    std::optional<kit::EdgeInsets> padding;
    std::optional<bool> primary;
    ComponentRef child;
    std::optional<QString> restorationId;

    static KeyTable<SingleChildScrollViewT> describe();
    kit::WidgetRef build() override;
};
