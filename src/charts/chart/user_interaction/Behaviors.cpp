#include "charts/chart/user_interaction/Behaviors.h"

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"

#include <algorithm>
#include <cmath>

namespace charts {

void TooltipBehavior::showByPixel(double, double) {
    userInteraction = false;
}

void TooltipBehavior::onExit() {}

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

void ZoomPanBehavior::performMouseWheelZooming(const kit::PointerEvent& event, double x, double y) {
    if (!chart || !chart->chartState) return;
    chart->chartState->zoomProgress = true;
    isPanning = enablePanning;
    const kit::Rect& clip = chart->chartAxis->seriesClipRect;
    const double step = event.scrollDelta.dy < 0 ? -0.25 : 0.25;
    for (const AxisRef& axis : chart->chartAxis->allAxes) {
        if (!allows(*axis)) continue;
        const bool horizontal = axis->orientation == AxisOrientation::horizontal;
        const double origin = std::clamp(horizontal ? (clip.width() > 0 ? (x - clip.left) / clip.width() : 0)
                                                    : 1 - (clip.height() > 0 ? (y - clip.top) / clip.height() : 0),
                                         0.0, 1.0);
        const double previous = axis->zoomFactor;
        // A factor of 0 leaves no range to show.
        const double factor = std::clamp(previous + step * previous, 0.05, 1.0);
        axis->zoomPosition = std::clamp(axis->zoomPosition + (previous - factor) * origin, 0.0, 1.0 - factor);
        axis->zoomFactor = factor;
    }
    createZoomState();
}

void ZoomPanBehavior::performPinchZooming(const std::vector<kit::PointerEvent>& start,
                                          const std::vector<kit::PointerEvent>& move) {
    if (!chart || start.size() < 2 || move.size() < 2) return;
    pinchZooming = true;
    chart->chartState->zoomProgress = true;
    for (const AxisRef& axis : chart->chartAxis->allAxes) {
        if (!allows(*axis)) continue;
        const bool horizontal = axis->orientation == AxisOrientation::horizontal;
        const auto along = [horizontal](const kit::PointerEvent& e) {
            return horizontal ? e.position.dx : e.position.dy;
        };
        const double before = std::abs(along(start[0]) - along(start[1]));
        const double after = std::abs(along(move[0]) - along(move[1]));
        if (before <= 0 || after <= 0) continue;
        const double factor = std::clamp(axis->zoomFactor * before / after, 0.05, 1.0);
        axis->zoomPosition = std::clamp(axis->zoomPosition + (axis->zoomFactor - factor) / 2, 0.0, 1.0 - factor);
        axis->zoomFactor = factor;
    }
    createZoomState();
}

void ZoomPanBehavior::doPan(double x, double y) {
    if (!chart || !previousPanPosition) return;
    const kit::Rect& clip = chart->chartAxis->seriesClipRect;
    for (const AxisRef& axis : chart->chartAxis->allAxes) {
        if (!allows(*axis)) continue;
        const bool horizontal = axis->orientation == AxisOrientation::horizontal;
        const double extent = horizontal ? clip.width() : clip.height();
        if (extent <= 0) continue;
        double moved = (horizontal ? previousPanPosition->dx - x : y - previousPanPosition->dy) / extent;
        if (axis->isInversed) moved = -moved;
        axis->zoomPosition = std::clamp(axis->zoomPosition + moved * axis->zoomFactor, 0.0, 1.0 - axis->zoomFactor);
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
