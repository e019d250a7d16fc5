// Pointer and gesture input of the plot area, turned into calls of the interaction behaviours.

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/ContainerArea.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "kit/gestures/PointerSignal.h"

using namespace Qt::Literals::StringLiterals;

namespace charts {

// Both flags are raised before showByPixel, so they are already set while that call runs, and they
// are raised even with the tooltip disabled. Tooltip and trackball are checked separately, so one
// hover can show both.
void PlotAreaDispatch::performMouseHover(const kit::PointerEvent& event) {
    TooltipBehavior& tooltip = *chart_->tooltipBehavior();
    tooltip.mouseHovering = true;
    tooltip.userInteraction = true;
    const kit::Offset local = event.localPosition;
    if (tooltip.enable) tooltip.showByPixel(local.dx, local.dy);
    if (chart_->trackballBehavior()->enable) chart_->trackballBehavior()->show(local.dx, local.dy);
}

// Undoes the hover: the flag is lowered first, then whichever of tooltip and trackball is enabled
// is told to go. userInteraction is not touched here.
void PlotAreaDispatch::performMouseExit(const kit::PointerEvent&) {
    TooltipBehavior& tooltip = *chart_->tooltipBehavior();
    tooltip.mouseHovering = false;
    if (tooltip.enable) tooltip.onExit();
    if (chart_->trackballBehavior()->enable) chart_->trackballBehavior()->hide();
}

void PlotAreaDispatch::performPointerSignal(const kit::PointerEvent& event) {
    ZoomPanBehavior& zoom = *chart_->zoomPanBehavior();
    if (!zoom.enableMouseWheelZooming || kit::pointerSignal::taken()) return;
    if (!chart_->chartAxis->seriesClipRect.contains(event.localPosition)) return;
    // A snapshot of every axis's zoom factor and position. Comparing one from before the wheel
    // step with one from after it tells whether anything zoomed: an axis that stays at factor 1
    // and position 0 gives equal pairs, and the signal is left untaken.
    const auto window = [this] {
        std::vector<std::pair<double, double>> out;
        for (const AxisRef& axis : chart_->chartAxis->allAxes)
            out.emplace_back(axis->zoomFactor, axis->zoomPosition);
        return out;
    };
    const auto before = window();
    zoom.performMouseWheelZooming(event, event.localPosition.dx, event.localPosition.dy);
    // A turn that zoomed is the chart's: the page around it stays where it is. One that could not (out at the whole
    // view already) scrolls the page.
    if (window() != before) kit::pointerSignal::take();
}

// Remembers where the pointer went down, since the double tap and long press handlers receive no
// position and use this one. It also starts a possible pinch, selection or single-tap trackball.
void PlotAreaDispatch::performPointerDown(const kit::PointerEvent& event) {
    KuCartesianChartState& state = *chart_->chartState;
    chart_->tooltipBehavior()->mouseHovering = false;
    pointerDownPosition = event.position;
    pointerDownLocal_ = event.localPosition;
    // At most two start events are kept, so a third finger is not recorded. performPointerMove
    // needs exactly two before it pinches.
    if (chart_->zoomPanBehavior()->enablePinching && state.touchStartEvents.size() < 2)
        state.touchStartEvents.push_back(event);
    touchPosition = event.localPosition;
    const kit::Offset local = event.localPosition;
    // The emptiness check is required: findSeries falls back to the first visible series and must
    // not be called without one.
    if (!chart_->chartSeries->visibleSeriesRenderers.empty() && !chart_->zoomPanBehavior()->isPinching) {
        CartesianSeriesRenderer* found = findSeries(local);
        const auto& selection = found->series->selectionSettings;
        if (!found->outsideRegions && selection && selection->selectionRenderer) {
            // The selection renderer is pointed at the series that was hit before onTouchDown, so
            // it already refers to that series while the touch is handled.
            selection->selectionRenderer->seriesRenderer = found;
            selection->onTouchDown(local.dx, local.dy);
        }
    }
    TrackballBehavior& trackball = *chart_->trackballBehavior();
    if (trackball.enable && trackball.activationMode == ActivationMode::singleTap) trackball.show(local.dx, local.dy);
}

void PlotAreaDispatch::performPointerMove(const kit::PointerEvent& event) {
    KuCartesianChartState& state = *chart_->chartState;
    ZoomPanBehavior& zoom = *chart_->zoomPanBehavior();
    chart_->tooltipBehavior()->mouseHovering = false;
    if (!zoom.enablePinching || state.touchStartEvents.size() != 2) return;
    // From here until performPointerUp, a long press, a pan and a new selection are held off by
    // this flag.
    zoom.isPinching = true;
    auto& moves = state.touchMoveEvents;
    // The list holds one event per pointer. If pointer 1 moves twice and then pointer 2 moves, the
    // first two moves leave one entry and the third makes two, which is when pinching begins.
    // After that each move replaces the entry of its own pointer.
    const bool known = std::any_of(moves.begin(), moves.end(),
                                   [&event](const kit::PointerEvent& e) { return e.pointer == event.pointer; });
    if (moves.size() < 2 && !known) moves.push_back(event);
    if (moves.size() == 2 && state.touchStartEvents.size() == 2) {
        if (moves[0].pointer == event.pointer) moves[0] = event;
        if (moves[1].pointer == event.pointer) moves[1] = event;
        zoom.performPinchZooming(state.touchStartEvents, moves);
    }
}

// Lifting one finger ends the whole pinch: both event lists are emptied, so two new pointer downs
// are needed for the next one.
void PlotAreaDispatch::performPointerUp(const kit::PointerEvent& event) {
    KuCartesianChartState& state = *chart_->chartState;
    ZoomPanBehavior& zoom = *chart_->zoomPanBehavior();
    // This test reads the event lists and isPinching, so it has to come before they are cleared
    // below.
    if (state.touchStartEvents.size() == 2 && state.touchMoveEvents.size() == 2 && zoom.isPinching &&
        !chart_->chartAxis->allAxes.empty())
        state.zoomAxisRanges.clear();
    state.touchStartEvents.clear();
    state.touchMoveEvents.clear();
    zoom.isPinching = false;
    zoom.pinchZooming = false;
    TooltipBehavior& tooltip = *chart_->tooltipBehavior();
    tooltip.mouseHovering = false;
    TrackballBehavior& trackball = *chart_->trackballBehavior();
    // A trackball that should always show is never hidden here. In doubleTap mode a release hides
    // it only if panning or pinching is enabled; in the other modes being enabled is enough.
    const bool hide =
        !trackball.shouldAlwaysShow && ((trackball.enable && trackball.activationMode != ActivationMode::doubleTap) ||
                                        zoom.enablePanning || zoom.enablePinching);
    if (hide) {
        trackball.hide();
        trackball.longPressActivated = false;
    }
    if (tooltip.enable) {
        tooltip.userInteraction = true;
        tooltip.showByPixel(event.localPosition.dx, event.localPosition.dy);
    }
}

void PlotAreaDispatch::performTapDown(kit::Offset local) {
    touchPosition = local;
}

// Shows the trackball at the last pointer down, so nothing happens if no pointer down came before.
void PlotAreaDispatch::performDoubleTap() {
    if (!pointerDownPosition || !pointerDownLocal_) return;
    TrackballBehavior& trackball = *chart_->trackballBehavior();
    if (!trackball.enable || trackball.activationMode != ActivationMode::doubleTap) return;
    KuCartesianChartState& state = *chart_->chartState;
    trackball.show(pointerDownLocal_->dx, pointerDownLocal_->dy);
    // The flag is up just for the hide call and is lowered right after, so later calls of hide do
    // not find it set.
    state.enableDoubleTap = true;
    trackball.hide();
    state.enableDoubleTap = false;
}

// Once longPressActivated is set, performLongPressMoveUpdate and performPanUpdate let the
// trackball follow the finger. It is lowered again where a pointer up or pan end hides the
// trackball.
void PlotAreaDispatch::performLongPress() {
    TrackballBehavior& trackball = *chart_->trackballBehavior();
    if (!pointerDownLocal_ || !trackball.enable || trackball.activationMode != ActivationMode::longPress ||
        chart_->zoomPanBehavior()->isPinching)
        return;
    trackball.longPressActivated = true;
    trackball.show(pointerDownLocal_->dx, pointerDownLocal_->dy);
}

void PlotAreaDispatch::performLongPressMoveUpdate(kit::Offset local) {
    TrackballBehavior& trackball = *chart_->trackballBehavior();
    if (!trackball.enable) return;
    if (trackball.activationMode == ActivationMode::singleTap ||
        (trackball.activationMode == ActivationMode::longPress && trackball.longPressActivated))
        trackball.show(local.dx, local.dy);
}

// Forgetting the previous position makes the first update record a starting point instead of
// panning from where an older drag ended.
void PlotAreaDispatch::performPanDown() {
    ZoomPanBehavior& zoom = *chart_->zoomPanBehavior();
    if (zoom.isPinching) return;
    if (zoom.enablePanning) {
        zoom.isPanning = true;
        zoom.previousPanPosition.reset();
    }
}

void PlotAreaDispatch::performPanUpdate(kit::Offset local) {
    ZoomPanBehavior& zoom = *chart_->zoomPanBehavior();
    if (zoom.isPinching) return;
    if (zoom.isPanning && zoom.enablePanning && zoom.previousPanPosition) zoom.doPan(local.dx, local.dy);
    // Stored after doPan, so the earlier point is still in place while doPan runs.
    zoom.previousPanPosition = local;
    TrackballBehavior& trackball = *chart_->trackballBehavior();
    // previousPanPosition was assigned just above, so with panning enabled the drag belongs to the
    // pan and the trackball does not follow it.
    if (!trackball.enable || (zoom.enablePanning && zoom.previousPanPosition)) return;
    if (trackball.activationMode == ActivationMode::singleTap ||
        (trackball.activationMode == ActivationMode::longPress && trackball.longPressActivated))
        trackball.show(local.dx, local.dy);
}

void PlotAreaDispatch::performPanEnd() {
    ZoomPanBehavior& zoom = *chart_->zoomPanBehavior();
    if (!zoom.isPinching) {
        zoom.isPanning = false;
        zoom.previousPanPosition.reset();
    }
    TrackballBehavior& trackball = *chart_->trackballBehavior();
    if (trackball.enable && !trackball.shouldAlwaysShow && trackball.activationMode != ActivationMode::doubleTap &&
        touchPosition) {
        trackball.hide();
        trackball.longPressActivated = false;
    }
}

// Searches from the last visible series to the first, so the later one wins where two overlap.
// Bars are hit through the regions of their points, other series through their selection renderer.
CartesianSeriesRenderer* PlotAreaDispatch::findSeries(kit::Offset position) const {
    const auto& visible = chart_->chartSeries->visibleSeriesRenderers;
    for (size_t i = visible.size(); i-- > 0;) {
        CartesianSeriesRenderer& r = *visible[i];
        if (r.isBar()) {
            for (const CartesianChartPoint& p : *r.dataPoints) {
                if (p.region && p.region->contains(position)) {
                    r.outsideRegions = false;
                    return &r;
                }
                // Stays true when no region of the series contains the position;
                // performPointerDown reads it to skip selection beside the bars.
                r.outsideRegions = true;
            }
        } else {
            const auto& selection = r.series->selectionSettings;
            if (selection && selection->enable && r.visible == true && selection->selectionRenderer &&
                selection->selectionRenderer->isSeriesContainsPoint(r, position))
                return &r;
        }
    }
    return visible.front().get();
}

} // namespace charts
