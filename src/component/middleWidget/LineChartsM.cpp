/*
 * Draws the line chart, or a sized box holding the message when the list data has a problem,
 * before making any series.
 */
#include "component/middleWidget/LineChartsM.h"

kit::WidgetRef LineCharts::build(kit::BuildContext&) const {
    if (auto problem = chart_document::problem(props.values.listData, true))
        return chart_document::sizedBox(props.values.width, props.values.height, chart_document::message(*problem));
    return buildCartesianChart(props.values, getData(), false);
}

CartesianSeriesList LineCharts::getData() const {
    return cartesianSeries(props.values, false);
}
