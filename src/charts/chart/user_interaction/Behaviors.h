#pragma once
// The interaction settings that a cartesian chart carries: tooltip, trackball, zoom and pan, selection. The
// behaviours' own working lives with the interaction side; the chart reads and sets only these fields.

#include "charts/common/ChartEnums.h"
#include "kit/painting/Geometry.h"

#include <memory>
#include <optional>

namespace charts {

class KuCartesianChart;

// Something that holds a pending hide timer; the chart cancels it before a rebuild and when it goes.
class ChartHideTimerHolder {
public:
    virtual ~ChartHideTimerHolder() = default;
    virtual void cancelTimer() = 0;
};

struct TooltipBehavior {
    bool enable = false;
    bool mouseHovering = false;
    bool userInteraction = false;
    const KuCartesianChart* chart = nullptr;
    std::shared_ptr<ChartHideTimerHolder> painter{};
};

struct TrackballBehavior {
    bool enable = false;
    ActivationMode activationMode = ActivationMode::longPress;
    bool shouldAlwaysShow = false;
    double hideDelay = 0;
    bool longPressActivated = false;
    std::shared_ptr<ChartHideTimerHolder> trackballPainter{};
};

struct ZoomPanBehavior {
    bool enablePinching = false;
    bool enablePanning = false;
    bool enableMouseWheelZooming = false;
    ZoomMode zoomMode = ZoomMode::xy;
    const KuCartesianChart* chart = nullptr;
    bool isPinching = false;
    bool pinchZooming = false;
    bool isPanning = false;
    std::optional<kit::Offset> previousPanPosition{};
};

class SelectionRenderer;

struct SelectionSettings {
    bool enable = false;
    double unselectedOpacity = 0.5;
    double selectedOpacity = 1;
    std::shared_ptr<SelectionRenderer> selectionRenderer{};
};

} // namespace charts
