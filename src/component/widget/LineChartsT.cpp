/*
 * Describes a line chart that starts out with sample data and preset trackball settings, and hands
 * its values to the LineCharts widget.
 */
#include "component/widget/LineChartsT.h"

#include "component/widget/CartesianChartKeys.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

// Built once, on the first call, and then returned by reference for every later chart.
const Value& LineChartsT::sampleDocument() {
    static const Value doc = cartesianSampleDocument(Value(std::int64_t(30)));
    return doc;
}

// These fields are inherited from CartesianChartValues, so they are assigned in the body; an
// initializer list cannot name them.
LineChartsT::LineChartsT()
    : Descriptor(u"折线图"_s, u"LineChartsT"_s, QString()) {
    listData = sampleDocument();
    columnWidth = 2.0;
    trackballLineType = charts::TrackballLineType::vertical;
    activationMode = charts::ActivationMode::singleTap;
    trackballDisplayMode = charts::TrackballDisplayMode::floatAllPoints;
    interactiveTooltipBool = true;
}

KeyTable<LineChartsT> LineChartsT::describe() {
    return cartesianChartKeys<LineChartsT>(false);
}

kit::WidgetRef LineChartsT::build() {
    return kit::make<LineCharts>({.values = *this});
}
