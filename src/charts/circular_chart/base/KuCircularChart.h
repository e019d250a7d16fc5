#pragma once
// The circular chart: one pie series under an optional title; taps explode and select wedges.

#include "charts/chart/base/KuCartesianChart.h"
#include "charts/circular_chart/renderer/CircularSeries.h"
#include "charts/theme/KuChartTheme.h"
#include "kit/foundation/Listenable.h"
#include "kit/widgets/TickerProvider.h"

namespace kit {
class AnimationController;
template <class T> class Animation;
} // namespace kit

namespace charts {

class KuCircularChartState;
class DataLabelRendering;
class TooltipPainter;
class TooltipLayerControl;

// The circular chart's own palette; its first colour differs from the cartesian one.
std::vector<kit::Color> defaultCircularPalette();

struct KuCircularChartProps {
    kit::KeyRef key{};
    ChartTitle title{};
    std::vector<PieSeriesRef> series{};
    // Hidden when not given.
    std::shared_ptr<Legend> legend{};
    kit::EdgeInsets margin = kit::EdgeInsets::all(10);
    kit::Color borderColor = kit::Color(0x00000000);
    double borderWidth = 0;
    QString centerX = QStringLiteral("50%");
    QString centerY = QStringLiteral("50%");
    std::vector<kit::Color> palette = defaultCircularPalette();
    std::shared_ptr<TooltipBehavior> tooltipBehavior = std::make_shared<TooltipBehavior>();
    ActivationMode selectionGesture = ActivationMode::singleTap;
    bool enableMultiSelection = false;
};

class KuCircularChart : public kit::PropsWidget<kit::StatefulWidget, KuCircularChartProps>, public LegendChart {
public:
    explicit KuCircularChart(Props p);
    std::unique_ptr<kit::State> createState() const override;
    mutable KuCircularChartState* chartState = nullptr;
    const std::shared_ptr<ChartLegend> chartLegend = std::make_shared<ChartLegend>();

    // The legend shows one item per point of the series and switches points off and on.
    const std::shared_ptr<Legend>& legendSettings() const override { return props.legend; }
    ChartLegend& legendLayout() const override { return *chartLegend; }
    const std::vector<kit::Color>& legendPalette() const override { return props.palette; }
    kit::Color legendTextColor() const override;
    bool hasLegendTemplates() const override { return false; }
    void collectLegendItems(std::vector<LegendRenderContext>& items) const override;
    bool isLegendItemOff(const LegendRenderContext& item) const override;
    void toggleLegendItem(size_t index) const override;
    // The circular chart sits inside its margin of 10, which the legend placement applies.
    double legendOffset() const override { return props.margin.left; }
};

using CircularChartRef = std::shared_ptr<const KuCircularChart>;

// The series and region under the last pointer down or hover.
struct ChartInteraction {
    int seriesIndex = 0;
    Region region{};
};

class KuCircularChartState : public kit::SingleTickerProviderStateMixin<KuCircularChart> {
    using TickerBase = kit::SingleTickerProviderStateMixin<KuCircularChart>;

public:
    void initState() override;
    void didChangeDependencies() override;
    void didUpdateWidget(const kit::StatefulWidget& oldWidget) override;
    kit::WidgetRef build(kit::BuildContext& context) override;
    void dispose() override;

    // Keeps the series renderer when the first series stays a pie, else makes a new one.
    void createAndUpdateSeriesRenderer();
    void repaintChartElements();
    // Rebuilds after a legend toggle, animating from the points shown before it.
    void redraw();

    const KuCircularChart& chart() const { return widget(); }

    CircularChartInteractionState interaction{};
    CircularSeriesEngine engine{};
    std::shared_ptr<CircularSeriesRenderer> renderer{};
    std::shared_ptr<CircularSeriesRenderer> previousSeriesRenderer{};
    std::optional<std::vector<ChartPoint>> previousRenderPoints{};
    std::shared_ptr<kit::AnimationController> animationController{};
    std::shared_ptr<kit::Animation<double>> seriesAnimation{};
    std::shared_ptr<kit::ValueNotifier<int>> repaintNotifier = std::make_shared<kit::ValueNotifier<int>>(0);
    std::optional<KuChartThemeData> chartTheme{};
    kit::Rect chartContainerRect{};
    kit::Rect chartAreaRect{};
    bool animateCompleted = false;
    std::optional<ChartInteraction> currentInteraction{};
    std::optional<kit::Offset> tapPosition{};
    std::weak_ptr<DataLabelRendering*> dataLabelState{};
    std::optional<kit::Size> previousScreenSize{};
    bool screenSizeChanged = false;
    std::optional<kit::Orientation> previousOrientation{}, currentOrientation{};

    // The tooltip of the wedge at a plot-area position; a position on no wedge hides it.
    void showTooltipByPixel(double x, double y);
    void hideTooltip();
    std::shared_ptr<TooltipPainter> tooltipPainter{};
    std::weak_ptr<TooltipLayerControl*> tooltipLayer{};

    // Pointer dispatch, positions local to the plot area.
    void onTapDown(kit::Offset local);
    void onTapUp(kit::Offset local);
    void onDoubleTap();
    void onLongPress();
    void onHover(kit::Offset local);
    void onExit();

private:
    kit::WidgetRef renderTitle() const;
    // The plot area beside the legend for the room the title leaves.
    kit::WidgetRef renderChartElements(const std::shared_ptr<const KuCircularChart>& self,
                                       const kit::BoxConstraints& constraints);
    kit::WidgetRef plotArea(const kit::BoxConstraints& constraints);
    std::optional<ChartInteraction> interactionAt(kit::Offset local) const;
    void explodeOrSelect(ActivationMode gesture);
    std::optional<Region> pointRegion_{};
    std::optional<kit::Offset> tapDownPosition_{};
    int animationListener_ = 0;
    // A settings update kept the series: the next layout compares what the wedges would be with what was drawn
    // and leaves the drawn picture when they are alike.
    bool repaintCheckPending_ = false;
};

} // namespace charts
