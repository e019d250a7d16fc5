/*
 * Declares the kit's line chart and passes its inherited chart values to the drawing widget.
 */
#include "component/widget/LineChartVarnT.h"

#include "component/middleWidget/KitChartsM.h"

using namespace Qt::Literals::StringLiterals;

LineChartVarnT::LineChartVarnT()
    : KitChartDescriptor(u"线形图"_s, u"LineChartVarnT"_s, QString()) {}

// True adds the axis keys, xAxisStep and showGridLine.
KeyTable<LineChartVarnT> LineChartVarnT::describe() {
    return kitChartKeys<LineChartVarnT>(true);
}

kit::WidgetRef LineChartVarnT::build() {
    return kit::make<LineChartVarnM>({.values = *this});
}
