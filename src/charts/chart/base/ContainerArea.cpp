/*
 * Builds the plot area of a cartesian chart as a stack of layers and feeds pointer input to one
 * shared dispatcher. At layout the builder stores the container size, lets calculateBounds refresh
 * series data and axes, and has renderWidgets make the layers from the result; each step reads
 * what the one before left in the chart state. calculateBounds picks the cheapest way to refresh:
 * keep points and extremes, keep the points only, or process the data whole. For a kept picture it
 * sets keepsPicture, which bindSeriesWidgets later honours or withdraws when it creates the series
 * painters.
 */
#include "charts/chart/base/ContainerArea.h"

#include "charts/chart/axis/CartesianAxisRenderer.h"
#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "charts/chart/chart_series/DataLabels.h"
#include "charts/chart/series_painter/SeriesPainters.h"
#include "charts/chart/user_interaction/TooltipPainter.h"
#include "charts/chart/user_interaction/TrackballPainter.h"
#include "kit/animation/AnimationController.h"
#include "kit/animation/Curves.h"
#include "kit/animation/Tween.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MouseRegion.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace charts {

namespace {

// 1 - (1 - t)^2.
class DecelerateCurve final : public kit::Curve {
protected:
    // Fast at first, then slowing: t of 0.5 already gives 0.75.
    double transformInternal(double t) const override { return 1 - (1 - t) * (1 - t); }
};

std::shared_ptr<kit::Animation<double>> seriesPhase(const std::shared_ptr<kit::AnimationController>& controller,
                                                    double begin, double end) {
    auto curve = std::make_shared<const kit::Interval>(begin, end, std::make_shared<const DecelerateCurve>());
    return std::make_shared<kit::CurvedAnimation>(controller, curve);
}

} // namespace

// Has to run before calculateBounds, since the axis panel cuts the plot rectangle out of this one.
void ContainerArea::calculateSize(const KuCartesianChart& chart, const kit::BoxConstraints& constraints) {
    chart.chartState->chartContainerRect = kit::Rect::fromLTRB(0, 0, constraints.maxWidth, constraints.maxHeight);
}

namespace {

// Whether the points of the series were processed for this chart's series collection and the same visible series,
// and may be kept as the state says.
bool processedSeriesStand(const KuCartesianChart& chart, bool keep) {
    // The stored pointers are only compared, not followed. std::equal with both ends also fails on
    // a different number of series, and a changed order counts as a difference too.
    const KuCartesianChartState& state = *chart.chartState;
    if (!keep || state.processedSeries != chart.chartSeries.get()) return false;
    const auto& visible = chart.chartSeries->visibleSeriesRenderers;
    return std::equal(visible.begin(), visible.end(), state.processedRenderers.begin(), state.processedRenderers.end(),
                      [](const RendererRef& r, const CartesianSeriesRenderer* p) { return r.get() == p; });
}

// What processing the data gives beside the points, from the points kept: type tags, colours, axis binding, each
// visible series' extremes and the category texts. The first visible series keep theirs where the category texts
// they gathered stand (a series hidden after them added none). False, changing nothing, where a series' points do
// not match its data one to one (points dropped for a missing x): the data is then processed whole.
bool gatherExtremesAgain(const KuCartesianChart& chart) {
    ChartSeriesCollection& series = *chart.chartSeries;
    // This check comes before the first change, so the caller can still fall back to processData
    // with nothing half done. A negative data count is taken as 0.
    for (const RendererRef& r : series.visibleSeriesRenderers)
        if (!r->dataPoints || r->dataPoints->size() != size_t(std::max(0, r->series->dataCount()))) return false;
    series.isStacked100 = false;
    series.seriesColorCounter = 0;
    series.findAreaType(series.visibleSeriesRenderers);
    auto* category = dynamic_cast<CategoryAxis*>(chart.props.primaryXAxis.get());
    // Passing the category axis keeps its texts alive through the rebinding, so that keepTextsOf
    // can decide below how many of them still hold. The renderers' xAxis and yAxis, read in the
    // next loop, are set here.
    chart.chartAxis->calculateVisibleAxes(category);
    std::vector<const CartesianSeriesRenderer*> gathering;
    for (const RendererRef& r : series.visibleSeriesRenderers)
        if (r->visible == true && r->xAxis && r->yAxis) gathering.push_back(r.get());
    size_t kept = 0;
    if (category) {
        // The texts can be kept in part only if all gathering series write to this one axis;
        // otherwise they are cleared and each series gathers again, with kept left at 0.
        const bool shared = std::all_of(gathering.begin(), gathering.end(),
                                        [&](const CartesianSeriesRenderer* r) { return r->xAxis.get() == category; });
        if (shared)
            kept = category->keepTextsOf(gathering);
        else
            category->clearLabels();
    }
    for (const RendererRef& ref : series.visibleSeriesRenderers) {
        CartesianSeriesRenderer& r = *ref;
        // Stands before the skip below, so a series whose extremes are kept still counts for the
        // stacked 100 flag.
        if (series.isStacked100 == false && r.typeTag().contains(u"100")) series.isStacked100 = true;
        // The first `kept` entries of gathering hold valid extremes and texts. With three
        // gathering series and kept at 2, only the third is reset and read again.
        if (std::find(gathering.begin(), gathering.begin() + std::ptrdiff_t(kept), &r) !=
            gathering.begin() + std::ptrdiff_t(kept))
            continue;
        // Cleared before the check on axes and visibility, so a series that does not take part is
        // left without extremes rather than with old ones.
        r.minimumX = r.maximumX = r.minimumY = r.maximumY = std::nullopt;
        if (!r.xAxis || !r.yAxis || r.visible != true) continue;
        const int count = r.series->dataCount();
        for (int j = 0; j < count; ++j)
            r.xAxis->findAxisMinMax(r, (*r.dataPoints)[size_t(j)], j, count, true, true);
    }
    return true;
}

// Forgets where the previous layout placed the points; what they hold from the data stays.
void forgetPlacement(CartesianSeriesRenderer& r) {
    // Callers must make sure that dataPoints is set, as it is dereferenced unchecked.
    r.needAnimateElements = false;
    for (CartesianChartPoint& p : *r.dataPoints) {
        p.location.reset();
        p.region.reset();
        p.startControlLocation.reset();
        p.endControlLocation.reset();
        // Label placement lives in the extras, so points without them have nothing more to reset.
        if (!p.hasExtras()) continue;
        PointExtras& e = p.editExtras();
        e.labelFillRect.reset();
        e.labelLocation.reset();
        e.labelInsideSegment = false;
        e.dataLabelRegion.reset();
    }
}

} // namespace

void ContainerArea::calculateBounds(const KuCartesianChart& chart) {
    // The series collection and the axis panel reach the chart through these pointers, so they are
    // set before either does any work.
    chart.chartSeries->chart = &chart;
    chart.chartAxis->chart = &chart;
    KuCartesianChartState& state = *chart.chartState;
    const auto& visible = chart.chartSeries->visibleSeriesRenderers;
    // Cleared for every series on each run; only the toggle path at the end can set it again.
    for (const RendererRef& r : visible)
        r->keepsPicture = false;
    bool toggle = false;
    // The order of the tests matters: gatherExtremesAgain changes state, so it runs only when the
    // points may be kept, and when it returns false the last branch processes everything. The two
    // keeping branches leave the record of processed renderers as it is, because it still matches.
    if (processedSeriesStand(chart, state.keepSeriesData)) {
        // A zoom or pan step: the points, the series extremes and the category texts are those of the data; only
        // the ranges, the labels and the placement change.
        for (const RendererRef& r : visible)
            forgetPlacement(*r);
    } else if (processedSeriesStand(chart, state.keepSeriesPoints) && gatherExtremesAgain(chart)) {
        // A legend toggle: the points are those of the data; the extremes and category texts come from the
        // series now visible. (Whether the points changed since the last widget is read after a new widget only,
        // which processes the data whole.)
        toggle = true;
    } else {
        chart.chartSeries->processData();
        state.processedSeries = chart.chartSeries.get();
        state.processedRenderers.clear();
        for (const RendererRef& r : visible)
            state.processedRenderers.push_back(r.get());
    }
    chart.chartAxis->measureAxesBounds();
    // After a zoom step or whole processing keepsPicture stays false, so each series is placed
    // anew.
    if (!toggle) return;
    // A series whose axes and plot stand as its latest whole paint had them keeps that paint and its placement;
    // the others are placed again.
    for (const RendererRef& r : visible) {
        const auto& selection = r->series->selectionSettings;
        // Compared only now because the look covers axes and plot, which measureAxesBounds has
        // just settled. A series with selection enabled, or one without a recorded paint, never
        // keeps its picture.
        r->keepsPicture = r->visible == true && !(selection && selection->enable) && r->paintedLook &&
                          *r->paintedLook == r->lookOf(chart);
        if (r->keepsPicture)
            r->needAnimateElements = false;
        else
            forgetPlacement(*r);
    }
}

namespace {

// A layer that paints nothing until its behaviour draws there; it repaints with its trigger.
class QuietPainter : public kit::CustomPainter {
public:
    using CustomPainter::CustomPainter;
    void paint(kit::Canvas&, kit::Size) const override {}
    bool shouldRepaint(const kit::CustomPainter&) const override { return true; }
};

// Asks the behaviour for its painter at paint time instead of holding one, because renderWidgets
// replaces that painter at every build. Nothing is drawn while there is no painter or it is
// hidden.
class TrackballLayerPainter : public kit::CustomPainter {
public:
    TrackballLayerPainter(std::shared_ptr<TrackballBehavior> behavior, std::shared_ptr<kit::Listenable> repaint,
                          KuChartThemeData theme)
        : CustomPainter(std::move(repaint))
        , behavior_(std::move(behavior))
        , theme_(std::move(theme)) {}
    void paint(kit::Canvas& canvas, kit::Size) const override {
        if (TrackballPainter* p = behavior_->painter(); p && !p->hidden) p->drawTrackball(canvas, *behavior_, theme_);
    }
    bool shouldRepaint(const kit::CustomPainter&) const override { return true; }

private:
    std::shared_ptr<TrackballBehavior> behavior_;
    KuChartThemeData theme_;
};

kit::WidgetRef quietLayer(std::shared_ptr<kit::Listenable> repaint = {}, kit::Size size = {}) {
    return kit::make<kit::CustomPaint>(
        {.size = size, .painter = std::make_shared<const QuietPainter>(std::move(repaint))});
}

} // namespace

kit::WidgetRef ContainerArea::build(kit::BuildContext&) const {
    ChartRef chart = props.chart;
    // Created once per build and captured by value in the callbacks, so repeated layouts of this
    // widget go on using the same dispatcher.
    auto dispatch = std::make_shared<PlotAreaDispatch>(chart);
    return kit::make<kit::LayoutBuilder>({
        .builder = [chart, dispatch](kit::BuildContext&, const kit::BoxConstraints& constraints) -> kit::WidgetRef {
            // The size is known only at layout, hence the work inside the builder. The three calls
            // depend on each other in this order: container rectangle, then axes and series, then
            // the layers that draw them.
            calculateSize(*chart, constraints);
            calculateBounds(*chart);
            kit::WidgetList layers = renderWidgets(chart, constraints, dispatch);
            return kit::make<kit::MouseRegion>({
                .onExit = [dispatch](const kit::PointerEvent& e) { dispatch->performMouseExit(e); },
                .onHover = [dispatch](const kit::PointerEvent& e) { dispatch->performMouseHover(e); },
                .opaque = false,
                .child = kit::make<kit::SizedBox>({.width = constraints.maxWidth,
                                                   .height = constraints.maxHeight,
                                                   .child = kit::make<kit::Stack>({.children = std::move(layers)})}),
            });
        },
    });
}

// Fills the layers from the bottom up: outer axes, series, data labels, trendline layers, inner
// axes, trackball, input and tooltip. The order of the pushes is the stacking order, so moving one
// changes what covers what.
kit::WidgetList ContainerArea::renderWidgets(const ChartRef& chartRef, const kit::BoxConstraints& constraints,
                                             const std::shared_ptr<PlotAreaDispatch>& dispatch) {
    const KuCartesianChart& chart = *chartRef;
    KuCartesianChartState& state = *chart.chartState;
    // The regions belong to the previous build's layout and are dropped before new layers are
    // made.
    state.renderDatalabelRegions.clear();
    chart.zoomPanBehavior()->chart = &chart;
    const kit::Size size{constraints.maxWidth, constraints.maxHeight};
    const bool axes = chart.chartAxis->allAxes.size() > 1;
    kit::WidgetList layers;
    if (axes) layers.push_back(kit::make<CartesianAxisRenderer>({.chart = chartRef, .renderType = u"outside"_s}));
    layers.push_back(quietLayer());
    // Must come before the data label renderer is made below, because it settles
    // state.animateCompleted, which that renderer takes as a parameter.
    bindSeriesWidgets(chartRef, layers, size);
    layers.push_back(quietLayer());
    state.dataLabelRenderer =
        kit::make<DataLabelRenderer>({.chart = chartRef, .animateCompleted = state.animateCompleted});
    layers.push_back(state.dataLabelRenderer);
    // One layer for each visible renderer, all repainting on the same notifier.
    for (size_t i = 0; i < chart.chartSeries->visibleSeriesRenderers.size(); ++i)
        layers.push_back(quietLayer(state.trendlineRepaintNotifier));
    if (axes) layers.push_back(kit::make<CartesianAxisRenderer>({.chart = chartRef, .renderType = u"inside"_s}));
    state.templates.clear();
    state.dataLabelTemplateRegions.clear();
    if (const auto& trackball = chart.trackballBehavior(); trackball->enable) {
        // A new painter, not hidden and without points, at every build.
        trackball->trackballPainter = std::make_shared<TrackballPainter>(&chart);
        layers.push_back(
            kit::make<kit::CustomPaint>({.size = size,
                                         .painter = std::make_shared<const TrackballLayerPainter>(
                                             trackball, state.trackballRepaintNotifier, *state.chartTheme)}));
    }
    auto d = dispatch;
    // Raw pointer events go through the listener and recognised gestures through the detector
    // inside it, both to the same dispatcher, so one press can arrive there as a pointer down and
    // as a tap down. The innermost container has alpha 0: it shows nothing but gives the detector
    // a child as large as the plot.
    layers.push_back(kit::make<kit::Listener>({
        .behavior = kit::HitTestBehavior::opaque,
        .onPointerDown = [d](const kit::PointerEvent& e) { d->performPointerDown(e); },
        .onPointerMove = [d](const kit::PointerEvent& e) { d->performPointerMove(e); },
        .onPointerUp = [d](const kit::PointerEvent& e) { d->performPointerUp(e); },
        .onPointerSignal =
            [d](const kit::PointerEvent& e) {
                // Pointer signals of other kinds than scrolling are dropped here.
                if (e.type == kit::PointerEventType::scroll) d->performPointerSignal(e);
            },
        // Enter or Space on the plot does what a tap in its middle does (the nearest point's tip).
        .child = kit::make<kit::TapFocus>(
            {.onActivate = [d, size] { d->performTapDown({size.width / 2, size.height / 2}); },
             .indicatorRadius = kit::BorderRadius::zero(),
             .child = kit::make<kit::GestureDetector>({
                 .onTapDown = [d](const kit::TapDownDetails& t) { d->performTapDown(t.localPosition); },
                 .onTapUp = [](const kit::TapUpDetails&) {},
                 .onDoubleTap = [d] { d->performDoubleTap(); },
                 .onLongPress = [d] { d->performLongPress(); },
                 .onLongPressMoveUpdate =
                     [d](const kit::LongPressMoveUpdateDetails& m) { d->performLongPressMoveUpdate(m.localPosition); },
                 .onLongPressEnd = [](const kit::LongPressEndDetails&) {},
                 .onPanDown = [d](const kit::DragDownDetails&) { d->performPanDown(); },
                 .onPanUpdate = [d](const kit::DragUpdateDetails& u) { d->performPanUpdate(u.localPosition); },
                 .onPanEnd = [d](const kit::DragEndDetails&) { d->performPanEnd(); },
                 .child = kit::make<kit::Container>(
                     {.width = size.width, .height = size.height, .color = kit::Color(0x00000000)}),
             })}),
    }));
    if (const auto& tooltip = chart.tooltipBehavior(); tooltip->enable) {
        tooltip->chart = &chart;
        const KuChartThemeData& theme = *state.chartTheme;
        layers.push_back(kit::make<ChartTooltipRenderer>(
            {.colors = {theme.tooltipColor, theme.tooltipLabelColor},
             .bind = [tooltip](TooltipLayerLink layer, std::shared_ptr<TooltipPainter> painter) {
                 // The renderer hands over its layer and painter through this callback, which
                 // holds its own copy of the behaviour pointer. The painter goes into two members:
                 // copied first and moved last, since after the move the parameter is empty.
                 tooltip->tooltipLayer = std::move(layer);
                 tooltip->painter = painter;
                 tooltip->tooltipPainter = std::move(painter);
             }}));
    }
    return layers;
}

// Makes one painter layer per renderer in drawing order and decides for each whether it animates
// and whether it has to be painted again. seriesAnimation lives across the loop, so the first
// series that animates affects those after it but not those before.
void ContainerArea::bindSeriesWidgets(const ChartRef& chartRef, kit::WidgetList& layers, kit::Size size) {
    const KuCartesianChart& chart = *chartRef;
    KuCartesianChartState& state = *chart.chartState;
    state.painterKeys.clear();
    std::shared_ptr<kit::Animation<double>> seriesAnimation;
    const auto& visible = chart.chartSeries->visibleSeriesRenderers;
    for (size_t i = 0; i < visible.size(); ++i) {
        const RendererRef& renderer = visible[i];
        const CartesianSeries& series = *renderer->series;
        if (const auto& selection = series.selectionSettings) {
            // An existing selection renderer is reused. Its chart and series pointers are set
            // again at every build, as they are raw pointers to this build's objects.
            if (!selection->selectionRenderer) selection->selectionRenderer = std::make_shared<SelectionRenderer>();
            selection->selectionRenderer->chart = &chart;
            selection->selectionRenderer->seriesRenderer = renderer.get();
        }
        if (renderer->visible == true) {
            state.animateCompleted = false;
            const bool orientationKept =
                !state.oldDeviceOrientation || state.oldDeviceOrientation == state.deviceOrientation;
            // Needs a controller, a positive duration and an unchanged device orientation. Beyond
            // that, the first render animates; during a legend toggle only bars do; otherwise the
            // data must have changed along with a widget update. A line series on a toggle after
            // the first render therefore appears at once.
            const bool animates = state.animationController && series.animationDuration > 0 && orientationKept &&
                                  (state.initialRender || (renderer->seriesType == u"bar"_s && state.legendToggling) ||
                                   (!state.legendToggling && state.dataPointsChanged && state.widgetNeedUpdate));
            if (!animates) {
                state.animateCompleted = true;
            } else {
                // The controller is shared, so each animating series sets its duration again and
                // restarts it from 0. Fractions of a millisecond are cut off: 1500.7 becomes 1500.
                state.animationController->setDuration(
                    std::chrono::milliseconds(static_cast<std::int64_t>(series.animationDuration)));
                // The elements start only after the series has finished: in a run of 1000 ms the
                // series moves from 100 to 800 ms and the elements from 850 to 1000 ms.
                seriesAnimation = seriesPhase(state.animationController, 0.1, 0.8);
                state.seriesElementAnimation = seriesPhase(state.animationController, 0.85, 1.0);
                state.animationController->forward(0.0);
            }
        }
        // Added for hidden renderers as well, so the position in painterKeys equals the index in
        // the visible list.
        auto key = std::make_shared<KuCartesianChartState::PainterKey>();
        key->index = static_cast<int>(i);
        key->name = u"series "_s + QString::number(i);
        state.painterKeys.push_back(key);
        bool repaint = true;
        // A series animates where it or one before it does: they share the animation.
        if (renderer->keepsPicture && !seriesAnimation) {
            // The picture stands as the latest paint left it, and so does that paint's completion.
            repaint = false;
            key->isRenderCompleted = true;
        } else if (renderer->keepsPicture) {
            // An animation started by this series or an earlier one needs a whole paint, so the
            // picture is given up. calculateBounds had left the placement alone for its sake,
            // which is why it is cleared here; repaint stays true.
            renderer->keepsPicture = false;
            forgetPlacement(*renderer);
        } else if (state.zoomedState) {
            // During zooming the answer is the same for all series that reach this test: paint
            // only if some axis is zoomed.
            repaint = !state.zoomedAxes.empty();
        } else if (renderer->seriesType == u"spline"_s) {
            // A spline is painted again only on a legend toggle or when its renderer asks for it;
            // other types reaching this point keep repaint at true.
            repaint = state.legendToggling || renderer->needsRepaint;
        }
        auto painter = makeSeriesPainter({.chart = chartRef,
                                          .renderer = renderer,
                                          .needsRepaint = repaint,
                                          .seriesAnimation = seriesAnimation,
                                          .elementAnimation = state.seriesElementAnimation,
                                          .painterKey = key,
                                          .repaint = state.seriesRepaintNotifier});
        // A boundary of its own lets a series that needs no repaint keep its picture while its
        // neighbours are painted.
        layers.push_back(kit::make<kit::RepaintBoundary>(
            {.child = kit::make<kit::CustomPaint>({.size = size, .painter = std::move(painter)})}));
    }
    layers.push_back(kit::make<kit::RepaintBoundary>({.child = quietLayer(state.zoomRepaintNotifier)}));
    // Reset only after the loop, because both the animation and the spline test read it for each
    // series. The next build then counts as a toggle only if the flag is set again.
    state.legendToggling = false;
}

} // namespace charts
