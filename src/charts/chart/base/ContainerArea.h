#pragma once
// The plot area of a cartesian chart: at every layout it processes the series, lays the axes out and builds its
// stack of layers; its listener, gesture detector and mouse region drive the interaction behaviours.

#include "charts/chart/base/KuCartesianChart.h"

namespace kit {
struct TapDownDetails;
struct LongPressMoveUpdateDetails;
struct DragDownDetails;
struct DragUpdateDetails;
} // namespace kit

namespace charts {

// The pointer handling of one plot-area build; positions are in plot-area coordinates.
class PlotAreaDispatch {
public:
    explicit PlotAreaDispatch(ChartRef chart)
        : chart_(std::move(chart)) {}

    std::optional<kit::Offset> touchPosition{};
    std::optional<kit::Offset> pointerDownPosition{};

    void performMouseHover(const kit::PointerEvent& event);
    void performMouseExit(const kit::PointerEvent& event);
    void performPointerSignal(const kit::PointerEvent& event);
    void performPointerDown(const kit::PointerEvent& event);
    void performPointerMove(const kit::PointerEvent& event);
    void performPointerUp(const kit::PointerEvent& event);
    void performTapDown(kit::Offset local);
    void performDoubleTap();
    void performLongPress();
    void performLongPressMoveUpdate(kit::Offset local);
    void performPanDown();
    void performPanUpdate(kit::Offset local);
    void performPanEnd();
    // The visible series under a position, the one painted on top first.
    CartesianSeriesRenderer* findSeries(kit::Offset position) const;

private:
    ChartRef chart_;
    // The local position of the latest pointer down, for gestures that bring none.
    std::optional<kit::Offset> pointerDownLocal_{};
};

struct ContainerAreaProps {
    kit::KeyRef key{};
    ChartRef chart{};
};

class ContainerArea : public kit::PropsWidget<kit::StatelessWidget, ContainerAreaProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;

    // The room as the chart state's container rectangle.
    static void calculateSize(const KuCartesianChart& chart, const kit::BoxConstraints& constraints);
    // Series processing and the axes layout.
    static void calculateBounds(const KuCartesianChart& chart);
    // The layers, bottom first.
    static kit::WidgetList renderWidgets(const ChartRef& chart, const kit::BoxConstraints& constraints,
                                         const std::shared_ptr<PlotAreaDispatch>& dispatch);

private:
    static void bindSeriesWidgets(const ChartRef& chart, kit::WidgetList& layers, kit::Size size);
};

} // namespace charts
