/*
 * Turns pointer input on a cartesian chart into tooltip, trackball, zoom, pan and selection
 * changes. Tooltip and selection search the regions, points and segments of the visible renderers
 * for what lies under the pointer. Zooming and panning write zoomPosition and zoomFactor, both
 * fractions of an axis's actual range, and then go through createZoomState, which redraws the
 * chart. Selection sorts segments into a selected and an unselected list in the chart state, and
 * restores their saved paints before a new choice is coloured. Repaints for the trackball and the
 * selection are asked for by raising the count in a notifier.
 */
#include "charts/chart/user_interaction/Behaviors.h"

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_segment/ChartSegment.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "charts/chart/user_interaction/TooltipPainter.h"
#include "charts/chart/user_interaction/TrackballPainter.h"

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

// A touch may miss a point of a non-bar series by up to 15 on each side; bars and a hovering mouse
// need an exact hit.
double regionMargin(const CartesianSeriesRenderer& r, bool hovering) {
    return r.isBar() || hovering ? 0 : 15;
}

// The point search of a cartesian tooltip; the last region hit wins.
void renderCartesianChartTooltip(const KuCartesianChart& chart, TooltipPainter& painter, kit::Offset at,
                                 const TooltipLayerLink& layer, bool hovering) {
    // The plot rectangle is set anew on each call, because a hit through the margin further down
    // may widen it to the whole container.
    painter.boundaryRect = chart.chartAxis->seriesClipRect;
    if (!painter.boundaryRect.contains(at)) return;
    const CartesianSeriesRenderer* hitRenderer = nullptr;
    const TooltipRegion* hit = nullptr;
    const auto& visible = chart.chartSeries->visibleSeriesRenderers;
    for (size_t s = 0; s < visible.size(); ++s) {
        const CartesianSeriesRenderer& r = *visible[s];
        if (!r.regions) continue;
        for (size_t n = 0; n < r.regions->size(); ++n) {
            const TooltipRegion& region = (*r.regions)[n];
            if (!region.region.inflate(regionMargin(r, hovering)).contains(at)) continue;
            // A point caught through the margin may place its bubble over the whole chart.
            if (!region.region.contains(at)) painter.boundaryRect = chart.chartState->chartContainerRect;
            // The pair holds the position among the visible renderers and the position in that
            // renderer's regions. Equality of two such pairs is what later tells whether the same
            // point is still shown.
            painter.currentValue = TooltipValue{int(s), int(n)};
            painter.markerColor = r.seriesColor.value_or(kit::Color(0xFF000000));
            painter.isPointHit = true;
            hitRenderer = &r;
            hit = &region;
        }
    }
    // On a miss, hovering just clears the hit flag and leaves the rest to finishShow. A touch
    // removes the bubble at once and forgets both values, so the next show is not compared with a
    // point that is gone.
    if (!hit) {
        if (hovering) {
            painter.isPointHit = false;
        } else {
            painter.currentValue.reset();
            painter.previousValue.reset();
            painter.hideNow(layer);
        }
        return;
    }
    // The previous value survives only while it names the same point as the current one.
    if (painter.currentValue && painter.previousValue && !(*painter.currentValue == *painter.previousValue))
        painter.previousValue.reset();
    painter.tipGap = 5;
    painter.withMarker = true;
    painter.header = hitRenderer->series->name ? hitRenderer->series->name : hitRenderer->seriesName;
    // A y that is not a number is written as the word null, so an xText of Mar gives "Mar : null".
    const ChartValue& y = hit->point ? hit->point->y : ChartValue();
    painter.text = hit->xText + QStringLiteral(" : ") +
                   (y.isNum() ? getLabelValue(y.num(), hitRenderer->yAxis.get(), 3) : QStringLiteral("null"));
    // The anchor comes from the region and not from the pointer, so the bubble does not wander
    // while the pointer moves within one point's region.
    painter.anchorX = hit->anchor.dx;
    painter.anchorY = hit->anchor.dy;
}

} // namespace

// Tests the regions first with the same margin as the full search. A position that hits nothing
// goes on only when userInteraction is set, which is how a touch on an empty spot reaches the code
// that hides the bubble.
void TooltipBehavior::showByPixel(double x, double y) {
    auto layer = tooltipLayer.lock();
    bool hit = false;
    if (chart)
        for (const auto& r : chart->chartSeries->visibleSeriesRenderers)
            if (r->regions)
                for (const TooltipRegion& region : *r->regions)
                    hit = hit || region.region.inflate(regionMargin(*r, mouseHovering)).contains({x, y});
    // The chart-area tooltip (values under a pointer that hits no point) is never asked for by the pointer paths.
    if (layer && chart && tooltipPainter && (userInteraction || hit)) {
        (*layer)->show = true;
        // The layer is already marked as shown here, but the search and finishShow wait until
        // tooltips are enabled and the series animation has completed.
        if (enable && chart->chartState->animateCompleted) {
            tooltipPainter->isHidden = false;
            renderCartesianChartTooltip(*chart, *tooltipPainter, {x, y}, tooltipLayer, mouseHovering);
            tooltipPainter->finishShow(tooltipLayer, mouseHovering);
        }
    }
    // The flag counts for one call, so a caller must set it again before each request that should
    // be handled even on a miss.
    userInteraction = false;
}

void TooltipBehavior::onExit() {
    // Leaving the chart cancels the pending hide: the bubble stays until the next show or redraw.
    if (tooltipPainter) tooltipPainter->cancelTimer();
}

// Gives null when there is no painter or it is of another type; show and hide both test for that
// before using it.
TrackballPainter* TrackballBehavior::painter() const {
    return dynamic_cast<TrackballPainter*>(trackballPainter.get());
}

// Gathers the points under the position, unhides the painter and asks for a repaint. With
// ActivationMode::none the points stay as they were, yet the repaint still happens.
void TrackballBehavior::show(double x, double y) {
    TrackballPainter* p = painter();
    if (!p || !p->chart || !p->chart->chartState) return;
    if (activationMode != ActivationMode::none) p->generateAllPoints({x, y}, *this);
    p->hidden = false;
    auto& notifier = *p->chart->chartState->trackballRepaintNotifier;
    notifier.setValue(notifier.value() + 1);
}

// Starts the delayed hiding: the trackball stays visible and is repainted now, and the timer hides
// it later. Cancelling the old timer first means a repeated call restarts the wait. With
// shouldAlwaysShow the old timer is still cancelled, but no new one starts.
void TrackballBehavior::hide() {
    TrackballPainter* p = painter();
    if (!p || !p->chart || !p->chart->chartState || activationMode == ActivationMode::none) return;
    p->hidden = false;
    std::shared_ptr<IntNotifier> notifier = p->chart->chartState->trackballRepaintNotifier;
    notifier->setValue(notifier->value() + 1);
    p->cancelTimer();
    if (shouldAlwaysShow) return;
    // The delay is in milliseconds. A delay of 0 becomes 200 when double taps are enabled, while a
    // delay of 3000 is kept in either case.
    double delay = hideDelay;
    if (delay == 0 && p->chart->chartState->enableDoubleTap) delay = 200;
    // The callback holds the painter weakly, so a pending timer does not keep it alive, and it
    // does nothing once the painter is gone. The notifier is held by a shared pointer and stays
    // valid until the callback has run.
    std::weak_ptr<ChartHideTimerHolder> weak = trackballPainter;
    p->hideTimer = base::currentClock().singleShot(std::chrono::milliseconds(std::int64_t(delay)), [weak, notifier] {
        auto holder = weak.lock();
        if (!holder) return;
        notifier->setValue(notifier->value() + 1);
        static_cast<TrackballPainter&>(*holder).hidden = true;
    });
}

// Goes by the axis's orientation, not by whether it carries the x or y values of the series.
// Wheel, pinch and pan all ask here before they touch an axis.
bool ZoomPanBehavior::allows(const ChartAxis& axis) const {
    const bool horizontal = axis.orientation == AxisOrientation::horizontal;
    return zoomMode == ZoomMode::xy || (zoomMode == ZoomMode::x && horizontal) ||
           (zoomMode == ZoomMode::y && !horizontal);
}

// Must run after the axes have their new position and factor, since it redraws at once. It lists
// all axes as zoomed, including those that the zoom mode left alone.
void ZoomPanBehavior::createZoomState() {
    KuCartesianChartState& state = *chart->chartState;
    state.zoomedAxes = chart->chartAxis->allAxes;
    state.isLegendToggled = false;
    state.rangeStepOnly = true;
    state.redraw();
}

namespace {

// Prefers the stored delta and falls back to maximum minus minimum when there is none.
double rangeDelta(const VisibleRange& r) {
    return r.delta ? r.delta->toDouble() : (r.maximum - r.minimum).toDouble();
}

} // namespace

// Keeps one pair of actual and visible range for each axis, at the same index as in allAxes. The
// actual range is stored once. The visible one is refreshed on later calls except during a pinch,
// whose scale is measured against the range at its start. An axis without ranges counts as 0 to 1.
void ZoomPanBehavior::calculateZoomAxesRange() {
    KuCartesianChartState& state = *chart->chartState;
    const auto& axes = chart->chartAxis->allAxes;
    for (size_t i = 0; i < axes.size(); ++i) {
        const ChartAxis& axis = *axes[i];
        const VisibleRange actual = axis.actualRange.value_or(VisibleRange(Num(0), Num(1)));
        const VisibleRange visible = axis.visibleRange.value_or(actual);
        if (state.zoomAxisRanges.size() < i + 1)
            state.zoomAxisRanges.emplace_back(actual, visible);
        else if (!pinchZooming)
            state.zoomAxisRanges[i].second = visible;
    }
}

// Changes the zoom level, which is 1 divided by the zoom factor, by 0.25 per call on each axis the
// mode allows, and keeps the value under the pointer in place.
void ZoomPanBehavior::performMouseWheelZooming(const kit::PointerEvent& event, double x, double y) {
    if (!chart || !chart->chartState) return;
    chart->chartState->zoomProgress = true;
    calculateZoomAxesRange();
    isPanning = enablePanning;
    // Only the sign of the turn counts: toward the user zooms out.
    const double direction = event.scrollDelta.dy / 120 > 0 ? -1 : 1;
    const double step = 0.25 * direction;
    const kit::Rect& clip = chart->chartAxis->seriesClipRect;
    for (const AxisRef& axis : chart->chartAxis->allAxes) {
        if (!allows(*axis)) continue;
        const double factor = std::clamp(axis->zoomFactor, 0.0, 1.0);
        // The level does not go below 1, which is the full range.
        const double level = std::max(1.0, 1 / factor);
        const double next = std::max(1.0, level + step);
        if (std::isnan(next)) continue;
        const bool horizontal = axis->orientation == AxisOrientation::horizontal;
        // The fraction is taken inside the plot rectangle, so the value under the pointer stays put.
        const double c = std::clamp(horizontal ? (clip.width() > 0 ? (x - clip.left) / clip.width() : 0)
                                               : 1 - (clip.height() > 0 ? (y - clip.top) / clip.height() : 0),
                                    0.0, 1.0);
        // From factor 1 and position 0 with the pointer in the middle (c = 0.5), zooming in gives
        // level 1.25, factor 0.8 and position (1 - 0.8) * 0.5 = 0.1. The window 0.1 to 0.9 still
        // has 0.5 at its centre. Back at level 1 the position is set to 0 outright.
        double newFactor = next == 1 ? 1 : std::clamp(1 / next, 0.0, 1.0);
        const double newPosition = next == 1 ? 0 : axis->zoomPosition + (axis->zoomFactor - newFactor) * c;
        // Position plus factor is the end of the window and must not pass the end of the actual
        // range at 1.
        if ((newPosition != axis->zoomPosition || newFactor != axis->zoomFactor) && newPosition + newFactor > 1)
            newFactor = 1 - newPosition;
        axis->zoomPosition = newPosition;
        axis->zoomFactor = newFactor;
        // Bounds and labels belong to the old window, so they are dropped before the redraw.
        axis->bounds = {};
        axis->visibleLabels.clear();
    }
    createZoomState();
}

// Finds the rectangle of the plot, as it stood when the pinch began, that the fingers have now
// stretched over the whole plot, and turns it into axis positions and factors.
void ZoomPanBehavior::performPinchZooming(const std::vector<kit::PointerEvent>& start,
                                          const std::vector<kit::PointerEvent>& move) {
    if (!chart || !chart->chartState || start.size() < 2 || move.size() < 2) return;
    // The ranges are taken before pinchZooming is set. The first step of a pinch therefore stores
    // the visible ranges of its start, and later steps find the flag set and keep them.
    calculateZoomAxesRange();
    pinchZooming = true;
    const kit::Rect& container = chart->chartState->chartContainerRect;
    // Positions local to the plot-area box, as the plot rectangle is.
    const auto at = [&container](const kit::PointerEvent& e) { return e.localPosition - container.topLeft(); };
    const kit::Offset s1 = at(start[0]), s2 = at(start[1]), c1 = at(move[0]), c2 = at(move[1]);
    const double startX = std::abs(s1.dx - s2.dx), startY = std::abs(s1.dy - s2.dy);
    // Fingers that start at 100 and 200 and now stand at 50 and 250 give a scale of 2. In a plot
    // from 0 to 300 the left edge becomes (0 - 50) / 2 + 100 = 75 and the width 150, so 75 to 225
    // fills the plot.
    const double scaleX = startX > 0 ? std::abs(c1.dx - c2.dx) / startX : 0;
    const double scaleY = startY > 0 ? std::abs(c1.dy - c2.dy) / startY : 0;
    const kit::Rect& plot = chart->chartAxis->seriesClipRect;
    // A span of 0 at the start or now gives no scale along that direction; such axes keep their zoom.
    const double left = scaleX > 0 ? (plot.left - c1.dx) / scaleX + std::min(s1.dx, s2.dx) : plot.left;
    const double top = scaleY > 0 ? (plot.top - c1.dy) / scaleY + std::min(s1.dy, s2.dy) : plot.top;
    const kit::Rect zoomRect = kit::Rect::fromLTWH(left, top, scaleX > 0 ? plot.width() / scaleX : plot.width(),
                                                   scaleY > 0 ? plot.height() / scaleY : plot.height());
    calculatePinchZoomFactor(zoomRect, scaleX > 0, scaleY > 0);
    chart->chartState->zoomProgress = true;
    createZoomState();
}

// Converts the rectangle's edges from pixels to values through the stored visible range, then to
// fractions of the actual range. With a plot 300 wide, both ranges 0 to 100 and a rectangle from
// 75 to 225, k is 3, the values are 25 and 75, the position 0.25 and the factor 0.5.
void ZoomPanBehavior::calculatePinchZoomFactor(const kit::Rect& r, bool horizontalScaled, bool verticalScaled) {
    const kit::Rect& plot = chart->chartAxis->seriesClipRect;
    const auto& axes = chart->chartAxis->allAxes;
    const auto& ranges = chart->chartState->zoomAxisRanges;
    for (size_t i = 0; i < axes.size() && i < ranges.size(); ++i) {
        ChartAxis& axis = *axes[i];
        if (!allows(axis)) continue;
        const bool horizontal = axis.orientation == AxisOrientation::horizontal;
        if (!(horizontal ? horizontalScaled : verticalScaled)) continue;
        const VisibleRange& actual = ranges[i].first;
        const VisibleRange& visible = ranges[i].second;
        const double size = horizontal ? plot.width() : plot.height();
        // Vertical distances are taken from the bottom edge, because values grow upward while
        // pixels grow downward. The top edge then gives the larger value, so the two are put in
        // order below.
        const double from = horizontal ? r.left - plot.left : plot.bottom - r.top;
        const double to = horizontal ? r.right - plot.left : plot.bottom - r.bottom;
        const double visibleDelta = rangeDelta(visible), actualDelta = rangeDelta(actual);
        // An empty plot or a range without extent would lead to a division by zero, so such an
        // axis keeps its zoom.
        if (size <= 0 || visibleDelta == 0 || actualDelta == 0) continue;
        const double k = size / visibleDelta;
        const double a = from / k + visible.minimum.toDouble(), b = to / k + visible.minimum.toDouble();
        const double lo = std::min(a, b), hi = std::max(a, b);
        const double position = std::max(0.0, (lo - actual.minimum.toDouble()) / actualDelta);
        const double factor = std::min(1.0, (hi - lo) / actualDelta);
        if (!std::isfinite(position) || !std::isfinite(factor)) continue;
        axis.zoomPosition = position;
        axis.zoomFactor = factor;
    }
}

// Shifts the window by the distance since previousPanPosition. That position is read but not
// updated here, so the caller has to store the new one between steps.
void ZoomPanBehavior::doPan(double x, double y) {
    if (!chart || !previousPanPosition) return;
    const kit::Rect& clip = chart->chartAxis->seriesClipRect;
    for (const AxisRef& axis : chart->chartAxis->allAxes) {
        if (!allows(*axis)) continue;
        const bool horizontal = axis->orientation == AxisOrientation::horizontal;
        const double extent = horizontal ? clip.width() : clip.height();
        if (extent <= 0) continue;
        const double level = std::max(1.0, 1 / std::clamp(axis->zoomFactor, 0.0, 1.0));
        double position = axis->zoomPosition;
        if (horizontal) {
            // A drag of 40 to the left in a plot 400 wide at factor 0.5 (level 2) moves the
            // position by 40 / 400 / 2 = 0.05. The division by the level makes the content keep
            // pace with the pointer.
            const double moved = (previousPanPosition->dx - x) / extent / level;
            position += axis->isInversed ? -moved : moved;
        } else {
            // The signs are the reverse of the horizontal case, because pixels grow downward and
            // the position grows upward.
            const double moved = (previousPanPosition->dy - y) / extent / level;
            position += axis->isInversed ? moved : -moved;
        }
        // Keeps the whole window inside the range: with a factor of 0.25 the position stops at
        // 0.75.
        axis->zoomPosition = std::max(0.0, std::min(position, 1 - axis->zoomFactor));
    }
    createZoomState();
}

namespace {

// Maps a fraction of the axis to a value. On a visible range of 10 to 60 a fraction of 0.2 gives
// 20, or 50 when the axis is inversed. Without a visible range the result is 0.
double pointToValue(double fraction, const ChartAxis& axis) {
    if (!axis.visibleRange) return 0;
    const VisibleRange& r = *axis.visibleRange;
    const double delta = r.delta ? r.delta->toDouble() : (r.maximum - r.minimum).toDouble();
    return r.minimum.toDouble() + delta * (axis.isInversed ? 1 - fraction : fraction);
}

// Tells which way the path a, b, c turns: 0 for straight on, 1 and 2 for the two senses. (0,0),
// (10,0), (10,10) gives -100 and so 2. The cast drops the fraction, so a product between -1 and 1
// counts as straight.
int pointDirection(kit::Offset a, kit::Offset b, kit::Offset c) {
    const auto v = static_cast<long long>((b.dy - a.dy) * (c.dx - b.dx) - (b.dx - a.dx) * (c.dy - b.dy));
    return v == 0 ? 0 : (v > 0 ? 1 : 2);
}

// Tests the straight line between the ends of the piece, not its curve, against the two diagonals
// of a square of side 40 around the position.
bool isSegmentIntersect(const SplineSegment& s, double x, double y) {
    const kit::Offset a{s.startX, s.startY}, b{s.endX, s.endY};
    return isLineIntersect(a, b, {x - 20, y - 20}, {x + 20, y + 20}) ||
           isLineIntersect(a, b, {x + 20, y - 20}, {x - 20, y + 20});
}

// The pointer must point into this renderer's dataPoints, since the index is the distance from its
// first element.
int indexIn(const CartesianSeriesRenderer& r, const CartesianChartPoint* p) {
    return int(p - r.dataPoints->data());
}

} // namespace

// Returns the points whose x is nearest to the touched value, several when they share that x. The
// pointers refer to the renderer's own data, so they hold only while that vector is unchanged. The
// result can be empty, and callers must allow for that.
std::vector<const CartesianChartPoint*> getNearestChartPoints(double pointX, double pointY, const ChartAxis& xAxis,
                                                              const ChartAxis& yAxis, const CartesianSeriesRenderer& r,
                                                              const std::vector<const CartesianChartPoint*>* points) {
    std::vector<const CartesianChartPoint*> all;
    if (points) {
        all = *points;
    } else {
        for (const CartesianChartPoint& p : *r.dataPoints)
            all.push_back(&p);
    }
    const kit::Rect rect = r.chart ? r.chart->chartAxis->seriesClipRect : kit::Rect{};
    const bool transposed = r.chart && r.chart->transposed;
    const double px = pointX - rect.left, py = pointY - rect.top;
    // In a transposed chart the x axis runs upward, so its fraction comes from the vertical pixel
    // position, counted from the bottom.
    const double fx = transposed ? 1 - py / rect.height() : px / rect.width();
    const double fy = transposed ? px / rect.width() : 1 - py / rect.height();
    const double touchX = pointToValue(fx, xAxis), touchY = pointToValue(fy, yAxis);
    double nearX = xAxis.visibleRange ? xAxis.visibleRange->minimum.toDouble() : 0;
    double nearY = yAxis.visibleRange ? yAxis.visibleRange->minimum.toDouble() : 0;
    double delta = 0;
    std::vector<const CartesianChartPoint*> result;
    for (const CartesianChartPoint* p : all) {
        if (!p->xValue) continue;
        const double x = p->xValue->toDouble();
        const PointExtras& e = p->extras();
        // A point without a y value stands at the middle of its high and low, so 10 and 4 give 7,
        // or at 0 when either is absent.
        const double y =
            p->yValue ? p->yValue->toDouble() : (e.high && e.low ? (e.high->toDouble() + e.low->toDouble()) / 2 : 0);
        const double d = touchX - x;
        const bool empty = p->isGap || p->isDrop;
        // The distance keeps its sign, so points equally far on both sides are not grouped. For a
        // touch at 5, the point at 6 replaces the one at 4, because a tie passes the test below.
        if (d != delta) {
            if (std::abs(d) > std::abs(touchX - nearX)) continue;
            result.clear();
            // A gap or dropped point still becomes the nearest x and clears the earlier result,
            // but is not returned itself.
            if (!empty) result.push_back(p);
            nearX = x;
            nearY = y;
            delta = d;
        } else if (!empty) {
            if (std::abs(touchY - y) > std::abs(touchY - nearY)) result.clear();
            result.push_back(p);
        }
    }
    return result;
}

// Two segments cross when the ends of each lie on different sides of the other. Segments on one
// common line give 0 for all four directions and so do not count as crossing.
bool isLineIntersect(kit::Offset p1, kit::Offset p2, kit::Offset p3, kit::Offset p4) {
    return pointDirection(p1, p2, p3) != pointDirection(p1, p2, p4) &&
           pointDirection(p3, p4, p1) != pointDirection(p3, p4, p2);
}

// Bars are hit by their rectangles, splines by the distance to their pieces. A touch beside the
// bars goes on with empty indices, which clears the selection, while one away from a spline
// returns early and leaves the selection as it is.
void SelectionRenderer::performSelection(double x, double y) {
    CartesianSeriesRenderer* s = seriesRenderer;
    if (!s || !chart || !chart->chartState) return;
    KuCartesianChartState& state = *chart->chartState;
    // Counted before isCartesianSelection empties the lists; afterwards there would be no telling
    // that something had been selected.
    const size_t before = state.selectedSegments.size() + state.unselectedSegments.size();
    bool changed = false;
    if (s->typeTag() != u"spline") {
        state.renderDatalabelRegions.clear();
        pointIndex.reset();
        seriesIndex.reset();
        for (const auto& segment : s->segments)
            if (segment->shapeRect && segment->shapeRect->rect.contains({x, y})) {
                pointIndex = segment->segmentIndex;
                seriesIndex = segment->seriesIndex;
            }
        changed = isCartesianSelection(*s, pointIndex, seriesIndex);
    } else {
        const auto& selection = s->series->selectionSettings;
        if (!selection || !selection->enable || !isSeriesContainsPoint(*s, {x, y})) return;
        // isSeriesContainsPoint has just set cartesianSeriesIndex, which the next call passes on,
        // and has made sure that the axes and a nearest point exist.
        const int index = getCartesianPointIndex({x, y});
        changed = isCartesianSelection(*s, index, cartesianSeriesIndex);
    }
    // A request that emptied the lists repaints too, so no stale selection stays on screen.
    const bool emptied = before > 0 && state.selectedSegments.empty() && state.unselectedSegments.empty();
    if (changed || emptied) state.seriesRepaintNotifier->setValue(state.seriesRepaintNotifier->value() + 1);
}

// Besides answering, it stores the series and segment index of the first candidate piece, even
// when the final crossing test fails.
bool SelectionRenderer::isSeriesContainsPoint(const CartesianSeriesRenderer& r, kit::Offset position) const {
    if (!r.xAxis || !r.yAxis) return false;
    const auto nearest = getNearestChartPoints(position.dx, position.dy, *r.xAxis, *r.yAxis, r);
    if (nearest.empty() || r.segments.empty()) return false;
    const int p = indexIn(r, nearest.back());
    const int last = int(r.dataPoints->size()) - 1;
    std::vector<int> candidates;
    // Piece i runs from point i to point i + 1, so an inner point touches two pieces and an end
    // point one. With five points, point 2 gives pieces 1 and 2, and point 4 gives piece 3.
    if (p == 0)
        candidates = {0};
    else if (p == last)
        candidates = {p - 1};
    else
        candidates = {p - 1, p};
    std::vector<const SplineSegment*> segments;
    for (int c : candidates)
        if (auto* s = dynamic_cast<const SplineSegment*>(r.segmentAt(c))) segments.push_back(s);
    if (segments.empty()) return false;
    cartesianSeriesIndex = segments.front()->seriesIndex;
    cartesianPointIndex = segments.front()->segmentIndex;
    return std::any_of(segments.begin(), segments.end(),
                       [&](const SplineSegment* s) { return isSegmentIntersect(*s, position.dx, position.dy); });
}

// Picks the piece under the position: it finds the nearest point, then asks which of its two
// neighbours is nearer. If that is the next point, the piece starts at the nearest point itself;
// if the previous one, it starts there.
int SelectionRenderer::getCartesianPointIndex(kit::Offset position) const {
    const CartesianSeriesRenderer& r = *seriesRenderer;
    const auto nearest = getNearestChartPoints(position.dx, position.dy, *r.xAxis, *r.yAxis, r);
    const int c = nearest.empty() ? 0 : indexIn(r, nearest.back());
    const int last = int(r.dataPoints->size()) - 1;
    const int prev = c == 0 ? c : c - 1, next = c == last ? c : c + 1;
    const std::vector<const CartesianChartPoint*> pair{&(*r.dataPoints)[size_t(prev)], &(*r.dataPoints)[size_t(next)]};
    const auto q = getNearestChartPoints(position.dx, position.dy, *r.xAxis, *r.yAxis, r, &pair);
    int index = c;
    if (!q.empty()) {
        const int qi = indexIn(r, q.back());
        // At either end one neighbour is the nearest point itself. The last point has no piece
        // starting at it, so with five points index 4 becomes piece 3.
        if (qi == c)
            index = c == 0 ? 0 : c - 1;
        else if (qi == prev)
            index = prev;
    }
    cartesianPointIndex = index;
    return index;
}

// Undoes the old selection and then builds the new one. Choosing the selected segment again stops
// after the undoing, with both lists empty, so a second touch deselects.
bool SelectionRenderer::isCartesianSelection(CartesianSeriesRenderer& s, std::optional<int> point,
                                             std::optional<int> series) {
    seriesRenderer = &s;
    KuCartesianChartState& state = *chart->chartState;
    pointIndex = point;
    seriesIndex = series;
    // This has to come before the next line, which empties the selected list whose size is tested
    // here.
    if (state.selectedSegments.size() == 1) popSegments(state.unselectedSegments, false);
    const bool same = popSegments(state.selectedSegments, true);
    const auto& selection = s.series->selectionSettings;
    if (!selection || !selection->enable || same) return isSelection;
    if (s.typeTag() == u"spline") {
        isSelection = true;
    } else {
        // For series other than splines the pair must belong to a segment of a visible series;
        // empty indices match none and end the selection.
        bool found = false, any = false;
        for (const auto& r : chart->chartSeries->visibleSeriesRenderers)
            for (const auto& segment : r->segments) {
                any = true;
                if (!found && segment->segmentIndex == point && segment->seriesIndex == series) found = true;
            }
        if (any) isSelection = found;
    }
    if (!isSelection) return false;
    const auto& visible = chart->chartSeries->visibleSeriesRenderers;
    for (size_t i = visible.size(); i-- > 0;) {
        for (const auto& segment : visible[i]->segments)
            (segment->segmentIndex == point && segment->seriesIndex == series ? state.selectedSegments
                                                                              : state.unselectedSegments)
                .push_back(segment);
        // The colours are applied again to the lists gathered so far on each pass. That changes
        // nothing for segments already done, since applyColor starts from the saved paints.
        applyColors(state.unselectedSegments, false);
        applyColors(state.selectedSegments, true);
    }
    return isSelection;
}

// Empties the list while giving each segment its saved paints back. For the selected list it also
// reports whether the segment now asked for was in it; the loop goes on after a match so that none
// keeps its selection colours.
bool SelectionRenderer::popSegments(std::vector<std::shared_ptr<ChartSegment>>& list, bool selected) {
    bool matched = false;
    const bool spline = seriesRenderer && seriesRenderer->typeTag() == u"spline";
    while (!list.empty()) {
        ChartSegment& segment = *list.back();
        segment.fillPaint = segment.savedFillPaint;
        segment.strokePaint = segment.savedStrokePaint;
        if (selected) {
            // Splines are compared with the indices that the hit search stored, other series with
            // those passed to isCartesianSelection.
            const auto wantPoint = spline ? cartesianPointIndex : pointIndex;
            const auto wantSeries = spline ? cartesianSeriesIndex : seriesIndex;
            if (segment.segmentIndex == wantPoint && segment.seriesIndex == wantSeries) matched = true;
        }
        list.pop_back();
    }
    return matched;
}

void SelectionRenderer::applyColor(ChartSegment& segment, bool selected) const {
    const std::shared_ptr<SelectionSettings>& settings = segment.series->selectionSettings;
    const double opacity = selected ? 1.0 : (settings ? settings->unselectedOpacity : 0.5);
    const kit::Color own = segment.savedFillPaint ? segment.savedFillPaint->color : segment.fillColor;
    kit::Paint fill = segment.savedFillPaint.value_or(kit::Paint{});
    fill.color = own.withOpacity(opacity);
    segment.fillPaint = fill;
    const bool spline = dynamic_cast<SplineSegment*>(&segment) != nullptr;
    segment.strokePaint = kit::Paint{
        .color = spline ? own : kit::Color(0x00000000), .style = kit::PaintingStyle::stroke, .strokeWidth = 0};
}

void SelectionRenderer::applyColors(const std::vector<std::shared_ptr<ChartSegment>>& list, bool selected) {
    for (const auto& segment : list)
        applyColor(*segment, selected);
}

// Gives a segment the colours of the current selection. It compares index pairs and not pointers,
// so a newly made segment for the same point is recognised too. One found in neither list keeps
// its paints.
void SelectionRenderer::checkWithSelectionState(ChartSegment& segment) {
    if (!chart || !chart->chartState) return;
    const KuCartesianChartState& state = *chart->chartState;
    const auto matches = [&segment](const std::shared_ptr<ChartSegment>& s) {
        return s->seriesIndex == segment.seriesIndex && s->segmentIndex == segment.segmentIndex;
    };
    if (std::any_of(state.selectedSegments.begin(), state.selectedSegments.end(), matches))
        applyColor(segment, true);
    else if (std::any_of(state.unselectedSegments.begin(), state.unselectedSegments.end(), matches))
        applyColor(segment, false);
}

void SelectionSettings::onTouchDown(double x, double y) const {
    if (selectionRenderer) selectionRenderer->performSelection(x, y);
}

} // namespace charts
