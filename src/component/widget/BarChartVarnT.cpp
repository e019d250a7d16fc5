/*
 * Takes its keys from the table shared by the kit's charts and hands its own values to the chart
 * view.
 */
#include "component/widget/BarChartVarnT.h"

#include "component/middleWidget/KitChartsM.h"

using namespace Qt::Literals::StringLiterals;

BarChartVarnT::BarChartVarnT()
    : KitChartDescriptor(u"柱状图"_s, u"BarChartVarnT"_s, QString()) {}

KeyTable<BarChartVarnT> BarChartVarnT::describe() {
    return kitChartKeys<BarChartVarnT>(true);
}

kit::WidgetRef BarChartVarnT::build() {
    return kit::make<BarChartVarnM>({.values = *this});
}
