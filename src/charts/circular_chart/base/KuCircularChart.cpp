/*
 * Runs a circular chart: the widget fills in defaults and serves the legend, while its state lays
 * out, animates, paints and handles the pointer. A build passes through two nested layout
 * builders: the outer one processes the data points and measures the legend, the inner one
 * computes the angles, decides whether to animate and stacks the wedge, label and tooltip layers.
 * State, painters and legend items share one series renderer, whose points are filled again by a
 * later build. Pointer input is resolved to a point of that renderer and ends in a tooltip or a
 * call to the engine.
 */
#include "charts/circular_chart/base/KuCircularChart.h"

#include "charts/chart/chart_series/DataLabels.h"
#include "charts/chart/user_interaction/TooltipPainter.h"
#include "charts/chart/utils/RepaintTickerState.h"
#include "charts/circular_chart/renderer/PieSeriesPainter.h"
#include "kit/animation/AnimationController.h"
#include "kit/animation/Curves.h"
#include "kit/animation/Tween.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/Text.h"

#include <algorithm>

namespace charts {

std::vector<kit::Color> defaultCircularPalette() {
    return {kit::Color(0xFF355C7D), kit::Color(0xFFC06C84), kit::Color(0xFFF67280), kit::Color(0xFFF8B195),
            kit::Color(0xFF74B49B), kit::Color(0xFF00A8B5), kit::Color(0xFF494CA2), kit::Color(0xFFFFCD60),
            kit::Color(0xFFFFF0DB), kit::Color(0xFFEEEEEE)};
}

namespace {

// The state dereferences the legend and the tooltip behaviour without a check, so both are set
// here before the props are stored. An empty palette counts as unset.
KuCircularChartProps withCircularDefaults(KuCircularChartProps p) {
    if (!p.legend) p.legend = std::make_shared<Legend>();
    if (p.palette.empty()) p.palette = defaultCircularPalette();
    if (!p.tooltipBehavior) p.tooltipBehavior = std::make_shared<TooltipBehavior>();
    return p;
}

} // namespace

KuCircularChart::KuCircularChart(Props p)
    : PropsWidget(withCircularDefaults(std::move(p))) {}

std::unique_ptr<kit::State> KuCircularChart::createState() const {
    return std::make_unique<KuCircularChartState>();
}

// Falls back to a default theme while no state is attached or the state has no theme yet.
kit::Color KuCircularChart::legendTextColor() const {
    return chartState && chartState->chartTheme ? chartState->chartTheme->legendTextColor
                                                : KuChartThemeData().legendTextColor;
}

// An item's index is the point's place in renderPoints, and toggleLegendItem later stores that
// same number. Hidden points are listed too, so their items remain there to switch them on again.
void KuCircularChart::collectLegendItems(std::vector<LegendRenderContext>& items) const {
    if (!chartState || !chartState->renderer) return;
    const auto& points = chartState->renderer->renderPoints;
    for (size_t i = 0; i < points.size(); ++i)
        items.push_back({.text = points[i].x.textForm(),
                         .color = points[i].fill,
                         .seriesType = chartState->renderer->seriesType,
                         .index = int(i)});
}

// An index past the end counts as not off, for instance while renderPoints is cleared between an
// update and the next layout. A negative index turns into a huge size_t and fails the same test.
bool KuCircularChart::isLegendItemOff(const LegendRenderContext& item) const {
    if (!chartState || !chartState->renderer) return false;
    const auto& points = chartState->renderer->renderPoints;
    return size_t(item.index) < points.size() && !points[size_t(item.index)].isVisible;
}

// The argument is a place in the legend's collection, and the item found there gives the point.
// With points {2} toggled, the item of point 0 makes the list {2, 0}, and the item of point 2 then
// leaves {0}.
void KuCircularChart::toggleLegendItem(size_t index) const {
    if (!chartState || !chartLegend->legendCollections || index >= chartLegend->legendCollections->size()) return;
    const int point = (*chartLegend->legendCollections)[index].index;
    auto& toggled = chartState->interaction.toggledPointIndexes;
    const auto match = std::find(toggled.begin(), toggled.end(), point);
    if (match != toggled.end())
        toggled.erase(match);
    else
        toggled.push_back(point);
    // Must be set before redraw, which on this flag keeps the points now shown as the start of the
    // movement.
    chartState->interaction.isLegendToggled = true;
    chartState->redraw();
}

namespace {

// Whether the wedges of `now` are those drawn for `before` (a copy kept at the settings update, its drawn points
// in `oldRenderPoints`): same geometry, and each point in the same place and colours.
bool circularSeriesDrawsAlike(const CircularSeriesRenderer& now, const CircularSeriesRenderer& before) {
    if (now.center.dy != before.center.dy || now.center.dx != before.center.dx ||
        now.innerRadius != before.innerRadius || now.radius != before.radius || now.start != before.start ||
        now.totalAngle != before.totalAngle || now.dataPoints.size() != before.dataPoints.size() ||
        now.renderPoints.size() != before.oldRenderPoints.size())
        return false;
    // The sizes are equal by now, so one index serves both lists. Values are compared exactly,
    // with no tolerance, so the slightest difference leads to a repaint.
    for (size_t i = 0; i < now.renderPoints.size(); ++i) {
        const ChartPoint& a = now.renderPoints[i];
        const ChartPoint& b = before.oldRenderPoints[i];
        if (a.degree != b.degree || a.startAngle != b.startAngle || a.endAngle != b.endAngle || a.center != b.center ||
            a.fill != b.fill || a.strokeColor != b.strokeColor || a.strokeWidth != b.strokeWidth ||
            a.outerRadius != b.outerRadius || a.isVisible != b.isVisible || a.isEmpty != b.isEmpty)
            return false;
    }
    return true;
}

// Holds on to the two renderers that were current when the layer was built, but reads the
// interaction flags, the completion flag and the previous points through the state at paint time.
// The state is a plain pointer and must outlive the painter.
class PieChartPainter : public kit::CustomPainter {
public:
    PieChartPainter(KuCircularChartState* state, std::shared_ptr<kit::Animation<double>> animation, bool isRepaint)
        : CustomPainter(state->repaintNotifier)
        , state_(state)
        , renderer_(state->renderer)
        , previous_(state->previousSeriesRenderer)
        , animation_(std::move(animation))
        , isRepaint_(isRepaint) {}

    void paint(kit::Canvas& canvas, kit::Size) const override {
        if (!renderer_) return;
        const CircularChartInteractionState& s = state_->interaction;
        // After a configuration update wedges move from the old angles; after a toggle from the points shown.
        const std::vector<ChartPoint>* old = nullptr;
        // Both flags may be set, when a toggle follows an earlier update; the toggle then wins. If
        // neither case applies, or no points were kept, old stays null.
        if (s.widgetNeedUpdate && !s.isLegendToggled && previous_)
            old = &previous_->oldRenderPoints;
        else if (s.isLegendToggled && state_->previousRenderPoints)
            old = &*state_->previousRenderPoints;
        // plotArea hands over no animation when it skips the movement, and the animation value
        // then stays empty.
        paintPieSeries(
            canvas, {.renderer = renderer_.get(),
                     .state = &s,
                     .animationValue = animation_ ? std::optional<double>(animation_->value()) : std::nullopt,
                     .animationCompleted = state_->animateCompleted,
                     .oldPoints = old,
                     .previousRenderPoints = state_->previousRenderPoints ? &*state_->previousRenderPoints : nullptr});
    }
    // Concerns only the replacement of one painter by the next after a build. Ticks reach the
    // painter through the notifier given to the base class, whatever this returns.
    bool shouldRepaint(const kit::CustomPainter&) const override { return isRepaint_; }

private:
    KuCircularChartState* state_;
    std::shared_ptr<CircularSeriesRenderer> renderer_, previous_;
    std::shared_ptr<kit::Animation<double>> animation_;
    bool isRepaint_;
};

// Quadratic ease-out: t = 0.5 gives 1 - 0.25 = 0.75, so a label gains most of its opacity early
// and settles slowly.
class LabelDecelerate final : public kit::Curve {
protected:
    double transformInternal(double t) const override { return 1 - (1 - t) * (1 - t); }
};

// Draws the labels with the animation's current value as their opacity. The animation must not be
// null: unlike the wedge painter, this one reads it without a check.
class CircularDataLabelPainter : public kit::CustomPainter {
public:
    CircularDataLabelPainter(KuCircularChartState* state, std::shared_ptr<kit::Animation<double>> animation,
                             std::shared_ptr<kit::Listenable> repaint)
        : CustomPainter(std::move(repaint))
        , state_(state)
        , renderer_(state->renderer)
        , animation_(std::move(animation)) {}
    void paint(kit::Canvas& canvas, kit::Size) const override {
        if (!renderer_) return;
        renderCircularDataLabels(
            canvas, {.renderer = renderer_.get(),
                     .chartAreaRect = state_->chartAreaRect,
                     .darkTheme = state_->chartTheme && state_->chartTheme->brightness == kit::Brightness::dark,
                     .opacity = animation_->value()});
    }
    bool shouldRepaint(const kit::CustomPainter&) const override { return true; }

private:
    KuCircularChartState* state_;
    std::shared_ptr<CircularSeriesRenderer> renderer_;
    std::shared_ptr<kit::Animation<double>> animation_;
};

struct CircularDataLabelRendererProps {
    kit::KeyRef key{};
    KuCircularChartState* state = nullptr;
    bool show = false;
};

class CircularDataLabelRenderer : public kit::PropsWidget<kit::StatefulWidget, CircularDataLabelRendererProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

// Keeps the labels away until the wedges stand still. The chart passes show as true when nothing
// moves; otherwise its status listener calls render() at the end of the run. The fade has a
// controller of its own, apart from the one that moves the wedges.
class CircularDataLabelRendererState : public RepaintTickerState<CircularDataLabelRenderer>, public DataLabelRendering {
public:
    void initState() override {
        RepaintTickerState::initState();
        show_ = widget().props.show;
    }
    // Undoes an earlier render(): when a chart rebuild starts a new wedge animation, show is false
    // and the labels disappear until it completes.
    void didUpdateWidget(const kit::StatefulWidget&) override { show_ = widget().props.show; }
    kit::WidgetRef build(kit::BuildContext&) override {
        KuCircularChartState& chart = *widget().props.state;
        // The chart has to lock this link before use. Its owner is self_, which lives as long as
        // this state, so a completion that comes later finds nothing to lock.
        chart.dataLabelState = self_;
        // The labels fade in on the first render only. After an update or a redraw the duration is
        // zero and they appear at once.
        controller->setDuration(chart.interaction.initialRender ? std::chrono::milliseconds(500)
                                                                : std::chrono::milliseconds(0));
        // In a run of 500 ms the opacity starts to rise at 50 ms and is full at 400 ms.
        auto animation = std::make_shared<kit::CurvedAnimation>(
            controller, std::make_shared<const kit::Interval>(0.1, 0.8, std::make_shared<const LabelDecelerate>()));
        // Starts even when the labels are hidden. That run shows nothing; the setState in render()
        // builds again, and the fade then starts from 0 with the labels present.
        controller->forward(0.0);
        if (!show_) return kit::make<kit::SizedBox>({});
        return kit::make<kit::CustomPaint>(
            {.painter = std::make_shared<const CircularDataLabelPainter>(&chart, animation, repaintNotifier)});
    }
    void render() override {
        setState([this] { show_ = true; });
    }

private:
    bool show_ = false;
    std::shared_ptr<DataLabelRendering*> self_ = std::make_shared<DataLabelRendering*>(this);
};

std::unique_ptr<kit::State> CircularDataLabelRenderer::createState() const {
    return std::make_unique<CircularDataLabelRendererState>();
}

// The text form of a value in the tooltip: integers without a decimal point, reals with one.
QString tooltipValueText(const std::optional<Num>& y) {
    return y ? y->textForm() : QStringLiteral("null");
}

} // namespace

// No painter exists until the tooltip layer has handed one over in plotArea, so an earlier call
// does nothing.
void KuCircularChartState::hideTooltip() {
    if (tooltipPainter) tooltipPainter->hideNow(tooltipLayer);
}

// Shows the tooltip of the wedge under the given pixel, anchored at the middle of the wedge rather
// than at the pointer. A pixel off the wedges, or a series with tooltips disabled, hides it
// instead.
void KuCircularChartState::showTooltipByPixel(double x, double y) {
    auto layer = tooltipLayer.lock();
    // The local copy keeps the painter alive to the end of the call, even if the member is bound
    // to another one meanwhile.
    const std::shared_ptr<TooltipPainter> painter = tooltipPainter;
    if (!layer || !painter || !widget().props.tooltipBehavior->enable) return;
    (*layer)->show = true;
    // While the wedges still move there is no settled place to anchor to, so the call stops here,
    // with the layer already marked as shown.
    if (!animateCompleted || !renderer) return;
    painter->isHidden = false;
    painter->boundaryRect = chartContainerRect;
    const std::optional<Region> region = getPointRegion({x, y}, *renderer);
    if (region && renderer->series->props.enableTooltip && size_t(region->pointIndex) < renderer->renderPoints.size()) {
        const TooltipValue value{region->seriesIndex, region->pointIndex};
        painter->currentValue = value;
        // Forgetting the previous value on a move to another wedge is what makes the popup restart
        // below. From point 2 to point 3 it restarts; a second call on point 2 keeps both values
        // and leaves the popup running.
        if (painter->previousValue && painter->previousValue->pointIndex != value.pointIndex)
            painter->previousValue.reset();
        const ChartPoint& p = renderer->renderPoints[size_t(region->pointIndex)];
        // Halfway between the radii on the middle angle: radii 40 and 100 put the anchor 70 from
        // the centre. The point's own centre is used where it has one, otherwise the renderer's.
        const kit::Offset anchor =
            degreeToPoint(p.midAngle, (p.innerRadius + p.outerRadius) / 2, p.center.value_or(renderer->center));
        painter->header.reset();
        painter->text = p.x.textForm() + QStringLiteral(" : ") + tooltipValueText(p.y);
        painter->anchorX = anchor.dx;
        painter->anchorY = anchor.dy;
    } else {
        hideTooltip();
        // With both values cleared the restart below is passed over, and the next wedge hit counts
        // as new, even if it is the same one.
        painter->currentValue.reset();
        painter->previousValue.reset();
    }
    if (painter->currentValue && !painter->previousValue) {
        (*layer)->restartPopup();
        painter->previousValue = painter->currentValue;
    }
    painter->isPointHit = false;
    painter->finishShow(tooltipLayer, widget().props.tooltipBehavior->mouseHovering);
}

void KuCircularChartState::initState() {
    interaction.repaint = [this] { repaintChartElements(); };
    // The engine works on this state's interaction object through a plain pointer, so the object
    // must stay in place as long as the engine is used.
    engine.state = &interaction;
    animationController = kit::AnimationController::create(*this, {});
    animationListener_ = animationController->addListener([this] { repaintChartElements(); });
    animationController->addStatusListener([this](kit::AnimationStatus status) {
        // Only a finished run goes further. It lets showTooltipByPixel past its check, repaints
        // the wedges with the completion flag set and brings in the labels. When plotArea skips
        // the run, it sets the flag itself.
        if (status != kit::AnimationStatus::completed) return;
        animateCompleted = true;
        repaintChartElements();
        if (auto labels = dataLabelState.lock()) (*labels)->render();
    });
    // The widget's legend methods reach the state through this pointer. An update brings a new
    // widget object, so the pointer is set again there and at each build.
    widget().chartState = this;
    createAndUpdateSeriesRenderer();
}

void KuCircularChartState::didChangeDependencies() {
    TickerBase::didChangeDependencies();
    // Runs before the first build, and has to: renderTitle and plotArea read the theme without a
    // null check.
    chartTheme = KuChartTheme::of(context());
    if (renderer) renderer->needsRepaint = true;
}

// Keeps the renderer while the series type stays the same, so that an update can compare and
// animate against its points; another type gets a fresh one. Only the first series is drawn. An
// empty list returns early and leaves the renderer as it was.
void KuCircularChartState::createAndUpdateSeriesRenderer() {
    const auto& series = widget().props.series;
    if (series.empty()) return;
    if (!renderer || renderer->seriesType != series.front()->seriesType())
        renderer = std::make_shared<CircularSeriesRenderer>();
    renderer->series = series.front();
}

void KuCircularChartState::didUpdateWidget(const kit::StatefulWidget& oldWidget) {
    const auto& old = static_cast<const KuCircularChart&>(oldWidget);
    // Taken first, because the next call may put another renderer in place; the comparison below
    // tells whether it did.
    const auto oldRenderer = renderer;
    createAndUpdateSeriesRenderer();
    const auto& series = widget().props.series;
    // Only the same series (the same object, so the same data, mappers, labels and tooltip flag) may skip the
    // repaint; whether its wedges stay as drawn is known after the next layout.
    repaintCheckPending_ = renderer && renderer == oldRenderer && !series.empty() &&
                           series.size() == old.props.series.size() && series.front() == old.props.series.front();
    // A repaint is assumed for now. If the check is pending, plotArea decides again once the new
    // angles are known.
    if (renderer) renderer->needsRepaint = true;
    // From here on the wedges start from the old angles, not from the points kept at a toggle, and
    // the labels no longer fade in.
    interaction.isLegendToggled = false;
    interaction.initialRender = false;
    interaction.widgetNeedUpdate = true;
    if (!old.props.series.empty() && oldRenderer) {
        // The old points are kept apart from the renderer, which the new build fills again.
        previousSeriesRenderer = std::make_shared<CircularSeriesRenderer>(*oldRenderer);
        // A renderer that was kept already carries the new series at this point, so the old one is
        // put back on the copy.
        previousSeriesRenderer->series = old.props.series.front();
        // The painter and circularSeriesDrawsAlike look for the earlier points in oldRenderPoints,
        // so they are copied there before the renderer's own list is cleared.
        previousSeriesRenderer->oldRenderPoints = oldRenderer->renderPoints;
        oldRenderer->renderPoints.clear();
    }
    widget().chartState = this;
}

void KuCircularChartState::redraw() {
    interaction.initialRender = false;
    // A pending check could lower needsRepaint in plotArea, and the change that asked for this
    // redraw would then not be drawn.
    repaintCheckPending_ = false;
    if (renderer) renderer->needsRepaint = true;
    if (interaction.isLegendToggled && renderer) {
        // This shares the renderer and copies nothing. The next build fills its points again, so
        // the points now on screen are copied separately on the next line.
        previousSeriesRenderer = renderer;
        previousRenderPoints = renderer->renderPoints;
    }
    // A state that has left the tree cannot be rebuilt, so a late call changes no more than the
    // fields above.
    if (mounted()) setState([] {});
}

// The number itself has no meaning. A changed value is what makes the notifier tell its listeners,
// and the wedges are painted again without a rebuild.
void KuCircularChartState::repaintChartElements() {
    repaintNotifier->setValue(repaintNotifier->value() + 1);
}

kit::WidgetRef KuCircularChartState::build(kit::BuildContext& context) {
    const kit::MediaQueryData& media = kit::MediaQuery::of(context);
    // The first build compares the size with itself and so reports no change. Going from 800 x 600
    // to 600 x 800 gives true for one build, and the next at the same size gives false again.
    if (!previousScreenSize) previousScreenSize = media.size;
    screenSizeChanged = *previousScreenSize != media.size;
    previousScreenSize = media.size;
    // The first build has no earlier orientation and takes the present one, so it does not count
    // as a turn. In plotArea a turn, like a new size, stops the animation.
    previousOrientation = currentOrientation ? currentOrientation : media.orientation();
    currentOrientation = media.orientation();
    widget().chartState = this;
    const KuCircularChart& chart = widget();
    // The layout builder below runs its callback later, during layout. Capturing a shared pointer
    // keeps this widget alive until then, even if another has taken its place.
    auto self = std::dynamic_pointer_cast<const KuCircularChart>(static_cast<kit::Element&>(context).widgetRef());
    return kit::make<ChartContainer>({
        .child = kit::make<kit::Container>({
            .decoration =
                kit::BoxDecoration{.color = kit::Color(0x00000000),
                                   .border = kit::Border::all(chart.props.borderColor, chart.props.borderWidth)},
            .child = kit::make<kit::Column>({
                .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                .children = {renderTitle(), kit::make<kit::Expanded>({
                                                .child = kit::make<kit::LayoutBuilder>({
                                                    .builder =
                                                        [this, self](kit::BuildContext&, const kit::BoxConstraints& c) {
                                                            return renderChartElements(self, c);
                                                        },
                                                }),
                                            })},
            }),
        }),
    });
}

kit::WidgetRef KuCircularChartState::renderTitle() const {
    const ChartTitle& title = widget().props.title;
    // An empty title takes no room, which leaves the whole column to the chart.
    if (title.text.isEmpty()) return kit::make<kit::SizedBox>({.width = 0, .height = 0});
    const kit::TextStyle& own = title.textStyle;
    // The argument of value_or is evaluated even when the title has a colour of its own, so the
    // theme must be set in either case.
    const kit::TextStyle style{.color = own.color.value_or(chartTheme->titleTextColor),
                               .fontSize = own.fontSize,
                               .fontWeight = own.fontWeight,
                               .fontStyle = own.fontStyle,
                               .fontFamily = own.fontFamily};
    return kit::make<kit::Container>({
        .margin = widget().props.margin,
        .alignment = kit::Alignment::topCenter(),
        .child = kit::make<kit::Container>({
            .padding = kit::EdgeInsets::only(0, 5),
            .color = kit::Color(0x00000000),
            .child = kit::make<kit::Text>({.data = title.text,
                                           .style = style,
                                           .textAlign = kit::TextAlign::center,
                                           .overflow = kit::TextOverflow::clip,
                                           .textScaleFactor = 1.2}),
        }),
    });
}

kit::WidgetRef KuCircularChartState::renderChartElements(const std::shared_ptr<const KuCircularChart>& self,
                                                         const kit::BoxConstraints& constraints) {
    const KuCircularChart& chart = *self;
    chart.chartState = this;
    ChartLegend& legend = *chart.chartLegend;
    // The legend gets a plain pointer to the widget, so it is set again on each layout, when a new
    // widget may have come.
    legend.chart = &chart;
    chart.props.legend->resolvePosition(constraints.maxWidth, constraints.maxHeight);
    const kit::EdgeInsets& m = chart.props.margin;
    // The legend is measured in the room inside the margins: a width of 400 with 10 on either side
    // leaves 380.
    legend.chartSize = {constraints.maxWidth - m.left - m.right, constraints.maxHeight - m.top - m.bottom};
    engine.palette = chart.props.palette;
    // Must come before the legend is measured, because collectLegendItems takes its texts and
    // colours from the points filled here. Without a renderer there are no items.
    if (renderer) {
        engine.findVisibleSeries(*renderer);
        engine.processDataPoints(*renderer);
    }
    legend.calculateLegendBounds(legend.chartSize);
    // The plot sits in a layout builder of its own, so plotArea receives the constraints at the
    // plot's place and not those of the whole chart.
    return getElements(
        self,
        kit::make<kit::LayoutBuilder>(
            {.builder = [this](kit::BuildContext&, const kit::BoxConstraints& c) { return plotArea(c); }}),
        constraints);
}

kit::WidgetRef KuCircularChartState::plotArea(const kit::BoxConstraints& constraints) {
    const KuCircularChart& chart = widget();
    const kit::Size size{constraints.maxWidth, constraints.maxHeight};
    const kit::EdgeInsets& m = chart.props.margin;
    chartContainerRect = kit::Rect::fromLTWH(0, 0, size.width, size.height);
    // The container rectangle covers the whole plot in local coordinates, this one what the
    // margins leave: 400 x 300 with margins of 10 gives 380 x 280 at (10, 10).
    chartAreaRect = kit::Rect::fromLTWH(m.left, m.top, size.width - m.left - m.right, size.height - m.top - m.bottom);
    kit::WidgetList layers;
    // Lowered on each layout. It rises again below if nothing is to move, otherwise when the
    // animation completes, and until then no tooltip is filled in.
    animateCompleted = false;
    if (renderer) {
        // A centre that yields no value falls back to 50 on its axis.
        const kit::Offset centre{percentToValue(chart.props.centerX, 100).value_or(50),
                                 percentToValue(chart.props.centerY, 100).value_or(50)};
        engine.calculateAngleAndCenterPositions(*renderer, chartContainerRect, chartAreaRect, centre);
        // Has to follow the angle calculation, since the comparison is about angles, radii and
        // centres. The flag is cleared first, so one update is checked once. Wedges equal to those
        // last drawn set needsRepaint to false.
        if (repaintCheckPending_) {
            repaintCheckPending_ = false;
            renderer->needsRepaint =
                !(previousSeriesRenderer && circularSeriesDrawsAlike(*renderer, *previousSeriesRenderer));
        }
        for (int i : renderer->series->props.initialSelectedIndexes)
            interaction.selectionData.push_back(i);
        // The wedges move only for a first render, an update or a toggle, at an unchanged screen
        // size and orientation and with a positive duration. A first render with a duration of 0
        // is therefore drawn in its final form at once.
        const bool skip = screenSizeChanged || previousOrientation != currentOrientation ||
                          !(interaction.initialRender || interaction.widgetNeedUpdate || interaction.isLegendToggled) ||
                          renderer->series->props.animationDuration <= 0;
        // Dropped first, so that a skipped run gives the painter no animation instead of the last
        // one.
        seriesAnimation.reset();
        if (skip) {
            animateCompleted = true;
        } else {
            animationController->setDuration(
                std::chrono::milliseconds(std::int64_t(renderer->series->props.animationDuration)));
            // With a duration of 1000 ms the wedges start at 100 ms and stand still at 800 ms, yet
            // completion, and with it the labels, comes at 1000 ms.
            seriesAnimation = std::make_shared<kit::CurvedAnimation>(
                animationController,
                std::make_shared<const kit::Interval>(0.1, 0.8, std::make_shared<const kit::Linear>()));
            // Starting from 0 also restarts a run that is still under way.
            animationController->forward(0.0);
        }
        // The boundary keeps the wedges on a layer of their own, so that fading labels or a moving
        // tooltip need not paint them again.
        layers.push_back(kit::make<kit::RepaintBoundary>({
            .child = kit::make<kit::CustomPaint>(
                {.size = size,
                 .painter = std::make_shared<const PieChartPainter>(this, seriesAnimation, renderer->needsRepaint)}),
        }));
        layers.push_back(kit::make<CircularDataLabelRenderer>({.state = this, .show = animateCompleted}));
    }
    if (chart.props.tooltipBehavior->enable)
        layers.push_back(kit::make<ChartTooltipRenderer>(
            {.colors = {chartTheme->tooltipColor, chartTheme->tooltipLabelColor},
             .bind = [this](TooltipLayerLink layer, std::shared_ptr<TooltipPainter> painter) {
                 // Until the tooltip layer has handed over its link and painter here,
                 // showTooltipByPixel returns without effect.
                 tooltipLayer = std::move(layer);
                 tooltipPainter = std::move(painter);
             }}));
    // The pointer layer comes last in the stack and so lies on top of the drawing. Its transparent
    // container fills the whole plot, which gives taps a surface between the wedges too.
    return kit::make<kit::SizedBox>(
        {
            .width = size.width,
            .height = size.height,
            .child = kit::make<kit::Stack>({.children =
                                                {
                                                    kit::make<kit::Stack>({.children = std::move(layers)}),
                                                    kit::make<kit::MouseRegion>(
                                                        {
                                                            .onExit = [this](const kit::PointerEvent&) { onExit(); },
                                                            .onHover = [this](const kit::PointerEvent&
                                                                                  e) { onHover(e.localPosition); },
                                                            .opaque = false,
                                                            // Enter or Space does what a tap in the middle does.
                                                            .child = kit::make<kit::TapFocus>(
                                                                {.onActivate =
                                                                     [this, size] {
                                                                         const kit::Offset middle{size.width / 2,
                                                                                                  size.height / 2};
                                                                         // Both halves are needed: onTapUp acts on the
                                                                         // position and the interaction that onTapDown leaves
                                                                         // behind.
                                                                         onTapDown(middle);
                                                                         onTapUp(middle);
                                                                     },
                                                                 .indicatorRadius = kit::BorderRadius::zero(),
                                                                 .child = kit::make<kit::GestureDetector>({
                                                                     .onTapDown =
                                                                         [this](const kit::TapDownDetails& t) {
                                                                             onTapDown(t.localPosition);
                                                                         },
                                                                     .onTapUp =
                                                                         [this](const kit::TapUpDetails& t) {
                                                                             onTapUp(t.localPosition);
                                                                         },
                                                                     .onDoubleTap = [this] { onDoubleTap(); },
                                                                     .onLongPress = [this] { onLongPress(); },
                                                                     .child =
                                                                         kit::make<kit::Container>({.width = size.width,
                                                                                                    .height =
                                                                                                        size.height,
                                                                                                    .color =
                                                                                                        kit::Color(
                                                                                                            0x00000000)}),
                                                                 })}),
                                                        }),
                                                }}),
        });
}

// Empty when there is no renderer or the position lies on no wedge; callers take that as nothing
// hit.
std::optional<ChartInteraction> KuCircularChartState::interactionAt(kit::Offset local) const {
    if (!renderer) return std::nullopt;
    std::optional<Region> region = getPointRegion(local, *renderer);
    if (!region) return std::nullopt;
    return ChartInteraction{region->seriesIndex, *region};
}

// Records what the later callbacks act on: onTapUp reads tapPosition and currentInteraction, a
// double tap or long press takes pointRegion_. onTapUp and a hover clear tapPosition but leave
// tapDownPosition_, so onDoubleTap can still run after the tap has ended.
void KuCircularChartState::onTapDown(kit::Offset local) {
    widget().props.tooltipBehavior->mouseHovering = false;
    currentInteraction.reset();
    tapPosition = local;
    currentInteraction = interactionAt(local);
    pointRegion_ = currentInteraction ? std::optional<Region>(currentInteraction->region) : std::nullopt;
    tapDownPosition_ = local;
}

void KuCircularChartState::explodeOrSelect(ActivationMode gesture) {
    if (!currentInteraction || !renderer) return;
    // Explosion is matched to its gesture here, while selection is called for whichever gesture
    // arrives and is told which one it was.
    if (renderer->series->props.explodeGesture == gesture)
        engine.seriesPointExplosion(*renderer, currentInteraction->region);
    engine.seriesPointSelection(*renderer, currentInteraction->region, gesture);
}

void KuCircularChartState::onTapUp(kit::Offset local) {
    widget().props.tooltipBehavior->mouseHovering = false;
    // Empty if a hover came between press and release; the release then neither explodes, selects
    // nor shows a tooltip.
    if (tapPosition) {
        explodeOrSelect(ActivationMode::singleTap);
        // Comes after the engine calls and looks the wedge up again, so the tooltip is placed by
        // the points as the engine left them.
        if (widget().props.tooltipBehavior->enable && currentInteraction) showTooltipByPixel(local.dx, local.dy);
    }
    tapPosition.reset();
}

void KuCircularChartState::onDoubleTap() {
    if (!tapDownPosition_ || !pointRegion_) return;
    // Built again from the stored region, so that explodeOrSelect, which reads currentInteraction,
    // acts on the wedge last found.
    currentInteraction = ChartInteraction{pointRegion_->seriesIndex, *pointRegion_};
    explodeOrSelect(ActivationMode::doubleTap);
}

void KuCircularChartState::onLongPress() {
    // A long press fires while the pointer is still down, so tapPosition is normally set; a hover
    // since the press clears it and the gesture is dropped.
    if (!tapPosition || !pointRegion_) return;
    currentInteraction = ChartInteraction{pointRegion_->seriesIndex, *pointRegion_};
    explodeOrSelect(ActivationMode::longPress);
}

void KuCircularChartState::onHover(kit::Offset local) {
    currentInteraction = interactionAt(local);
    pointRegion_ = currentInteraction ? std::optional<Region>(currentInteraction->region) : std::nullopt;
    TooltipBehavior& tooltip = *widget().props.tooltipBehavior;
    if (tooltip.enable && currentInteraction) {
        // Set before the call below, which passes the flag on to finishShow.
        tooltip.mouseHovering = true;
        showTooltipByPixel(local.dx, local.dy);
    } else if (tooltipPainter) {
        // Off every wedge the bubble on screen goes 3000 ms after the last hover.
        tooltipPainter->currentValue.reset();
        tooltipPainter->previousValue.reset();
        tooltipPainter->cancelTimer();
        // A tap leaves the flag false, so this timer is started only after a tooltip raised by
        // hovering.
        if (tooltip.mouseHovering) {
            // The timer may fire after the chart has gone, so its callback holds weak links and
            // does not capture this.
            TooltipLayerLink weakLayer = tooltipLayer;
            std::weak_ptr<TooltipPainter> weakPainter = tooltipPainter;
            tooltipPainter->startHideTimer([weakPainter, weakLayer] {
                if (auto painter = weakPainter.lock()) painter->hideNow(weakLayer);
            });
        }
    }
    tapPosition.reset();
}

void KuCircularChartState::onExit() {
    // Lowers the flag and nothing else: a hide timer already started by onHover keeps running.
    widget().props.tooltipBehavior->mouseHovering = false;
}

void KuCircularChartState::dispose() {
    // A hide still waiting is called off first. The animation listener captures this, so it is
    // removed before the controller is disposed, and the ticker base, on which the controller was
    // created, goes last.
    if (tooltipPainter) tooltipPainter->cancelTimer();
    if (animationController) {
        animationController->removeListener(animationListener_);
        animationController->dispose();
        animationController.reset();
    }
    TickerBase::dispose();
}

} // namespace charts
