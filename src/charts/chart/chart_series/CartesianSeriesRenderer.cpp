#include "charts/chart/chart_series/CartesianSeriesRenderer.h"

using namespace Qt::Literals::StringLiterals;

namespace charts {

void CartesianSeriesRenderer::calculateEmptyPointValue(int index, CartesianChartPoint& point) {
    const PointList& points = *dataPoints;
    const size_t n = points.size();
    // The point itself is the last entry; the one before it gives the value to carry on.
    const CartesianChartPoint& previous = n >= 2 ? points[n - 2] : points[n - 1];
    const ChartValue carried = index > 0 ? previous.y : ChartValue(0);
    point.y = carried;
    point.isGap = true;
    if (isBar()) {
        point.open = Num(0);
        point.close = Num(0);
        point.isVisible = false;
    }
}

bool CartesianSeriesRenderer::findChangesInPoint(const CartesianChartPoint& point,
                                                 const CartesianChartPoint& oldPoint) const {
    return !(point.x == oldPoint.x) || !(point.y == oldPoint.y) || !(point.extraValue == oldPoint.extraValue);
}

QString BarSeriesRenderer::typeTag() const {
    return u"bar"_s;
}

QString SplineSeriesRenderer::typeTag() const {
    return u"spline"_s;
}

} // namespace charts
