#include "charts/common/legend/Legend.h"

#include "charts/chart/base/KuCartesianChart.h"
#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;

namespace charts {

kit::TextStyle LegendTitle::defaultStyle() {
    return {.fontSize = 12, .fontStyle = kit::FontStyle::normal, .fontFamily = u"Segoe UI"_s};
}

kit::TextStyle Legend::defaultTextStyle() {
    return {.fontSize = 13, .fontStyle = kit::FontStyle::normal, .fontFamily = u"Segoe UI"_s};
}

Legend::Legend(Props p)
    : isVisible(p.isVisible.value_or(false))
    , position(p.position.value_or(LegendPosition::auto_))
    , itemOverflowMode(p.itemOverflowMode.value_or(LegendItemOverflowMode::scroll)) {}

void ChartLegend::calculateLegendBounds(kit::Size) {
    legend = chart->props.legend;
}

kit::WidgetRef getElements(const KuCartesianChart& chart, kit::WidgetRef chartWidget,
                           const kit::BoxConstraints& constraints) {
    (void)chart;
    return kit::make<kit::SizedBox>(
        {.width = constraints.maxWidth, .height = constraints.maxHeight, .child = std::move(chartWidget)});
}

} // namespace charts
