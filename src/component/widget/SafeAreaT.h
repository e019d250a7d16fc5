#pragma once
// Keeps its child clear of the screen areas that the system obscures, with a least inset on every side.
#include "component/widget/LayoutFamily.h"

class SafeAreaT final : public Descriptor<SafeAreaT> {
public:
    SafeAreaT();

    std::optional<bool> left = true;
    std::optional<bool> top = true;
    std::optional<bool> right = true;
    std::optional<bool> bottom = true;
    std::optional<kit::EdgeInsets> minimum = kit::EdgeInsets{};
    std::optional<bool> maintainBottomViewPadding = false;
    ComponentRef child;

    static KeyTable<SafeAreaT> describe();
    kit::WidgetRef build() override;
    using Descriptor::readProperties;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
};
