#pragma once

#include "kit/widgets/Basic.h"

namespace kit {

// Where a view goes against its target: the first word is the side of the target, the second the way the view
// extends along that side (topRight: above the target, from its left edge to the right).
enum class PreferDirection {
    topLeft,
    topCenter,
    topRight,
    bottomLeft,
    bottomCenter,
    bottomRight,
    leftTop,
    leftCenter,
    leftBottom,
    rightTop,
    rightCenter,
    rightBottom,
};

struct AttachedPlacement {
    PreferDirection direction = PreferDirection::bottomCenter;
    Rect rect{};
    bool operator==(const AttachedPlacement&) const = default;
};

// Places a view of `size` against `target` inside `area`. `verticalOffset` is the gap along the preferred
// direction, `horizontalOffset` a shift across it. A side without room gives way to the opposite one, an
// extension without room to the opposite extension; what still sticks out is pushed back into the area.
AttachedPlacement placeAttached(const Rect& target, Size size, const Rect& area, PreferDirection preferred,
                                double verticalOffset = 0, double horizontalOffset = 0);

// Lays its child out loosely in its own box and places it against a target given in the same coordinates.
struct AttachedPositionProps {
    KeyRef key{};
    Rect target{};
    PreferDirection preferDirection = PreferDirection::bottomCenter;
    double verticalOffset = 0;
    double horizontalOffset = 0;
    // Keeps the child out of the system bars (the MediaQuery padding).
    bool enableSafeArea = true;
    WidgetRef child{};
};
class AttachedPosition : public PropsWidget<StatelessWidget, AttachedPositionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
