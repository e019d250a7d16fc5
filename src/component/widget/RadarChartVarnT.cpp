/*
 * Describes a radar chart by the keys that kitChartKeys supplies, adding none of its own, and
 * passes its values to RadarChartVarnM.
 */
#include "component/widget/RadarChartVarnT.h"

#include "component/middleWidget/KitChartsM.h"

using namespace Qt::Literals::StringLiterals;

RadarChartVarnT::RadarChartVarnT()
    : KitChartDescriptor(u"雷达图"_s, u"RadarChartVarnT"_s, QString()) {}

KeyTable<RadarChartVarnT> RadarChartVarnT::describe() {
    return kitChartKeys<RadarChartVarnT>(false);
}

kit::WidgetRef RadarChartVarnT::build() {
    return kit::make<RadarChartVarnM>({.values = *this});
}
