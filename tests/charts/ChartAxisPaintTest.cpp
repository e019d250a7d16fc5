/*
 * Checks what the axis painting draws, by structure and by pixels. The structural tests lay out a
 * chart in an offscreen host, run CartesianAxesPainter on a recording device through paintAxes,
 * and filter the recorded operations by colour, shape or position to compare them with the fields
 * of the laid-out axes. The pixel tests paint the same thing twice into images and count the
 * differing pixels, which holds drawAxisLine and drawPlotBorder to a plain stroke and a repeated
 * paint to the first. Further tests look at the widget stack of the plot area and save a
 * screenshot. The chart must be the host's root, or inside it, before paintAxes runs, since the
 * chart is looked up in the element tree.
 */
#include "ChartFixture.h"
#include "RecordingPaintDevice.h"

#include "charts/chart/axis/CartesianAxisRenderer.h"
#include "kit/painting/Canvas.h"
#include "kit/widgets/Layout.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

// Axis lines share the tick colour, so the tests tell the two apart by direction and length.
const QColor kGrid(0xFFDBDBDB), kTick(0xFFB5B5B5);

// Takes the first chart in the element tree, so a host must already hold one. The shared pointer
// returned keeps that chart, and the axes reached through it, alive while a test reads them.
ChartRef chartRef(kit::OffscreenHost& host) {
    return std::dynamic_pointer_cast<const KuCartesianChart>(
        host.findElementsOfType<KuCartesianChart>().front()->widgetRef());
}

// Replays the axis painting outside the host's own frame. Painting at offset zero lets the
// recorded bounds be compared directly with the bounds stored in the axes, and the operations are
// returned by value because the device ends with this function.
std::vector<PaintOp> paintAxes(kit::OffscreenHost& host, const QString& renderType = u"outside"_s) {
    ChartRef c = chartRef(host);
    RecordingPaintDevice device;
    QPainter painter(&device);
    kit::Canvas canvas(&painter);
    CartesianAxesPainter(c, true, renderType).paint(canvas, {});
    painter.end();
    return device.ops();
}

// The chart components' axes: no category grid, no value axis line, ticks of size 0.
kit::WidgetRef componentChart(std::vector<SeriesRef> series, CategoryAxisProps x = {}, NumericAxisProps y = {}) {
    // These three settings overwrite what the caller passed, while the rest, such as titles, edge
    // label placement and inversion, goes through unchanged.
    x.majorGridLines = {0};
    y.axisLine = {0};
    y.majorTickLines = {0, 1};
    return kit::make<KuCartesianChart>({.primaryXAxis = std::make_shared<CategoryAxis>(std::move(x)),
                                        .primaryYAxis = std::make_shared<NumericAxis>(std::move(y)),
                                        .series = std::move(series)});
}

// The 1.5 limit accepts a line one pixel thick, and the length limit rejects dots: bounds of 1 x
// 200 are vertical, 200 x 1 horizontal, and 1 x 1 neither.
bool isVerticalLine(const PaintOp& op) {
    return op.bounds.width() < 1.5 && op.bounds.height() > 1;
}
bool isHorizontalLine(const PaintOp& op) {
    return op.bounds.height() < 1.5 && op.bounds.width() > 1;
}

// Lines of a colour and shape, stroked or filled as the rectangle they cover.
std::vector<PaintOp> strokesOf(const std::vector<PaintOp>& ops, const QColor& color, bool (*shape)(const PaintOp&)) {
    std::vector<PaintOp> out;
    for (const PaintOp& op : ops)
        if ((op.kind == PaintOp::stroke || op.kind == PaintOp::fill) && op.color == color && shape(op))
            out.push_back(op);
    return out;
}

TEST(AxisPaint, insideLayerDrawsNothing) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({spline(threeMonths())}));
    EXPECT_TRUE(paintAxes(host, u"inside"_s).empty());
}

TEST(AxisPaint, barChartLines) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(componentChart({bars(threeMonths())}));
    const auto ops = paintAxes(host);
    const ChartRef c = chartRef(host);
    const ChartAxis& category = *c->props.primaryXAxis;
    const ChartAxis& value = *c->props.primaryYAxis;
    // Category ticks (to the left of the vertical axis) fall between categories: one more than the labels.
    const auto ticks = strokesOf(ops, kTick, isHorizontalLine);
    // Three months give three labels and so four ticks. The category axis line has the same colour
    // but runs vertically here, so the horizontal filter leaves it out.
    EXPECT_EQ(ticks.size(), category.visibleLabels.size() + 1);
    // Vertical grid lines of the value axis: all but the first and last tick, as the chart is transposed.
    const auto grid = strokesOf(ops, kGrid, isVerticalLine);
    // With five labels, three lines are expected. The sizes are unsigned, so the axis needs at
    // least two labels or the subtraction wraps round to a huge number.
    EXPECT_EQ(grid.size(), value.visibleLabels.size() - 2);
    EXPECT_TRUE(strokesOf(ops, kGrid, isHorizontalLine).empty()) << "no category grid lines";
}

TEST(AxisPaint, lineChartGridSkipsTheAxisLine) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(componentChart({spline(threeMonths(0, 50, 100))}));
    const auto ops = paintAxes(host);
    const ChartRef c = chartRef(host);
    const ChartAxis& value = *c->props.primaryYAxis;
    const auto grid = strokesOf(ops, kGrid, isHorizontalLine);
    // Every tick more than the grid width inside the axis: not the first, on the x axis line at the plot bottom,
    // and not the last, on the plot's top edge.
    EXPECT_EQ(grid.size(), value.visibleLabels.size() - 2);
    // Y grows downwards, so a smaller value means the line lies above the x axis line at the
    // plot's bottom.
    for (const PaintOp& op : grid)
        EXPECT_LT(op.bounds.center().y(), c->chartAxis->seriesClipRect.bottom - 1);
}

TEST(AxisPaint, zeroAxisLineWidthDrawsNoLine) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(componentChart({spline(threeMonths())}));
    const auto ops = paintAxes(host);
    const ChartAxis& value = *chartRef(host)->props.primaryYAxis;
    // An axis line would run the length of the axis, so half the axis height separates it clearly
    // from a tick. If nothing matches, this loop checks nothing; the expectation after it proves
    // that lines of this colour were painted at all.
    for (const PaintOp& op : strokesOf(ops, kTick, isVerticalLine))
        EXPECT_LT(op.bounds.height(), value.bounds.height() / 2) << "only ticks, no value axis line";
    EXPECT_FALSE(strokesOf(ops, kTick, isHorizontalLine).empty()) << "the category axis line is drawn";
}

// Label glyph runs of the horizontal axis, left to right.
std::vector<QRectF> horizontalLabelBoxes(const std::vector<PaintOp>& ops, const ChartAxis& axis) {
    std::vector<QRectF> out;
    // Runs are chosen by vertical position alone, with 1 px of slack above and 2 below. A title
    // lying inside the axis bounds would be counted as well, so the tests that use this set no
    // titles.
    for (const PaintOp& op : opsOf(ops, PaintOp::glyphs))
        if (op.bounds.top() >= axis.bounds.top - 1 && op.bounds.bottom() <= axis.bounds.bottom + 2)
            out.push_back(op.bounds);
    // Callers rely on this order: they take the front and back as the outermost labels and compare
    // neighbours in the list.
    std::sort(out.begin(), out.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    return out;
}

TEST(AxisPaint, edgeLabelPlacement) {
    const Rows rows = threeMonths();
    // Of the three month labels the first and last are the edge ones, so hiding leaves one, while
    // shifting moves labels without dropping any.
    struct Case {
        EdgeLabelPlacement placement;
        size_t drawn;
    } cases[] = {{EdgeLabelPlacement::none, 3}, {EdgeLabelPlacement::hide, 1}, {EdgeLabelPlacement::shift, 3}};
    for (const Case& c : cases) {
        kit::OffscreenHost host({420, 320});
        host.setRoot(componentChart({spline(rows)}, {.edgeLabelPlacement = c.placement}));
        const ChartAxis& x = *chartRef(host)->props.primaryXAxis;
        const auto boxes = horizontalLabelBoxes(paintAxes(host), x);
        EXPECT_EQ(boxes.size(), c.drawn) << enumValueName(c.placement).toStdString();
    }
}

TEST(AxisPaint, shiftKeepsTheFirstLabelInside) {
    // A value axis along the bottom (bar chart) with a wide first label that would stick out on the left.
    for (bool inversed : {false, true}) {
        kit::OffscreenHost host({420, 320});
        host.setRoot(componentChart({bars(threeMonths(1000000, 2000000, 3000000))}, {},
                                    {.edgeLabelPlacement = EdgeLabelPlacement::shift, .isInversed = inversed}));
        const ChartAxis& y = *chartRef(host)->props.primaryYAxis;
        const auto boxes = horizontalLabelBoxes(paintAxes(host), y);
        ASSERT_FALSE(boxes.empty());
        // Inversion swaps the ends at which the small and large values sit, so both edges are
        // checked for both directions, with 1 px of tolerance.
        EXPECT_GE(boxes.front().left(), y.bounds.left - 1) << inversed;
        EXPECT_LE(boxes.back().right(), y.bounds.right + 1) << inversed;
    }
}

TEST(AxisPaint, hideDropsTheSecondOfTouchingLabels) {
    kit::OffscreenHost host({220, 320});
    const Rows crowded{{u"January"_s, 1}, {u"February"_s, 2}, {u"March"_s, 3},
                       {u"April"_s, 4},   {u"May"_s, 5},      {u"June"_s, 6}};
    host.setRoot(componentChart({spline(crowded)}));
    const ChartAxis& x = *chartRef(host)->props.primaryXAxis;
    // Confirms that the narrow 220 px host really makes the six labels collide; without a
    // collision the smaller count expected below would have no cause.
    ASSERT_TRUE(x.labelsCollide);
    const auto boxes = horizontalLabelBoxes(paintAxes(host), x);
    EXPECT_LT(boxes.size(), crowded.size());
    // Compares each drawn label with the one drawn before it, allowing less than 1 px of overlap:
    // after a label ending at 50, the next must start beyond 49.
    for (size_t i = 1; i < boxes.size(); ++i)
        EXPECT_GT(boxes[i].left(), boxes[i - 1].right() - 1) << "drawn labels never overlap";
}

TEST(AxisPaint, titlesOutsideTheLabels) {
    auto xTitle = std::make_shared<const AxisTitle>(AxisTitle{.text = u"Month"_s});
    auto yTitle = std::make_shared<const AxisTitle>(AxisTitle{.text = u"Sales"_s});
    kit::OffscreenHost host({420, 320});
    host.setRoot(componentChart({spline(threeMonths())}, {.title = xTitle}, {.title = yTitle}));
    const ChartRef c = chartRef(host);
    const ChartAxis& x = *c->props.primaryXAxis;
    // Glyph runs report their origin; their extent is not recorded.
    const auto ops = opsOf(paintAxes(host), PaintOp::glyphs);
    // Y grows downwards, so the largest top is the lowest text, which is taken to be the x title.
    const auto lowest = std::max_element(
        ops.begin(), ops.end(), [](const PaintOp& a, const PaintOp& b) { return a.bounds.top() < b.bounds.top(); });
    // Guards the dereferences below, including the one of leftmost, which searches the same list.
    ASSERT_NE(lowest, ops.end());
    // The sum goes down from the axis top: tick length, the gap of 8 and the tallest label, less 4
    // of slack. With a top of 250, ticks of 5 and labels 14 high, the title must start at 273 or
    // lower.
    EXPECT_GE(lowest->bounds.top(), x.bounds.top + x.majorTickLines.size + 8 + x.maximumLabelSize.height - 4)
        << "the x title sits 8 below the highest label";
    const auto leftmost = std::min_element(
        ops.begin(), ops.end(), [](const PaintOp& a, const PaintOp& b) { return a.bounds.left() < b.bounds.left(); });
    const ChartAxis& y = *c->props.primaryYAxis;
    // No tick length enters this sum because componentChart sets the value axis ticks to size 0.
    // With the axis at 60 and labels 20 wide, the title must start left of 30.
    EXPECT_LT(leftmost->bounds.left(), y.bounds.left - y.maximumLabelSize.width - 10)
        << "the y title sits 10 beyond the widest label";
}

TEST(PlotArea, layerStack) {
    // Each series adds two layers to a fixed seven, and the enabled tooltip and trackball add two
    // more together. Three plain series and two interactive ones therefore both come to 13.
    struct Case {
        const char* name;
        size_t series;
        bool interactive;
        size_t layers;
    } cases[] = {
        {"one series", 1, false, 2 * 1 + 7},
        {"three series", 3, false, 2 * 3 + 7},
        {"with trackball and tooltip", 2, true, 2 * 2 + 9},
    };
    for (const Case& c : cases) {
        std::vector<SeriesRef> series;
        for (size_t i = 0; i < c.series; ++i)
            series.push_back(spline(threeMonths()));
        auto tooltip = std::make_shared<TooltipBehavior>();
        auto trackball = std::make_shared<TrackballBehavior>();
        // Both behaviours are handed to the chart in every case and only their enable flags
        // change, so the extra layers must depend on the flags and not on a behaviour being
        // present.
        tooltip->enable = trackball->enable = c.interactive;
        kit::OffscreenHost host({420, 320});
        host.setRoot(kit::make<KuCartesianChart>(
            {.tooltipBehavior = tooltip, .trackballBehavior = trackball, .series = std::move(series)}));
        // Borrowed from the widget that the host holds, so the host must outlive the checks. It
        // stays null if no stack matches, which the assertion after the loop catches.
        const kit::WidgetList* layers = nullptr;
        for (kit::Element* e : host.findElementsOfType<kit::Stack>()) {
            const auto& children = static_cast<const kit::Stack&>(e->widget()).props.children;
            // The plot area's stack is recognised by its first child, an axis renderer. The empty
            // check has to come first, as front() on an empty list is undefined.
            if (!children.empty() && dynamic_cast<const CartesianAxisRenderer*>(children.front().get()))
                layers = &children;
        }
        ASSERT_TRUE(layers) << c.name;
        const auto& children = *layers;
        EXPECT_EQ(children.size(), c.layers) << c.name;
        EXPECT_NE(dynamic_cast<const CartesianAxisRenderer*>(children.front().get()), nullptr) << c.name;
        EXPECT_TRUE(host.errors().empty()) << c.name;
    }
}

TEST(ChartScreenshot, twoAxesRotatedLabelsInversedAxis) {
    const Rows rows{{u"Monday"_s, 12}, {u"Tuesday"_s, 30},  {u"Wednesday"_s, 22}, {u"Thursday"_s, 41},
                    {u"Friday"_s, 35}, {u"Saturday"_s, 18}, {u"Sunday"_s, 9}};
    kit::OffscreenHost host({360, 300});
    host.setRoot(kit::make<kit::ColoredBox>({
        .color = kit::Colors::white,
        .child = kit::make<KuCartesianChart>({
            .title = {.text = u"Visits"_s},
            .primaryXAxis = std::make_shared<CategoryAxis>(
                CategoryAxisProps{.labelIntersectAction = AxisLabelIntersectAction::rotate45,
                                  .title = std::make_shared<const AxisTitle>(AxisTitle{.text = u"Day"_s})}),
            .primaryYAxis = std::make_shared<NumericAxis>(
                NumericAxisProps{.isInversed = true,
                                 .labelFormat = u"{value}k"_s,
                                 .title = std::make_shared<const AxisTitle>(AxisTitle{.text = u"Visits"_s})}),
            .series = {spline(rows)},
        }),
    }));
    host.pumpAndSettle();
    const ChartRef c = chartRef(host);
    // The labels' 45 degree turn is stored as 360 - 45 = 315, which is a turn the other way.
    EXPECT_EQ(c->props.primaryXAxis->labelAngle, 315);
    const QString path = screenshotPath(u"chart_axes.png"_s);
    ASSERT_TRUE(host.image().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";
    // The inversed value axis puts its maximum at the bottom: the largest value lies lowest.
    const auto& points = *c->chartSeries->visibleSeriesRenderers[0]->dataPoints;
    // Index 3 is Thursday with 41, the largest value, and index 6 is Sunday with 9, the smallest;
    // the larger y is the lower point on screen.
    EXPECT_GT(points[3].location->y, points[6].location->y);
    EXPECT_TRUE(host.errors().empty());
}

} // namespace

namespace {

// A 100 x 100 white image with a translucent band across its middle, so that blending over other pixels is
// compared too, and `draw` drawn over it through a canvas.
QImage drawnOverABand(const std::function<void(kit::Canvas&)>& draw) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Antialiasing gives partly covered pixels intermediate colours, so a small difference in a
    // line's position or width becomes visible to the comparison.
    painter.setRenderHint(QPainter::Antialiasing);
    kit::Canvas canvas(&painter);
    canvas.drawRect(kit::Rect::fromLTRB(0, 45, 100, 55), kit::Paint{.color = kit::Color(0x40FF0000)});
    draw(canvas);
    // The painter has to let go of the image before the image is handed back.
    painter.end();
    return image;
}

// Compares exactly, so a difference of one level in one channel counts as a whole pixel. The loops
// follow the size of the first image, so both images must have the same size.
int differingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

} // namespace

// Axis lines along x or y are filled as rectangles, or drawn from a short line's pixels where thinner than a
// pixel: every pixel stays what the stroke of the same line gave.
TEST(AxisPaint, straightAxisLinesKeepTheStrokesPixels) {
    struct Case {
        kit::Offset start, end;
        double width;
        kit::Color color;
        // Moves the canvas before the line is drawn, so that a fractional translation can shift a
        // line off the pixel grid even if its own coordinates lie on it.
        kit::Offset shift{};
    };
    const kit::Color grey(0xFFDBDBDB), translucent(0x80336699);
    // A stroke reaches half its width to either side of the line. In the first case, width 1 at x
    // = 10 covers 9.5 to 10.5, half of two pixel columns, while x = 10.5 in the second covers 10
    // to 11, one whole column. Several cases give their ends in reverse, and one line is just 0.4
    // long, shorter than a pixel.
    const Case cases[] = {
        {{10, 5}, {10, 90}, 1, grey},
        {{10.5, 5}, {10.5, 90}, 1, grey},
        {{30, 90}, {30, 5}, 2, translucent},
        {{5, 40}, {95, 40}, 1, grey},
        {{5, 50.5}, {95, 50.5}, 1, translucent},
        {{94.6, 60.3}, {4.2, 60.3}, 1.5, grey},
        // Thinner than a pixel: long and short, either way along, on whole and half pixels and between.
        {{20.25, 4.5}, {20.25, 88.7}, 0.7, grey},
        {{40.5, 70}, {30.5, 70}, 0.5, grey},
        {{3.3, 47.8}, {96.6, 47.8}, 0.7, translucent},
        {{52, 95.4}, {52, 3.1}, 0.7, translucent},
        {{61, 2}, {61, 98}, 0.3, grey},
        {{7.9, 20}, {16.2, 20}, 0.95, grey},
        {{44.4, 30.6}, {44.8, 30.6}, 0.7, translucent},
        {{70.5, 10.2}, {70.5, 22.9}, 0.1, kit::Color(0xFF000000)},
        // Under a translation of the canvas, whole and fractional.
        {{5, 33.4}, {90.3, 33.4}, 0.7, translucent, {3, -2}},
        {{33.3, 5}, {33.3, 60.6}, 0.7, grey, {0.4, 0.75}},
        // At the image's edge, and stroked as before: not along an axis.
        {{0.2, 99.6}, {99.8, 99.6}, 0.7, grey},
        {{12, 12}, {80, 70}, 1, grey},
    };
    // Both variants share the background, the translation and the paint, and differ only in the
    // last drawing call. The stroked path is the reference that drawAxisLine has to match.
    auto paint = [](const Case& c, bool asAxisLine) {
        return drawnOverABand([&](kit::Canvas& canvas) {
            canvas.translate(c.shift.dx, c.shift.dy);
            const kit::Paint line{.color = c.color, .style = kit::PaintingStyle::stroke, .strokeWidth = c.width};
            if (asAxisLine) {
                drawAxisLine(canvas, line, c.start, c.end);
            } else {
                kit::Path path;
                path.moveTo(c.start.dx, c.start.dy);
                path.lineTo(c.end.dx, c.end.dy);
                canvas.drawPath(path, line);
            }
        });
    };
    for (const Case& c : cases) {
        EXPECT_EQ(differingPixels(paint(c, false), paint(c, true)), 0)
            << "line " << c.start.dx << "," << c.start.dy << " to " << c.end.dx << "," << c.end.dy << " width "
            << c.width;
    }
}

// The plot border thinner than a pixel is drawn side by side: every pixel stays what the rectangle's stroke gave.
TEST(AxisPaint, aThinPlotBorderKeepsTheRectanglesPixels) {
    struct Case {
        kit::Rect rect;
        double width;
        kit::Color color;
        kit::Offset shift{};
    };
    // The translucent cases would show sides that overlap, since a corner painted twice comes out
    // denser than the single stroke. The fourth rectangle is 1.5 wide, so its two long sides leave
    // just 0.8 between them, and the last border is thicker than a pixel and must match too.
    const Case cases[] = {
        {kit::Rect::fromLTRB(10, 10, 90, 80), 0.7, kit::Color(0xFFDBDBDB)},
        {kit::Rect::fromLTRB(10.5, 12.5, 88.5, 90.5), 0.7, kit::Color(0x80336699)},
        {kit::Rect::fromLTRB(4.3, 7.8, 93.6, 61.2), 0.4, kit::Color(0x80336699), {1.25, 2}},
        {kit::Rect::fromLTRB(20, 20, 21.5, 70), 0.7, kit::Color(0xFF656565)},
        {kit::Rect::fromLTRB(5.5, 5.5, 94.5, 94.5), 1.5, kit::Color(0xFF656565)},
    };
    for (const Case& c : cases) {
        const kit::Paint border{.color = c.color, .style = kit::PaintingStyle::stroke, .strokeWidth = c.width};
        const auto draw = [&](bool bySides) {
            return drawnOverABand([&](kit::Canvas& canvas) {
                canvas.translate(c.shift.dx, c.shift.dy);
                // The rectangle's own stroke is the reference; the border drawn by sides gets the
                // same paint and translation.
                bySides ? drawPlotBorder(canvas, c.rect, border) : canvas.drawRect(c.rect, border);
            });
        };
        EXPECT_EQ(differingPixels(draw(false), draw(true)), 0)
            << "border " << c.rect.left << "," << c.rect.top << " to " << c.rect.right << "," << c.rect.bottom
            << " width " << c.width;
    }
}

// The axes are painted once per build: what a paint draws never depends on an earlier paint of the same axes.
TEST(AxisPaint, aFirstPaintDrawsWhatLaterOnesDraw) {
    struct Case {
        const char* name;
        // A function instead of a finished widget, so each chart is built when its case runs.
        std::function<kit::WidgetRef()> root;
    };
    const Case cases[] = {
        {"line chart", [] { return chart({spline(threeMonths())}); }},
        {"bar chart", [] { return componentChart({bars(threeMonths())}); }},
        {"inversed value axis with a title",
         [] {
             return componentChart(
                 {spline(threeMonths(0, 50, 100))}, {},
                 {.isInversed = true, .title = std::make_shared<const AxisTitle>(AxisTitle{.text = u"Sales"_s})});
         }},
    };
    for (const Case& c : cases) {
        kit::OffscreenHost host({420, 320});
        host.setRoot(c.root());
        host.pumpAndSettle();
        const ChartRef ref = chartRef(host);
        // As before the first paint.
        for (const AxisRef& axis : ref->chartAxis->allAxes) {
            // Settling the host may already have painted the axes and filled these fields. Unless
            // they are emptied, the image called first below would itself come from a later paint.
            axis->ticksInside.reset();
            axis->axisLineStart.reset();
            axis->axisLineEnd.reset();
        }
        // The image, canvas and painter are new at each call, so the axes reached through ref are
        // what could carry something over from one paint to the next.
        const auto painted = [&] {
            QImage image(420, 320, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            kit::Canvas canvas(&painter);
            CartesianAxesPainter(ref, true, u"outside"_s).paint(canvas, {});
            painter.end();
            return image;
        };
        // Kept in a statement of its own so that this paint is certain to run before the second
        // one; two calls among the arguments of one function would have no fixed order.
        const QImage first = painted();
        EXPECT_EQ(differingPixels(first, painted()), 0) << c.name;
    }
}
