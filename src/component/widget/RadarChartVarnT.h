#pragma once
// A radar chart of the kit's own drawing, one polygon per series, made from a chart data object.
#include "component/widget/KitChartKeys.h"

class RadarChartVarnT final : public KitChartDescriptor<RadarChartVarnT> {
public:
    RadarChartVarnT();
    static KeyTable<RadarChartVarnT> describe();
    kit::WidgetRef build() override;
};
