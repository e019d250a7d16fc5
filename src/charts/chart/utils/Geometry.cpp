#include "charts/chart/utils/Geometry.h"

#include "charts/chart/axis/ChartAxis.h"
#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"

#include <cmath>

namespace charts {

double valueToCoefficient(std::optional<Num> value, const ChartAxis* axis) {
    if (!axis || !axis->visibleRange || !value) return 0;
    const VisibleRange& r = *axis->visibleRange;
    const double delta = r.delta ? r.delta->toDouble() : 0;
    // A range of no width (a zoom factor of 0) would put every value at infinity.
    const double f = (delta != 0 && std::isfinite(delta)) ? (value->toDouble() - r.minimum.toDouble()) / delta : 0;
    return axis->isInversed ? 1 - f : f;
}

ChartLocation calculatePoint(std::optional<Num> x, std::optional<Num> y, const ChartAxis* xAxis, const ChartAxis* yAxis,
                             bool transposed, const kit::Rect& rect) {
    const double cx = valueToCoefficient(x, xAxis);
    const double cy = valueToCoefficient(y, yAxis);
    const double w = rect.right - rect.left;
    const double h = rect.bottom - rect.top;
    if (!transposed) return {rect.left + cx * w, rect.top + (1 - cy) * h};
    return {rect.left + cy * w, rect.top + (1 - cx) * h};
}

namespace {
// Floating-point minimum: NaN wins, and -0 is below 0.
double fmin0(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::nan("");
    if (a == b) return std::signbit(a) ? a : b;
    return a < b ? a : b;
}
} // namespace

kit::Rect calculateRectangle(std::optional<Num> x1, std::optional<Num> y1, std::optional<Num> x2, std::optional<Num> y2,
                             const CartesianSeriesRenderer& renderer, const KuCartesianChart& chart) {
    const kit::Rect plot = calculatePlotOffset(chart.chartAxis->seriesClipRect, {0, 0});
    const ChartLocation a = calculatePoint(x1, y1, renderer.xAxis.get(), renderer.yAxis.get(), chart.transposed, plot);
    const ChartLocation b = calculatePoint(x2, y2, renderer.xAxis.get(), renderer.yAxis.get(), chart.transposed, plot);
    const double left = fmin0(a.x, b.x), top = fmin0(a.y, b.y);
    return kit::Rect::fromLTWH(left, top, std::abs(b.x - a.x), std::abs(b.y - a.y));
}

kit::Rect calculatePlotOffset(const kit::Rect& rect, kit::Offset offset) {
    return kit::Rect::fromLTWH(rect.left + offset.dx, rect.top + offset.dy, rect.width() - 2 * offset.dx,
                               rect.height() - 2 * offset.dy);
}

} // namespace charts
