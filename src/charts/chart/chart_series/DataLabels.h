#pragma once
// Data labels: the text of each point, where it stands beside its bar or spline point, and the layer that draws
// the labels once the entry animation is over.

#include "charts/chart/base/KuCartesianChart.h"

namespace charts {

// Black on a bright base, white on a dark one.
kit::Color getSaturationColor(kit::Color base);
// Whether `r` overlaps one of `rects` strictly.
bool isCollide(const kit::Rect& r, const std::vector<kit::Rect>& rects);

QString getLabelText(std::optional<Num> value, const CartesianSeriesRenderer& renderer);
// Fills the point's label, location, region and background for this paint.
void calculateDataLabelPosition(CartesianSeriesRenderer& renderer, CartesianChartPoint& point, size_t pointIndex,
                                const KuCartesianChart& chart);
ChartDataLabelAlignment getActualPathDataLabelAlignment(const CartesianSeriesRenderer& renderer, size_t pointIndex,
                                                        bool inversed);
// The rectangle moved inside the clip; a label wider than the clip starts at its left edge.
kit::Rect validateRect(const kit::Rect& rect, const kit::Rect& clip);

struct DataLabelRendererProps {
    kit::KeyRef key{};
    ChartRef chart{};
    bool animateCompleted = false;
};

class DataLabelRenderer : public kit::PropsWidget<kit::StatefulWidget, DataLabelRendererProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

// The part of the layer's state that the chart calls when its entry animation completes.
class DataLabelRendering {
public:
    virtual ~DataLabelRendering() = default;
    virtual void render() = 0;
};

} // namespace charts
