#pragma once
// The plot area of a cartesian chart: at every layout it processes the series, lays the axes out and builds its
// stack of layers.

#include "charts/chart/base/KuCartesianChart.h"

namespace charts {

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

private:
    static kit::WidgetRef renderWidgets(const ChartRef& chart, const kit::BoxConstraints& constraints);
    static void bindSeriesWidgets(const ChartRef& chart, kit::WidgetList& layers, kit::Size size);
};

// Draws one visible series into the plot rectangle, its growth following the series animation.
class SeriesPainter : public kit::CustomPainter {
public:
    SeriesPainter(std::shared_ptr<CartesianSeriesRenderer> renderer, std::shared_ptr<const KuCartesianChart> chart,
                  std::shared_ptr<kit::Animation<double>> animation, bool needsRepaint,
                  std::shared_ptr<IntNotifier> repaint);
    void paint(kit::Canvas& canvas, kit::Size size) const override;
    bool shouldRepaint(const kit::CustomPainter&) const override { return needsRepaint_; }

private:
    std::shared_ptr<CartesianSeriesRenderer> renderer_;
    std::shared_ptr<const KuCartesianChart> chart_;
    std::shared_ptr<kit::Animation<double>> animation_;
    bool needsRepaint_;
};

} // namespace charts
