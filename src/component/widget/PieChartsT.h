#pragma once
// A pie chart of the chart library, made from a chart data document.
#include "component/middleWidget/PieChartsM.h"
#include "component/widget/ChartsFamily.h"

class PieChartsT final : public Descriptor<PieChartsT>, public PieChartValues {
public:
    PieChartsT();
    static KeyTable<PieChartsT> describe();
    kit::WidgetRef build() override;
    static const base::Value& sampleDocument();
};
