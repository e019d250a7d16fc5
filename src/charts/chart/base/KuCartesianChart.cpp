/*
 * Builds the frame of a cartesian chart and keeps the state that outlives each widget. A widget
 * update pairs the new series with renderers and decides what to repaint; a zoom step or legend
 * toggle keeps the widget and goes through redraw(), which saves the old axes and bars before
 * asking for a rebuild. Both ways meet in build(), which uses up the step flags and settles which
 * series show. Legend and plot area follow later, inside the LayoutBuilder, once the constraints
 * are known. Widget and state share data through the raw chartState pointer, which must be set
 * before a legend method runs.
 */
#include "charts/chart/base/KuCartesianChart.h"
#include "kit/foundation/TypeOf.h"

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/ContainerArea.h"
#include "charts/chart/chart_segment/ChartSegment.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "charts/chart/chart_series/DataLabels.h"
#include "kit/animation/AnimationController.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"

#include <algorithm>
#include <typeinfo>

using namespace Qt::Literals::StringLiterals;

namespace charts {

namespace {

kit::Orientation orientationOf(kit::BuildContext& context) {
    return kit::MediaQuery::of(context).orientation();
}

// Two optional ranges are alike when both are missing or all four values match.
bool sameRange(const std::optional<VisibleRange>& a, const std::optional<VisibleRange>& b) {
    // When only one range is missing the result is false, so an axis that gains or loses its range
    // counts as changed.
    if (!a || !b) return !a && !b;
    return a->delta == b->delta && a->maximum == b->maximum && a->minimum == b->minimum && a->interval == b->interval;
}

// Covers just what moves the points of a series: range, bounds, direction and orientation. Titles,
// grid lines and ticks are compared in canRepaintAxis.
bool sameAxisForSeries(const ChartAxis* a, const ChartAxis* b) {
    if (!a || !b) return !a && !b;
    return sameRange(a->visibleRange, b->visibleRange) && a->bounds == b->bounds && a->isInversed == b->isInversed &&
           a->orientation == b->orientation;
}

} // namespace

kit::TextStyle ChartTitle::defaultStyle() {
    return {.fontSize = 15,
            .fontWeight = kit::FontWeight::w400(),
            .fontStyle = kit::FontStyle::normal,
            .fontFamily = u"Segoe UI"_s};
}

std::vector<kit::Color> defaultChartPalette() {
    return {kit::Color(0xFF4B87B9), kit::Color(0xFFC06C84), kit::Color(0xFFF67280), kit::Color(0xFFF8B195),
            kit::Color(0xFF74B49B), kit::Color(0xFF00A8B5), kit::Color(0xFF494CA2), kit::Color(0xFFFFCD60),
            kit::Color(0xFFFFF0DB), kit::Color(0xFFEEEEEE)};
}

// Runs before the base class takes the props, so the stored props already hold a legend, both
// primary axes and the three behaviours. Code such as redraw() and dispose() relies on this and
// dereferences the behaviours without a null check.
KuCartesianChart::Props KuCartesianChart::withDefaults(Props p) {
    if (!p.legend) p.legend = std::make_shared<Legend>();
    if (!p.primaryXAxis) p.primaryXAxis = std::make_shared<CategoryAxis>();
    if (!p.primaryYAxis) p.primaryYAxis = std::make_shared<NumericAxis>();
    if (!p.tooltipBehavior) p.tooltipBehavior = std::make_shared<TooltipBehavior>();
    if (!p.trackballBehavior) p.trackballBehavior = std::make_shared<TrackballBehavior>();
    if (!p.zoomPanBehavior) p.zoomPanBehavior = std::make_shared<ZoomPanBehavior>();
    // The props start with the default palette, so this catches a caller who passed an empty one.
    if (p.palette.empty()) p.palette = defaultChartPalette();
    return p;
}

// The three collections are made anew for each widget and the pointers are const, so the old
// widget's lists stay intact while didUpdateWidget compares the two.
KuCartesianChart::KuCartesianChart(Props p)
    : PropsWidget(withDefaults(std::move(p)))
    , chartAxis(std::make_shared<ChartAxisPanel>())
    , chartSeries(std::make_shared<ChartSeriesCollection>())
    , chartLegend(std::make_shared<ChartLegend>()) {}

KuCartesianChart::~KuCartesianChart() = default;

// Needs a linked state whose theme has been read, so it may run only after didChangeDependencies.
kit::Color KuCartesianChart::legendTextColor() const {
    return chartState->chartTheme->legendTextColor;
}

bool KuCartesianChart::hasLegendTemplates() const {
    return !chartState->legendWidgetContext.empty();
}

// Makes one item per renderer in the visible list, switched-off series included. An item's index
// is its place in that list and not in the props: with named series of the kinds line, bar, line
// the bar is left out and the third series gets index 1, the same number findVisibleSeries looks
// up in the toggle list.
void KuCartesianChart::collectLegendItems(std::vector<LegendRenderContext>& items) const {
    KuCartesianChartState& state = *chartState;
    if (!state.isFullyLoaded) state.isFullyLoaded = true;
    const auto& visible = chartSeries->visibleSeriesRenderers;
    for (size_t i = 0; i < visible.size(); ++i) {
        const auto& dash = visible[i]->series->dashArray;
        // A dash pattern that is empty or starts with 0 gives a solid icon: {5, 3} is dashed, {0,
        // 0} is not.
        LegendRenderContext item{.text = visible[i]->seriesName.value_or(QString()),
                                 .seriesType = visible[i]->seriesType.value_or(visible[i]->typeTag()),
                                 .dashedIcon = !dash.empty() && dash[0] != 0,
                                 .seriesRenderer = visible[i],
                                 .index = static_cast<int>(i)};
        if (visible[i]->visible == false && state.isFullyLoaded == true) {
            item.isToggled = true;
            // A series that is already hidden gets its own entry in the toggle list. Without it
            // the next lookup in checkWithLegendToggleState would switch the series on again, and
            // a tap would find nothing to remove.
            state.legendToggleStates.push_back({item.index, item.text});
        }
        items.push_back(std::move(item));
    }
    state.isFullyLoaded = false;
}

// Asks the renderer and not the toggle list, so the answer changes only after the rebuild that
// follows a toggle.
bool KuCartesianChart::isLegendItemOff(const LegendRenderContext& item) const {
    return item.seriesRenderer->visible != true;
}

// Edits the toggle list alone; the renderer's visibility follows in findVisibleSeries during the
// rebuild. An index outside the legend's collection throws through at().
void KuCartesianChart::toggleLegendItem(size_t index) const {
    KuCartesianChartState& state = *chartState;
    const LegendRenderContext& item = chartLegend->legendCollections->at(index);
    auto& toggles = state.legendToggleStates;
    const auto match = std::find_if(toggles.begin(), toggles.end(), [&item](const LegendToggleState& t) {
        return t.seriesIndex == item.index && t.text == item.text;
    });
    // An entry means switched off. A first tap on a visible item 1 named "Sales" adds {1,
    // "Sales"}, the second tap finds and erases it.
    if (match != toggles.end())
        toggles.erase(match);
    else if (item.seriesRenderer->visible == true)
        toggles.push_back({item.index, item.text});
    // The flags must be set before redraw(): it reads isLegendToggled to decide whether to save
    // the bars, and the build it asks for reads the other two.
    state.isLegendToggled = true;
    state.legendToggling = true;
    state.visibilityStepOnly = true;
    state.redraw();
}

std::unique_ptr<kit::State> KuCartesianChart::createState() const {
    return std::make_unique<KuCartesianChartState>();
}

KuCartesianChartState::KuCartesianChartState() = default;
KuCartesianChartState::~KuCartesianChartState() = default;

void KuCartesianChartState::initializeDefaultValues() {
    seriesRenderers.clear();
    zoomRepaintNotifier = std::make_shared<IntNotifier>(0);
    seriesRepaintNotifier = std::make_shared<IntNotifier>(0);
    trendlineRepaintNotifier = std::make_shared<IntNotifier>(0);
    trackballRepaintNotifier = std::make_shared<IntNotifier>(0);
    legendWidgetContext.clear();
    zoomedAxes.clear();
    zoomAxisRanges.clear();
    chartContainerRect = {};
    zoomProgress = false;
    // Lets the first findVisibleSeries give the series their starting visibility without asking
    // the toggle list.
    initialRender = true;
    legendToggleStates.clear();
    selectedSegments.clear();
    unselectedSegments.clear();
    renderDatalabelRegions.clear();
    dataLabelTemplateRegions.clear();
    animateCompleted = false;
    widgetNeedUpdate = false;
    oldSeriesRenderers.clear();
    oldSeriesKeys.clear();
    isLegendToggled = false;
    oldSeriesVisible.clear();
    touchStartEvents.clear();
    touchMoveEvents.clear();
    enableDoubleTap = false;
    legendToggling = false;
    painterKeys.clear();
    animationController = kit::AnimationController::create(*this, {});
    // The listener's number is kept because dispose() needs it to take the listener off again.
    animationListener_ = animationController->addListener([this] { repaintChartElements(); });
    // One completion listener for the state's life: the plot area runs the same controller at every build.
    animationController->addStatusListener([this](kit::AnimationStatus status) {
        if (status != kit::AnimationStatus::completed) return;
        animateCompleted = true;
        // The label layer may have been replaced or removed by the time the animation ends, so its
        // state is held weakly and locked just for this call.
        if (auto labels = dataLabelState.lock(); dataLabelRenderer && labels) (*labels)->render();
    });
    widget().chartState = this;
}

void KuCartesianChartState::initState() {
    // The reset comes first because it empties the renderer list that the next call fills.
    initializeDefaultValues();
    createAndUpdateSeriesRenderer();
}

void KuCartesianChartState::didChangeDependencies() {
    TickerBase::didChangeDependencies();
    // The theme comes from the surroundings through the context, so it is read here, where the
    // framework calls again when such a dependency changes. build() refuses to run without it.
    chartTheme = KuChartTheme::of(context());
}

// Renderers alternate between two generations. An update takes up those in oldSeriesRenderers,
// left from the widget before the previous one, while the previous widget's renderers stay
// untouched as the source of old points and for comparison. On the first update oldSeriesRenderers
// is still empty, so every series gets a new renderer.
void KuCartesianChartState::createAndUpdateSeriesRenderer(const KuCartesianChart* oldWidget) {
    const KuCartesianChart& chart = widget();
    if (chart.props.series.empty()) {
        seriesRenderers.clear();
        chart.chartSeries->visibleSeriesRenderers.clear();
        chart.chartState = this;
        return;
    }
    // Copies, since both member lists are overwritten below before the loop reads them.
    std::vector<RendererRef> reusable, previous;
    if (oldWidget) {
        reusable = oldSeriesRenderers;
        previous = seriesRenderers;
        oldSeriesRenderers = previous;
    }
    seriesRenderers.clear();
    chart.chartState = this;
    for (size_t i = 0; i < chart.props.series.size(); ++i) {
        const SeriesRef& s = chart.props.series[i];
        // Series are matched by position and exact type, not by key. Going from line, bar to line,
        // line can reuse a renderer at index 0, while index 1 needs a new one.
        const bool reuse = oldWidget && reusable.size() > i && reusable[i] && reusable[i]->series &&
                           kit::typeOf(*reusable[i]->series) == kit::typeOf(*s);
        const bool hasPrevious = oldWidget && previous.size() > i && previous[i] && previous[i]->series &&
                                 kit::typeOf(*previous[i]->series) == kit::typeOf(*s);
        // Taken before the reused renderer, which may be this same one, takes the new settings.
        const SeriesRef previousSeries = hasPrevious ? previous[i]->series : nullptr;
        const auto previousPoints = hasPrevious ? previous[i]->dataPoints : nullptr;
        RendererRef r = reuse ? reusable[i] : s->createRenderer();
        r->series = s;
        // A reused renderer still points at an older widget, which may be destroyed soon, so it is
        // bound to the current one.
        r->chart = &chart;
        if (hasPrevious) {
            r->oldSeries = previousSeries;
            // A copy of the points, so that processing the previous renderer again later cannot
            // change what this series compares with or animates from.
            r->oldDataPoints = std::make_shared<const PointList>(*previousPoints);
        }
        seriesRenderers.push_back(r);
        // At this stage the list holds every series; findVisibleSeries replaces it with the
        // narrowed one during build().
        chart.chartSeries->visibleSeriesRenderers.push_back(r);
    }
}

// True means the series stays on. Index and name must both match, so another series that takes
// over the place under a new name is not hidden by an old entry.
bool KuCartesianChartState::checkWithLegendToggleState(int seriesIndex, const QString& seriesName) const {
    for (const LegendToggleState& t : legendToggleStates)
        if (t.seriesIndex == seriesIndex && t.text == seriesName) return false;
    return true;
}

// Visibility has two sources. On the first rendering, or after a widget update with unchanged
// orientation and no legend toggle, it is carried over from the old renderers; otherwise the
// toggle list decides.
void KuCartesianChartState::findVisibleSeries(kit::BuildContext& context) {
    const KuCartesianChart& chart = widget();
    std::vector<RendererRef> visible;
    const kit::Orientation current = orientationOf(context);
    for (size_t i = 0; i < seriesRenderers.size(); ++i) {
        const RendererRef& r = seriesRenderers[i];
        const CartesianSeries& s = *r->series;
        r->seriesName = s.name ? *s.name : u"Series "_s + QString::number(i);
        const bool takeOver = initialRender || (widgetNeedUpdate && !legendToggling && oldDeviceOrientation == current);
        bool legendCheck = !takeOver;
        if (takeOver) {
            // The old renderer is matched by index. Without one, the series starts out visible on
            // the first rendering.
            if (!oldSeriesRenderers.empty() && oldSeriesRenderers.size() > i)
                r->visible = oldSeriesRenderers[i]->visible;
            else if (initialRender || !r->visible)
                r->visible = true;
            legendCheck = oldSeriesRenderers.size() > i && firstBuild == true;
        }
        const bool isBar = s.typeName().contains(u"Bar");
        const bool firstIsBar = seriesRenderers[0]->series->typeName().contains(u"Bar");
        // The first series sets the kind of the chart: bar series and others are not mixed. After
        // a line series, a bar series is left out of the visible list and so gets neither a legend
        // item nor a toggle lookup.
        if (i != 0 && isBar != firstIsBar) continue;
        visible.push_back(r);
        // Must come before the toggle lookup below, as it saves the visibility from before the
        // toggle. The slots were prepared by redraw(). Once a series has been left out, the
        // visible list is no longer than i and nothing more is saved.
        if (!initialRender && !oldSeriesVisible.empty() && visible.size() > i && oldSeriesVisible.size() > i)
            oldSeriesVisible[i] = visible[i]->visible;
        if (legendCheck) {
            // The place in the visible list, which is also the index the legend stores in its
            // toggle entries.
            const int k = static_cast<int>(visible.size()) - 1;
            const QString n = s.name ? *s.name : u"Series "_s + QString::number(k);
            r->visible = checkWithLegendToggleState(k, n);
        }
    }
    chart.chartSeries->visibleSeriesRenderers = std::move(visible);
}

void KuCartesianChartState::getKeys(const std::vector<RendererRef>& oldRenderers) {
    oldSeriesKeys.clear();
    // A renderer without a series still gets an empty slot, so keys and renderers keep the same
    // positions.
    for (const RendererRef& r : oldRenderers)
        oldSeriesKeys.push_back(r->series ? r->series->key : std::nullopt);
}

// The index is used in the new series list and in the old visible list, so it must lie inside
// both; the loop in needsRepaintChart sees to that.
void KuCartesianChartState::canRepaintChartSeries(const KuCartesianChart& chart, const KuCartesianChart& oldChart,
                                                  size_t index) {
    const RendererRef& r = seriesRenderers[index];
    const RendererRef& q = oldChart.chartSeries->visibleSeriesRenderers[index];
    const CartesianSeries& s = *r->series;
    const CartesianSeries& t = *q->series;
    const bool unchanged =
        s.animationDuration == t.animationDuration && chart.chartSeries == oldChart.chartSeries && s.width == t.width &&
        s.name == t.name && sameAxisForSeries(r->xAxis.get(), q->xAxis.get()) &&
        r->dataPoints->size() == q->dataPoints->size() && sameAxisForSeries(r->yAxis.get(), q->yAxis.get()) &&
        r->maximumX == q->maximumX && r->maximumY == q->maximumY && r->minimumX == q->minimumX &&
        r->minimumY == q->minimumY && s.dashArray.size() == t.dashArray.size() && s.dataCount() == t.dataCount() &&
        s.dataLabelSettings.isVisible == t.dataLabelSettings.isVisible &&
        s.dataLabelSettings.labelAlignment == t.dataLabelSettings.labelAlignment;
    // Written in both cases, because a reused renderer may still carry the flag of an earlier
    // comparison.
    r->needsRepaint = !unchanged;
}

void KuCartesianChartState::canRepaintAxis(const KuCartesianChart& chart, const KuCartesianChart& oldChart,
                                           size_t index) {
    // With no axes yet there is nothing to compare, and the flag stays as it was.
    if (chart.chartAxis->allAxes.empty()) return;
    const ChartAxis& a = *chart.chartAxis->allAxes[index];
    const ChartAxis& b = *oldChart.chartAxis->allAxes[index];
    const auto interval = [](const ChartAxis& x) { return x.visibleRange ? x.visibleRange->interval : std::nullopt; };
    const bool alike = a.orientation == b.orientation && a.isInversed == b.isInversed && a.bounds == b.bounds &&
                       a.majorGridLines.width == b.majorGridLines.width && a.title == b.title &&
                       sameRange(a.visibleRange, b.visibleRange) && interval(a) == interval(b) &&
                       a.ticksInside == b.ticksInside;
    // Overwrites the flag at each call, so the caller has to stop at the first axis that differs.
    chart.chartAxis->axesNeedRepaint = !alike;
}

// Runs before build(), so the new list still holds all series while the old one is already
// narrowed. For line, bar, line the sizes are 3 and 2, and every renderer is marked for repaint.
void KuCartesianChartState::needsRepaintChart(const KuCartesianChart& chart, const KuCartesianChart& oldChart) {
    const auto& newVisible = chart.chartSeries->visibleSeriesRenderers;
    const auto& oldVisible = oldChart.chartSeries->visibleSeriesRenderers;
    if (newVisible.size() == oldVisible.size()) {
        // The old visible list can be shorter than the series list when kinds are mixed.
        for (size_t i = 0; i < chart.props.series.size() && i < oldVisible.size() && i < seriesRenderers.size(); ++i)
            canRepaintChartSeries(chart, oldChart, i);
    } else {
        for (const RendererRef& r : seriesRenderers)
            r->needsRepaint = true;
    }
    const auto& axes = chart.chartAxis->allAxes;
    // With different counts the axes cannot be paired by index, so they are repainted without a
    // comparison.
    if (axes.size() != oldChart.chartAxis->allAxes.size()) {
        chart.chartAxis->axesNeedRepaint = true;
        return;
    }
    for (size_t i = 0; i < axes.size(); ++i) {
        canRepaintAxis(chart, oldChart, i);
        // Without this break, a changed axis 0 followed by an equal axis 1 would leave the flag
        // false.
        if (chart.chartAxis->axesNeedRepaint) break;
    }
}

void KuCartesianChartState::didUpdateWidget(const kit::StatefulWidget& oldWidget) {
    const auto& old = static_cast<const KuCartesianChart&>(oldWidget);
    // Has to run before oldSeriesRenderers is replaced below: it still needs the older generation
    // there for reuse.
    createAndUpdateSeriesRenderer(&old);
    // Makes the next build process all points again, even if a zoom step or toggle was also
    // pending.
    seriesSetChanged = true;
    needsRepaintChart(widget(), old);
    isLegendToggled = false;
    initialRender = false;
    widgetNeedUpdate = true;
    // The next findVisibleSeries takes the visibility from these renderers, so a series the user
    // switched off stays off under the new widget.
    oldSeriesRenderers = old.chartSeries->visibleSeriesRenderers;
    getKeys(oldSeriesRenderers);
    oldAxes = old.chartAxis->allAxes;
}

void KuCartesianChartState::redraw() {
    const KuCartesianChart& chart = widget();
    // Taken before the rebuild lays the axes out again, so the earlier axes remain available.
    oldAxes = chart.chartAxis->allAxes;
    initialRender = false;
    if (auto& p = chart.tooltipBehavior()->painter) p->cancelTimer();
    if (auto& p = chart.trackballBehavior()->trackballPainter) p->cancelTimer();
    if (isLegendToggled == true) {
        if (oldSegments)
            oldSegments->clear();
        else
            oldSegments.emplace();
        // The bar rectangles are copied by value now, since the next paint takes the segments
        // again.
        for (const RendererRef& r : chart.chartSeries->visibleSeriesRenderers)
            if (r->isBar())
                for (const auto& segment : r->segments)
                    oldSegments->push_back({segment->seriesIndex, segment->segmentIndex, segment->shapeRect});
        // Prepares one empty slot per visible series, which findVisibleSeries fills during the
        // rebuild.
        oldSeriesVisible.assign(chart.chartSeries->visibleSeriesRenderers.size(), std::nullopt);
    }
    // True as soon as one zoomed axis has a factor other than 1. With factors 0.5 and 1 the break
    // keeps the true from the first axis; without it the second would reset it to false.
    if (!zoomedAxes.empty()) {
        zoomedState = false;
        for (const AxisRef& axis : zoomedAxes) {
            zoomedState = axis->zoomFactor != 1;
            if (*zoomedState) break;
        }
    }
    // This rebuild brings no new widget, so findVisibleSeries must ask the toggle list instead of
    // carrying visibility over.
    widgetNeedUpdate = false;
    // A behaviour may call this after the chart has left the tree, when setState() is not allowed.
    if (mounted()) {
        ++redrawCount;
        setState();
    }
}

// Marks and counts in one pass, so the painter just finished is included: with two of three keys
// complete, the third call reaches 3 of 3. The allSeriesPainted flag, reset by build(), lets the
// closing step run once per build.
void KuCartesianChartState::setPainterKey(int index, const QString& name) {
    size_t painted = 0;
    for (const auto& key : painterKeys) {
        if (!key->isRenderCompleted && key->index == index && key->name == name) key->isRenderCompleted = true;
        if (key->isRenderCompleted) ++painted;
    }
    if (painted == painterKeys.size() && !allSeriesPainted) {
        allSeriesPainted = true;
        // With a label layer present the first rendering is not over yet, so the flag is left on.
        if (!dataLabelRenderer) initialRender = false;
    }
}

// Repaints without a rebuild. A value notifier tells its listeners only about a changed value,
// hence the counting up at every animation tick.
void KuCartesianChartState::repaintChartElements() {
    seriesRepaintNotifier->setValue(seriesRepaintNotifier->value() + 1);
    trendlineRepaintNotifier->setValue(trendlineRepaintNotifier->value() + 1);
}

kit::WidgetRef KuCartesianChartState::build(kit::BuildContext& context) {
    const kit::Orientation current = orientationOf(context);
    // Must run before deviceOrientation is overwritten. After a turn from portrait to landscape
    // the old value is portrait and the current one landscape, and findVisibleSeries goes by the
    // toggle list; on the first build both are equal.
    oldDeviceOrientation = oldDeviceOrientation ? deviceOrientation : current;
    deviceOrientation = current;
    widget().chartState = this;
    allSeriesPainted = false;
    // A zoom step alone keeps points and extremes. A legend toggle, alone or together with a zoom
    // step, keeps only the points. A new widget keeps neither.
    keepSeriesData = rangeStepOnly && !seriesSetChanged && !visibilityStepOnly;
    keepSeriesPoints = (rangeStepOnly || visibilityStepOnly) && !seriesSetChanged;
    // The flags count for a single build; left set, they would make a later rebuild with another
    // cause keep outdated points.
    rangeStepOnly = visibilityStepOnly = seriesSetChanged = false;
    // Tests whether the optional is empty, not its value. It is true during the state's very first
    // build only, because the false stored below is a value too.
    if (!firstBuild) firstBuild = true;
    findVisibleSeries(context);
    firstBuild = false;
    // Stops here because the code below dereferences the theme, which is undefined for an empty
    // optional.
    if (!chartTheme) throw std::logic_error("a chart was built before its theme was read");
    const kit::Color transparent(0x00000000);
    return kit::make<ChartContainer>({
        .child = kit::make<kit::Container>({
            .decoration =
                kit::BoxDecoration{.color = chartTheme->backgroundColor, .border = kit::Border::all(transparent, 0)},
            .child = kit::make<kit::Container>({
                .margin = widget().props.margin,
                .child = kit::make<kit::Column>({
                    .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                    .children = {renderTitle(), renderChartElements(context)},
                }),
            }),
        }),
    });
}

kit::WidgetRef KuCartesianChartState::renderTitle() {
    const ChartTitle& title = widget().props.title;
    // An empty title still yields a widget of no size, so the column has its two children in
    // either case.
    if (title.text.isEmpty()) return kit::make<kit::SizedBox>({.width = 0, .height = 0});
    const kit::TextStyle& own = title.textStyle;
    // The title's own colour wins over the theme's, which only fills the gap.
    const kit::TextStyle merged = kit::TextStyle{.color = own.color.value_or(chartTheme->titleTextColor)}.merge(own);
    // Just these five properties reach the text; other settings in the title's style are dropped
    // here.
    const kit::TextStyle style{.color = merged.color,
                               .fontSize = merged.fontSize,
                               .fontWeight = merged.fontWeight,
                               .fontStyle = merged.fontStyle,
                               .fontFamily = merged.fontFamily};
    // The fixed text scale of 1.2 comes on top of the style: the default size of 15 is shown at
    // 18.
    return kit::make<kit::Align>({
        .alignment = kit::Alignment::topCenter(),
        .child = kit::make<kit::Container>({
            .decoration = kit::BoxDecoration{.color = chartTheme->titleBackgroundColor,
                                             .border = kit::Border::all(kit::Color(0x00000000), 0)},
            .child = kit::make<kit::Text>({.data = title.text,
                                           .style = style,
                                           .textAlign = kit::TextAlign::center,
                                           .overflow = kit::TextOverflow::clip,
                                           .textScaleFactor = 1.2}),
        }),
    });
}

// Binds the three collections to the current widget and sets the room for the legend layout, so it
// must run before calculateLegendBounds.
void KuCartesianChartState::initialize(const kit::BoxConstraints& constraints) {
    const KuCartesianChart& chart = widget();
    chart.chartLegend->chart = &chart;
    chart.chartSeries->chart = &chart;
    chart.chartAxis->chart = &chart;
    const LegendPosition position = chart.props.legend->resolvePosition(constraints.maxWidth, constraints.maxHeight);
    const bool side = position == LegendPosition::left || position == LegendPosition::right;
    const bool edge = position == LegendPosition::top || position == LegendPosition::bottom;
    // Leaves a gap of 5 on the axis the legend takes room from. In 400 by 300, a legend on the
    // right gives 395 by 300 and one at the top 400 by 295.
    chart.chartLegend->chartSize = {constraints.maxWidth - (side ? 5 : 0), constraints.maxHeight - (edge ? 5 : 0)};
}

kit::WidgetRef KuCartesianChartState::renderChartElements(kit::BuildContext& context) {
    deviceOrientation = orientationOf(context);
    // The builder runs during layout, after build() has returned, so it holds a shared reference
    // that keeps the widget alive.
    auto self = std::dynamic_pointer_cast<const KuCartesianChart>(static_cast<kit::Element&>(context).widgetRef());
    return kit::make<kit::Expanded>({
        .child = kit::make<kit::LayoutBuilder>({
            .builder =
                [this, self](kit::BuildContext&, const kit::BoxConstraints& constraints) {
                    initialize(constraints);
                    // With no legend templates the legend is laid out from its items in this same pass.
                    (void)bindCartesianLegendTemplateWidgets();
                    // The legend is measured before the plot area is created and both are arranged
                    // by getElements.
                    self->chartLegend->calculateLegendBounds(self->chartLegend->chartSize);
                    kit::WidgetRef plotArea = kit::make<ContainerArea>({.chart = self});
                    return getElements(self, plotArea, constraints);
                },
        }),
    });
}

void KuCartesianChartState::dispose() {
    // Hide timers of the behaviours must not fire into a chart that is gone.
    if (auto& p = widget().tooltipBehavior()->painter) p->cancelTimer();
    if (auto& p = widget().trackballBehavior()->trackballPainter) p->cancelTimer();
    // The controller goes before the base class is disposed, because the ticker provider expects
    // its ticker to be stopped by then.
    if (animationController) {
        animationController->removeListener(animationListener_);
        animationController->dispose();
        animationController.reset();
    }
    TickerBase::dispose();
}

// Takes all the room offered, with 300 for an unbounded side: unbounded width and a height of 200
// give 300 by 200.
void ChartContainerBox::performLayout() {
    const kit::BoxConstraints& c = constraints();
    const double width = std::isfinite(c.maxWidth) ? c.maxWidth : 300;
    const double height = std::isfinite(c.maxHeight) ? c.maxHeight : 300;
    // The child gets loose constraints and may be smaller. The false says that this box does not
    // use the child's size, so a change in the child need not lay out the parent again.
    if (child_) child_->layout(kit::BoxConstraints{0, width, 0, height}, false);
    setSize({width, height});
}

// Uses the same fallback of 300 as performLayout without asking the child; the two need to change
// together.
kit::Size ChartContainerBox::computeDryLayout(const kit::BoxConstraints& c) {
    return c.constrain({std::isfinite(c.maxWidth) ? c.maxWidth : 300, std::isfinite(c.maxHeight) ? c.maxHeight : 300});
}

std::unique_ptr<kit::RenderObject> ChartContainer::makeRenderObject() const {
    return std::make_unique<ChartContainerBox>();
}

} // namespace charts
