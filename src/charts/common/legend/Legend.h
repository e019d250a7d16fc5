#pragma once
// The legend settings of a chart and its layout object.

#include "charts/common/ChartEnums.h"
#include "kit/painting/Geometry.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

#include <memory>
#include <optional>
#include <vector>

namespace charts {

class KuCartesianChart;
class CartesianSeriesRenderer;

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
};

// One legend item.
struct LegendRenderContext {
    QString text{};
    std::optional<kit::Color> color{};
    LegendIconType iconType = LegendIconType::seriesType;
    int seriesIndex = 0;
    bool isSelect = false;
    kit::Size size{};
    const CartesianSeriesRenderer* seriesRenderer = nullptr;
};

// The legend layout of one chart widget.
class ChartLegend {
public:
    const KuCartesianChart* chart = nullptr;
    std::shared_ptr<Legend> legend{};
    std::optional<std::vector<LegendRenderContext>> legendCollections{};
    kit::Size legendSize{};
    kit::Size chartSize{};
    bool legendShown = false;
    bool wrapOverflow = false;

    // The legend items and the legend box for the room in `size`.
    void calculateLegendBounds(kit::Size size);
};

// The chart's plot area alone when no legend is shown, else beside the legend on its side.
kit::WidgetRef getElements(const KuCartesianChart& chart, kit::WidgetRef chartWidget,
                           const kit::BoxConstraints& constraints);

} // namespace charts
