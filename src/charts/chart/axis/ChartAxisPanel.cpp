/*
 * Lays out the axes of a cartesian chart and the plot rectangle they leave free.
 * calculateVisibleAxes sorts the axes into a vertical and a horizontal list and binds the series
 * to them; measureAxesBounds works on those lists, so it has to run second. It adds up the axis
 * sizes in leftExtent and bottomExtent, cuts both off the container rectangle to get
 * seriesClipRect, and then places the measured axes against that rectangle. The chart pointer and
 * the container rectangle in the chart state must be set before measuring.
 */
#include "charts/chart/axis/ChartAxisPanel.h"

#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "charts/common/utils/ChartText.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace charts {

void ChartAxisPanel::calculateVisibleAxes(const CategoryAxis* keepTexts) {
    axisGap = 5;
    seriesClipRect = {};
    verticalAxes.clear();
    horizontalAxes.clear();
    const KuCartesianChart& c = *chart;
    const AxisRef& xAxis = c.props.primaryXAxis;
    const AxisRef& yAxis = c.props.primaryYAxis;
    if (!xAxis->name) xAxis->name = u"primaryXAxis"_s;
    if (!yAxis->name) yAxis->name = u"primaryYAxis"_s;
    allAxes = {xAxis, yAxis};
    allAxes.insert(allAxes.end(), c.props.axes.begin(), c.props.axes.end());

    const auto& visible = c.chartSeries->visibleSeriesRenderers;
    // Without visible series just the two primary axes are laid out; further axes stay in allAxes
    // but join neither list.
    if (visible.empty()) {
        xAxis->orientation = c.transposed ? AxisOrientation::vertical : AxisOrientation::horizontal;
        yAxis->orientation = c.transposed ? AxisOrientation::horizontal : AxisOrientation::vertical;
        horizontalAxes = {xAxis.get()};
        verticalAxes = {yAxis.get()};
        return;
    }
    // The role of an axis follows from its name: a further axis named like a primary one binds the
    // series too, and the last match is what xAxis or yAxis of the renderer ends up with. An axis
    // matching neither name keeps the orientation it had.
    for (const AxisRef& axis : allAxes) {
        if (auto* category = dynamic_cast<CategoryAxis*>(axis.get()); category && category != keepTexts)
            category->clearLabels();
        axis->seriesRenderers.clear();
        for (const RendererRef& r : visible) {
            if (axis->name == xAxis->name) {
                axis->orientation = c.transposed ? AxisOrientation::vertical : AxisOrientation::horizontal;
                r->xAxis = axis;
                axis->seriesRenderers.push_back(r.get());
            } else if (axis->name && axis->name == yAxis->name) {
                axis->orientation = c.transposed ? AxisOrientation::horizontal : AxisOrientation::vertical;
                r->yAxis = axis;
                axis->seriesRenderers.push_back(r.get());
            }
        }
        if (axis->orientation == AxisOrientation::vertical)
            verticalAxes.push_back(axis.get());
        else if (axis->orientation == AxisOrientation::horizontal)
            horizontalAxes.push_back(axis.get());
    }
}

namespace {

// Brings an angle into 0 to 360: -45 becomes 315 and 450 becomes 90. Exactly 360 passes unchanged,
// while 720 becomes 0.
int normalisedAngle(int angle) {
    if (angle < -360 || angle > 360) angle = ((angle % 360) + 360) % 360;
    return angle < 0 ? angle + 360 : angle;
}

} // namespace

void ChartAxisPanel::measureAxesBounds() {
    bottomExtent = leftExtent = 0;
    leftAxisSizes.clear();
    bottomAxisSizes.clear();
    measuredVerticalAxes.clear();
    measuredHorizontalAxes.clear();
    for (ChartAxis* axis : verticalAxes) {
        axis->calculateRangeAndInterval(*chart);
        axisCrossing(*axis);
        measureAxesSize(*axis);
    }
    // leftExtent is complete here, so the rectangle has its left and right edges before the
    // horizontal axes are ranged. bottomExtent is still 0; calculateAxesRect computes the
    // rectangle again once that is known.
    if (!verticalAxes.empty()) calculateSeriesClipRect();
    for (ChartAxis* axis : horizontalAxes) {
        axis->labelAngle = normalisedAngle(axis->labelAngle);
        axis->calculateRangeAndInterval(*chart);
        axisCrossing(*axis);
        measureAxesSize(*axis);
    }
    calculateAxesRect();
}

void ChartAxisPanel::axisCrossing(ChartAxis& axis) {
    if (!axis.crossesAt) return;
    const KuCartesianChart& c = *chart;
    const bool horizontal = axis.orientation == AxisOrientation::horizontal;
    // A horizontal axis crosses the primary y axis and a vertical one the primary x axis;
    // transposing swaps the two.
    ChartAxis* crossed = (horizontal != c.transposed) ? c.props.primaryYAxis.get() : c.props.primaryXAxis.get();
    axis.crossAxis = crossed;
    // The vertical axes are handled first, so the crossed axis may not have been ranged in this
    // pass, and its visibleRange is needed below.
    crossed->calculateRangeAndInterval(c, u"AxisCross"_s);
    if (std::isnan(*axis.crossesAt)) return;
    // A category axis is crossed at a whole index, so 2.7 becomes 2. The value is then held inside
    // the visible range: with 0 to 100, 120 becomes 100.
    const Num value =
        crossed->isCategory() ? Num(static_cast<std::int64_t>(std::floor(*axis.crossesAt))) : Num(*axis.crossesAt);
    if (!crossed->visibleRange) return;
    const VisibleRange& range = *crossed->visibleRange;
    Num clamped = value < range.minimum ? range.minimum : value;
    if (clamped > range.maximum) clamped = range.maximum;
    axis.crossValue = clamped;
    axis.crossRange = range;
}

// Adds up title, ticks, labels and gaps across the axis. A title 20 high with its gap of 5, ticks
// of 5, labels of 15 and the label gap of 5 make 50.
void ChartAxisPanel::measureAxesSize(ChartAxis& axis) {
    const bool horizontal = axis.orientation == AxisOrientation::horizontal;
    const std::optional<QString>& titleText = axis.title ? axis.title->text : std::nullopt;
    const double titlePart =
        titleText && !titleText->isEmpty() ? measureText(*titleText, axis.title->textStyle).height + axisGap : 0;
    auto& measured = horizontal ? measuredHorizontalAxes : measuredVerticalAxes;
    measured.push_back(&axis);
    const double tickPart = axis.majorTickLines.size > 0 ? axis.majorTickLines.size : 0;
    const double fontSize = axis.labelStyle.effectiveFontSize();
    const double labelPart =
        fontSize == 0 ? 0 : (horizontal ? axis.maximumLabelSize.height : axis.maximumLabelSize.width);
    const double total = titlePart + tickPart + labelPart + (fontSize > 0 && !measured.empty() ? axisGap : 0);
    double size = total;
    // A crossing axis moves into the plot and needs less room at the edge. With a total of 50, a
    // crossing 30 pixels in leaves 20 outside; at 50 or more nothing is left but the labels, and
    // those only if they stay at the edge.
    if (axis.crossValue && axis.crossRange) {
        const kit::Rect& container = chart->chartState->chartContainerRect;
        const double distance =
            valueToCoefficient(axis.crossValue, axis.crossAxis) * (horizontal ? container.height() : container.width());
        if (distance >= total)
            size = axis.placeLabelsNearAxisLine ? 0 : labelPart;
        else
            size = total - distance;
    }
    axis.totalSize = size;
    if (horizontal) {
        bottomExtent += size;
        bottomAxisSizes.push_back({size, &axis});
    } else {
        leftExtent += size;
        leftAxisSizes.push_back({size, &axis});
    }
}

void ChartAxisPanel::calculateSeriesClipRect() {
    const kit::Rect& c = chart->chartState->chartContainerRect;
    seriesClipRect = kit::Rect::fromLTRB(c.left + leftExtent, c.top + (chart->props.title.text.isEmpty() ? 0 : 10),
                                         c.right, c.bottom - bottomExtent);
}

// Stacks the axes outwards, each a gap beyond the one before. With the plot's left at 60, sizes 40
// and 20 and no label offsets, the first axis gets x 60; its outer edge is 60 - 40 = 20, so the
// second gets 20 - 5 = 15. The bounds of a left axis start at its line and run right, which is why
// getPrevAxisOffset subtracts the width from the left edge.
void ChartAxisPanel::calculateAxesRect() {
    calculateSeriesClipRect();
    const kit::Rect& r = seriesClipRect;
    for (size_t i = 0; i < leftAxisSizes.size(); ++i) {
        ChartAxis& a = *leftAxisSizes[i].axis;
        double x = r.left;
        if (!a.crossValue) {
            if (auto previous = getPrevAxisOffset(leftAxisSizes, i, true)) x = *previous - axisGap;
        } else {
            x = r.left + valueToCoefficient(a.crossValue, a.crossAxis) * r.width();
            // Labels that do not follow the axis line are pinned 5 pixels outside the plot, and
            // getPrevAxisOffset then measures from this offset instead of the bounds.
            if (i == 0 && !a.placeLabelsNearAxisLine) a.labelOffset = r.left - 5;
        }
        a.bounds = kit::Rect::fromLTRB(x, r.top, x + leftAxisSizes[i].size, r.bottom);
    }
    for (size_t i = 0; i < bottomAxisSizes.size(); ++i) {
        ChartAxis& a = *bottomAxisSizes[i].axis;
        double y = r.bottom;
        if (!a.crossValue) {
            if (auto previous = getPrevAxisOffset(bottomAxisSizes, i, false)) y = *previous + axisGap;
        } else {
            y = r.bottom - valueToCoefficient(a.crossValue, a.crossAxis) * r.height();
            if (i == 0 && !a.placeLabelsNearAxisLine) a.labelOffset = r.bottom + 5;
        }
        a.bounds = kit::Rect::fromLTRB(r.left, y, r.right, y + bottomAxisSizes[i].size);
    }
}

std::optional<double> ChartAxisPanel::getPrevAxisOffset(const std::vector<AxisSize>& sizes, size_t index,
                                                        bool left) const {
    const kit::Rect& r = seriesClipRect;
    // Counts down from index - 1, so index 0 finds nothing. An axis whose edge lies within the
    // plot, as a crossing one's may, is passed over.
    for (size_t j = index; j-- > 0;) {
        const ChartAxis& p = *sizes[j].axis;
        if (left) {
            const double edge =
                p.labelOffset ? *p.labelOffset - p.maximumLabelSize.width : p.bounds.left - p.bounds.width();
            if (edge < r.left) return edge;
        } else {
            const double edge = p.labelOffset ? *p.labelOffset + p.maximumLabelSize.height : p.bounds.bottom;
            if (edge > r.bottom) return edge;
        }
    }
    return std::nullopt;
}

} // namespace charts
