#pragma once
// A horizontal bar chart of the chart library, made from a chart data document.
#include "component/middleWidget/BarChartsM.h"
#include "component/widget/ChartsFamily.h"

class BarChartsT final : public Descriptor<BarChartsT>, public CartesianChartValues {
public:
    BarChartsT();
    static KeyTable<BarChartsT> describe();
    kit::WidgetRef build() override;
    // The document a new bar chart shows until it is given its own.
    static const base::Value& sampleDocument();
};
