#include "charts/chart/axis/ChartAxis.h"

#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace charts {

kit::TextStyle AxisTitle::defaultStyle() {
    return {.fontSize = 15,
            .fontWeight = kit::FontWeight::w400(),
            .fontStyle = kit::FontStyle::normal,
            .fontFamily = u"Segoe UI"_s};
}

kit::TextStyle ChartAxis::defaultLabelStyle() {
    return {.fontSize = 12,
            .fontWeight = kit::FontWeight::w400(),
            .fontStyle = kit::FontStyle::normal,
            .fontFamily = u"Normal"_s};
}

void ChartAxis::calculateRangeAndInterval(const KuCartesianChart& c, const std::optional<QString>&) {
    chart = &c;
    calculateRange();
    calculateActualRange();
    if (!actualRange) return;
    applyRangePadding();
    visibleRange = actualRange;
}

void ChartAxis::calculateRange() {
    seriesMinimum.reset();
    seriesMaximum.reset();
    const bool transposed = chart && chart->transposed;
    for (CartesianSeriesRenderer* r : seriesRenderers) {
        if (r->visible != true || !r->minimumX || !r->maximumX || !r->minimumY || !r->maximumY) continue;
        const bool isX = r->xAxis.get() == this, isY = r->yAxis.get() == this;
        if (((isX && !transposed) || (isY && transposed)) && orientation == AxisOrientation::horizontal)
            transposed ? findMinMax(r->minimumY, r->maximumY) : findMinMax(r->minimumX, r->maximumX);
        if (((isY && !transposed) || (isX && transposed)) && orientation == AxisOrientation::vertical)
            transposed ? findMinMax(r->minimumX, r->maximumX) : findMinMax(r->minimumY, r->maximumY);
    }
}

void ChartAxis::findMinMax(std::optional<Num> minimum, std::optional<Num> maximum) {
    if (!seriesMinimum || (minimum && *seriesMinimum > *minimum)) seriesMinimum = minimum;
    if (!seriesMaximum || (maximum && *seriesMaximum < *maximum)) seriesMaximum = maximum;
}

void ChartAxis::widenExtremes(CartesianSeriesRenderer& r, const CartesianChartPoint& p, int index, int count) {
    if (!r.minimumX) r.minimumX = p.xValue;
    if (!r.maximumX) r.maximumX = p.xValue;
    if (!r.minimumY) r.minimumY = p.yValue;
    if (!r.maximumY) r.maximumY = p.yValue;
    if (p.xValue) {
        r.minimumX = minNum(*r.minimumX, *p.xValue);
        r.maximumX = maxNum(*r.maximumX, *p.xValue);
    }
    if (p.yValue && r.minimumY && r.maximumY) {
        r.minimumY = minNum(*r.minimumY, *p.yValue);
        r.maximumY = maxNum(*r.maximumY, *p.yValue);
    }
    if (index >= count - 1) {
        if (!r.minimumX) r.minimumX = Num(0);
        if (!r.minimumY) r.minimumY = Num(0);
        if (!r.maximumX) r.maximumX = Num(5);
        if (!r.maximumY) r.maximumY = Num(5);
    }
}

NumericAxis::NumericAxis(Props p)
    : labelFormat(std::move(p.labelFormat))
    , minimum(p.minimum)
    , maximum(p.maximum) {
    axisLine = p.axisLine;
    crossesAt = p.crossesAt;
    edgeLabelPlacement = p.edgeLabelPlacement;
    isInversed = p.isInversed;
    majorTickLines = p.majorTickLines;
    placeLabelsNearAxisLine = p.placeLabelsNearAxisLine;
    title = std::move(p.title);
}

void NumericAxis::findAxisMinMax(CartesianSeriesRenderer& renderer, CartesianChartPoint& point, int index, int count,
                                 bool, bool) {
    point.xValue = point.x.isNum() ? std::optional<Num>(point.x.num()) : std::nullopt;
    point.yValue = point.y.isNum() ? std::optional<Num>(point.y.num()) : std::nullopt;
    widenExtremes(renderer, point, index, count);
}

void NumericAxis::calculateActualRange() {
    if (!seriesMinimum) seriesMinimum = Num(0);
    if (!seriesMaximum) seriesMaximum = Num(5);
    VisibleRange range(minimum ? Num(*minimum) : *seriesMinimum, maximum ? Num(*maximum) : *seriesMaximum);
    if (range.minimum == range.maximum) range.maximum = range.maximum + Num(1);
    range.delta = range.maximum - range.minimum;
    actualRange = range;
}

void NumericAxis::applyRangePadding() {
    VisibleRange& r = *actualRange;
    const double delta = r.delta->toDouble();
    // A nice step of 1, 2 or 5 times a power of ten for about five intervals.
    const double raw = delta / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw > 0 ? raw : 1)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power) {
            step = m * power;
            break;
        }
    const bool whole = step >= 1 && std::floor(step) == step;
    const Num interval = whole ? Num(static_cast<std::int64_t>(step)) : Num(step);
    if (!minimum) {
        const double start = std::floor(r.minimum.toDouble() / step) * step;
        r.minimum = whole && r.minimum.isInt() ? Num(static_cast<std::int64_t>(start)) : Num(start);
    }
    if (!maximum) {
        const double end = std::ceil(r.maximum.toDouble() / step) * step;
        r.maximum = whole && r.maximum.isInt() ? Num(static_cast<std::int64_t>(end)) : Num(end);
    }
    r.delta = r.maximum - r.minimum;
    r.interval = interval;
}

CategoryAxis::CategoryAxis(Props p) {
    crossesAt = p.crossesAt;
    edgeLabelPlacement = p.edgeLabelPlacement;
    isInversed = p.isInversed;
    labelIntersectAction = p.labelIntersectAction;
    majorGridLines = p.majorGridLines;
    placeLabelsNearAxisLine = p.placeLabelsNearAxisLine;
    title = std::move(p.title);
}

void CategoryAxis::findAxisMinMax(CartesianSeriesRenderer& renderer, CartesianChartPoint& point, int index, int count,
                                  bool, bool) {
    const QString text = point.x.textForm();
    auto it = labelIndex_.constFind(text);
    if (it == labelIndex_.constEnd()) {
        it = labelIndex_.insert(text, static_cast<qsizetype>(labels_.size()));
        labels_.push_back(text);
    }
    point.xValue = Num(static_cast<std::int64_t>(it.value()));
    point.yValue = point.y.isNum() ? std::optional<Num>(point.y.num()) : std::nullopt;
    widenExtremes(renderer, point, index, count);
}

void CategoryAxis::clearLabels() {
    labels_.clear();
    labelIndex_.clear();
}

void CategoryAxis::calculateActualRange() {
    if (!seriesMinimum || !seriesMaximum) return;
    VisibleRange range(*seriesMinimum, *seriesMaximum);
    range.delta = range.maximum - range.minimum;
    actualRange = range;
}

void CategoryAxis::applyRangePadding() {
    VisibleRange& r = *actualRange;
    r.minimum = r.minimum - Num(0.5);
    r.maximum = r.maximum + Num(0.5);
    r.delta = r.maximum - r.minimum;
    r.interval = Num(1);
}

} // namespace charts
