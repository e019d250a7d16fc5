#pragma once
// The column, line and radar chart views of the kit chart components, the axis, grid and border settings of the
// column and line charts, and the legend views.
#include "base/Value.h"
#include "kit/chartkit/ChartKit.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QRandomGenerator>

#include <optional>

// The properties of the three kit chart descriptors; the radar chart has no axis step and no grid.
struct KitChartValues {
    base::Value data;
    std::optional<double> barLineWidth;
    std::optional<std::int64_t> xAxisStep;
    std::optional<bool> showGridLine;
};

struct KitChartProps {
    kit::KeyRef key{};
    KitChartValues values{};
};

class BarChartVarnM final : public kit::PropsWidget<kit::StatefulWidget, KitChartProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

class LineChartVarnM final : public kit::PropsWidget<kit::StatefulWidget, KitChartProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

class RadarChartVarnM final : public kit::PropsWidget<kit::StatefulWidget, KitChartProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

namespace chart_legend {

// One legend entry: a series' name and colour, and its value at the touched x position when there is one.
struct Legend {
    QString name;
    kit::Color color;
    std::optional<QString> value;
};

struct LegendWidgetProps {
    kit::KeyRef key{};
    Legend legend{};
};
class LegendWidget final : public kit::PropsWidget<kit::StatelessWidget, LegendWidgetProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

struct LegendsListProps {
    kit::KeyRef key{};
    std::vector<Legend> legends{};
};
class LegendsListWidget final : public kit::PropsWidget<kit::StatelessWidget, LegendsListProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

} // namespace chart_legend

// Reading a kit chart data object. Every index is checked: a missing entry reads as none (a value as 0).
namespace kit_chart_data {

// The list under `key` and then "data": {"legend": {"data": [...]}}; empty when any part is missing.
const base::List* keyedList(const base::Value& data, QStringView key);
QString textAt(const base::Value& data, QStringView key, qsizetype i);
// Value i of series k; none when the series, the value or its number is missing.
std::optional<double> seriesValue(const base::Value& data, qsizetype k, qsizetype i);
// The value's own text (12, 12.5, 12.0), the empty text when missing.
QString valueText(const base::Value& data, qsizetype k, qsizetype i);
// 12 for 12.0, 12.5 for 12.5.
QString yText(double v);
qsizetype seriesCount(const base::Value& data);
// The colour of each series: eight fixed ones, then random ARGB from the state's generator.
std::vector<kit::Color> seriesColors(qsizetype count, QRandomGenerator& random);

} // namespace kit_chart_data

// The shared settings of the column and line charts.
kit::chartkit::GridData chartPublicFunGetGridData(std::optional<bool> showGridLine);
kit::chartkit::BorderData chartPublicFunGetBorderData();
kit::chartkit::TitlesData chartPublicFunGetTitleData(const base::Value& data, std::optional<std::int64_t> xAxisStep);
kit::chartkit::SideTitles chartPublicFunGetLeftTitle(const base::Value& data);
// The label of a bottom axis value: the x label there, shown at multiples of the step and at 0 only.
QString chartPublicFunGetBottomTitle(const base::Value& data, std::optional<std::int64_t> xAxisStep, double value);
