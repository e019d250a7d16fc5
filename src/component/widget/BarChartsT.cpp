/*
 * Sets up a bar chart that starts with a sample document and with the trackball and tooltip
 * settings off, then hands all its values to the chart view.
 */
#include "component/widget/BarChartsT.h"

#include "base/Json.h"
#include "component/widget/CartesianChartKeys.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

Value cartesianSampleDocument(Value max) {
    Value doc = base::jsonDecode(
        uR"({"min":0,"max":null,"title":"测试","x_value":"时间","y_value":"数量","chart":[{"name":"测试店","wire":[
        {"x":"2020-09-15","y":25.0},{"x":"2020-09-16","y":28.0},{"x":"2020-09-18","y":25.0},
        {"x":"2020-09-19","y":27.0}]}]})");
    // Overwrites the null "max" of the literal, so one text serves callers with different figures;
    // the bar chart passes 30.0.
    doc.asMap()->insert(u"max"_s, std::move(max));
    return doc;
}

const Value& BarChartsT::sampleDocument() {
    // Decoded once, at the first call; later calls return the same document.
    static const Value doc = cartesianSampleDocument(Value(30.0));
    return doc;
}

BarChartsT::BarChartsT()
    : Descriptor(u"条形图横"_s, u"BarChartsT"_s, QString()) {
    listData = sampleDocument();
    columnWidth = 0.8;
    trackballLineType = charts::TrackballLineType::none;
    activationMode = charts::ActivationMode::none;
    trackballDisplayMode = charts::TrackballDisplayMode::none;
    interactiveTooltipBool = false;
}

KeyTable<BarChartsT> BarChartsT::describe() {
    return cartesianChartKeys<BarChartsT>(true);
}

kit::WidgetRef BarChartsT::build() {
    return kit::make<BarCharts>({.values = *this});
}
