#pragma once

#include "kit/widgets/Framework.h"

namespace kit {

// How much of a view shows on screen: its size, the visible part in its own coordinates and the share of its
// area that part covers.
struct VisibilityInfo {
    KeyRef key{};
    Size size{};
    Rect visibleBounds{};
    double visibleFraction = 0;
};

// Reports after each frame in which the visible part of its child changed (and once after the first layout),
// taking in the view's edges, the scroll views and clips above it and offstage subtrees. When it leaves the tree
// while visible it reports a fraction of 0.
struct VisibilityDetectorProps {
    KeyRef key{};
    std::function<void(const VisibilityInfo&)> onVisibilityChanged{};
    WidgetRef child{};
};
class VisibilityDetector : public PropsWidget<StatefulWidget, VisibilityDetectorProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
    // The part of `box` that shows in the view, in the box's coordinates; empty when none does.
    static Rect visibleBoundsOf(const RenderBox& box);
};

} // namespace kit
