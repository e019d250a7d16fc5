/*
 * Works out which stretch of values an axis covers and how far apart its labels stand.
 * findAxisMinMax first runs over a series' points in order, setting their plotted values and
 * widening the extremes kept on the series renderer. calculateRangeAndInterval then merges the
 * extremes of the visible series, builds actualRange, pads it and derives visibleRange from it by
 * the zoom. The steps hand their results on through these members, so their order matters. Numeric
 * axes look for a round interval and may have fixed ends, while category axes plot each point at
 * the index of its text in a shared list.
 */
#include "charts/chart/axis/ChartAxis.h"

#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"

#include <algorithm>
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

// Lifts a negative remainder by the divisor's size: -7 modulo 5 has remainder -2 and gives 3. An
// integer divisor of zero goes to fmod, which yields NaN, where the integer operator would be
// undefined.
Num numMod(Num v, Num i) {
    if (v.isInt() && i.isInt() && i.toInt() != 0) {
        const std::int64_t r = v.toInt() % i.toInt();
        return Num(r < 0 ? r + std::abs(i.toInt()) : r);
    }
    double r = std::fmod(v.toDouble(), i.toDouble());
    if (r < 0) r += std::abs(i.toDouble());
    return Num(r);
}

Num numRem(Num v, Num i) {
    if (v.isInt() && i.isInt() && i.toInt() != 0) return Num(v.toInt() % i.toInt());
    return Num(std::fmod(v.toDouble(), i.toDouble()));
}

namespace {

Num floorNum(Num v) {
    return v.isInt() ? v : Num(static_cast<std::int64_t>(std::floor(v.toDouble())));
}

// The result is an integer Num, so a count of intervals carries no fraction into the product that
// becomes the range end.
Num ceilNum(Num v) {
    return v.isInt() ? v : Num(static_cast<std::int64_t>(std::ceil(v.toDouble())));
}

} // namespace

// startRange comes first because the later steps read the chart and the size it stores. Labels
// come last, as they need the padded and zoomed range. Any purpose at all leaves them out,
// whatever its text.
void ChartAxis::calculateRangeAndInterval(const KuCartesianChart& c, const std::optional<QString>& purpose) {
    startRange(c);
    calculateRange();
    // Without series extremes a category axis keeps its earlier range as it stands: padding it again would widen
    // it at every layout.
    if (!calculateActualRange()) return;
    applyRangePadding();
    if (!purpose) generateVisibleLabels();
}

// A plot 500 wide wants 500 * 0.533 * 3 / 100 = 7.995 intervals, and one 300 high wants 9. The
// count is kept as a fraction but never falls below 1, so dividing by it cannot inflate the
// interval beyond the whole span.
Num ChartAxis::desiredIntervalCount(kit::Size size) const {
    const bool horizontal = orientation == AxisOrientation::horizontal;
    const double count = (horizontal ? size.width : size.height) * (horizontal ? 0.533 : 1) * 3 / 100;
    return count < 1 ? Num(1) : Num(count);
}

// Tries 10, 5, 2 and 1 times the power of ten below the raw interval and keeps the smallest that
// does not exceed the wanted count. With a delta of 100 and 9 wanted, the raw value is 11.1 and
// the base 10; steps of 100, 50 and 20 give 1, 2 and 5 intervals, but 10 would give 10, so the
// result is 20.
Num ChartAxis::calculateNumericNiceInterval(Num delta, kit::Size size) const {
    const Num d = desiredIntervalCount(size);
    Num nice = delta / d;
    Num base(0);
    // A zero raw interval has no finite logarithm, so the base then stays 0.
    if (nice.toDouble() != 0) {
        const double exponent = std::floor(std::log10(nice.toDouble()));
        // Powers from 1 upwards are rounded to an integer Num, which keeps pow's rounding error
        // out of the interval.
        base = exponent >= 0 ? Num(static_cast<std::int64_t>(std::llround(std::pow(10.0, exponent))))
                             : Num(std::pow(10.0, exponent));
    }
    for (int multiplier : {10, 5, 2, 1}) {
        const Num current = base * Num(multiplier);
        if (d < delta / current) break;
        nice = current;
    }
    return nice;
}

// The value axis is the vertical one, or the horizontal one in a transposed chart. The choice
// rests on orientation alone, not on whether the axis is numeric or category.
ChartRangePadding ChartAxis::calculateRangePadding() const {
    const bool transposed = chart && chart->transposed;
    const bool valueAxis =
        transposed ? orientation == AxisOrientation::horizontal : orientation == AxisOrientation::vertical;
    return valueAxis ? ChartRangePadding::normal : ChartRangePadding::none;
}

void ChartAxis::applyPadding(Num minimum, Num maximum, Num interval) {
    if (calculateRangePadding() == ChartRangePadding::normal)
        findNormalRange(minimum, maximum, interval);
    else
        updateActualRange(minimum, maximum, interval);
    actualRange->delta = actualRange->maximum - actualRange->minimum;
}

// Widens the range by about a twentieth and moves both ends outwards to multiples of the interval.
// For 10 to 95 with interval 20, start becomes 0 and end goes from 99.25 to 119.25 and then to
// 120.
void ChartAxis::findNormalRange(Num minimum, Num maximum, Num interval) {
    Num start(0);
    if (minimum < Num(0)) {
        start = minimum + minimum / Num(20);
        // A start that lies within 36.5 percent of an interval above the next grid line gets one
        // more interval of room. With interval 5, -14 is only 1 above -15, so it ends at -20,
        // while -12.6 ends at -15.
        if (Num(0.365) * interval >= interval + numRem(start, interval)) start = start - interval;
        if (numRem(start, interval) < Num(0)) start = start - interval - numRem(start, interval);
        // The step lands on a multiple of the interval up to rounding (-12.6 gives -15.000000000000002); the labels
        // count from it, so it is put on the grid exactly.
        if (!start.isInt() && interval.toDouble() > 0) {
            const double steps = std::round(start.toDouble() / interval.toDouble());
            if (std::abs(steps * interval.toDouble() - start.toDouble()) <= 1e-9 * std::abs(interval.toDouble()))
                start = Num(steps * interval.toDouble());
        }
        // With the minimum set to zero, the padding of the upper end below is a twentieth of the
        // maximum alone and not of the whole span.
        minimum = Num(0);
    } else {
        // Values that all lie close together, the minimum at least five sixths of the maximum, do
        // not start at zero: 90 to 100 starts at 85, and interval 2 then lowers that to 84.
        start = minimum < Num(0.8333333333333334) * maximum ? Num(0) : minimum - (maximum - minimum) / Num(2);
        if (numMod(start, interval) > Num(0)) start = start - numMod(start, interval);
    }
    Num end = maximum > Num(0) ? maximum + (maximum - minimum) / Num(20) : maximum - (maximum - minimum) / Num(20);
    // The upper end gets the same extra room when it comes within 36.5 percent of an interval of
    // the next multiple.
    if (interval - numMod(end, interval) <= Num(0.365) * interval) end = end + interval;
    if (numMod(end, interval) > Num(0)) end = end + interval - numMod(end, interval);
    // A start at zero has often changed the span, so the interval is chosen again for it. The end
    // must then be raised to a multiple of the new interval, as it was aligned to the old one.
    if (start == Num(0)) {
        interval = calculateNumericNiceInterval(end - start, intervalSize());
        end = ceilNum(end / interval) * interval;
    }
    updateActualRange(start, end, interval);
}

void ChartAxis::updateActualRange(Num start, Num end, Num interval) {
    VisibleRange r(start, end);
    r.minimum = start;
    r.maximum = end;
    r.delta = end - start;
    r.interval = interval;
    actualRange = r;
}

// Starts from a fresh copy of actualRange, so zooming never narrows an already zoomed range. A
// zoomed axis kept in the chart state under the same name overrides this axis' own factor and
// position.
void ChartAxis::calculateVisibleRange() {
    VisibleRange v(actualRange->minimum, actualRange->maximum);
    v.delta = actualRange->delta;
    v.interval = actualRange->interval;
    visibleRange = v;
    if (chart && chart->chartState) {
        for (const AxisRef& zoomed : chart->chartState->zoomedAxes)
            if (zoomed->name == name) {
                zoomFactor = zoomed->zoomFactor;
                zoomPosition = zoomed->zoomPosition;
                break;
            }
    }
    if (zoomFactor >= 1 && zoomPosition <= 0) return;
    // needCalculateYrange reads this flag, so a numeric axis ranged later can fit itself to the
    // zoomed part.
    if (chart && chart->chartState) chart->chartState->zoomProgress = true;
    calculateZoomRange();
    // A numeric axis gets a finer interval for the shorter span; a category axis keeps the
    // interval of its full range.
    if (!isCategory()) visibleRange->interval = calculateInterval();
}

// Position and factor are fractions of the full span. The window is shifted, not cut, when it runs
// past the end: on 0 to 100, position 0.6 with factor 0.5 gives 60 to 110, which becomes 50 to
// 100.
void ChartAxis::calculateZoomRange() {
    zoomFactor = std::clamp(zoomFactor, 0.0, 1.0);
    zoomPosition = std::clamp(zoomPosition, 0.0, 1.0);
    VisibleRange& v = *visibleRange;
    const double minimum = v.minimum.toDouble(), maximum = v.maximum.toDouble();
    const double delta = v.delta ? v.delta->toDouble() : maximum - minimum;
    double start = minimum + zoomPosition * delta;
    double end = start + zoomFactor * delta;
    if (start < minimum) {
        end += minimum - start;
        start = minimum;
    }
    if (end > maximum) {
        start -= end - maximum;
        end = maximum;
    }
    v.minimum = Num(start);
    v.maximum = Num(end);
    v.delta = Num(end - start);
}

// The old extremes are dropped first so that a series now hidden no longer counts. They stay empty
// when no series qualifies, which each axis kind handles in calculateActualRange.
void ChartAxis::calculateRange() {
    seriesMinimum.reset();
    seriesMaximum.reset();
    const bool transposed = chart && chart->transposed;
    for (CartesianSeriesRenderer* r : seriesRenderers) {
        if (r->visible != true || !r->minimumX || !r->maximumX || !r->minimumY || !r->maximumY) continue;
        const bool isX = r->xAxis.get() == this, isY = r->yAxis.get() == this;
        // In a transposed chart the y values run horizontally and the x values vertically, so the
        // pair of extremes is chosen by direction.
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

namespace {

// Each extreme starts at the first value there is and is then widened in place, as minNum and maxNum would: a NaN
// extreme stays, a NaN value takes over, and an equal value leaves the extreme as it is. Inline, as this runs
// twice at every point.
[[gnu::always_inline]] inline void widen(std::optional<Num>& low, std::optional<Num>& high,
                                         const std::optional<Num>& value) {
    if (!value) return;
    const Num v = *value;
    // Comparisons with NaN are false, so it has to be tested for on its own to take over an
    // extreme.
    const bool nan = v.isNaN();
    if (!low)
        low = v;
    else if (!low->isNaN() && (nan || v < *low))
        *low = v;
    if (!high)
        high = v;
    else if (!high->isNaN() && (nan || *high < v))
        *high = v;
}

} // namespace

void ChartAxis::widenExtremes(CartesianSeriesRenderer& r, const CartesianChartPoint& p, int index, int count) {
    widen(r.minimumX, r.maximumX, p.xValue);
    widen(r.minimumY, r.maximumY, p.yValue);
    // At the last point, extremes that are still empty become 0 and 5. calculateRange skips a
    // series lacking any of the four, so one without y values would otherwise not count on its x
    // axis either.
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
    takeSettings(p.crossesAt, p.edgeLabelPlacement, p.isInversed, p.placeLabelsNearAxisLine, std::move(p.title));
    axisLine = p.axisLine;
    majorTickLines = p.majorTickLines;
}

void NumericAxis::findAxisMinMax(CartesianSeriesRenderer& renderer, CartesianChartPoint& point, int index, int count,
                                 bool, bool) {
    // Anything but a number clears the plotted value, so a value from an earlier layout cannot
    // linger on the point.
    point.xValue = point.x.isNum() ? std::optional<Num>(point.x.num()) : std::nullopt;
    point.yValue = point.y.isNum() ? std::optional<Num>(point.y.num()) : std::nullopt;
    widenExtremes(renderer, point, index, count);
}

void NumericAxis::startRange(const KuCartesianChart& c) {
    chart = &c;
    availableSize = c.chartState->chartContainerRect.size();
}

// Falls back to 0 to 5 without series extremes; fixed ends take precedence over both.
bool NumericAxis::calculateActualRange() {
    if (!seriesMinimum) seriesMinimum = Num(0);
    if (!seriesMaximum) seriesMaximum = Num(5);
    VisibleRange range(minimum ? Num(*minimum) : *seriesMinimum, maximum ? Num(*maximum) : *seriesMaximum);
    if (needCalculateYrange()) range = calculateYRangeOnZoomX(range);
    // Equal ends would leave a span of zero and no usable interval, so 5 to 5 becomes 5 to 6.
    if (range.minimum == range.maximum) range.maximum = range.maximum + Num(1);
    range.delta = range.maximum - range.minimum;
    range.interval = calculateNumericNiceInterval(*range.delta, availableSize);
    actualRange = range;
    return true;
}

// With both ends fixed there is nothing to pad; the visible range must still be derived.
void NumericAxis::applyRangePadding() {
    if (!minimum || !maximum) applyPadding(actualRange->minimum, actualRange->maximum, *actualRange->interval);
    calculateVisibleRange();
}

// Puts the fixed ends back in place of padded ones, while the interval chosen during padding
// stays.
void NumericAxis::updateActualRange(Num start, Num end, Num interval) {
    ChartAxis::updateActualRange(minimum ? Num(*minimum) : start, maximum ? Num(*maximum) : end, interval);
}

Num NumericAxis::calculateInterval() {
    return calculateNumericNiceInterval(*visibleRange->delta, availableSize);
}

// True only while the chart is zoomed along the x values alone and at least one end of this value
// axis is free to follow the points in view.
bool NumericAxis::needCalculateYrange() const {
    if (!chart || !chart->chartState) return false;
    const KuCartesianChartState& s = *chart->chartState;
    if (!(s.zoomedState == true || s.zoomProgress)) return false;
    if (minimum && maximum) return false;
    const ZoomMode mode = chart->zoomPanBehavior()->zoomMode;
    return chart->transposed ? orientation == AxisOrientation::horizontal && mode == ZoomMode::y
                             : orientation == AxisOrientation::vertical && mode == ZoomMode::x;
}

// Takes the y extremes of just those points whose x lies in the visible x range, both ends
// included. An end without a fixed value or such a point keeps the one passed in.
VisibleRange NumericAxis::calculateYRangeOnZoomX(const VisibleRange& range) {
    std::optional<Num> low, high;
    const std::vector<CartesianSeriesRenderer*> renderers = seriesRenderers;
    for (CartesianSeriesRenderer* r : renderers) {
        if (!r->xAxis) continue;
        // The x axis is ranged first, since its visible range may still be that of the previous
        // layout.
        r->xAxis->calculateRangeAndInterval(*chart);
        if (r->yAxis.get() != this || !r->xAxis->visibleRange || r->visible != true) continue;
        const VisibleRange& xr = *r->xAxis->visibleRange;
        for (const CartesianChartPoint& p : *r->dataPoints) {
            if (!p.xValue || !p.yValue || *p.xValue < xr.minimum || *p.xValue > xr.maximum) continue;
            low = low ? minNum(*low, *p.yValue) : *p.yValue;
            high = high ? maxNum(*high, *p.yValue) : *p.yValue;
        }
    }
    return VisibleRange(minimum ? Num(*minimum) : low.value_or(range.minimum),
                        maximum ? Num(*maximum) : high.value_or(range.maximum));
}

CategoryAxis::CategoryAxis(Props p) {
    takeSettings(p.crossesAt, p.edgeLabelPlacement, p.isInversed, p.placeLabelsNearAxisLine, std::move(p.title));
    labelIntersectAction = p.labelIntersectAction;
    majorGridLines = p.majorGridLines;
}

void ChartAxis::takeSettings(std::optional<double> cross, EdgeLabelPlacement edge, bool inversed, bool nearLine,
                             std::shared_ptr<const AxisTitle> axisTitle) {
    crossesAt = cross;
    edgeLabelPlacement = edge;
    isInversed = inversed;
    placeLabelsNearAxisLine = nearLine;
    title = std::move(axisTitle);
}

// Plots a point at the index of its text, adding new texts at the end: "A", "B", "A" become 0, 1,
// 0. The points of a series must come in order, as index 0 reserves room and the last index
// records the pass.
void CategoryAxis::findAxisMinMax(CartesianSeriesRenderer& renderer, CartesianChartPoint& point, int index, int count,
                                  bool, bool) {
    // The first series makes room for its texts once; later ones mostly meet texts already there.
    if (index == 0 && labels_.empty()) {
        labelIndex_.reserve(count);
        labels_.reserve(static_cast<size_t>(count));
    }
    // A text category is read in place; numbers and empty values take their text forms.
    const QString formed = point.x.isText() ? QString() : point.x.textForm();
    const QString& text = point.x.isText() ? point.x.text() : formed;
    qsizetype position = -1;
    // Series over the same categories meet each text at the place an earlier one put it: no hash look-up then.
    const size_t distinct = std::min(labels_.size(), firstPadded_);
    if (index >= 0 && static_cast<size_t>(index) < distinct && labels_[static_cast<size_t>(index)] == text) {
        position = index;
    } else {
        // A new text enters the list before the table takes its slot: the copy's atomic count then waits on no
        // write to the table, which is far from the caches.
        const TextIndex::Slot slot = labelIndex_.slotFor(text, labels_);
        position = slot.position;
        if (position < 0) {
            position = static_cast<qsizetype>(labels_.size());
            labels_.push_back(text);
            labelIndex_.record(slot, position);
        }
    }
    point.xValue = Num(static_cast<std::int64_t>(position));
    point.yValue = point.y.isNum() ? std::optional<Num>(point.y.num()) : std::nullopt;
    widenExtremes(renderer, point, index, count);
    // The text count after the pass lets keepTextsOf tell whether later series added any.
    if (index == count - 1) passes_.emplace_back(&renderer, labels_.size());
}

// The list, its index, the padding mark and the passes describe the same texts and must be reset
// together.
void CategoryAxis::clearLabels() {
    labels_.clear();
    labelIndex_.clear();
    firstPadded_ = std::numeric_limits<size_t>::max();
    passes_.clear();
}

// Counts the leading series that match the recorded passes. If three passes each ended at 3 texts
// and only the first and third series remain, 1 is returned and the texts stay. Had the second
// pass raised the count to 4, all would be cleared.
size_t CategoryAxis::keepTextsOf(const std::vector<const CartesianSeriesRenderer*>& series) {
    size_t kept = 0;
    while (kept < series.size() && kept < passes_.size() && passes_[kept].first == series[kept])
        ++kept;
    const bool stand = kept > 0 && firstPadded_ == std::numeric_limits<size_t>::max() &&
                       passes_.back().second == labels_.size() && passes_[kept - 1].second == labels_.size();
    if (!stand) {
        clearLabels();
        return 0;
    }
    // Passes of the dropped series go too, so that gathering can go on right after the kept ones.
    passes_.resize(kept);
    return kept;
}

void CategoryAxis::startRange(const KuCartesianChart& c) {
    chart = &c;
    rect = c.chartState->chartContainerRect;
}

bool CategoryAxis::calculateActualRange() {
    if (!seriesMinimum || !seriesMaximum) return false;
    VisibleRange range(*seriesMinimum, *seriesMaximum);
    for (CartesianSeriesRenderer* r : seriesRenderers) {
        const Num lastIndex(static_cast<std::int64_t>(r->dataPoints->size()) - 1);
        if (!(range.maximum > lastIndex)) continue;
        firstPadded_ = std::min(firstPadded_, labels_.size());
        // Starts behind the existing texts: with 3 texts and a range maximum of 5, it adds "3",
        // "4" and "5".
        for (std::int64_t v = static_cast<std::int64_t>(labels_.size()); Num(v) <= range.maximum; ++v) {
            const QString text = QString::number(v);
            labelIndex_.insert(text, static_cast<qsizetype>(labels_.size()), labels_);
            labels_.push_back(text);
        }
    }
    range.delta = range.maximum - range.minimum;
    actualRange = range;
    // actualRange must be stored before this call, which reads its delta.
    actualRange->interval = calculateInterval();
    return true;
}

// Adds half a category at both ends, so that 0 to 4 becomes -0.5 to 4.5 and five categories get a
// full unit each.
void CategoryAxis::applyRangePadding() {
    VisibleRange& r = *actualRange;
    r.minimum = r.minimum - Num(0.5);
    r.maximum = r.maximum + Num(0.5);
    r.delta = r.maximum - r.minimum;
    applyPadding(r.minimum, r.maximum, *r.interval);
    calculateVisibleRange();
}

// Rounds down to whole categories, at least 1: a span of 30 with 7.995 wanted intervals gives 3,
// and a span of 5 gives 1. One of the two ranges must be set, with its delta.
Num CategoryAxis::calculateInterval() {
    const VisibleRange& r = visibleRange && !actualRange ? *visibleRange : *actualRange;
    const Num interval = floorNum(*r.delta / desiredIntervalCount(rect.size()));
    return interval < Num(1) ? Num(1) : interval;
}

} // namespace charts
