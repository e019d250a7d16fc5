/*
 * Prepares the points of bar and spline series for painting: it fills absent values, keeps the x
 * order and plain values of the point list, and gives points their pixel regions and tooltip
 * entries. The order and values are either gathered while the list is being made or read from it
 * on first request, and they stand while the same list object keeps its length. Bar placement
 * takes the smallest x step of the visible series, divides it among the visible bar series and
 * maps the result to pixels. calculateRegions() drives that last part and leaves its results in
 * the points themselves and in `regions`.
 */
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"

using namespace Qt::Literals::StringLiterals;

namespace charts {

// Expects the point to be in the list already, which therefore is not empty. As a filled gap holds
// the carried value itself, a run of gaps filled in order repeats the last real one: 5, absent,
// absent becomes 5, 5, 5. Index 0 has nothing before it and takes 0.
void CartesianSeriesRenderer::calculateEmptyPointValue(int index, CartesianChartPoint& point) {
    const PointList& points = *dataPoints;
    const size_t n = points.size();
    // The point itself is the last entry; the one before it gives the value to carry on.
    const CartesianChartPoint& previous = n >= 2 ? points[n - 2] : points[n - 1];
    const ChartValue carried = index > 0 ? previous.y : ChartValue(0);
    point.y = carried;
    point.isGap = true;
    // A bar gap is hidden, while for other kinds the visibility is left as it was and only `isGap`
    // tells the point apart.
    if (isBar()) {
        PointExtras& extras = point.editExtras();
        extras.open = Num(0);
        extras.close = Num(0);
        point.isVisible = false;
    }
}

// Compares the raw x, y and extra value only; differences in regions, locations or the gap flag do
// not count as a change.
bool CartesianSeriesRenderer::findChangesInPoint(const CartesianChartPoint& point,
                                                 const CartesianChartPoint& oldPoint) const {
    return !(point.x == oldPoint.x) || !(point.y == oldPoint.y) ||
           !(point.extras().extraValue == oldPoint.extras().extraValue);
}

// isBar() searches this text for "bar", and calculateRegions() then casts the renderer to
// BarSeriesRenderer, so no other kind may have a tag containing that word.
QString BarSeriesRenderer::typeTag() const {
    return u"bar"_s;
}

QString SplineSeriesRenderer::typeTag() const {
    return u"spline"_s;
}

} // namespace charts

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace charts {

// A series is listed when the same object hangs on both a horizontal and a vertical axis, so it
// works whichever of the two carries the x values. The order of the result matters:
// calculateSideBySideInfo() numbers the bars by it. An unset `visible` counts as not visible.
std::vector<CartesianSeriesRenderer*> findRectSeriesCollection(const KuCartesianChart& chart) {
    std::vector<CartesianSeriesRenderer*> out;
    const ChartAxisPanel& panel = *chart.chartAxis;
    for (ChartAxis* h : panel.horizontalAxes)
        for (CartesianSeriesRenderer* r : h->seriesRenderers)
            for (ChartAxis* v : panel.verticalAxes)
                for (CartesianSeriesRenderer* s : v->seriesRenderers)
                    if (s == r && r->isBar() && r->visible == true) out.push_back(s);
    return out;
}

// The point list is compared by address and length, not by its values, so a value changed in place
// does not show here.
bool CartesianSeriesRenderer::PaintedLook::operator==(const PaintedLook& o) const {
    const auto same = [](const PixelMapping::Scale& a, const PixelMapping::Scale& b) {
        return a.known == b.known && a.inversed == b.inversed && a.usable == b.usable && a.minimum == b.minimum &&
               a.delta == b.delta;
    };
    return same(x, o.x) && same(y, o.y) && xMaximum == o.xMaximum && transposed == o.transposed && clip == o.clip &&
           light == o.light && points == o.points && count == o.count;
}

CartesianSeriesRenderer::PaintedLook CartesianSeriesRenderer::lookOf(const KuCartesianChart& chart) const {
    const KuCartesianChartState& state = *chart.chartState;
    return {.x = PixelMapping::Scale(xAxis.get()),
            .y = PixelMapping::Scale(yAxis.get()),
            .xMaximum = xAxis && xAxis->visibleRange ? xAxis->visibleRange->maximum.toDouble() : 0,
            .transposed = chart.transposed,
            .clip = chart.chartAxis->seriesClipRect,
            .light = state.chartTheme && state.chartTheme->brightness == kit::Brightness::light,
            .points = dataPoints.get(),
            .count = dataPoints ? dataPoints->size() : 0};
}

namespace {

double xOf(const CartesianChartPoint& p) {
    return p.xValue ? p.xValue->toDouble() : std::nan("");
}

// The processed y value comes first, then the raw y if it is a number; NaN stands for neither.
double yOf(const CartesianChartPoint& p) {
    return p.yValue ? p.yValue->toDouble() : (p.y.isNum() ? p.y.num().toDouble() : std::nan(""));
}

// The step starts at infinity, not at the struct's default 0, so that the first real step wins the
// std::min.
CartesianSeriesRenderer::XOrder emptyOrder() {
    CartesianSeriesRenderer::XOrder o;
    o.smallestStep = std::numeric_limits<double>::infinity();
    return o;
}

} // namespace

// Ownership is compared without locking. The weak reference keeps the control block allocated, so
// a later list cannot be mistaken for one that is gone; the expired() test rules out an empty
// reference matching a null list.
bool CartesianSeriesRenderer::isCurrentList(const std::weak_ptr<const PointList>& list, size_t size) const {
    // The same list object with the same length: a processing makes a new list, so its values are those seen.
    return !list.owner_before(dataPoints) && !dataPoints.owner_before(list) && !list.expired() &&
           size == dataPoints->size();
}

// Takes the points in list order, with `previous` carried between calls. The x values 1, 3, none,
// 4 give valued 3, first 1 and smallestStep 1, with `ascending` false because of the missing one
// but `valuedAscending` still true. Equal neighbours keep the order and add no step.
void CartesianSeriesRenderer::addToOrder(XOrder& o, double& previous, const CartesianChartPoint& p) {
    if (!p.xValue) {
        o.ascending = false;
        return;
    }
    const double x = p.xValue->toDouble();
    if (o.valued++ == 0) {
        o.first = x;
        if (std::isnan(x)) o.ascending = false;
    } else if (!(x >= previous)) {
        o.ascending = o.valuedAscending = false;
    } else if (x != previous) {
        o.smallestStep = std::min(o.smallestStep, x - previous);
    }
    previous = x;
}

const CartesianSeriesRenderer::XOrder& CartesianSeriesRenderer::xOrder() const {
    if (isCurrentList(xOrderList_, xOrderSize_)) return xOrder_;
    XOrder o = emptyOrder();
    double previous = 0;
    for (const CartesianChartPoint& p : *dataPoints)
        addToOrder(o, previous, p);
    xOrder_ = o;
    xOrderList_ = dataPoints;
    xOrderSize_ = dataPoints->size();
    return xOrder_;
}

// A fresh reading raises the version, so a caller that compares versions should call this first
// and pointValuesVersion() afterwards.
const CartesianSeriesRenderer::PointValues& CartesianSeriesRenderer::pointValues() const {
    if (isCurrentList(valuesList_, valuesSize_)) return values_;
    ++valuesVersion_;
    values_.reset(dataPoints->size());
    for (const CartesianChartPoint& p : *dataPoints)
        values_.add(p);
    valuesList_ = dataPoints;
    valuesSize_ = dataPoints->size();
    return values_;
}

// Clearing keeps the vectors' capacity, so a list of similar size is taken without allocating
// again.
void CartesianSeriesRenderer::PointValues::reset(size_t count) {
    xs.clear();
    ys.clear();
    xs.reserve(count);
    ys.reserve(count);
}

void CartesianSeriesRenderer::PointValues::add(const CartesianChartPoint& point) {
    xs.push_back(xOf(point));
    ys.push_back(yOf(point));
}

// Dropping `valuesList_` keeps half-gathered values from passing as current. The order is gathered
// apart in `making_`, so `xOrder_` remains usable for the old list until finishPointValues().
void CartesianSeriesRenderer::startPointValues(size_t count) {
    ++valuesVersion_;
    values_.reset(count);
    valuesList_.reset();
    making_ = emptyOrder();
    makingPrevious_ = 0;
}

void CartesianSeriesRenderer::addPointValues(const CartesianChartPoint& point) {
    values_.add(point);
    addToOrder(making_, makingPrevious_, point);
}

// Needed when values change in place, since neither the list object nor its length would reveal
// it. The version is not raised here but at the next pointValues() call.
void CartesianSeriesRenderer::forgetPointValues() {
    valuesList_.reset();
    xOrderList_.reset();
}

// `dataPoints` must already be the finished list. If the counts differ, nothing is adopted and the
// next pointValues() reads the points itself.
void CartesianSeriesRenderer::finishPointValues() {
    // Only a list told of point by point is taken as it is.
    if (values_.xs.size() != dataPoints->size()) return;
    valuesList_ = dataPoints;
    valuesSize_ = dataPoints->size();
    xOrder_ = making_;
    xOrderList_ = dataPoints;
    xOrderSize_ = dataPoints->size();
}

// Only an unnamed axis or the primary x axis is measured; for another one no series contributes
// and the result is 1. Within that, all visible series count together, so the closest pair of any
// one series sets the bar width for all.
Num calculateMinPointsDelta(const ChartAxis& axis, const std::vector<RendererRef>& renderers) {
    double m = std::numeric_limits<double>::max();
    for (const RendererRef& r : renderers) {
        if (r->visible != true || (axis.name && axis.name != u"primaryXAxis"_s)) continue;
        // Ascending x values, the usual case, give their distances in one pass, kept for the list; others are
        // sorted first.
        const CartesianSeriesRenderer::XOrder& order = r->xOrder();
        const size_t count = order.valued;
        const double first = order.first;
        const bool ascending = order.valuedAscending;
        // A series without a step has infinity here, which leaves `m` untouched.
        if (ascending) m = std::min(m, order.smallestStep);
        // A lone point has no neighbour, so its distance to the start of the range stands in: x 5
        // with a minimum of 2 gives 3.
        if (count == 1) {
            const double start =
                r->minimumX ? r->minimumX->toDouble() : (axis.visibleRange ? axis.visibleRange->minimum.toDouble() : 0);
            const double d = first - start;
            if (d != 0) m = std::min(m, d);
        }
        if (ascending) continue;
        std::vector<double> xs;
        xs.reserve(count);
        for (const CartesianChartPoint& p : *r->dataPoints)
            if (p.xValue) xs.push_back(p.xValue->toDouble());
        // Sorting makes the nearest values neighbours: 4, 1, 3 becomes 1, 3, 4 with steps 2 and 1,
        // hence 1.
        std::sort(xs.begin(), xs.end());
        for (size_t j = 1; j < xs.size(); ++j) {
            const double d = xs[j] - xs[j - 1];
            if (d != 0) m = std::min(m, d);
        }
    }
    return m == std::numeric_limits<double>::max() ? Num(1) : Num(m);
}

// Also renumbers all visible bar series, not just `renderer`. With two series, a step of 1, width
// 0.8 and spacing 0.2, the first has a = -0.5 and b = 0, scaled to -0.4 and 0; g is 0.04, so it
// spans -0.36 to -0.04. The second mirrors it from 0.04 to 0.36.
VisibleRange calculateSideBySideInfo(BarSeriesRenderer& renderer, const KuCartesianChart& chart) {
    const std::vector<CartesianSeriesRenderer*> rects = findRectSeriesCollection(chart);
    int counter = 0;
    for (CartesianSeriesRenderer* r : rects)
        if (auto* bar = dynamic_cast<BarSeriesRenderer*>(r)) {
            bar->sideBySidePosition = counter++;
            bar->sideBySideCount = static_cast<int>(rects.size());
        }
    const auto* series = dynamic_cast<const BarSeries*>(renderer.series.get());
    const double s = series ? series->spacing : 0;
    const double w = renderer.series->width;
    const double d =
        renderer.xAxis ? calculateMinPointsDelta(*renderer.xAxis, chart.chartState->seriesRenderers).toDouble() : 1;
    // Avoids dividing by zero for a renderer that was never counted among the visible bars.
    const int n = std::max(1, renderer.sideBySideCount);
    const double a = static_cast<double>(renderer.sideBySidePosition) / n - 0.5;
    const double b = a + 1.0 / n;
    const double a2 = a * (d * w), b2 = b * (d * w);
    const double g = s * (b2 - a2) / 2;
    VisibleRange range(Num(a2 + g), Num(b2 - g));
    range.delta = range.maximum - range.minimum;
    return range;
}

// Handles points from `from` up to but not including `to`, which must not exceed the list's
// length. A region already present is kept, but a tooltip entry is appended on every call, so
// going over a range twice without resetting `regions` doubles its entries.
void XyDataSeriesRenderer::calculateRegions(const KuCartesianChart& c, int seriesIndex, size_t from, size_t to) {
    chart = &c;
    // The kind is a text: read once, not at every paint of a large series.
    if (!isRectSeries) isRectSeries = isBar();
    if (visible != true) return;
    // Holds a mapping only when called outside a paint; during one, the shared `paintMapping` is
    // used.
    std::optional<PixelMapping> own;
    const PixelMapping& mapping = paintMapping ? *paintMapping : own.emplace(*this, c);
    const bool tooltips = c.tooltipBehavior()->enable;
    PointList& points = *dataPoints;
    std::optional<BarPlacement> placement;
    if (*isRectSeries) placement = barPlacement(c);
    for (size_t j = from; j < to; ++j) {
        CartesianChartPoint& point = points[j];
        if (!point.region) {
            if (placement)
                placeBar(point, *placement, mapping);
            else
                calculatePathSeriesRegion(point, static_cast<int>(j), mapping);
        }
        if (tooltips) calculateTooltipRegion(point, seriesIndex);
    }
}

// The cast is unchecked, so this may be called for bar series only. Outside a paint that has set
// `paintSideBySide`, the extent is worked out across the whole chart.
XyDataSeriesRenderer::BarPlacement XyDataSeriesRenderer::barPlacement(const KuCartesianChart& c) {
    auto& bar = static_cast<BarSeriesRenderer&>(*this);
    // Bars grow from 0 unless the visible range starts above it: a range of 10 to 50 gives base
    // 10, one of -5 to 20 gives 0.
    const double minimum = yAxis && yAxis->visibleRange ? yAxis->visibleRange->minimum.toDouble() : 0;
    return {.side = bar.paintSideBySide ? *bar.paintSideBySide : calculateSideBySideInfo(bar, c),
            .base = minimum > 0 ? yAxis->visibleRange->minimum : Num(0),
            .inversed = yAxis && yAxis->isInversed,
            .transposed = c.transposed};
}

// The side extent is added to the point's x: x 3 with -0.36 to -0.04 covers 2.64 to 2.96. A point
// without an x value gets neither region nor location.
void XyDataSeriesRenderer::placeBar(CartesianChartPoint& point, const BarPlacement& placement,
                                    const PixelMapping& mapping) {
    if (!point.xValue) return;
    const VisibleRange& side = placement.side;
    const kit::Rect r =
        mapping.rectangle(*point.xValue + side.minimum, point.yValue, *point.xValue + side.maximum, placement.base);
    point.region = r;
    const bool negative = point.yValue && std::signbit(point.yValue->toDouble());
    // The location is the middle of the bar's value end. A negative value or an inversed axis
    // moves it to the opposite edge, and both together cancel out.
    const bool flip = negative != placement.inversed;
    if (placement.transposed)
        point.location = flip ? ChartLocation{r.left, r.center().dy} : ChartLocation{r.right, r.center().dy};
    else
        point.location = flip ? ChartLocation{r.center().dx, r.bottom} : ChartLocation{r.center().dx, r.top};
}

void XyDataSeriesRenderer::calculatePathSeriesRegion(CartesianChartPoint& point, int pointIndex,
                                                     const PixelMapping& mapping) {
    // Signed, so that `count - 2` goes below zero for a short list instead of wrapping round. The
    // last point starts no piece and so takes no control points.
    const int count = static_cast<int>(dataPoints->size());
    if (pointIndex <= count - 2 && static_cast<size_t>(pointIndex) < segmentControlPoints.size() &&
        segmentControlPoints[static_cast<size_t>(pointIndex)].size() >= 2) {
        const auto& pair = segmentControlPoints[static_cast<size_t>(pointIndex)];
        point.startControlLocation = mapping.point(Num(pair[0].dx), Num(pair[0].dy));
        point.endControlLocation = mapping.point(Num(pair[1].dx), Num(pair[1].dy));
    }
    const ChartLocation p = mapping.point(point.xValue, point.yValue);
    // A point has no area of its own, so it gets a 16 by 16 square around it: a point at 100, 50
    // covers 92, 42 to 108, 58.
    point.region = kit::Rect::fromLTWH(p.x - 8, p.y - 8, 16, 16);
    point.location = p;
}

// Relies on calculateRegions() having set `isRectSeries`. Gaps, dropped points and points without
// a region get no entry, so entries do not match point indices.
void XyDataSeriesRenderer::calculateTooltipRegion(const CartesianChartPoint& point, int seriesIndex) {
    if (point.isGap || point.isDrop || !regions || !point.region) return;
    TooltipRegion entry;
    entry.region = *point.region;
    entry.anchor = *isRectSeries ? kit::Offset{point.region->center().dx, point.region->top} : point.region->center();
    // Points into the list itself, so the entry is valid only while the list lives and its
    // elements are not moved.
    entry.point = &point;
    entry.xText = xAxis && xAxis->isCategory()
                      ? point.x.textForm()
                      : (point.xValue ? getLabelValue(*point.xValue, xAxis.get(), 3) : QString());
    entry.yText = point.yValue ? point.yValue->textForm() : u"null"_s;
    entry.seriesName = series->name ? *series->name : u"series "_s + QString::number(seriesIndex);
    entry.last = u"false"_s;
    regions->push_back(std::move(entry));
}

} // namespace charts
