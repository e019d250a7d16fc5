#pragma once
// The legend settings of a chart and its layout object.

#include "charts/common/ChartEnums.h"
#include "kit/foundation/Listenable.h"
#include "kit/painting/Canvas.h"
#include "kit/painting/Geometry.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

#include <memory>
#include <optional>
#include <vector>

namespace charts {

class CartesianSeriesRenderer;
class ChartLegend;

struct LegendTitle {
    std::optional<QString> text{};
    kit::TextStyle textStyle = defaultStyle();
    ChartAlignment alignment = ChartAlignment::center;
    static kit::TextStyle defaultStyle();
};

struct LegendProps {
    std::optional<bool> isVisible{};
    std::optional<LegendItemOverflowMode> itemOverflowMode{};
    std::optional<LegendPosition> position{};
};

class Legend {
public:
    using Props = LegendProps;
    explicit Legend(Props p = {});

    bool isVisible = false;
    LegendPosition position = LegendPosition::auto_;
    ChartAlignment alignment = ChartAlignment::center;
    kit::Color borderColor = kit::Color(0x00000000);
    double borderWidth = 0;
    double opacity = 1.0;
    double iconTextGap = 10;
    double iconHeight = 12;
    double iconWidth = 12;
    bool tapToToggle = true;
    kit::TextStyle textStyle = defaultTextStyle();
    LegendItemOrientation itemOrientation = LegendItemOrientation::auto_;
    LegendTitle title{};
    LegendItemOverflowMode itemOverflowMode = LegendItemOverflowMode::scroll;
    double itemSpacing = 15;

    // Written by the chart before every layout; never `auto_`.
    std::optional<LegendPosition> effectivePosition{};
    std::optional<LegendItemOrientation> effectiveOrientation{};

    static kit::TextStyle defaultTextStyle();
    // Writes the position the layout uses: `auto` is bottom in a room taller than wide, else right.
    LegendPosition resolvePosition(double maxWidth, double maxHeight);
};

// One legend item: a series of a cartesian chart or a point of a circular one.
struct LegendRenderContext {
    QString text{};
    std::optional<kit::Color> color{};
    kit::Size textSize{};
    LegendIconType iconType = LegendIconType::seriesType;
    kit::Size size{};
    // The series kind that picks the icon: "bar", "spline" or "pie".
    QString seriesType{};
    bool dashedIcon = false;
    std::shared_ptr<CartesianSeriesRenderer> seriesRenderer{};
    // The series' position among the visible series renderers, or the point's render index.
    int index = 0;
    bool isToggled = false;
    bool fitsInLegend = false;
};

// What a chart gives the legend it shares with the other chart kind: settings, items and their toggle.
class LegendChart {
public:
    virtual ~LegendChart() = default;
    virtual const std::shared_ptr<Legend>& legendSettings() const = 0;
    virtual ChartLegend& legendLayout() const = 0;
    virtual const std::vector<kit::Color>& legendPalette() const = 0;
    virtual kit::Color legendTextColor() const = 0;
    // Measured legend template views; the legend needs items or these to be shown.
    virtual bool hasLegendTemplates() const = 0;
    // Appends the items of this layout pass, one per series or per point.
    virtual void collectLegendItems(std::vector<LegendRenderContext>& items) const = 0;
    virtual bool isLegendItemOff(const LegendRenderContext& item) const = 0;
    // Switches the item at `index` of the legend's collections off or on again and redraws the chart.
    virtual void toggleLegendItem(size_t index) const = 0;
    // How far the legend and the chart view move in from the chart's edge: the chart's own margin where the chart
    // does not lay its margin out itself.
    virtual double legendOffset() const { return 0; }
};

// The legend layout of one chart widget.
class ChartLegend {
public:
    const LegendChart* chart = nullptr;
    std::shared_ptr<Legend> legend{};
    std::optional<std::vector<LegendRenderContext>> legendCollections{};
    kit::Size legendSize{};
    kit::Size chartSize{};
    bool legendShown = false;
    bool wrapOverflow = false;
    std::shared_ptr<kit::ValueNotifier<int>> legendRepaintNotifier = std::make_shared<kit::ValueNotifier<int>>(0);

    // The legend items and the legend box for the room in `size`.
    void calculateLegendBounds(kit::Size size);
};

// A number from "30%" of a value, or the text itself as a number.
std::optional<double> percentageToValue(const QString& text, double value);

// The icon of a series kind ("bar", "spline" or "pie") centred on (x, y); answers whether it is filled.
bool calculateLegendShapes(kit::Path& path, double x, double y, double width, double height, const QString& tag);

// The chart's plot area alone when no legend is shown, else beside the legend on its side.
kit::WidgetRef getElements(const std::shared_ptr<const LegendChart>& chart, kit::WidgetRef chartWidget,
                           const kit::BoxConstraints& constraints);

} // namespace charts
