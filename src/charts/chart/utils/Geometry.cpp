/*
 * Maps axis values to pixels: a Scale copies an axis' visible range, and PixelMapping stretches
 * the resulting coefficients over a rectangle. The free functions build a new mapping on each
 * call. A mapping kept for many points does not see later changes to the axis' range.
 */
#include "charts/chart/utils/Geometry.h"

#include "charts/chart/axis/ChartAxis.h"
#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"

#include <cmath>

namespace charts {

double valueToCoefficient(std::optional<Num> value, const ChartAxis* axis) {
    // With minimum 10 and delta 20, the value 15 gives (15 - 10) / 20 = 0.25, or 0.75 on an
    // inversed axis.
    return PixelMapping::Scale(axis).coefficient(value);
}

PixelMapping::Scale::Scale(const ChartAxis* axis) {
    if (!axis || !axis->visibleRange) return;
    const VisibleRange& r = *axis->visibleRange;
    known = true;
    inversed = axis->isInversed;
    minimum = r.minimum.toDouble();
    // VisibleRange's constructor leaves delta unset; it then counts as 0 here, and every value
    // lands at coefficient 0, or 1 when inversed.
    delta = r.delta ? r.delta->toDouble() : 0;
    // A range of no width (a zoom factor of 0) would put every value at infinity.
    usable = delta != 0 && std::isfinite(delta);
}

PixelMapping::PixelMapping(const ChartAxis* xAxis, const ChartAxis* yAxis, bool transposed, const kit::Rect& rect)
    : x_(xAxis)
    , y_(yAxis)
    , transposed_(transposed)
    , rect_(rect) {}

PixelMapping::PixelMapping(const CartesianSeriesRenderer& renderer, const KuCartesianChart& chart)
    : PixelMapping(renderer.xAxis.get(), renderer.yAxis.get(), chart.transposed,
                   calculatePlotOffset(chart.chartAxis->seriesClipRect, {0, 0})) {}

ChartLocation calculatePoint(std::optional<Num> x, std::optional<Num> y, const ChartAxis* xAxis, const ChartAxis* yAxis,
                             bool transposed, const kit::Rect& rect) {
    return PixelMapping(xAxis, yAxis, transposed, rect).point(x, y);
}

kit::Rect calculateRectangle(std::optional<Num> x1, std::optional<Num> y1, std::optional<Num> x2, std::optional<Num> y2,
                             const CartesianSeriesRenderer& renderer, const KuCartesianChart& chart) {
    return PixelMapping(renderer, chart).rectangle(x1, y1, x2, y2);
}

kit::Rect calculatePlotOffset(const kit::Rect& rect, kit::Offset offset) {
    // The offset comes off both sides: a width of 100 with dx 10 becomes 80. Nothing clamps it, so
    // dx 60 passes a width of -20.
    return kit::Rect::fromLTWH(rect.left + offset.dx, rect.top + offset.dy, rect.width() - 2 * offset.dx,
                               rect.height() - 2 * offset.dy);
}

} // namespace charts
