/*
 * Holds the settings of the extent-based grid as optionals, which start with values but may be
 * emptied later.
 */
#pragma once
// A scrollable grid with as many tiles across as its largest tile extent allows.
#include "component/widget/LayoutFamily.h"

#include "kit/scroll/ScrollPhysics.h"

class WGridViewExtentT final : public Descriptor<WGridViewExtentT> {
public:
    WGridViewExtentT();

    std::optional<kit::Axis> scrollDirection = kit::Axis::vertical;
    // The same 64 stands in build() as the fallback; change both together, or a new grid and one
    // without an extent would differ.
    std::optional<double> maxCrossAxisExtent = 64.0;
    std::optional<kit::ScrollPhysicsRef> physics = kit::ScrollPhysics::make(kit::ScrollPhysicsKind::never);
    std::optional<bool> shrinkWrap = true;
    // Starts as default insets, yet build() passes an emptied one on as empty.
    std::optional<kit::EdgeInsets> padding = kit::EdgeInsets{};
    std::optional<double> mainAxisSpacing = 0.0;
    std::optional<double> crossAxisSpacing = 0.0;
    std::optional<double> childAspectRatio = 1.0;
    // Starts without a list.
    std::optional<ComponentList> children;

    static KeyTable<WGridViewExtentT> describe();
    kit::WidgetRef build() override;
    using Descriptor::readProperties;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
};
