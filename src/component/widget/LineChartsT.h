#pragma once
// A line chart of the chart library, made from a chart data document.
#include "component/middleWidget/LineChartsM.h"
#include "component/widget/ChartsFamily.h"

class LineChartsT final : public Descriptor<LineChartsT>, public CartesianChartValues {
public:
    LineChartsT();
    static KeyTable<LineChartsT> describe();
    kit::WidgetRef build() override;
    static const base::Value& sampleDocument();
};
