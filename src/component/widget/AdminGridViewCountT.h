/*
 * Holds the grid's settings with the defaults of a new descriptor, for the property table to fill
 * and `build` to pass on.
 */
#pragma once
// The administration pages' fixed-count grid: vertical, sized to its content.
#include "component/widget/LayoutFamily.h"

#include "kit/scroll/ScrollPhysics.h"

class AdminGridViewCountT final : public Descriptor<AdminGridViewCountT> {
public:
    AdminGridViewCountT();

    std::optional<ComponentList> children;
    std::optional<kit::EdgeInsets> padding = kit::EdgeInsets{};
    // The grid does not scroll by itself, which leaves drags to a scrolling page around it.
    std::optional<kit::ScrollPhysicsRef> physics = kit::ScrollPhysics::make(kit::ScrollPhysicsKind::never);
    std::optional<double> crossAxisSpacing = 0.0;
    std::optional<double> mainAxisSpacing = 0.0;
    std::optional<std::int64_t> crossAxisCount = 2;
    // A ratio of 1 makes the cells square.
    std::optional<double> childAspectRatio = 1.0;

    static KeyTable<AdminGridViewCountT> describe();
    kit::WidgetRef build() override;
};
