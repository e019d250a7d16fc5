#pragma once
// The series of one chart widget and the processing that turns their data into points at every layout.

#include "charts/chart/chart_series/CartesianSeriesRenderer.h"

namespace charts {

class ChartSeriesCollection {
public:
    const KuCartesianChart* chart = nullptr;
    std::optional<bool> isStacked100{};
    int seriesColorCounter = 0;
    std::vector<RendererRef> visibleSeriesRenderers{};

    // Type tags, colours, axis binding, points, empty-point filling, plotted values and extremes.
    void processData();
    void findAreaType(const std::vector<RendererRef>& renderers);
    void setSeriesType(CartesianSeriesRenderer& renderer, int position);
    void populateDataPoints(const std::vector<RendererRef>& renderers);

private:
    void findMinMaxValue(ChartAxis& axis, CartesianSeriesRenderer& renderer, CartesianChartPoint& point, int index,
                         int count);
};

} // namespace charts
