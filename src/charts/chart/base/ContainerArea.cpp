#include "charts/chart/base/ContainerArea.h"

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "kit/animation/AnimationController.h"
#include "kit/animation/Curves.h"
#include "kit/animation/Tween.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/Layout.h"

using namespace Qt::Literals::StringLiterals;

namespace charts {

namespace {

// 1 - (1 - t)^2.
class DecelerateCurve final : public kit::Curve {
protected:
    double transformInternal(double t) const override { return 1 - (1 - t) * (1 - t); }
};

std::shared_ptr<kit::Animation<double>> seriesPhase(const std::shared_ptr<kit::AnimationController>& controller,
                                                    double begin, double end) {
    auto curve = std::make_shared<const kit::Interval>(begin, end, std::make_shared<const DecelerateCurve>());
    return std::make_shared<kit::CurvedAnimation>(controller, curve);
}

} // namespace

void ContainerArea::calculateSize(const KuCartesianChart& chart, const kit::BoxConstraints& constraints) {
    chart.chartState->chartContainerRect = kit::Rect::fromLTRB(0, 0, constraints.maxWidth, constraints.maxHeight);
}

void ContainerArea::calculateBounds(const KuCartesianChart& chart) {
    chart.chartSeries->chart = &chart;
    chart.chartAxis->chart = &chart;
    chart.chartSeries->processData();
    chart.chartAxis->measureAxesBounds();
}

kit::WidgetRef ContainerArea::build(kit::BuildContext&) const {
    ChartRef chart = props.chart;
    return kit::make<kit::LayoutBuilder>({
        .builder =
            [chart](kit::BuildContext&, const kit::BoxConstraints& constraints) {
                calculateSize(*chart, constraints);
                calculateBounds(*chart);
                return renderWidgets(chart, constraints);
            },
    });
}

kit::WidgetRef ContainerArea::renderWidgets(const ChartRef& chartRef, const kit::BoxConstraints& constraints) {
    const KuCartesianChart& chart = *chartRef;
    chart.chartState->renderDatalabelRegions.clear();
    chart.zoomPanBehavior()->chart = &chart;
    const kit::Size size{constraints.maxWidth, constraints.maxHeight};
    kit::WidgetList layers;
    bindSeriesWidgets(chartRef, layers, size);
    return kit::make<kit::SizedBox>(
        {.width = size.width, .height = size.height, .child = kit::make<kit::Stack>({.children = std::move(layers)})});
}

void ContainerArea::bindSeriesWidgets(const ChartRef& chartRef, kit::WidgetList& layers, kit::Size size) {
    const KuCartesianChart& chart = *chartRef;
    KuCartesianChartState& state = *chart.chartState;
    state.painterKeys.clear();
    std::shared_ptr<kit::Animation<double>> seriesAnimation;
    const auto& visible = chart.chartSeries->visibleSeriesRenderers;
    for (size_t i = 0; i < visible.size(); ++i) {
        const RendererRef& renderer = visible[i];
        const CartesianSeries& series = *renderer->series;
        if (renderer->visible == true) {
            state.animateCompleted = false;
            const bool orientationKept =
                !state.oldDeviceOrientation || state.oldDeviceOrientation == state.deviceOrientation;
            const bool animates = state.animationController && series.animationDuration > 0 && orientationKept &&
                                  (state.initialRender || (renderer->seriesType == u"bar"_s && state.legendToggling) ||
                                   (!state.legendToggling && state.dataPointsChanged && state.widgetNeedUpdate));
            if (!animates) {
                state.animateCompleted = true;
            } else {
                state.animationController->setDuration(
                    std::chrono::milliseconds(static_cast<std::int64_t>(series.animationDuration)));
                seriesAnimation = seriesPhase(state.animationController, 0.1, 0.8);
                state.seriesElementAnimation = seriesPhase(state.animationController, 0.85, 1.0);
                state.animationController->forward(0.0);
            }
        }
        auto key = std::make_shared<KuCartesianChartState::PainterKey>();
        key->index = static_cast<int>(i);
        key->name = u"series "_s + QString::number(i);
        state.painterKeys.push_back(key);
        bool repaint = true;
        if (state.zoomedState)
            repaint = !state.zoomedAxes.empty();
        else if (renderer->seriesType == u"spline"_s)
            repaint = state.legendToggling || renderer->needsRepaint;
        auto painter = std::make_shared<const SeriesPainter>(renderer, chartRef, seriesAnimation, repaint,
                                                             state.seriesRepaintNotifier);
        layers.push_back(kit::make<kit::RepaintBoundary>(
            {.child = kit::make<kit::CustomPaint>({.size = size, .painter = std::move(painter)})}));
    }
    state.legendToggling = false;
}

SeriesPainter::SeriesPainter(std::shared_ptr<CartesianSeriesRenderer> renderer,
                             std::shared_ptr<const KuCartesianChart> chart,
                             std::shared_ptr<kit::Animation<double>> animation, bool needsRepaint,
                             std::shared_ptr<IntNotifier> repaint)
    : CustomPainter(std::move(repaint))
    , renderer_(std::move(renderer))
    , chart_(std::move(chart))
    , animation_(std::move(animation))
    , needsRepaint_(needsRepaint) {}

void SeriesPainter::paint(kit::Canvas& canvas, kit::Size) const {
    const CartesianSeriesRenderer& r = *renderer_;
    if (r.visible != true || !r.xAxis || !r.yAxis) return;
    const KuCartesianChart& chart = *chart_;
    const kit::Rect clip = chart.chartAxis->seriesClipRect;
    const double progress = animation_ ? animation_->value() : 1;
    const kit::Color color = r.seriesColor.value_or(kit::Color(0xFF4B87B9));
    canvas.save();
    canvas.clipRect(clip);
    const PointList& points = *r.dataPoints;
    if (r.isBar()) {
        const double half = r.series->width / 2;
        const kit::Paint fill{.color = color};
        for (const CartesianChartPoint& p : points) {
            if (!p.isVisible || !p.xValue || !p.yValue) continue;
            const Num x = *p.xValue;
            kit::Rect rect = calculateRectangle(x - Num(half), Num(0), x + Num(half), *p.yValue, r, chart);
            if (chart.transposed)
                rect.right = rect.left + rect.width() * progress;
            else
                rect.top = rect.bottom - rect.height() * progress;
            canvas.drawRect(rect, fill);
        }
    } else {
        kit::Path path;
        bool started = false;
        for (const CartesianChartPoint& p : points) {
            if (!p.xValue || !p.yValue) continue;
            const ChartLocation l = calculatePoint(*p.xValue, Num(p.yValue->toDouble() * progress), r.xAxis.get(),
                                                   r.yAxis.get(), chart.transposed, clip);
            if (started)
                path.lineTo(l.x, l.y);
            else
                path.moveTo(l.x, l.y);
            started = true;
        }
        canvas.drawPath(
            path, kit::Paint{.color = color, .style = kit::PaintingStyle::stroke, .strokeWidth = r.series->width});
    }
    canvas.restore();
}

} // namespace charts
