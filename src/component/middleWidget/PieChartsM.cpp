/*
 * Turns a chart document into a pie chart with a single series, inside a box of the requested
 * size. build() first checks the document and shows a message in that same box if there is a
 * problem; otherwise getData() reads the points and the series settings, and build() adds title,
 * legend and tooltip. Most settings left empty get a fallback here, while the legend's are handed
 * on as they are.
 */
#include "component/middleWidget/PieChartsM.h"

#include "charts/circular_chart/base/KuCircularChart.h"
#include "component/middleWidget/BarChartsM.h"

#include <limits>

using base::Value;

namespace {

// One document entry as read; a missing part stays empty, and the series' mappers decide what
// stands in for it.
struct PieData {
    std::optional<QString> x;
    std::optional<double> y;
    std::optional<QString> text;
};

// A number beyond what an int holds is no angle or index a pie can use: it falls back as a missing one does.
std::optional<int> asPieInt(std::optional<std::int64_t> v) {
    // The test comes before the cast, which would otherwise change the number: 3000000000 comes
    // back empty and, as a start angle, ends up as 0.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

} // namespace

std::vector<std::shared_ptr<const charts::PieSeries>> PieCharts::getData() const {
    using namespace charts;
    const PieChartValues& v = props.values;
    auto points = std::make_shared<std::vector<PieData>>();
    const base::Map* doc = v.listData.asMap();
    // A document without a "chart" list adds no points, and the series is still built, with empty
    // data.
    if (const base::List* chart = doc ? doc->value(u"chart").asList() : nullptr)
        for (const Value& entry : *chart) {
            const base::Map* item = entry.asMap();
            // Skipped entries leave no gap: a map, a plain number and a map become points 0 and 1,
            // so an index into the series counts points, not entries.
            if (!item) continue;
            points->push_back({chart_document::text(entry, u"x"),
                               chart_document::number(item->value(u"y"), v.isNumberType.value_or(false)),
                               chart_document::text(entry, u"text")});
        }
    // A point without y is drawn as 0, and one without x gets an empty value. The fallbacks below
    // apply only to settings that were emptied, and some differ from the defaults in
    // PieChartValues: an emptied end angle gives 360, not 90.
    PieSeries::Props p{
        .data = SeriesData::of<PieData>(
            std::shared_ptr<const std::vector<PieData>>(points),
            [](const PieData& d, int) { return d.x ? ChartValue(*d.x) : ChartValue(); },
            [](const PieData& d, int) { return ChartValue(d.y.value_or(0.0)); }),
        .dataLabelSettings = {.isVisible = v.dataLabelSettingsBool.value_or(true),
                              .labelPosition = v.chartDataLabelPosition.value_or(ChartDataLabelPosition::inside),
                              .showZeroValue = v.showZeroValueBool.value_or(true),
                              .connectorLineSettings = {.width = 1,
                                                        .type = v.connectorType.value_or(ConnectorType::line)}},
        .startAngle = asPieInt(v.startAngle).value_or(0),
        .endAngle = asPieInt(v.endAngle).value_or(360),
        .explode = v.explodeBool.value_or(false),
        .explodeIndex = asPieInt(v.explodeIndex),
        .enableSmartLabels = v.smartLabelBool.value_or(true),
        .enableTooltip = v.enableTooltipBool.value_or(true),
    };
    return {std::make_shared<const PieSeries>(std::move(p))};
}

kit::WidgetRef PieCharts::build(kit::BuildContext&) const {
    using namespace charts;
    const PieChartValues& v = props.values;
    if (auto problem = chart_document::problem(v.listData, false))
        return chart_document::sizedBox(v.width, v.height, chart_document::message(*problem));
    auto tooltip = std::make_shared<TooltipBehavior>();
    // This switch belongs to the chart as a whole; the series has its own in enableTooltip.
    tooltip->enable = v.tooltipBehaviorBool.value_or(false);
    auto chart = kit::make<KuCircularChart>(
        {.title = {.text = chart_document::text(v.listData, u"title").value_or(QString())},
         .series = getData(),
         .legend = std::make_shared<Legend>(Legend::Props{
             .isVisible = v.legendBool, .itemOverflowMode = v.legendItemOverflowMode, .position = v.legendPosition}),
         .tooltipBehavior = std::move(tooltip)});
    return chart_document::sizedBox(v.width, v.height, std::move(chart));
}
