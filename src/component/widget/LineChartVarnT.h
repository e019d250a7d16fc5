#pragma once
// A line chart of the kit's own drawing, one line per series, made from a chart data object.
#include "component/widget/KitChartKeys.h"

class LineChartVarnT final : public KitChartDescriptor<LineChartVarnT> {
public:
    LineChartVarnT();
    static KeyTable<LineChartVarnT> describe();
    kit::WidgetRef build() override;
};
