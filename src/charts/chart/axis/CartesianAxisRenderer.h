#pragma once
// The axis layers of the plot area: the plot border, axis lines, ticks, grid lines, labels and titles.

#include "charts/chart/base/KuCartesianChart.h"

namespace charts {

// A grid, tick or axis line: the same pixels as its stroke, drawn without a stroker where it runs along x or y.
void drawAxisLine(kit::Canvas& canvas, const kit::Paint& paint, kit::Offset start, kit::Offset end);
// The plot area's border: the pixels of `r` stroked with `paint`.
void drawPlotBorder(kit::Canvas& canvas, const kit::Rect& r, const kit::Paint& paint);

struct CartesianAxisRendererProps {
    kit::KeyRef key{};
    ChartRef chart{};
    // "outside" draws everything; "inside" draws nothing, as labels and ticks always stand outside.
    QString renderType{};
};

class CartesianAxisRenderer : public kit::PropsWidget<kit::StatefulWidget, CartesianAxisRendererProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

class CartesianAxesPainter : public kit::CustomPainter {
public:
    CartesianAxesPainter(ChartRef chart, bool needsRepaint, QString renderType);
    void paint(kit::Canvas& canvas, kit::Size size) const override;
    bool shouldRepaint(const kit::CustomPainter&) const override { return needsRepaint_; }

private:
    void drawPlotAreaBorder(kit::Canvas& canvas) const;
    void drawVerticalAxes(kit::Canvas& canvas, ChartAxis& axis) const;
    void drawHorizontalAxes(kit::Canvas& canvas, ChartAxis& axis) const;
    void drawVerticalTicksAndGrid(kit::Canvas& canvas, ChartAxis& axis) const;
    void drawHorizontalTicksAndGrid(kit::Canvas& canvas, ChartAxis& axis) const;
    void drawVerticalLabels(kit::Canvas& canvas, ChartAxis& axis) const;
    void drawHorizontalLabels(kit::Canvas& canvas, ChartAxis& axis) const;
    void drawTitle(kit::Canvas& canvas, ChartAxis& axis, bool vertical) const;
    bool outside() const;

    ChartRef chart_;
    bool needsRepaint_;
    QString renderType_;
};

// The axis of the previous layout with the same name.
AxisRef getOldAxis(const ChartAxis& axis, const std::optional<std::vector<AxisRef>>& oldAxes);

// The ticks of an axis: one per label, on a category axis between the categories and one more.
std::vector<Num> axisTickValues(const ChartAxis& axis);

} // namespace charts
