#pragma once
// The axes layout of one chart widget: which axes take part, their orientation, the series bound to them, the room
// each takes and the plot rectangle inside them.

#include "charts/chart/axis/ChartAxis.h"

namespace charts {

struct AxisSize {
    double size = 0;
    ChartAxis* axis = nullptr;
};

class ChartAxisPanel {
public:
    const KuCartesianChart* chart = nullptr;
    std::vector<ChartAxis*> measuredVerticalAxes{}, measuredHorizontalAxes{};
    std::vector<AxisSize> leftAxisSizes{}, bottomAxisSizes{};
    double bottomExtent = 0, leftExtent = 0;
    int axisGap = 10;
    kit::Rect seriesClipRect{};
    std::vector<ChartAxis*> verticalAxes{}, horizontalAxes{};
    std::vector<AxisRef> allAxes{};
    bool axesNeedRepaint = true;

    // Names and orients the axes and binds every visible series to its x and y axis.
    // `keepTexts`: a category axis whose texts stay as they are (a legend toggle decides what of them it keeps).
    void calculateVisibleAxes(const CategoryAxis* keepTexts = nullptr);
    // Ranges and sizes of the axes, the series clip rectangle and the axis bounds.
    void measureAxesBounds();

private:
    void axisCrossing(ChartAxis& axis);
    void measureAxesSize(ChartAxis& axis);
    void calculateSeriesClipRect();
    void calculateAxesRect();
    // The outer edge of the nearest earlier axis on that side that reaches beyond the clip rectangle.
    std::optional<double> getPrevAxisOffset(const std::vector<AxisSize>& sizes, size_t index, bool left) const;
};

} // namespace charts
