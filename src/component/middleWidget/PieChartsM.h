/*
 * Declares the pie chart's settings and the stateless widget that draws from them. Each setting
 * except the document is an optional with a default, so untouched and emptied mean different
 * things: the first keeps the default given here, the second leaves the choice to the widget's
 * code or the chart.
 */
#pragma once
// The pie chart view: one pie series of the document's points under its title, with legend and tooltip.
#include "base/Value.h"
#include "charts/common/ChartEnums.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QString>

#include <optional>

namespace charts {
// A declaration is enough, since getData() only returns pointers to it.
class PieSeries;
}

struct PieChartValues {
    base::Value listData;
    std::optional<double> height = 300.0;
    std::optional<double> width = 300.0;
    std::optional<bool> isNumberType = false;
    std::optional<std::int64_t> startAngle = 90;
    std::optional<std::int64_t> endAngle = 90;
    std::optional<bool> dataLabelSettingsBool = true;
    std::optional<charts::ChartDataLabelPosition> chartDataLabelPosition = charts::ChartDataLabelPosition::inside;
    std::optional<bool> legendBool = true;
    std::optional<charts::LegendPosition> legendPosition = charts::LegendPosition::bottom;
    std::optional<charts::LegendItemOverflowMode> legendItemOverflowMode = charts::LegendItemOverflowMode::wrap;
    std::optional<bool> tooltipBehaviorBool = true;
    std::optional<bool> smartLabelBool = true;
    std::optional<charts::ConnectorType> connectorType = charts::ConnectorType::curve;
    std::optional<bool> showZeroValueBool = true;
    std::optional<bool> enableTooltipBool = true;
    std::optional<bool> explodeBool = false;
    // Counts the points that were read, from 0; a number too large for an int is passed on as no
    // index.
    std::optional<std::int64_t> explodeIndex = 0;
};

class PieCharts final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        PieChartValues values{};
    };
    explicit PieCharts(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
    // Returns exactly one series, even when the document yields no points.
    std::vector<std::shared_ptr<const charts::PieSeries>> getData() const;
};
