#include "charts/chart/axis/ChartAxisPanel.h"

#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"

using namespace Qt::Literals::StringLiterals;

namespace charts {

void ChartAxisPanel::calculateVisibleAxes() {
    axisGap = 5;
    seriesClipRect = {};
    verticalAxes.clear();
    horizontalAxes.clear();
    const KuCartesianChart& c = *chart;
    const AxisRef& xAxis = c.props.primaryXAxis;
    const AxisRef& yAxis = c.props.primaryYAxis;
    if (!xAxis->name) xAxis->name = u"primaryXAxis"_s;
    if (!yAxis->name) yAxis->name = u"primaryYAxis"_s;
    allAxes = {xAxis, yAxis};
    allAxes.insert(allAxes.end(), c.props.axes.begin(), c.props.axes.end());

    const auto& visible = c.chartSeries->visibleSeriesRenderers;
    if (visible.empty()) {
        xAxis->orientation = c.transposed ? AxisOrientation::vertical : AxisOrientation::horizontal;
        yAxis->orientation = c.transposed ? AxisOrientation::horizontal : AxisOrientation::vertical;
        horizontalAxes = {xAxis.get()};
        verticalAxes = {yAxis.get()};
        return;
    }
    for (const AxisRef& axis : allAxes) {
        if (auto* category = dynamic_cast<CategoryAxis*>(axis.get())) category->clearLabels();
        axis->seriesRenderers.clear();
        for (const RendererRef& r : visible) {
            if (axis->name == xAxis->name) {
                axis->orientation = c.transposed ? AxisOrientation::vertical : AxisOrientation::horizontal;
                r->xAxis = axis;
                axis->seriesRenderers.push_back(r.get());
            } else if (axis->name && axis->name == yAxis->name) {
                axis->orientation = c.transposed ? AxisOrientation::horizontal : AxisOrientation::vertical;
                r->yAxis = axis;
                axis->seriesRenderers.push_back(r.get());
            }
        }
        if (axis->orientation == AxisOrientation::vertical)
            verticalAxes.push_back(axis.get());
        else if (axis->orientation == AxisOrientation::horizontal)
            horizontalAxes.push_back(axis.get());
    }
}

void ChartAxisPanel::measureAxesBounds() {
    bottomExtent = leftExtent = 0;
    leftAxisSizes.clear();
    bottomAxisSizes.clear();
    measuredVerticalAxes.clear();
    measuredHorizontalAxes.clear();
    for (ChartAxis* axis : verticalAxes) {
        axis->calculateRangeAndInterval(*chart, std::nullopt);
        measureAxesSize(*axis);
    }
    if (!verticalAxes.empty()) calculateSeriesClipRect();
    for (ChartAxis* axis : horizontalAxes) {
        axis->calculateRangeAndInterval(*chart, std::nullopt);
        measureAxesSize(*axis);
    }
    calculateAxesRect();
}

void ChartAxisPanel::measureAxesSize(ChartAxis& axis) {
    const bool horizontal = axis.orientation == AxisOrientation::horizontal;
    (horizontal ? measuredHorizontalAxes : measuredVerticalAxes).push_back(&axis);
    const double size = 0;
    axis.totalSize = size;
    if (horizontal) {
        bottomExtent += size;
        bottomAxisSizes.push_back({size, &axis});
    } else {
        leftExtent += size;
        leftAxisSizes.push_back({size, &axis});
    }
}

void ChartAxisPanel::calculateSeriesClipRect() {
    const kit::Rect& c = chart->chartState->chartContainerRect;
    seriesClipRect = kit::Rect::fromLTRB(c.left + leftExtent, c.top + (chart->props.title.text.isEmpty() ? 0 : 10),
                                         c.right, c.bottom - bottomExtent);
}

void ChartAxisPanel::calculateAxesRect() {
    calculateSeriesClipRect();
    const kit::Rect& r = seriesClipRect;
    for (const AxisSize& s : leftAxisSizes)
        s.axis->bounds = kit::Rect::fromLTRB(r.left, r.top, r.left + s.size, r.bottom);
    for (const AxisSize& s : bottomAxisSizes)
        s.axis->bounds = kit::Rect::fromLTRB(r.left, r.bottom, r.right, r.bottom + s.size);
}

} // namespace charts
