#pragma once
// The cartesian chart widget, its state and the root box of its frame.

#include "charts/chart/axis/ChartAxis.h"
#include "charts/chart/chart_series/SeriesSettings.h"
#include "charts/chart/user_interaction/Behaviors.h"
#include "charts/common/legend/Legend.h"
#include "charts/theme/KuChartTheme.h"
#include "kit/foundation/Listenable.h"
#include "kit/painting/Decoration.h"
#include "kit/rendering/RenderProxyBox.h"
#include "kit/widgets/TickerProvider.h"

namespace kit {
class AnimationController;
template <class T> class Animation;
} // namespace kit

namespace charts {

class ChartAxisPanel;
class ChartSeriesCollection;
class ChartSegment;
class CartesianSeriesRenderer;
class KuCartesianChartState;
class DataLabelRendering;

struct ChartTitle {
    QString text{};
    kit::TextStyle textStyle = defaultStyle();
    static kit::TextStyle defaultStyle();
};

using IntNotifier = kit::ValueNotifier<int>;

// The ten series colours handed out in turn.
std::vector<kit::Color> defaultChartPalette();

struct KuCartesianChartProps {
    kit::KeyRef key{};
    ChartTitle title{};
    std::shared_ptr<Legend> legend{};
    AxisRef primaryXAxis{};
    AxisRef primaryYAxis{};
    kit::EdgeInsets margin = kit::EdgeInsets::all(10);
    std::vector<AxisRef> axes{};
    std::function<void()> onTooltipRender{};
    std::function<void()> onLegendItemRender{};
    std::function<void()> onLegendTapped{};
    std::shared_ptr<TooltipBehavior> tooltipBehavior{};
    std::shared_ptr<TrackballBehavior> trackballBehavior{};
    std::shared_ptr<ZoomPanBehavior> zoomPanBehavior{};
    std::vector<SeriesRef> series{};
    std::vector<kit::Color> palette = defaultChartPalette();
};

// Every build of a chart component makes a new one; its three working collections belong to this widget, and
// the previous widget's stay reachable to the state for animation and repaint decisions.
class KuCartesianChart : public kit::PropsWidget<kit::StatefulWidget, KuCartesianChartProps>, public LegendChart {
public:
    explicit KuCartesianChart(Props p);
    ~KuCartesianChart() override;
    std::unique_ptr<kit::State> createState() const override;

    // The legend shows one item per visible series and switches series off and on.
    const std::shared_ptr<Legend>& legendSettings() const override { return props.legend; }
    ChartLegend& legendLayout() const override { return *chartLegend; }
    const std::vector<kit::Color>& legendPalette() const override { return props.palette; }
    kit::Color legendTextColor() const override;
    bool hasLegendTemplates() const override;
    void collectLegendItems(std::vector<LegendRenderContext>& items) const override;
    bool isLegendItemOff(const LegendRenderContext& item) const override;
    void toggleLegendItem(size_t index) const override;

    // What the creator left out gets a default: an empty legend, hidden behaviours, a category and a numeric axis.
    const std::shared_ptr<TooltipBehavior>& tooltipBehavior() const { return props.tooltipBehavior; }
    const std::shared_ptr<TrackballBehavior>& trackballBehavior() const { return props.trackballBehavior; }
    const std::shared_ptr<ZoomPanBehavior>& zoomPanBehavior() const { return props.zoomPanBehavior; }
    const std::vector<int>& indicators() const { return indicators_; }

    mutable KuCartesianChartState* chartState = nullptr;
    mutable bool transposed = false;
    const std::shared_ptr<ChartAxisPanel> chartAxis;
    const std::shared_ptr<ChartSeriesCollection> chartSeries;
    const std::shared_ptr<ChartLegend> chartLegend;

private:
    static Props withDefaults(Props p);
    std::vector<int> indicators_{};
};

using ChartRef = std::shared_ptr<const KuCartesianChart>;

// A legend item the user switched off.
// A template placed over the plot area; charts of this library never place one.
struct ChartTemplateInfo {
    double animationDuration = 0;
};

// Where a bar stood when a legend item was toggled: the bars that stay or come back move from there. Kept apart
// from the segments, which the next paint takes again.
struct KeptBar {
    int seriesIndex = 0;
    int segmentIndex = 0;
    std::optional<kit::RRect> shapeRect{};
};

struct LegendToggleState {
    int seriesIndex = 0;
    QString text{};
};

class KuCartesianChartState : public kit::SingleTickerProviderStateMixin<KuCartesianChart> {
    using TickerBase = kit::SingleTickerProviderStateMixin<KuCartesianChart>;

public:
    KuCartesianChartState();
    ~KuCartesianChartState() override;

    void initState() override;
    void didChangeDependencies() override;
    kit::WidgetRef build(kit::BuildContext& context) override;
    void didUpdateWidget(const kit::StatefulWidget& oldWidget) override;
    void dispose() override;

    // Rebuilds the chart after a zoom, a pan or a legend toggle.
    void redraw();
    void repaintChartElements();
    // Marks a series painter painted; once all are, the first rendering is over unless labels still show.
    void setPainterKey(int index, const QString& name);
    bool checkWithLegendToggleState(int seriesIndex, const QString& seriesName) const;
    void getKeys(const std::vector<std::shared_ptr<CartesianSeriesRenderer>>& oldRenderers);
    void needsRepaintChart(const KuCartesianChart& chart, const KuCartesianChart& oldChart);
    void createAndUpdateSeriesRenderer(const KuCartesianChart* oldWidget = nullptr);
    // The legend's template views, measured before the legend is laid out; charts never give one.
    kit::WidgetList bindCartesianLegendTemplateWidgets() const { return {}; }
    void findVisibleSeries(kit::BuildContext& context);
    // The comparison after a widget update; clears the renderer's needsRepaint when nothing it draws changed.
    void canRepaintChartSeries(const KuCartesianChart& chart, const KuCartesianChart& oldChart, size_t index);
    void canRepaintAxis(const KuCartesianChart& chart, const KuCartesianChart& oldChart, size_t index);

    const KuCartesianChart& chart() const { return widget(); }

    std::vector<std::shared_ptr<CartesianSeriesRenderer>> seriesRenderers{};
    std::vector<std::shared_ptr<CartesianSeriesRenderer>> oldSeriesRenderers{};
    std::vector<std::optional<QString>> oldSeriesKeys{};
    std::vector<std::optional<bool>> oldSeriesVisible{};
    std::optional<std::vector<KeptBar>> oldSegments{};
    std::shared_ptr<kit::AnimationController> animationController{};
    std::shared_ptr<kit::Animation<double>> seriesElementAnimation{};
    std::shared_ptr<IntNotifier> zoomRepaintNotifier{};
    std::shared_ptr<IntNotifier> seriesRepaintNotifier{};
    std::shared_ptr<IntNotifier> trendlineRepaintNotifier{};
    std::shared_ptr<IntNotifier> trackballRepaintNotifier{};
    std::optional<KuChartThemeData> chartTheme{};
    kit::Rect chartContainerRect{};
    std::optional<std::vector<AxisRef>> oldAxes{};
    std::vector<AxisRef> zoomedAxes{};
    std::optional<bool> zoomedState{};
    std::vector<std::pair<VisibleRange, VisibleRange>> zoomAxisRanges{};
    bool zoomProgress = false;
    std::vector<std::shared_ptr<ChartSegment>> selectedSegments{}, unselectedSegments{};
    std::vector<LegendToggleState> legendToggleStates{};
    std::vector<kit::Size> legendWidgetContext{};
    std::vector<ChartTemplateInfo> templates{};
    std::vector<kit::Rect> renderDatalabelRegions{};
    std::vector<kit::Rect> dataLabelTemplateRegions{};
    struct PainterKey {
        int index = 0;
        QString name{};
        bool isRenderCompleted = false;
    };
    std::vector<std::shared_ptr<PainterKey>> painterKeys{};
    // The data label layer of the latest layer build, or none, and its live state.
    std::shared_ptr<const kit::Widget> dataLabelRenderer{};
    std::weak_ptr<DataLabelRendering*> dataLabelState{};
    std::optional<kit::Orientation> deviceOrientation{}, oldDeviceOrientation{};
    std::vector<kit::PointerEvent> touchStartEvents{}, touchMoveEvents{};
    bool initialRender = true;
    bool widgetNeedUpdate = false;
    bool animateCompleted = false;
    bool allSeriesPainted = false;
    std::optional<bool> firstBuild{};
    bool dataPointsChanged = false;
    std::optional<bool> isLegendToggled = false;
    bool legendToggling = false;
    bool isTrendlineToggled = false;
    std::optional<bool> isFullyLoaded{};
    bool enableDoubleTap = false;
    // Rebuilds that redraw() asked for, for tests of what a zoom or toggle costs.
    int redrawCount = 0;
    // A zoom or pan step changes the visible range alone: set by the step, it lets the next build keep the series'
    // points as they were processed unless something else (a toggle, a new widget) asked for a rebuild too.
    bool rangeStepOnly = false;
    // A legend toggle changes which series are visible alone: the points stand, their extremes are gathered again.
    bool visibilityStepOnly = false;
    bool seriesSetChanged = false;
    // Read by the plot area's layout: whether the points processed for `processedSeries` still stand, with their
    // extremes and category texts (keepSeriesData) or without (keepSeriesPoints).
    bool keepSeriesData = false;
    bool keepSeriesPoints = false;
    const ChartSeriesCollection* processedSeries = nullptr;
    std::vector<const CartesianSeriesRenderer*> processedRenderers{};

private:
    void initializeDefaultValues();
    kit::WidgetRef renderTitle();
    kit::WidgetRef renderChartElements(kit::BuildContext& context);
    void initialize(const kit::BoxConstraints& constraints);
    int animationListener_ = 0;
};

// The root box of every cartesian chart: an unbounded side measures 300.
class ChartContainerBox : public kit::RenderShiftedBox {
public:
    void performLayout() override;

protected:
    kit::Size computeDryLayout(const kit::BoxConstraints& constraints) override;
};

struct ChartContainerProps {
    kit::KeyRef key{};
    kit::WidgetRef child{};
};
class ChartContainer : public kit::PropsWidget<kit::SingleChildRenderObjectWidget, ChartContainerProps> {
public:
    using PropsWidget::PropsWidget;

protected:
    std::unique_ptr<kit::RenderObject> makeRenderObject() const override;
};

} // namespace charts
