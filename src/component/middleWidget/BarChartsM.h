#pragma once
// The bar chart view and what it shares with the line chart view: the property values of the two descriptors,
// the chart document reading and the cartesian chart they both build.
#include "base/Value.h"
#include "charts/common/ChartEnums.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace charts {
class CartesianSeries;
}

// Every key of the bar and of the line chart descriptor; each descriptor lists only its own.
struct CartesianChartValues {
    base::Value listData;
    std::optional<double> height = 300.0;
    std::optional<double> width = 300.0;
    std::optional<bool> isNumberType = false;
    std::optional<double> columnWidth;
    std::optional<double> columnSpacing = 0.2;
    std::optional<QString> labelFormatY = QString();
    std::optional<bool> tooltipBehaviorBool = true;
    std::optional<bool> legendBool = true;
    std::optional<charts::LegendPosition> legendPosition = charts::LegendPosition::bottom;
    std::optional<charts::LegendItemOverflowMode> legendItemOverflowMode = charts::LegendItemOverflowMode::wrap;
    std::optional<bool> trackballBehaviorBool = false;
    std::optional<charts::TrackballLineType> trackballLineType;
    std::optional<charts::ActivationMode> activationMode;
    std::optional<charts::TrackballDisplayMode> trackballDisplayMode;
    std::optional<bool> interactiveTooltipBool;
    std::optional<bool> shouldAlwaysShowBool = false;
    std::optional<charts::EdgeLabelPlacement> edgeLabelPlacementX = charts::EdgeLabelPlacement::shift;
    std::optional<charts::EdgeLabelPlacement> edgeLabelPlacementY = charts::EdgeLabelPlacement::shift;
    std::optional<charts::AxisLabelIntersectAction> axisLabelIntersectActionX =
        charts::AxisLabelIntersectAction::rotate45;
    std::optional<charts::ZoomMode> zoomMode = charts::ZoomMode::x;
    std::optional<bool> enableMouseWheelZooming = false;
    std::optional<bool> dataLabelSettingsBool = false;
    std::optional<bool> useSeriesColorBool = true;
    std::optional<charts::ChartDataLabelAlignment> chartDataLabelAlignment = charts::ChartDataLabelAlignment::top;
    std::optional<bool> placeLabelsNearAxisLineXBool = true;
    std::optional<double> crossesAtX;
    std::optional<bool> placeLabelsNearAxisLineYBool = true;
    std::optional<double> crossesAtY;
    std::optional<bool> selectionSettingsBool = false;
    std::optional<double> unselectedOpacity = 0.5;
    std::optional<bool> isInversedX = false;
    std::optional<bool> isInversedY = false;
};

namespace chart_document {

// A value of a chart document as a number: its text form parsed, or with `percent` a number divided by 100 and
// rounded to two decimals; none for anything else.
std::optional<double> number(const base::Value& v, bool percent);
// A text entry of a document object; none when absent or not a text.
std::optional<QString> text(const base::Value& object, QStringView key);
// Whether the document has the shape the views draw (an object with a "chart" list, series with "wire" lists
// when `series`); the message for the user when not.
std::optional<QString> problem(const base::Value& doc, bool series);
// The box of the configured size around a chart, or around the message of a document it cannot draw.
kit::WidgetRef sizedBox(std::optional<double> width, std::optional<double> height, kit::WidgetRef child);
kit::WidgetRef message(const QString& text);

} // namespace chart_document

using CartesianSeriesList = std::vector<std::shared_ptr<const charts::CartesianSeries>>;

struct CartesianChartsProps {
    kit::KeyRef key{};
    CartesianChartValues values{};
};

// A horizontal bar chart, one bar series per data series.
class BarCharts final : public kit::PropsWidget<kit::StatelessWidget, CartesianChartsProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
    CartesianSeriesList getData() const;
};

// The cartesian chart of a bar or line chart view over its series.
kit::WidgetRef buildCartesianChart(const CartesianChartValues& v, CartesianSeriesList series, bool bar);
// The series of a bar or line chart document, in document order.
CartesianSeriesList cartesianSeries(const CartesianChartValues& v, bool bar);
