#include "charts/chart/user_interaction/Behaviors.h"

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "charts/chart/user_interaction/TooltipPainter.h"

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

double regionMargin(const CartesianSeriesRenderer& r, bool hovering) {
    return r.isBar() || hovering ? 0 : 15;
}

// The point search of a cartesian tooltip; the last region hit wins.
void renderCartesianChartTooltip(const KuCartesianChart& chart, TooltipPainter& painter, kit::Offset at,
                                 const TooltipLayerLink& layer, bool hovering) {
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
            painter.currentValue = TooltipValue{int(s), int(n)};
            painter.markerColor = r.seriesColor.value_or(kit::Color(0xFF000000));
            painter.isPointHit = true;
            hitRenderer = &r;
            hit = &region;
        }
    }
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
    if (painter.currentValue && painter.previousValue && !(*painter.currentValue == *painter.previousValue))
        painter.previousValue.reset();
    painter.tipGap = 5;
    painter.withMarker = true;
    painter.header = hitRenderer->series->name ? hitRenderer->series->name : hitRenderer->seriesName;
    const ChartValue& y = hit->point ? hit->point->y : ChartValue();
    painter.text = hit->xText + QStringLiteral(" : ") +
                   (y.isNum() ? getLabelValue(y.num(), hitRenderer->yAxis.get(), 3) : QStringLiteral("null"));
    painter.anchorX = hit->anchor.dx;
    painter.anchorY = hit->anchor.dy;
}

} // namespace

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
        if (enable && chart->chartState->animateCompleted) {
            tooltipPainter->isHidden = false;
            renderCartesianChartTooltip(*chart, *tooltipPainter, {x, y}, tooltipLayer, mouseHovering);
            tooltipPainter->finishShow(tooltipLayer, mouseHovering);
        }
    }
    userInteraction = false;
}

void TooltipBehavior::onExit() {
    // Leaving the chart cancels the pending hide: the bubble stays until the next show or redraw.
    if (tooltipPainter) tooltipPainter->cancelTimer();
}

void TrackballBehavior::show(double, double) {}

void TrackballBehavior::hide() {}

bool ZoomPanBehavior::allows(const ChartAxis& axis) const {
    const bool horizontal = axis.orientation == AxisOrientation::horizontal;
    return zoomMode == ZoomMode::xy || (zoomMode == ZoomMode::x && horizontal) ||
           (zoomMode == ZoomMode::y && !horizontal);
}

void ZoomPanBehavior::createZoomState() {
    KuCartesianChartState& state = *chart->chartState;
    state.zoomedAxes = chart->chartAxis->allAxes;
    state.isLegendToggled = false;
    state.redraw();
}

namespace {

double rangeDelta(const VisibleRange& r) {
    return r.delta ? r.delta->toDouble() : (r.maximum - r.minimum).toDouble();
}

} // namespace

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
        const double level = std::max(1.0, 1 / factor);
        const double next = std::max(1.0, level + step);
        if (std::isnan(next)) continue;
        const bool horizontal = axis->orientation == AxisOrientation::horizontal;
        // The fraction is taken inside the plot rectangle, so the value under the pointer stays put.
        const double c = std::clamp(horizontal ? (clip.width() > 0 ? (x - clip.left) / clip.width() : 0)
                                               : 1 - (clip.height() > 0 ? (y - clip.top) / clip.height() : 0),
                                    0.0, 1.0);
        double newFactor = next == 1 ? 1 : std::clamp(1 / next, 0.0, 1.0);
        const double newPosition = next == 1 ? 0 : axis->zoomPosition + (axis->zoomFactor - newFactor) * c;
        if ((newPosition != axis->zoomPosition || newFactor != axis->zoomFactor) && newPosition + newFactor > 1)
            newFactor = 1 - newPosition;
        axis->zoomPosition = newPosition;
        axis->zoomFactor = newFactor;
        axis->bounds = {};
        axis->visibleLabels.clear();
    }
    createZoomState();
}

void ZoomPanBehavior::performPinchZooming(const std::vector<kit::PointerEvent>& start,
                                          const std::vector<kit::PointerEvent>& move) {
    if (!chart || !chart->chartState || start.size() < 2 || move.size() < 2) return;
    calculateZoomAxesRange();
    pinchZooming = true;
    const kit::Rect& container = chart->chartState->chartContainerRect;
    // Positions local to the plot-area box, as the plot rectangle is.
    const auto at = [&container](const kit::PointerEvent& e) { return e.localPosition - container.topLeft(); };
    const kit::Offset s1 = at(start[0]), s2 = at(start[1]), c1 = at(move[0]), c2 = at(move[1]);
    const double startX = std::abs(s1.dx - s2.dx), startY = std::abs(s1.dy - s2.dy);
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
        const double from = horizontal ? r.left - plot.left : plot.bottom - r.top;
        const double to = horizontal ? r.right - plot.left : plot.bottom - r.bottom;
        const double visibleDelta = rangeDelta(visible), actualDelta = rangeDelta(actual);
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
            const double moved = (previousPanPosition->dx - x) / extent / level;
            position += axis->isInversed ? -moved : moved;
        } else {
            const double moved = (previousPanPosition->dy - y) / extent / level;
            position += axis->isInversed ? moved : -moved;
        }
        axis->zoomPosition = std::max(0.0, std::min(position, 1 - axis->zoomFactor));
    }
    createZoomState();
}

void SelectionRenderer::performSelection(double, double) {}

void SelectionRenderer::checkWithSelectionState(ChartSegment&) {}

bool SelectionRenderer::isSeriesContainsPoint(const CartesianSeriesRenderer&, kit::Offset) const {
    return false;
}

void SelectionSettings::onTouchDown(double x, double y) const {
    if (selectionRenderer) selectionRenderer->performSelection(x, y);
}

} // namespace charts
