/*
 * Describes a pie chart and builds it from the settings inherited from PieChartValues. A new chart
 * starts with the sample document, so it has something to draw before `listData` is set. build()
 * hands the inherited settings to the PieCharts view as they stand.
 */
#include "component/widget/PieChartsT.h"

#include "base/Json.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

// Parsed on the first call and kept for the program's run, so the returned reference stays valid.
// It holds three slices of 10, 20 and 15, 45 in all.
const Value& PieChartsT::sampleDocument() {
    static const Value doc = base::jsonDecode(uR"({"title":"测试饼图","chart":[
        {"x":"支付宝","y":10.0,"text":"支付宝 10.0"},{"x":"微信","y":20.0,"text":"微信 20.0"},
        {"x":"其他支付","y":15.0,"text":"其他支付 15.0"}]})");
    return doc;
}

PieChartsT::PieChartsT()
    : Descriptor(u"饼图"_s, u"PieChartsT"_s, QString()) {
    listData = sampleDocument();
}

KeyTable<PieChartsT> PieChartsT::describe() {
    using V = PieChartValues;
    using namespace charts;
    // The fields belong to the PieChartValues base while the table is made for PieChartsT, so each
    // member pointer is passed through fieldOf first.
    const auto f = [](auto member) { return fieldOf<PieChartsT>(member); };
    return KeyTable<PieChartsT>()
        .alias()
        .prop<SharedDocumentCodec>(u"listData"_s, f(&V::listData))
        .prop<CastDouble>(u"height"_s, f(&V::height))
        .prop<CastDouble>(u"width"_s, f(&V::width))
        .prop(u"isNumberType"_s, f(&V::isNumberType))
        .prop<CastInt>(u"startAngle"_s, f(&V::startAngle))
        .prop<CastInt>(u"endAngle"_s, f(&V::endAngle))
        .prop(u"dataLabelSettingsBool"_s, f(&V::dataLabelSettingsBool))
        .prop<ValueOnlyEnum<ChartDataLabelPosition>>(u"chartDataLabelPosition"_s, f(&V::chartDataLabelPosition))
        .prop(u"legendBool"_s, f(&V::legendBool))
        .prop<ValueOnlyEnum<LegendPosition>>(u"legendPosition"_s, f(&V::legendPosition))
        .prop<ValueOnlyEnum<LegendItemOverflowMode>>(u"legendItemOverflowMode"_s, f(&V::legendItemOverflowMode))
        .prop(u"tooltipBehaviorBool"_s, f(&V::tooltipBehaviorBool))
        .prop(u"smartLabelBool"_s, f(&V::smartLabelBool))
        .prop<ValueOnlyEnum<ConnectorType>>(u"connectorType"_s, f(&V::connectorType))
        .prop(u"showZeroValueBool"_s, f(&V::showZeroValueBool))
        .prop(u"enableTooltipBool"_s, f(&V::enableTooltipBool))
        .prop(u"explodeBool"_s, f(&V::explodeBool))
        .prop<CastInt>(u"explodeIndex"_s, f(&V::explodeIndex));
}

kit::WidgetRef PieChartsT::build() {
    return kit::make<PieCharts>({.values = *this});
}
