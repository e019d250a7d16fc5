/*
 * Holds the grid's settings as optionals with starting values, so a new object can be built before
 * any document is read.
 */
#pragma once
// A scrollable grid with a fixed number of tiles across.
#include "component/widget/LayoutFamily.h"

#include "kit/scroll/ScrollPhysics.h"

class WGridViewCountT final : public Descriptor<WGridViewCountT> {
public:
    WGridViewCountT();

    // Keep this equal to the number that build() hands to safeCount, or a new grid and one without
    // a count would differ.
    std::optional<std::int64_t> crossAxisCount = 4;
    std::optional<kit::Axis> scrollDirection = kit::Axis::vertical;
    std::optional<kit::ScrollPhysicsRef> physics = kit::ScrollPhysics::make(kit::ScrollPhysicsKind::never);
    std::optional<bool> shrinkWrap = true;
    // Starts as default insets, but an emptied one is passed on as empty.
    std::optional<kit::EdgeInsets> padding = kit::EdgeInsets{};
    std::optional<double> mainAxisSpacing = 0.0;
    std::optional<double> crossAxisSpacing = 0.0;
    std::optional<double> childAspectRatio = 1.0;
    // Has no starting list, unlike the settings above.
    std::optional<ComponentList> children;

    static KeyTable<WGridViewCountT> describe();
    kit::WidgetRef build() override;
    using Descriptor::readProperties;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
};
