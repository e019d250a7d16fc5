#pragma once
// The tooltip bubble shared by the cartesian and the circular chart: where it goes beside its anchor, its nose,
// its texts and marker, and its pending hide.

#include "base/Clock.h"
#include "charts/chart/user_interaction/Behaviors.h"
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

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

// The tooltip layer's live state, as the chart reaches it.
class TooltipLayerControl {
public:
    virtual ~TooltipLayerControl() = default;
    bool show = false;
    // Replays the bubble's pop-up.
    virtual void restartPopup() = 0;
    virtual void repaint() = 0;
};
using TooltipLayerLink = std::weak_ptr<TooltipLayerControl*>;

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
    // Hides at once: the layer stops painting and the values go.
    void hideNow(const TooltipLayerLink& layer);
    // After a point search: a new point replays the pop-up, and the 3000 ms hide starts again.
    void finishShow(const TooltipLayerLink& layer, bool hovering);
    // Draws the bubble at pop-up value `v`; nothing without an anchor or texts.
    void renderTooltip(kit::Canvas& canvas, const TooltipColors& colors, double v);
};

struct ChartTooltipRendererProps {
    kit::KeyRef key{};
    TooltipColors colors{};
    // Hands the chart the layer and the fresh painter of every build.
    std::function<void(TooltipLayerLink, std::shared_ptr<TooltipPainter>)> bind{};
};

// The tooltip layer: a 300 ms pop-up over a painter that each build makes anew, without an anchor.
class ChartTooltipRenderer : public kit::PropsWidget<kit::StatefulWidget, ChartTooltipRendererProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

} // namespace charts
