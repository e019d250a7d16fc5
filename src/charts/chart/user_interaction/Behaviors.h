#pragma once
// The interaction settings that a cartesian chart carries: tooltip, trackball, zoom and pan, selection. The plot
// area's pointer dispatch calls the operations below; the behaviours' own drawing comes with their painters.

#include "charts/common/ChartEnums.h"
#include "kit/painting/Geometry.h"
#include "kit/rendering/Events.h"

#include <memory>
#include <optional>
#include <vector>

namespace charts {

class KuCartesianChart;
class CartesianSeriesRenderer;
class ChartSegment;

// Something that holds a pending hide timer; the chart cancels it before a rebuild and when it goes.
class ChartHideTimerHolder {
public:
    virtual ~ChartHideTimerHolder() = default;
    virtual void cancelTimer() = 0;
};

class TooltipPainter;
class TooltipLayerControl;

class TooltipBehavior {
public:
    virtual ~TooltipBehavior() = default;
    bool enable = false;
    bool mouseHovering = false;
    bool userInteraction = false;
    const KuCartesianChart* chart = nullptr;
    std::shared_ptr<ChartHideTimerHolder> painter{};
    // The layer and painter of the latest tooltip layer build.
    std::weak_ptr<TooltipLayerControl*> tooltipLayer{};
    std::shared_ptr<TooltipPainter> tooltipPainter{};

    // Shows the tooltip of the point at a plot-area position, or the chart-area tooltip.
    virtual void showByPixel(double x, double y);
    virtual void onExit();
};

class TrackballPainter;

// The settings of the trackball's boxes.
struct InteractiveTooltip {
    bool enable = true;
    std::optional<QString> format{};
};

class TrackballBehavior {
public:
    virtual ~TrackballBehavior() = default;
    bool enable = false;
    ActivationMode activationMode = ActivationMode::longPress;
    TrackballLineType lineType = TrackballLineType::vertical;
    TrackballDisplayMode tooltipDisplayMode = TrackballDisplayMode::floatAllPoints;
    bool shouldAlwaysShow = false;
    InteractiveTooltip tooltipSettings{};
    double hideDelay = 0;
    bool longPressActivated = false;
    // The last position handed to show() inside the plot area.
    std::optional<kit::Offset> position{};
    std::shared_ptr<ChartHideTimerHolder> trackballPainter{};

    // Finds the nearest point of every visible series at a plot-area position and shows them.
    virtual void show(double x, double y);
    // Hides after `hideDelay`, unless the trackball always shows.
    virtual void hide();
    TrackballPainter* painter() const;
};

class ZoomPanBehavior {
public:
    virtual ~ZoomPanBehavior() = default;
    bool enablePinching = false;
    bool enablePanning = false;
    bool enableMouseWheelZooming = false;
    ZoomMode zoomMode = ZoomMode::xy;
    const KuCartesianChart* chart = nullptr;
    bool isPinching = false;
    bool pinchZooming = false;
    bool isPanning = false;
    std::optional<kit::Offset> previousPanPosition{};

    // One zoom level (a quarter) in or out per wheel event, about the pointer.
    virtual void performMouseWheelZooming(const kit::PointerEvent& event, double x, double y);
    virtual void performPinchZooming(const std::vector<kit::PointerEvent>& start,
                                     const std::vector<kit::PointerEvent>& move);
    // Moves the zoomed window by the distance from the previous pan position.
    virtual void doPan(double x, double y);

protected:
    bool allows(const class ChartAxis& axis) const;
    // Saves each axis' ranges when a gesture starts; during a pinch the visible ranges of its first step stay.
    void calculateZoomAxesRange();
    void calculatePinchZoomFactor(const kit::Rect& zoomRect, bool horizontalScaled, bool verticalScaled);
    // Keeps the zoom on the chart state and rebuilds the chart.
    void createZoomState();
};

struct CartesianChartPoint;

// The points of one series nearest to a plot-area position along x; several at one x come together.
std::vector<const CartesianChartPoint*>
getNearestChartPoints(double pointX, double pointY, const ChartAxis& xAxis, const ChartAxis& yAxis,
                      const CartesianSeriesRenderer& renderer,
                      const std::vector<const CartesianChartPoint*>* points = {});

// Whether the line from p1 to p2 crosses the one from p3 to p4; collinear points never cross.
bool isLineIntersect(kit::Offset p1, kit::Offset p2, kit::Offset p3, kit::Offset p4);

// One series' selection: a tap keeps the tapped bar or spline piece and fades every other segment of the chart.
class SelectionRenderer {
public:
    virtual ~SelectionRenderer() = default;
    const KuCartesianChart* chart = nullptr;
    CartesianSeriesRenderer* seriesRenderer = nullptr;
    std::optional<int> pointIndex{}, seriesIndex{};
    mutable std::optional<int> cartesianSeriesIndex{}, cartesianPointIndex{};
    bool isSelection = false;

    virtual void performSelection(double x, double y);
    // Gives a segment the paints of its selection state just before it is drawn.
    virtual void checkWithSelectionState(ChartSegment& segment);
    // Whether the position lies on the line of a series.
    virtual bool isSeriesContainsPoint(const CartesianSeriesRenderer& renderer, kit::Offset position) const;

private:
    bool isCartesianSelection(CartesianSeriesRenderer& renderer, std::optional<int> point, std::optional<int> series);
    int getCartesianPointIndex(kit::Offset position) const;
    // Empties a list, giving each segment its own paints back; answers whether the tapped one was among them.
    bool popSegments(std::vector<std::shared_ptr<ChartSegment>>& list, bool selected);
    void applyColors(const std::vector<std::shared_ptr<ChartSegment>>& list, bool selected);
    void applyColor(ChartSegment& segment, bool selected) const;
};

struct SelectionSettings {
    bool enable = false;
    double unselectedOpacity = 0.5;
    double selectedOpacity = 1;
    std::shared_ptr<SelectionRenderer> selectionRenderer{};

    void onTouchDown(double x, double y) const;
};

} // namespace charts
