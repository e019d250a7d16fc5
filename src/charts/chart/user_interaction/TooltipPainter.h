#pragma once
// The tooltip bubble shared by the cartesian and the circular chart: where it goes beside its anchor, its nose,
// its texts and marker, and its pending hide.

#include "base/Clock.h"
#include "charts/chart/user_interaction/Behaviors.h"
#include "kit/painting/Geometry.h"

#include <functional>
#include <optional>

namespace kit {
class Canvas;
class Path;
} // namespace kit

namespace charts {

struct TooltipValue {
    int seriesIndex = 0;
    int pointIndex = 0;
    bool operator==(const TooltipValue&) const = default;
};

struct TooltipColors {
    kit::Color fill{};
    kit::Color label{};
};

// Where the bubble goes: the rectangle before the pop-up scale, the nose tip and which nose it gets.
struct TooltipPlacement {
    kit::Rect bubble{};
    kit::Offset tip{};
    bool isTop = false;
    bool noseAtLeft = false;
    bool noseAtRight = false;
};

// The bubble of `size` (content and extras) for an anchor inside `boundary`.
TooltipPlacement calculateTooltipPlacement(kit::Offset anchor, kit::Size size, double tipGap,
                                           const kit::Rect& boundary);

// The nose of a bubble drawn at `drawn` (the bubble scaled by the pop-up value).
kit::Path tooltipNosePath(const TooltipPlacement& placement, const kit::Rect& drawn, double anchorX);

class TooltipPainter : public ChartHideTimerHolder {
public:
    std::optional<double> anchorX{}, anchorY{};
    kit::Rect boundaryRect{};
    std::optional<QString> text{}, header{};
    double cornerRadius = 5;
    double tipGap = 0;
    bool isHidden = false;
    // A cartesian point tooltip carries a marker in the point's colour.
    bool withMarker = false;
    kit::Color markerColor{};
    std::optional<TooltipValue> currentValue{}, previousValue{};
    bool isPointHit = false;
    TooltipPlacement placement{};
    double markerSize = 0;
    base::ScopedTimer hideTimer{};

    void cancelTimer() override { hideTimer.cancel(); }
    // Starts the 3000 ms hide; `onHide` runs when it fires.
    void startHideTimer(std::function<void()> onHide);
    // Draws the bubble at pop-up value `v`; nothing without an anchor or texts.
    void renderTooltip(kit::Canvas& canvas, const TooltipColors& colors, double v);
};

} // namespace charts
