#pragma once
// The line chart view: one spline series per data series, on the bar chart's two axes.
#include "component/middleWidget/BarChartsM.h"

class LineCharts final : public kit::PropsWidget<kit::StatelessWidget, CartesianChartsProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
    CartesianSeriesList getData() const;
};
