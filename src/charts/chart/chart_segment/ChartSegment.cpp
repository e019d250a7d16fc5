/*
 * Builds the bar and spline pieces of a series and paints them at a given moment of their
 * animation. A renderer's addSegment takes a segment, binds it, gives it geometry and paints, and
 * appends it to the renderer's list; painting later works out the shape for that moment. The shape
 * lies between the place known from the earlier renderer or old segments and the new place,
 * weighted by animationValue, with 1 as the end. Segments hold unowned pointers to their renderer
 * and the earlier one, so both must outlive the painting. Lines with gaps are cut into dashes
 * along their path before they are stroked.
 */
#include "charts/chart/chart_segment/ChartSegment.h"

#include "charts/chart/axis/CartesianAxisRenderer.h"
#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "charts/chart/utils/RasterPixels.h"

#include <array>
#include <cmath>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace charts {

namespace {

kit::Paint strokeOf(kit::Color color, double width) {
    return {.color = color, .style = kit::PaintingStyle::stroke, .strokeWidth = width};
}

// The earlier renderer at the same place under the same name, after a data update.
CartesianSeriesRenderer* previousRendererOf(const CartesianSeriesRenderer& r, int seriesIndex) {
    const KuCartesianChartState& state = *r.chart->chartState;
    // The lookup goes by index, so an added series has no predecessor: index 2 with two old
    // renderers gives null. The name check below then rejects a different series that happened to
    // have the same index.
    if (!state.widgetNeedUpdate || state.oldSeriesRenderers.size() <= static_cast<size_t>(seriesIndex)) return nullptr;
    CartesianSeriesRenderer* old = state.oldSeriesRenderers[static_cast<size_t>(seriesIndex)].get();
    return old && old->seriesName == r.seriesName ? old : nullptr;
}

// The slot that a shown-again bar grows across after a legend toggle.
kit::Rect legendToggleRect(const BarSegment& s, const kit::Rect& shape, const kit::Rect& r0, bool single, double v) {
    const double l = shape.left, t = shape.top, rt = shape.right, b = shape.bottom;
    // An unset value counts as hidden too. The bar then grows in height within its slot: the first
    // series from the bottom edge, the last from the top edge, the others and a single shown
    // series from the middle. With top 10, bottom 30 and v 0.5 that gives 20 to 30, 10 to 20 and
    // 15 to 25.
    if (s.previousSeriesShown != true) {
        const auto& series = s.chart->props.series;
        const bool firstSeries = !series.empty() && series.front() == s.series;
        const bool lastSeries = !series.empty() && series.back() == s.series;
        if (firstSeries && !single) return kit::Rect::fromLTRB(l, b - (b - t) * v, rt, b);
        if (lastSeries && !single) return kit::Rect::fromLTRB(l, t, rt, t + (b - t) * v);
        const double h = (b - t) * v;
        const double top = (t + b) / 2 - h / 2;
        return kit::Rect::fromLTRB(l, top, rt, top + h);
    }
    // A series that was already shown slides from its old slot to the new one. Only top and bottom
    // move; an old top of 0 and a new one of 10 give 5 at v 0.5.
    return kit::Rect::fromLTRB(l, r0.top + v * (t - r0.top), rt, r0.bottom + v * (b - r0.bottom));
}

// The paints of the segments of one look, made again only when the look changes: the thousands of segments of a
// paint share them instead of each making its own.
template <size_t N> class LookPaints {
public:
    using Look = std::tuple<std::uint32_t, std::uint32_t, double>;
    // One look is remembered, so a call with another look replaces the paints behind the returned
    // reference. Callers copy what they need before the next call.
    template <class Make> const std::array<SharedPaint, N>& of(const Look& look, Make make) {
        // made_ is needed because the default look of zeros equals a real one with transparent
        // colours and no width, which would otherwise get the empty paints.
        if (!made_ || !(look_ == look)) {
            look_ = look;
            paints_ = make();
            made_ = true;
        }
        return paints_;
    }

private:
    Look look_{};
    std::array<SharedPaint, N> paints_{};
    bool made_ = false;
};

} // namespace

// Puts a segment back to its starting state for reuse. Unless keep is nothing, the series and
// paints stay in place, so the caller has to overwrite them, as bind and customizeSegment do.
void ChartSegment::reset(SegmentKeep keep) {
    fillColor = strokeColor = kit::Color{};
    strokeWidth = 0;
    if (keep == SegmentKeep::nothing) {
        fillPaint.reset();
        strokePaint.reset();
        savedFillPaint.reset();
        savedStrokePaint.reset();
        series.reset();
    }
    previousSeries.reset();
    seriesRenderer = previousSeriesRenderer = nullptr;
    // 1 is the end of the animation, so a segment without another value is drawn at its final
    // place.
    animationValue = 1;
    shapeRect.reset();
    segmentIndex = seriesIndex = 0;
    previousSeriesShown.reset();
    previousRect.reset();
    chart = nullptr;
}

// The points follow the same rule as the series and paints in the base class: kept for a segment
// that addSegment binds anew, released otherwise.
void BarSegment::reset(SegmentKeep keep) {
    ChartSegment::reset(keep);
    if (keep == SegmentKeep::nothing) points.reset();
    pointIndex = 0;
    trackFillPaint = trackStrokePaint = kit::Paint{};
    previousPoint.reset();
}

void SplineSegment::reset(SegmentKeep keep) {
    ChartSegment::reset(keep);
    startX = startY = endX = endY = 0;
    control1X = control1Y = control2X = control2Y = 0;
    if (keep == SegmentKeep::nothing) points.reset();
    startIndex = endIndex = 0;
    startLocation = endLocation = ChartLocation{};
    plotRect = kit::Rect{};
    // Empty means that no earlier place is known, and morph then uses the new coordinate as it is.
    // A zero would make the piece fly in from the origin.
    previousStartX = previousStartY = previousEndX = previousEndY = std::nullopt;
    previousControl1X = previousControl1Y = previousControl2X = previousControl2Y = std::nullopt;
    needAnimate.reset();
    straight = false;
}

// Stores the renderer's address without owning it. It must run before calculateSegmentPoints,
// which reads the renderer and the chart from the segment.
void ChartSegment::bind(CartesianSeriesRenderer& renderer, int i, int k, double v) {
    series = renderer.series;
    chart = renderer.chart;
    seriesRenderer = &renderer;
    seriesIndex = i;
    segmentIndex = k;
    animationValue = v;
}

// Starts over at the end of the list: {5, 3} gives 5, 3, 5, 3. With an odd count the entries swap
// roles on each round, so {5, 3, 2} is dash 5, gap 3, dash 2, gap 5, dash 3, gap 2.
double CircularIntervalList::next() {
    if (values_.empty()) return 0;
    if (index_ >= values_.size()) index_ = 0;
    return values_[index_++];
}

// A binary search, so the segments must be in ascending order of segmentIndex; addSegment appends,
// which leaves that order to its callers. Numbers may be missing: with 0, 1 and 3, a search for 2
// stops at 3 and returns null.
ChartSegment* CartesianSeriesRenderer::segmentAt(int segmentIndex) const {
    const auto it = std::lower_bound(segments.begin(), segments.end(), segmentIndex,
                                     [](const std::shared_ptr<ChartSegment>& s, int k) { return s->segmentIndex < k; });
    return it != segments.end() && (*it)->segmentIndex == segmentIndex ? it->get() : nullptr;
}

// Callers may pass only points that have a region, since it is read without a check below. The
// returned reference stays good after the move because the list then owns the same object.
BarSegment& BarSeriesRenderer::addSegment(size_t pointIndex, int k, int i, double v) {
    // The series, points and paints are set again below.
    auto segment = takeSegment<BarSegment>(SegmentKeep::bound);
    const KuCartesianChartState& state = *chart->chartState;
    segment->bind(*this, i, k, v);
    segment->points = dataPoints;
    segment->pointIndex = pointIndex;
    // A legend toggle does not compare with an earlier renderer; it takes its starting place from
    // the old segments below.
    CartesianSeriesRenderer* previous = state.isLegendToggled == true ? nullptr : previousRendererOf(*this, i);
    if (previous) {
        segment->previousSeriesRenderer = previous;
        // Old and new bars are paired by segment number, not by value. A bar beyond the end of the
        // old data, or one whose earlier series had no bars, gets no previousPoint.
        if (!previous->segments.empty() && dynamic_cast<BarSegment*>(previous->segments.front().get()) &&
            previous->dataPoints->size() > static_cast<size_t>(k))
            segment->previousPoint = (*previous->dataPoints)[static_cast<size_t>(k)];
    } else if (state.isLegendToggled == true && state.oldSegments && !state.oldSegments->empty()) {
        if (state.oldSeriesVisible.size() > static_cast<size_t>(i))
            segment->previousSeriesShown = state.oldSeriesVisible[static_cast<size_t>(i)];
        // A map keyed by segment number spares each bar the walk over all old segments, which the
        // other branch makes.
        if (paintPreviousRects) {
            if (auto it = paintPreviousRects->find(k); it != paintPreviousRects->end())
                segment->previousRect = it->second;
        } else {
            for (const auto& old : *state.oldSegments)
                if (old.segmentIndex == k && old.seriesIndex == i && old.shapeRect)
                    segment->previousRect = old.shapeRect->outerRect();
        }
    }
    const CartesianChartPoint& point = segment->point();
    segment->shapeRect = kit::RRect::fromRectAndRadius(*point.region, kit::Radius::zero());
    customizeSegment(*segment);
    BarSegment& made = *segment;
    segments.push_back(std::move(segment));
    return made;
}

void BarSeriesRenderer::customizeSegment(BarSegment& s) const {
    const auto& bar = static_cast<const BarSeries&>(*series);
    s.fillColor = seriesColor.value_or(kit::Color(0xFF4B87B9));
    s.strokeColor = series->borderColor;
    s.strokeWidth = series->borderWidth;
    // One cache per thread needs no lock. It is shared by every bar renderer painting on that
    // thread, so the look must name everything the paints depend on: a further property used in
    // the lambda has to join the key as well.
    thread_local LookPaints<2> looks;
    const auto& [stroke, fill] = looks.of({s.fillColor.value, s.strokeColor.value, s.strokeWidth}, [&] {
        kit::Paint outline = strokeOf(s.strokeColor, s.strokeWidth);
        // Without a border width the outline stays invisible.
        if (s.strokeWidth == 0) outline.color = kit::Color(0x00000000);
        return std::array<SharedPaint, 2>{outline, kit::Paint{.color = s.fillColor}};
    });
    s.strokePaint = s.savedStrokePaint = stroke;
    s.fillPaint = s.savedFillPaint = fill;
    // The track paints depend on values outside the look and are therefore made for each segment.
    s.trackFillPaint = kit::Paint{.color = bar.trackColor};
    s.trackStrokePaint = strokeOf(bar.trackBorderColor, bar.trackBorderWidth);
}

// Works out the rectangle for the current animationValue. It is empty when a legend toggle has no
// old rectangle to start from, and onPaint then draws the final one.
std::optional<kit::Rect> BarSegment::animatedRect() const {
    auto& renderer = *seriesRenderer;
    const KuCartesianChartState& state = *chart->chartState;
    const kit::Rect shape = shapeRect->outerRect();
    const std::optional<kit::Rect> r0 = previousPoint && previousPoint->region ? previousPoint->region : previousRect;
    const std::optional<Num> y0 = previousPoint ? previousPoint->yValue : std::nullopt;
    // A data update needs both the old value and an old rectangle; without either one the bar
    // grows from its base instead.
    const bool dynamicUpdate = state.widgetNeedUpdate && y0 && r0;
    int shown = 0;
    for (const RendererRef& r : chart->chartSeries->visibleSeriesRenderers)
        shown += r->visible == true;
    const bool single = state.isLegendToggled == true && shown == 1;
    const double v = animationValue;
    // A bar that is new or has changed place asks the renderer for an animation; an unchanged one
    // leaves the flag as it is.
    if (!r0 || !(shape == *r0)) renderer.needAnimateElements = true;
    if (state.isLegendToggled == true) {
        if (!r0) return std::nullopt;
        return legendToggleRect(*this, shape, *r0, single, v);
    }
    const double y = point().yValue ? point().yValue->toDouble() : 0;
    const bool inversed = renderer.yAxis && renderer.yAxis->isInversed;
    // Picks the edge that stays fixed. Zero and positive values grow from the left and negative
    // ones from the right, and an inversed axis swaps the two. A missing value counts as 0.
    const bool fromLeft = inversed ? y < 0 : y >= 0;
    double left = shape.left, right = shape.right;
    if (!dynamicUpdate) {
        // With f at 1 the bar stands at full width at once. Otherwise, for left 100, right 300 and
        // v 0.25, the width is 50: the bar covers 100 to 150 from the left or 250 to 300 from the
        // right.
        const double f = (state.initialRender || r0 || state.oldSeriesKeys.empty()) ? v : 1;
        const double w = (shape.right - shape.left) * f;
        if (fromLeft)
            right = shape.left + w;
        else
            left = shape.right - w;
    } else if (fromLeft) {
        // Only the value edge travels; the base is at its new place from the start. An old right
        // edge of 200 and a new one of 300 give 250 at v 0.5.
        right = r0->right + v * (shape.right - r0->right);
    } else {
        left = r0->left + v * (shape.left - r0->left);
    }
    return kit::Rect::fromLTRB(left, shape.top, right, shape.bottom);
}

void BarSegment::onPaint(kit::Canvas& canvas) {
    // Comes before the paints are read, so any paint it changes on this segment is the one drawn
    // below.
    if (const auto& selection = series->selectionSettings; selection && selection->selectionRenderer)
        selection->selectionRenderer->checkWithSelectionState(*this);
    const kit::Rect drawn = animatedRect().value_or(shapeRect->rect);
    const kit::RRect rect = kit::RRect::fromRectAndRadius(drawn, shapeRect->bl);
    if (fillPaint) {
        // When the renderer has a pixel target for the paint at hand, the fill goes there instead
        // of to the canvas. The cast relies on bar segments belonging to a BarSeriesRenderer.
        if (PixelRects* rects = static_cast<BarSeriesRenderer&>(*seriesRenderer).paintRects)
            rects->draw(rect, *fillPaint);
        else
            canvas.drawRRect(rect, *fillPaint);
    }
    // An outline of no colour draws nothing.
    if (strokePaint && (strokePaint->shader || !strokePaint->color.isTransparent())) {
        const auto& dash = series->dashArray;
        // Dashes need a first dash and a first gap that are not zero, so {5} and {5, 0} both give
        // an unbroken outline.
        if (dash.size() >= 2 && dash[0] != 0 && dash[1] != 0)
            drawDashedLine(canvas, dash, *strokePaint, dashedBorder(point()));
        else
            canvas.drawRRect(rect, *strokePaint);
    }
}

// The piece runs from point first to point next, which need not be neighbours. The geometry is
// calculated after the binding, points and indices are set, because it reads all of them.
SplineSegment& SplineSeriesRenderer::addSegment(size_t first, size_t next, int k, int i, double v) {
    // The series, points and paints are set again below.
    auto segment = takeSegment<SplineSegment>(SegmentKeep::bound);
    isRectSeries = false;
    segment->bind(*this, i, k, v);
    segment->points = dataPoints;
    segment->startIndex = first;
    segment->endIndex = next;
    if (CartesianSeriesRenderer* previous = previousRendererOf(*this, i)) {
        segment->previousSeriesRenderer = previous;
        segment->previousSeries = previous->series;
    }
    segment->calculateSegmentPoints();
    customizeSegment(*segment);
    SplineSegment& made = *segment;
    segments.push_back(std::move(segment));
    return made;
}

void SplineSeriesRenderer::customizeSegment(SplineSegment& s) const {
    s.fillColor = s.strokeColor = seriesColor.value_or(kit::Color(0xFF4B87B9));
    s.strokeWidth = series->width;
    thread_local LookPaints<2> looks;
    // The single colour fills both colour slots of the look. Both paints are strokes, and they
    // differ only in the round caps of the line.
    const auto& [line, fill] = looks.of({s.strokeColor.value, s.strokeColor.value, s.strokeWidth}, [&] {
        kit::Paint rounded = strokeOf(s.strokeColor, s.strokeWidth);
        rounded.strokeCap = kit::StrokeCap::round;
        return std::array<SharedPaint, 2>{rounded, strokeOf(s.strokeColor, s.strokeWidth)};
    });
    s.strokePaint = s.savedStrokePaint = line;
    s.fillPaint = s.savedFillPaint = fill;
}

void SplineSegment::calculateSegmentPoints() {
    const CartesianSeriesRenderer& r = *seriesRenderer;
    plotRect = calculatePlotOffset(chart->chartAxis->seriesClipRect, {0, 0});
    // The mapping of the paint at hand, read once for its points, is the one made here otherwise.
    std::optional<PixelMapping> own;
    const PixelMapping& mapping =
        r.paintMapping ? *r.paintMapping : own.emplace(r.xAxis.get(), r.yAxis.get(), chart->transposed, plotRect);
    startLocation = mapping.point(startPoint().xValue, startPoint().yValue);
    endLocation = mapping.point(endPoint().xValue, endPoint().yValue);
    startX = startLocation.x;
    startY = startLocation.y;
    endX = endLocation.x;
    endY = endLocation.y;
    // Both control points of a piece are stored on its start point, already in pixels. Where they
    // are missing, the end points stand in for them, which makes the curve a straight line.
    const ChartLocation c1 = startPoint().startControlLocation.value_or(startLocation);
    const ChartLocation c2 = startPoint().endControlLocation.value_or(endLocation);
    control1X = c1.x;
    control1Y = c1.y;
    control2X = c2.x;
    control2Y = c2.y;
}

// Control points at one and two thirds make the cubic a straight line: from 0 to 90 they lie at 30
// and 60. They are set although the piece is marked straight, so that a later morph has proper
// points to start from.
void SplineSegment::straighten() {
    straight = true;
    control1X = startX + (endX - startX) / 3;
    control1Y = startY + (endY - startY) / 3;
    control2X = startX + (endX - startX) * 2 / 3;
    control2Y = startY + (endY - startY) * 2 / 3;
}

// Recomputes the previous coordinates from the current values on the old axes, within the current
// plot rectangle. shapeNow calls it when the earlier segment has no usable start or end x.
void SplineSegment::placeOnOldAxes() {
    const CartesianSeriesRenderer& r = *seriesRenderer;
    const KuCartesianChartState& state = *chart->chartState;
    const AxisRef oldX = r.xAxis ? getOldAxis(*r.xAxis, state.oldAxes) : nullptr;
    const AxisRef oldY = r.yAxis ? getOldAxis(*r.yAxis, state.oldAxes) : nullptr;
    if (!oldX || !oldY) return;
    // A range counts as moved when its minimum or maximum differs, or when just one of the two
    // axes has a range.
    const auto moved = [](const ChartAxis& before, const ChartAxis& now) {
        if (!before.visibleRange || !now.visibleRange)
            return before.visibleRange.has_value() != now.visibleRange.has_value();
        return !(before.visibleRange->minimum == now.visibleRange->minimum) ||
               !(before.visibleRange->maximum == now.visibleRange->maximum);
    };
    needAnimate = moved(*oldY, *r.yAxis) || moved(*oldX, *r.xAxis);
    // On unmoved axes the previous coordinates stay as they are, and morph replaces those that are
    // NaN with the new ones.
    if (!*needAnimate) return;
    const auto onOld = [&](std::optional<Num> x, std::optional<Num> y) {
        return calculatePoint(x, y, oldX.get(), oldY.get(), chart->transposed, plotRect);
    };
    const ChartLocation start = onOld(startPoint().xValue, startPoint().yValue);
    const ChartLocation end = onOld(endPoint().xValue, endPoint().yValue);
    previousStartX = start.x;
    previousStartY = start.y;
    previousEndX = end.x;
    previousEndY = end.y;
    // The piece's own control points, in values, on the previous axes; a straight piece stays straight.
    ChartLocation c1{start.x + (end.x - start.x) / 3, start.y + (end.y - start.y) / 3};
    ChartLocation c2{start.x + (end.x - start.x) * 2 / 3, start.y + (end.y - start.y) * 2 / 3};
    // The control points are stored per pair of neighbouring points. A piece that skips points,
    // say from 3 to 5, has no entry of its own and keeps the straight thirds from above.
    if (endIndex == startIndex + 1 && startIndex < r.segmentControlPoints.size()) {
        const auto& control = r.segmentControlPoints[startIndex];
        c1 = onOld(Num(control[0].dx), Num(control[0].dy));
        c2 = onOld(Num(control[1].dx), Num(control[1].dy));
    }
    previousControl1X = c1.x;
    previousControl1Y = c1.y;
    previousControl2X = c2.x;
    previousControl2Y = c2.y;
}

namespace {

// One coordinate between its previous and its new value.
double morph(double v, double now, std::optional<double> previous, CartesianSeriesRenderer& renderer) {
    // A coordinate without a previous value, or with a different one, asks for an animation. The
    // step itself is linear: from 20 to 60 at v 0.25 gives 30. A NaN start cannot be blended, so
    // the new value is returned at once.
    if (!previous || *previous != now) renderer.needAnimateElements = true;
    if (previous && !std::isnan(*previous)) return *previous + (now - *previous) * v;
    return now;
}

} // namespace

void SplineSegment::onPaint(kit::Canvas& canvas) {
    const auto& selection = series->selectionSettings;
    if (selection && selection->enable && selection->selectionRenderer)
        selection->selectionRenderer->checkWithSelectionState(*this);
    kit::Path path;
    if (appendTo(path, false) && strokePaint) drawDashedLine(canvas, series->dashArray, *strokePaint, path);
}

// Returns the piece at the current animationValue, or nothing when it touches a gap. It also
// writes the previous coordinates, and through morph it can set the renderer's
// needAnimateElements.
std::optional<SplineSegment::Shape> SplineSegment::shapeNow() {
    const KuCartesianChartState& state = *chart->chartState;
    auto* previous = previousSeriesRenderer;
    // Morphing needs a data update, not a legend toggle, and an earlier renderer whose segments
    // are splines too.
    const bool morphs = state.widgetNeedUpdate && state.isLegendToggled != true && !state.oldSeriesRenderers.empty() &&
                        previousSeries && previous && !previous->segments.empty() &&
                        dynamic_cast<SplineSegment*>(previous->segments.front().get()) &&
                        state.oldSeriesRenderers.size() > static_cast<size_t>(seriesIndex) && !startPoint().isGap &&
                        !endPoint().isGap;
    if (morphs) {
        // The earlier segment with the same number gives its target coordinates, not those it was
        // last drawn at. Without such a segment the previous values stay empty and the piece
        // appears at its new place.
        const auto* before = dynamic_cast<const SplineSegment*>(previous->segmentAt(segmentIndex));
        if (before) {
            previousStartX = before->startX;
            previousStartY = before->startY;
            previousEndX = before->endX;
            previousEndY = before->endY;
            previousControl1X = before->control1X;
            previousControl1Y = before->control1Y;
            previousControl2X = before->control2X;
            previousControl2Y = before->control2Y;
            if ((std::isnan(before->startX) || std::isnan(before->endX)) && state.oldAxes) placeOnOldAxes();
        }
        CartesianSeriesRenderer& r = *seriesRenderer;
        const double v = animationValue;
        // The last entry is false because a straight piece may be coming from a bent one and has
        // to be drawn as a curve on the way.
        return Shape{morph(v, startX, previousStartX, r),
                     morph(v, startY, previousStartY, r),
                     morph(v, control1X, previousControl1X, r),
                     morph(v, control1Y, previousControl1Y, r),
                     morph(v, control2X, previousControl2X, r),
                     morph(v, control2Y, previousControl2Y, r),
                     morph(v, endX, previousEndX, r),
                     morph(v, endY, previousEndY, r),
                     false};
    }
    if (startPoint().isGap || endPoint().isGap) return std::nullopt;
    // A straight piece as a line: Qt's stroke offsets every curve piece by piece.
    return Shape{startX, startY, control1X, control1Y, control2X, control2Y, endX, endY, straight};
}

// One gap of zero makes the whole array solid, as in {5, 3, 2, 0}. A lone {5} is not solid: the
// list starts over and gives dashes and gaps of 5.
bool isSolid(const std::vector<double>& dashArray) {
    bool solid = dashArray.empty();
    for (size_t i = 1; i < dashArray.size(); i += 2)
        solid = solid || dashArray[i] == 0;
    return solid;
}

void drawDashedLine(kit::Canvas& canvas, const std::vector<double>& dashArray, kit::Paint paint,
                    const kit::Path& path) {
    if (isSolid(dashArray)) return canvas.drawPath(path, paint);
    // The paint was passed by value, so smoothing is switched off for this call and the caller's
    // paint is unchanged.
    paint.isAntiAlias = false;
    CircularIntervalList intervals(dashArray);
    if (auto dashed = dashPath(path, intervals)) canvas.drawPath(*dashed, paint);
}

// Walks each contour as a polygon, so curves become short straight lines. The pattern continues
// from one contour to the next, because intervals keeps its place, but each contour begins with a
// dash.
std::optional<kit::Path> dashPath(const std::optional<kit::Path>& source, CircularIntervalList& intervals) {
    if (!source) return std::nullopt;
    kit::Path out;
    for (const QPolygonF& contour : source->qpath().toSubpathPolygons()) {
        // Running length at each corner: for (0,0), (30,0), (30,40) it is 0, 30, 70. pointAt(50)
        // then lies halfway along the second side, at (30,20).
        std::vector<double> lengths{0};
        for (qsizetype j = 1; j < contour.size(); ++j)
            lengths.push_back(lengths.back() + QLineF(contour[j - 1], contour[j]).length());
        const double total = lengths.back();
        const auto pointAt = [&](double d) {
            for (qsizetype j = 1; j < contour.size(); ++j)
                if (d <= lengths[static_cast<size_t>(j)] || j + 1 == contour.size()) {
                    const double span = lengths[static_cast<size_t>(j)] - lengths[static_cast<size_t>(j - 1)];
                    // Repeated points give a side of length 0, which must not be divided by.
                    const double f = span > 0 ? (d - lengths[static_cast<size_t>(j - 1)]) / span : 0;
                    return contour[j - 1] + (contour[j] - contour[j - 1]) * std::clamp(f, 0.0, 1.0);
                }
            return contour.isEmpty() ? QPointF() : contour.back();
        };
        double distance = 0;
        bool draw = true;
        while (distance < total) {
            const double l = intervals.next();
            // An empty gap uses no distance and goes straight on to the next dash.
            if (l <= 0 && !draw) {
                draw = !draw;
                continue;
            }
            if (draw) {
                const double end = std::min(distance + l, total);
                const QPointF a = pointAt(distance);
                out.moveTo(a.x(), a.y());
                // Corners inside the dash are kept, or it would cut across them. A dash from 0 to
                // 50 on the example above goes through (30,0) to (30,20).
                for (qsizetype j = 1; j < contour.size(); ++j)
                    if (lengths[static_cast<size_t>(j)] > distance && lengths[static_cast<size_t>(j)] < end)
                        out.lineTo(contour[j].x(), contour[j].y());
                const QPointF b = pointAt(end);
                out.lineTo(b.x(), b.y());
            }
            // The tiny minimum keeps the loop moving when a dash has length 0.
            distance += std::max(l, 1e-9);
            draw = !draw;
        }
    }
    return out;
}

// Runs around the point's region from the top left corner to the right, so the dash pattern begins
// there. A point without a region gives the outline of a default rectangle.
kit::Path dashedBorder(const CartesianChartPoint& point) {
    kit::Path path;
    const kit::Rect r = point.region.value_or(kit::Rect{});
    path.moveTo(r.left, r.top);
    path.lineTo(r.right, r.top);
    path.lineTo(r.right, r.bottom);
    path.lineTo(r.left, r.bottom);
    path.lineTo(r.left, r.top);
    path.close();
    return path;
}

} // namespace charts
