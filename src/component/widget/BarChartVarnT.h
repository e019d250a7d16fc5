#pragma once
// A stacked column chart of the kit's own drawing, made from a chart data object.
#include "component/widget/KitChartKeys.h"

class BarChartVarnT final : public KitChartDescriptor<BarChartVarnT> {
public:
    BarChartVarnT();
    static KeyTable<BarChartVarnT> describe();
    kit::WidgetRef build() override;
};
