#include "charts/chart/series_painter/SeriesPainters.h"

#include "charts/chart/axis/CartesianAxisRenderer.h"
#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "kit/animation/Animation.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace charts {

namespace {

kit::Color withOpacity(kit::Color c, double opacity) {
    const int alpha = static_cast<int>(std::lround(((c.value >> 24) & 0xFF) * std::clamp(opacity, 0.0, 1.0)));
    return kit::Color((c.value & 0x00FFFFFF) | (static_cast<std::uint32_t>(alpha) << 24));
}

} // namespace

SeriesPainter::SeriesPainter(SeriesPainterInputs inputs)
    : CustomPainter(inputs.repaint)
    , in_(std::move(inputs)) {}

double SeriesPainter::animationValue() const {
    return in_.seriesAnimation ? in_.seriesAnimation->value() : 1;
}

void SeriesPainter::storeSeriesProperties() const {
    CartesianSeriesRenderer& r = *in_.renderer;
    r.chart = in_.chart.get();
    const QString tag = r.typeTag();
    r.isRectSeries = tag.contains(u"column") || tag.contains(u"bar") || tag == u"histogram"_s;
    r.regions.emplace();
    r.segments.clear();
    const auto& palette = in_.chart->props.palette;
    r.seriesColor = palette[static_cast<size_t>(seriesIndex() % 10) % palette.size()];
}

void SeriesPainter::renderSeriesElements(kit::Canvas& canvas) const {
    CartesianSeriesRenderer& r = *in_.renderer;
    const kit::Rect clip = in_.chart->chartAxis->seriesClipRect;
    canvas.save();
    canvas.clipRect(kit::Rect::fromLTRB(clip.left - 8, clip.top - 8, clip.right + 8, clip.bottom + 8));
    r.markerShapes.emplace();
    r.markerShapes2.emplace();
    for (size_t i = 0; i < r.dataPoints->size(); ++i)
        renderMarker(r.series->markerSettings, r, in_.elementAnimation.get(), canvas, i);
    canvas.restore();
}

bool SeriesPainter::beginPaint(kit::Canvas& canvas) const {
    const CartesianSeriesRenderer& r = *in_.renderer;
    if (r.visible != true || !r.xAxis || !r.yAxis) return false;
    canvas.save();
    storeSeriesProperties();
    canvas.clipRect(calculatePlotOffset(in_.chart->chartAxis->seriesClipRect, {0, 0}));
    return true;
}

void SeriesPainter::finishPaint(kit::Canvas& canvas, double value) const {
    canvas.restore();
    const KuCartesianChartState& state = *in_.chart->chartState;
    if ((!state.initialRender && !in_.renderer->needAnimateElements) || value >= 0.85) renderSeriesElements(canvas);
    if (value >= 1 && in_.painterKey) in_.chart->chartState->setPainterKey(in_.painterKey->index, in_.painterKey->name);
}

void BarChartPainter::paint(kit::Canvas& canvas, kit::Size) const {
    auto& r = static_cast<XyDataSeriesRenderer&>(*in_.renderer);
    if (!beginPaint(canvas)) return;
    const KuCartesianChart& chart = *in_.chart;
    KuCartesianChartState& state = *chart.chartState;
    const int i = seriesIndex();
    const double v = animationValue();
    int k = -1;
    auto& bar = static_cast<BarSeriesRenderer&>(r);
    bar.paintSideBySide = calculateSideBySideInfo(bar, chart);
    if (state.isLegendToggled == true && state.oldSegments) {
        // The last kept segment of this series at each segment index.
        bar.paintPreviousRects.emplace();
        for (const auto& old : *state.oldSegments)
            if (old->seriesIndex == i && old->shapeRect)
                (*bar.paintPreviousRects)[old->segmentIndex] = old->shapeRect->outerRect();
    }
    for (size_t j = 0; j < r.dataPoints->size(); ++j) {
        r.calculateRegionData(chart, i, static_cast<int>(j));
        const CartesianChartPoint& point = (*r.dataPoints)[j];
        if (!point.isVisible || point.isGap || !point.region) continue;
        auto segment = bar.addSegment(j, ++k, i, v);
        segment->onPaint(canvas);
    }
    bar.paintSideBySide.reset();
    bar.paintPreviousRects.reset();
    finishPaint(canvas, v);
}

void SplineChartPainter::paint(kit::Canvas& canvas, kit::Size) const {
    auto& r = static_cast<SplineSeriesRenderer&>(*in_.renderer);
    r.segmentControlPoints.clear();
    if (!beginPaint(canvas)) return;
    const KuCartesianChart& chart = *in_.chart;
    KuCartesianChartState& state = *chart.chartState;
    const int i = seriesIndex();
    const double v = animationValue();
    const kit::Rect clip = calculatePlotOffset(chart.chartAxis->seriesClipRect, {0, 0});
    if ((!state.widgetNeedUpdate && state.isLegendToggled != true) || state.oldSeriesKeys.empty()) {
        // The line shows from the plot area's left edge up to v of the clip's right.
        const double right = chart.chartAxis->seriesClipRect.right;
        canvas.clipRect(r.xAxis->isInversed ? kit::Rect::fromLTRB((1 - v) * right, 0, right, clip.bottom)
                                            : kit::Rect::fromLTRB(0, 0, v * right, clip.bottom));
    }
    calculateSplineAreaControlPoints(r);
    const PointList& points = *r.dataPoints;
    std::optional<size_t> first, next;
    int k = -1;
    for (size_t j = 0; j < points.size(); ++j) {
        r.calculateRegionData(chart, i, static_cast<int>(j));
        if (!first && points[j].isVisible && !points[j].isGap) first = j;
        if (j + 1 < points.size()) {
            const CartesianChartPoint& after = points[j + 1];
            if (first && after.isVisible && after.isGap)
                first.reset();
            else if (after.isVisible && !after.isGap)
                next = j + 1;
        }
        if (first && next && *first != *next) {
            r.addSegment(*first, *next, ++k, i, v)->onPaint(canvas);
            first.reset();
            next.reset();
        }
    }
    finishPaint(canvas, v);
}

std::shared_ptr<const SeriesPainter> makeSeriesPainter(SeriesPainterInputs inputs) {
    if (inputs.renderer->isBar()) return std::make_shared<const BarChartPainter>(std::move(inputs));
    return std::make_shared<const SplineChartPainter>(std::move(inputs));
}

std::vector<double> naturalSpline(const std::vector<double>& xs, const std::vector<double>& ys) {
    const size_t n = xs.size();
    std::vector<double> m(n, 0.0), u(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        if (xs[i] == xs[i - 1] || xs[i] == xs[i + 1]) continue;
        const double h1 = xs[i] - xs[i - 1], h2 = xs[i + 1] - xs[i];
        const double denominator = h1 * m[i - 1] + 2 * (xs[i + 1] - xs[i - 1]);
        // Categories that return to an earlier x (a, b, a) leave no curvature to solve for.
        if (denominator == 0 || !std::isfinite(denominator)) continue;
        const double q = 1 / denominator;
        m[i] = -q * h2;
        u[i] = q * (6 * ((ys[i + 1] - ys[i]) / h2 - (ys[i] - ys[i - 1]) / h1) - h1 * u[i - 1]);
    }
    for (size_t k = n >= 2 ? n - 1 : 0; k-- > 0;)
        m[k] = m[k] * m[k + 1] + u[k];
    return m;
}

void calculateSplineAreaControlPoints(CartesianSeriesRenderer& renderer) {
    std::vector<double> xs, ys;
    for (const CartesianChartPoint& p : *renderer.dataPoints) {
        xs.push_back(p.xValue ? p.xValue->toDouble() : std::nan(""));
        ys.push_back(p.yValue ? p.yValue->toDouble() : (p.y.isNum() ? p.y.num().toDouble() : std::nan("")));
    }
    const size_t n = xs.size();
    if (n <= 1) return;
    const std::vector<double> m = naturalSpline(xs, ys);
    constexpr double t = 0.3333333333333333;
    for (size_t i = 0; i + 1 < n; ++i) {
        const double x0 = xs[i], y0 = ys[i], x1 = xs[i + 1], y1 = ys[i + 1], a = m[i], b = m[i + 1];
        const double h = (x1 - x0) * (x1 - x0) * t;
        renderer.segmentControlPoints.push_back({{(2 * x0 + x1) * t, t * (2 * y0 + y1 - h * (a + 0.5 * b))},
                                                 {(x0 + 2 * x1) * t, t * (y0 + 2 * y1 - h * (0.5 * a + b))}});
    }
}

kit::Path getMarkerShapes(std::optional<DataMarkerType> type, kit::Offset centre, kit::Size size) {
    kit::Path path;
    if (!type) return path;
    path.addArc(kit::Rect::fromCenter(centre, size.width, size.height), 0, 2 * M_PI);
    return path;
}

bool withInRect(ChartLocation l, const kit::Rect& r) {
    const double x = std::round(l.x), y = std::round(l.y);
    return std::round(r.left) <= x && x <= std::round(r.right) && std::round(r.top) <= y && y <= std::round(r.bottom);
}

void renderMarker(const MarkerSettings& settings, CartesianSeriesRenderer& renderer,
                  const kit::Animation<double>* animation, kit::Canvas& canvas, size_t index) {
    const KuCartesianChart& chart = *renderer.chart;
    const KuCartesianChartState& state = *chart.chartState;
    const kit::Size size{settings.width, settings.height};
    double v = 1;
    if (animation && (state.initialRender || renderer.needAnimateElements)) v = animation->value();
    const CartesianChartPoint& point = (*renderer.dataPoints)[index];
    const kit::Offset centre = point.location ? kit::Offset{point.location->x, point.location->y} : kit::Offset{};
    renderer.markerShapes->push_back(getMarkerShapes(settings.shape, centre, size));
    if (!settings.isVisible || !point.isVisible || !point.location) return;
    const kit::Color ring = withOpacity(renderer.seriesColor.value_or(kit::Color(0xFF000000)), v);
    const kit::Color fill = withOpacity(
        state.chartTheme->brightness == kit::Brightness::light ? kit::Color(0xFFFFFFFF) : kit::Color(0xFF000000), v);
    if (withInRect(*point.location, chart.chartAxis->seriesClipRect) && !point.isGap) {
        canvas.drawPath(renderer.markerShapes->back(), kit::Paint{.color = fill});
        canvas.drawPath(
            renderer.markerShapes->back(),
            kit::Paint{.color = ring, .style = kit::PaintingStyle::stroke, .strokeWidth = settings.borderWidth});
    }
}

} // namespace charts
