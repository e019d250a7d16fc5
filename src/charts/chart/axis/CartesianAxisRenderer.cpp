/*
 * Paints the axes of a cartesian chart: plot area border and background, axis lines, grid, ticks,
 * labels and titles. The widget's state wraps a painter in a CustomPaint, and the painter sends
 * each axis to its horizontal or vertical methods. With a render type other than "outside" nothing
 * is drawn. Bounds, visible labels and label sizes must be laid out beforehand, as painting only
 * reads them. It does write to the axes, though: a horizontal axis stores the ends of its line,
 * which the grid of a vertical axis consults, and its final label angle.
 */
#include "charts/chart/axis/CartesianAxisRenderer.h"

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/axis/ThinLine.h"
#include "charts/common/utils/ChartText.h"
#include "kit/painting/Canvas.h"
#include "kit/widgets/Basic.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace charts {

namespace {

class AxisRendererState : public kit::StateOf<CartesianAxisRenderer> {
public:
    kit::WidgetRef build(kit::BuildContext&) override {
        // The axes stand at their final places from the first frame: painted once per build, not per frame.
        const ChartRef& chart = widget().props.chart;
        return kit::make<kit::CustomPaint>({.painter = std::make_shared<const CartesianAxesPainter>(
                                                chart, chart->chartAxis->axesNeedRepaint, widget().props.renderType)});
    }
};

kit::Paint linePaint(kit::Color color, double width) {
    return {.color = color, .style = kit::PaintingStyle::stroke, .strokeWidth = width};
}

void drawLine(kit::Canvas& canvas, const kit::Paint& paint, kit::Offset start, kit::Offset end) {
    drawAxisLine(canvas, paint, start, end);
}

kit::TextStyle labelStyleOf(const AxisLabel& label, const KuChartThemeData& theme) {
    // A colour set on the label itself wins over the theme's.
    return getTextStyle(label.labelStyle, {.fontColor = label.labelStyle.color.value_or(theme.axisLabelColor)});
}

// An antialiased butt-capped stroke in one colour, drawn source-over.
bool isSolidButtStroke(const kit::Paint& paint) {
    // The shortcuts in drawAxisLine and drawPlotBorder pass on no more than colour and width.
    // Anything else in the paint that changes the look must be ruled out here, or it would be
    // lost.
    return paint.style == kit::PaintingStyle::stroke && paint.strokeCap == kit::StrokeCap::butt && paint.isAntiAlias &&
           !paint.shader && !paint.maskFilter && !paint.colorFilter && paint.blendMode == kit::BlendMode::srcOver;
}

double roundHalfAway(double v) {
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return std::round(v);
}

double tickSize(const ChartAxis& axis) {
    // Ticks drawn inside take no room between the axis and its labels, so labels and title move
    // closer.
    return axis.ticksInside == true ? 0 : axis.majorTickLines.size;
}

} // namespace

void drawAxisLine(kit::Canvas& canvas, const kit::Paint& paint, kit::Offset start, kit::Offset end) {
    // A plain butt-capped line along x or y, a pixel wide or more, covers exactly its rectangle: filled, it skips
    // the stroker, which costs far more than a grid or tick line's pixels. Qt draws thinner strokes its own way,
    // which the thin line repeats.
    const bool solid = isSolidButtStroke(paint);
    // A false result means nothing was drawn. As the width is below 1, the rectangles are then
    // ruled out too and the line is stroked as a path.
    if (solid && paint.strokeWidth < 1 && drawThinStraightLine(canvas, paint.color, paint.strokeWidth, start, end))
        return;
    const bool plain = solid && paint.strokeWidth >= 1;
    // The stroke lies half on each side of the line: width 2 from (10, 0) to (10, 50) fills x from
    // 9 to 11.
    const double half = paint.strokeWidth / 2;
    // The ends may come in either order, since vertical axes draw their ticks from right to left;
    // min and max put the rectangle the right way round. A line of no length is left to the path.
    if (plain && start.dx == end.dx && start.dy != end.dy)
        return canvas.drawRect(kit::Rect::fromLTRB(start.dx - half, std::min(start.dy, end.dy), start.dx + half,
                                                   std::max(start.dy, end.dy)),
                               kit::Paint{.color = paint.color});
    if (plain && start.dy == end.dy && start.dx != end.dx)
        return canvas.drawRect(kit::Rect::fromLTRB(std::min(start.dx, end.dx), start.dy - half,
                                                   std::max(start.dx, end.dx), start.dy + half),
                               kit::Paint{.color = paint.color});
    // Slanted lines, lines of no length and paints with special settings end up here.
    kit::Path path;
    path.moveTo(start.dx, start.dy);
    path.lineTo(end.dx, end.dy);
    canvas.drawPath(path, paint);
}

void drawPlotBorder(kit::Canvas& canvas, const kit::Rect& r, const kit::Paint& paint) {
    // Thinner than a pixel, a rectangle's stroke leaves the pixels of its four sides stroked one by one: drawn so
    // where the thin line draws the first side; elsewhere, as on other devices, the rectangle is stroked whole.
    const kit::Offset corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
    // The test itself draws the first side when it succeeds. It must therefore stay last in the
    // condition, behind the check of the paint.
    if (!isSolidButtStroke(paint) ||
        !drawThinStraightLine(canvas, paint.color, paint.strokeWidth, corners[0], corners[1]))
        return canvas.drawRect(r, paint);
    // Starts at 1 because the top side is already drawn; the repeated first corner closes the left
    // side.
    for (int i = 1; i < 4; ++i)
        drawAxisLine(canvas, paint, corners[i], corners[i + 1]);
}

std::unique_ptr<kit::State> CartesianAxisRenderer::createState() const {
    return std::make_unique<AxisRendererState>();
}

// Axes are matched by name, and the first match wins. The result is null when there are no old
// axes or none has the name, so callers have to test it.
AxisRef getOldAxis(const ChartAxis& axis, const std::optional<std::vector<AxisRef>>& oldAxes) {
    if (!oldAxes) return nullptr;
    for (const AxisRef& old : *oldAxes)
        if (old->name == axis.name) return old;
    return nullptr;
}

// Numeric ticks stand at the labels, category ticks half a unit before them, so that they separate
// the categories. Labels at 0, 1 and 2 give -0.5, 0.5 and 1.5, plus a closing 2.5.
std::vector<Num> axisTickValues(const ChartAxis& axis) {
    std::vector<Num> ticks;
    const auto& labels = axis.visibleLabels;
    for (const AxisLabel& l : labels)
        ticks.push_back(axis.isCategory() ? l.value - Num(0.5) : l.value);
    // One tick more than there are labels closes the last category. The check for empty labels
    // also guards back().
    if (axis.isCategory() && !labels.empty()) {
        const Num interval = axis.visibleRange && axis.visibleRange->interval ? *axis.visibleRange->interval : Num(1);
        ticks.push_back(labels.back().value + interval - Num(0.5));
    }
    return ticks;
}

CartesianAxesPainter::CartesianAxesPainter(ChartRef chart, bool needsRepaint, QString renderType)
    : chart_(std::move(chart))
    , needsRepaint_(needsRepaint)
    , renderType_(std::move(renderType)) {}

bool CartesianAxesPainter::outside() const {
    return renderType_ == u"outside"_s;
}

// Border and background come first, so that lines and labels lie on top of them. Though the method
// is const, it changes the axes it reaches through the chart.
void CartesianAxesPainter::paint(kit::Canvas& canvas, kit::Size) const {
    if (outside()) drawPlotAreaBorder(canvas);
    for (const AxisRef& axis : chart_->chartAxis->allAxes) {
        axis->ticksInside = false;
        if (axis->orientation == AxisOrientation::horizontal)
            drawHorizontalAxes(canvas, *axis);
        else
            drawVerticalAxes(canvas, *axis);
    }
}

void CartesianAxesPainter::drawPlotAreaBorder(kit::Canvas& canvas) const {
    const KuChartThemeData& theme = *chart_->chartState->chartTheme;
    const kit::Rect& clip = chart_->chartAxis->seriesClipRect;
    // At 0.7 the border is thin enough for the side-by-side route of drawPlotBorder. The
    // background follows it and, where opaque, covers the inner half of the stroke.
    drawPlotBorder(canvas, clip, linePaint(theme.plotAreaBorderColor, 0.7));
    canvas.drawRect(clip, kit::Paint{.color = theme.plotAreaBackgroundColor});
}

void CartesianAxesPainter::drawVerticalAxes(kit::Canvas& canvas, ChartAxis& axis) const {
    const KuChartThemeData& theme = *chart_->chartState->chartTheme;
    if (outside() && axis.axisLine.width > 0)
        drawLine(canvas, linePaint(theme.axisLineColor, axis.axisLine.width), axis.bounds.topLeft(),
                 axis.bounds.bottomLeft());
    if (!axis.visibleLabels.empty()) drawVerticalTicksAndGrid(canvas, axis);
    if (outside()) {
        drawVerticalLabels(canvas, axis);
        drawTitle(canvas, axis, true);
    }
}

void CartesianAxesPainter::drawHorizontalAxes(kit::Canvas& canvas, ChartAxis& axis) const {
    const KuChartThemeData& theme = *chart_->chartState->chartTheme;
    if (outside() && axis.axisLine.width > 0) {
        drawLine(canvas, linePaint(theme.axisLineColor, axis.axisLine.width), axis.bounds.topLeft(),
                 axis.bounds.topRight());
        // Kept for drawVerticalTicksAndGrid, which leaves out a grid line that would run along
        // this line.
        axis.axisLineStart = axis.bounds.topLeft();
        axis.axisLineEnd = axis.bounds.topRight();
    }
    drawHorizontalTicksAndGrid(canvas, axis);
    if (outside()) {
        drawHorizontalLabels(canvas, axis);
        drawTitle(canvas, axis, false);
    }
}

void CartesianAxesPainter::drawVerticalTicksAndGrid(kit::Canvas& canvas, ChartAxis& axis) const {
    if (!outside()) return;
    const KuChartThemeData& theme = *chart_->chartState->chartTheme;
    const kit::Rect& b = axis.bounds;
    const kit::Rect& clip = chart_->chartAxis->seriesClipRect;
    const double g = axis.majorGridLines.width;
    const ChartAxis& xAxis = *chart_->props.primaryXAxis;
    const std::vector<Num> ticks = axisTickValues(axis);
    for (size_t i = 0; i < ticks.size(); ++i) {
        // Pixels count downwards, so the distance is taken off the bottom: with bounds from 100 to
        // 300, a coefficient of 0.25 gives y = 250.
        const double y = b.bottom - std::abs(valueToCoefficient(ticks[i], &axis) * b.height());
        // Ticks of categories lie half a unit off their labels and can fall outside the bounds.
        if (y < b.top || y > b.bottom) continue;
        const double x0 = b.left + 1 - axis.axisLine.width / 2;
        // A grid line must stay clear of both ends of the axis by its own width. The first tick is
        // excepted when the axis has no line of its own, since nothing else then marks that edge.
        if (g > 0 && ((i == 0 && axis.axisLine.width == 0) || (b.top < y - g && b.bottom > y + g))) {
            // A grid line never covers the horizontal axis line.
            const bool onAxisLine =
                xAxis.axisLineStart == kit::Offset{clip.left, y} || xAxis.axisLineEnd == kit::Offset{clip.right, y};
            if (!onAxisLine) drawLine(canvas, linePaint(theme.majorGridLineColor, g), {clip.left, y}, {clip.right, y});
        }
        drawLine(canvas, linePaint(theme.majorTickLineColor, 1), {x0, y}, {x0 - axis.majorTickLines.size, y});
    }
}

void CartesianAxesPainter::drawHorizontalTicksAndGrid(kit::Canvas& canvas, ChartAxis& axis) const {
    if (axis.visibleLabels.empty() || !outside()) return;
    const KuChartThemeData& theme = *chart_->chartState->chartTheme;
    const kit::Rect& b = axis.bounds;
    const kit::Rect& clip = chart_->chartAxis->seriesClipRect;
    const double g = axis.majorGridLines.width;
    const std::vector<Num> ticks = axisTickValues(axis);
    for (size_t i = 0; i < ticks.size(); ++i) {
        const double raw = b.left + valueToCoefficient(ticks[i], &axis) * b.width();
        // Brought to a whole pixel, as drawHorizontalLabels does with its labels, so that ticks,
        // grid and labels stay in line.
        const double x = roundHalfAway(raw);
        const double y0 = b.top - 1 + axis.axisLine.width / 2;
        // The edges are rounded like x. With a right edge of 300.6, the last tick rounds to 301
        // and would otherwise be dropped.
        if (roundHalfAway(b.left) <= x && x <= roundHalfAway(b.right) && g > 0) {
            const bool inner = i != 0 && i + 1 != ticks.size();
            // Inner grid lines are drawn as they are. The first and last must also lie within the
            // unrounded bounds, and are left out on a transposed chart.
            if (inner || (b.left <= x && x <= b.right && !chart_->transposed))
                drawLine(canvas, linePaint(theme.majorGridLineColor, g), {x, clip.top}, {x, clip.bottom});
        }
        if (b.left <= x && x <= roundHalfAway(b.right))
            drawLine(canvas, linePaint(theme.majorTickLineColor, 1), {x, y0}, {x, y0 + axis.majorTickLines.size});
    }
}

void CartesianAxesPainter::drawVerticalLabels(kit::Canvas& canvas, ChartAxis& axis) const {
    const KuChartThemeData& theme = *chart_->chartState->chartTheme;
    const kit::Rect& b = axis.bounds;
    // Used by the hide action: how far the last kept label reaches towards the next one. A label
    // skipped for overlap does not change it.
    std::optional<double> endMark;
    const size_t n = axis.visibleLabels.size();
    for (size_t i = 0; i < n; ++i) {
        const AxisLabel& label = axis.visibleLabels[i];
        const kit::TextStyle style = labelStyleOf(label, theme);
        // Measured when the label was made, in its own style: the colour taken here does not change the size.
        const kit::Size size = label.labelSize;
        const double w = size.width, h = size.height;
        const double py = b.bottom - std::abs(valueToCoefficient(label.value, &axis) * b.height());
        // The width is taken off so that all labels end at the same x, either at the given offset
        // or 5 pixels before the ticks.
        const double left = axis.labelOffset ? *axis.labelOffset - w : b.left - tickSize(axis) - w - 5;
        double t = py - h / 2;
        // t + h / 2 is the label's centre, and the mark lies one height above the previous centre.
        // With height 12 and a previous centre at 200 the mark is 188: a centre at 190 is skipped,
        // one at 188 is drawn. An inversed axis mirrors this.
        if (axis.labelIntersectAction == AxisLabelIntersectAction::hide && i > 0 && endMark) {
            if (!axis.isInversed && t + h / 2 > *endMark) continue;
            if (axis.isInversed && t - h / 2 < *endMark) continue;
        }
        endMark = axis.isInversed ? t + h / 2 : t - h / 2;
        // An end label whose centre reaches the edge is moved fully inside the bounds.
        if (axis.edgeLabelPlacement == EdgeLabelPlacement::shift) {
            if (i == 0 && t + h / 2 >= b.bottom) t = b.bottom - h;
            if (i + 1 == n && t + h / 2 <= b.top) t = b.top;
        }
        // Comes after endMark is set, so a hidden first label still holds back its neighbour under
        // the hide action.
        if (axis.edgeLabelPlacement == EdgeLabelPlacement::hide && (i == 0 || i + 1 == n)) continue;
        if (b.top - h <= t && t <= b.bottom + h) drawText(canvas, label.text, {left, t}, style, axis.labelAngle);
    }
}

void CartesianAxesPainter::drawHorizontalLabels(kit::Canvas& canvas, ChartAxis& axis) const {
    const KuChartThemeData& theme = *chart_->chartState->chartTheme;
    const kit::Rect& b = axis.bounds;
    std::optional<double> endMark;
    const size_t n = axis.visibleLabels.size();
    for (size_t i = 0; i < n; ++i) {
        AxisLabel& label = axis.visibleLabels[i];
        int a = axis.labelAngle;
        if (axis.labelIntersectAction == AxisLabelIntersectAction::rotate45 && axis.labelsCollide)
            a = -45;
        else if (axis.labelIntersectAction == AxisLabelIntersectAction::rotate90 && axis.labelsCollide)
            a = -90;
        // Brings the angle into positive degrees: -45 becomes 315, -90 becomes 270. The result is
        // stored on the axis, where later measuring finds it.
        if (a < 0) a += 360;
        axis.labelAngle = a;
        const kit::TextStyle style = labelStyleOf(label, theme);
        // Measured again, unlike in drawVerticalLabels, because wrapping may have cut the text
        // down to its first line after the size was taken.
        const kit::Size size = measureText(label.text, style);
        const double w = size.width, h = size.height;
        const kit::Rect rotated = rotatedTextSize(size, a);
        const double rotatedHeight = rotated.bottom - rotated.top;
        const double px = roundHalfAway(b.left + valueToCoefficient(label.value, &axis) * b.width());
        double y0 = axis.labelOffset ? *axis.labelOffset : b.top + tickSize(axis) + 3;
        // Labels from the second row on move down by half the maximum height. With two rows of
        // height 12 that maximum is 24, so the second row starts 12 lower.
        if (!axis.labelOffset && label.rowIndex >= 2) y0 += axis.maximumLabelSize.height / 2;
        // An unrotated label is placed by its left edge and so moved back by half its width; a
        // rotated one takes the tick position as it is.
        double x = a == 0 ? px - w / 2 : px;
        const double y = a == 0 ? y0 - h / 2 + rotatedHeight / 2 : y0 + rotatedHeight / 2;
        if (axis.edgeLabelPlacement == EdgeLabelPlacement::shift) {
            const bool first = i == 0, last = i + 1 == n;
            // On an inversed axis the first label stands at the right end and the last at the
            // left, so the edges to guard change places.
            if (first) {
                if (!axis.isInversed && x < b.left) x = b.left;
                if (axis.isInversed && x + w > b.right) x = b.right - w;
            }
            if (last) {
                if (!axis.isInversed && x + w > b.right) x = b.right - w;
                if (axis.isInversed && x < b.left) x = b.left;
            }
        }
        if (axis.edgeLabelPlacement == EdgeLabelPlacement::hide && (i == 0 || i + 1 == n)) {
            // Noted on the label so that the next one does not test itself against a label that
            // was never drawn.
            label.needsRender = false;
            continue;
        }
        if (axis.labelIntersectAction == AxisLabelIntersectAction::hide && i > 0 &&
            axis.visibleLabels[i - 1].needsRender && endMark) {
            // The label must begin past the right edge of the last kept one; on an inversed axis
            // it must end before that one's left edge.
            if (!axis.isInversed && x <= *endMark) continue;
            if (axis.isInversed && x + w >= *endMark) continue;
        }
        if (b.left - w <= x && x <= b.right + w) drawText(canvas, label.text, {x, y}, style, a);
        if (axis.labelIntersectAction == AxisLabelIntersectAction::wrap && label.wrappedLines) {
            const auto& lines = *label.wrappedLines;
            for (size_t j = 1; j < lines.size(); ++j) {
                const double lineHeight = measureText(lines[j], axis.labelStyle, a).height;
                drawText(canvas, lines[j], {x, y + static_cast<double>(j) * lineHeight}, style, a);
            }
        }
        // Reached only by labels not skipped above, so overlaps are measured from the last one
        // kept.
        endMark = axis.isInversed ? x : x + w;
    }
}

void CartesianAxesPainter::drawTitle(kit::Canvas& canvas, ChartAxis& axis, bool vertical) const {
    // An axis without series gets a title only if it is the primary axis of its direction.
    if (axis.seriesRenderers.empty() && axis.name != (vertical ? u"primaryYAxis"_s : u"primaryXAxis"_s)) return;
    const KuChartThemeData& theme = *chart_->chartState->chartTheme;
    // A missing title becomes empty text in the default style, so the code below needs no special
    // case.
    const QString text = axis.title && axis.title->text ? *axis.title->text : QString();
    const kit::TextStyle own = axis.title ? axis.title->textStyle : AxisTitle::defaultStyle();
    const kit::TextStyle style = getTextStyle(own, {.fontColor = own.color.value_or(theme.axisTitleColor)});
    const kit::Size size = measureText(text, style);
    const kit::Rect& b = axis.bounds;
    if (vertical) {
        // Read from bottom to top, centred beside the widest label.
        const double x = b.left - tickSize(axis) - 10 - axis.maximumLabelSize.width - size.height / 2;
        // With the left edge at 80, ticks of 5, labels 30 wide and a title 14 high, x is 80 - 5 -
        // 10 - 30 - 7 = 28.
        drawText(canvas, text, {x, (b.top + b.bottom) / 2}, style, 270);
    } else {
        // Centred by its unrotated width and set 8 pixels below the tallest label, so it depends
        // on the maximum size that calculateMaximumLabelSize stored.
        drawText(canvas, text,
                 {b.left + b.width() / 2 - size.width / 2, b.top + tickSize(axis) + 8 + axis.maximumLabelSize.height},
                 style);
    }
}

} // namespace charts
