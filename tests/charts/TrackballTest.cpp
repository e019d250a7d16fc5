/*
 * Drives the trackball of charts rendered offscreen and checks which points it finds, how it words
 * and places their boxes, and what it paints. show() fills the painter's chartPointInfo from a
 * position in the plot area; drawing then leaves the text lines, runs and last box in the painter,
 * while a recording device collects the shapes. Tests therefore change settings before show(), and
 * call draw() before reading the layout. Two tests call the label and placement functions directly
 * with fixed input.
 */
#include "ChartFixture.h"
#include "RecordingPaintDevice.h"

#include "charts/chart/user_interaction/TrackballPainter.h"
#include "charts/theme/KuChartTheme.h"
#include "kit/painting/Canvas.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <iostream>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;
using std::chrono::milliseconds;

namespace {

// The behaviour object is shared with the chart, so changing its settings here after construction
// reaches the chart without rebuilding it.
struct TrackballChart {
    kit::OffscreenHost host{{420, 320}};
    std::shared_ptr<TrackballBehavior> trackball = std::make_shared<TrackballBehavior>();

    explicit TrackballChart(std::vector<SeriesRef> series, ActivationMode mode = ActivationMode::singleTap,
                            double hideDelay = 2000, bool always = false) {
        trackball->enable = true;
        trackball->activationMode = mode;
        trackball->hideDelay = hideDelay;
        trackball->shouldAlwaysShow = always;
        // This default gives labels like "Feb: 7"; tests of other wordings replace it before
        // calling show().
        trackball->tooltipSettings.format = u"point.x: point.y"_s;
        host.setRoot(themed(kit::make<KuCartesianChart>({.primaryXAxis = std::make_shared<CategoryAxis>(),
                                                         .primaryYAxis = std::make_shared<NumericAxis>(),
                                                         .trackballBehavior = trackball,
                                                         .series = std::move(series)})));
        host.pumpAndSettle();
    }
    TrackballPainter& painter() { return *trackball->painter(); }
    // What the trackball layer draws for the points found last.
    std::vector<PaintOp> draw() {
        // A new device for each call, so the list holds the shapes of this drawing alone. The
        // painter is ended before the list is read, and the list is returned as a copy because the
        // device dies with this function.
        RecordingPaintDevice device;
        QPainter qp(&device);
        kit::Canvas canvas(&qp);
        // A default theme is passed, which is why the tests can recognise shapes by comparing
        // their colours with those of another default KuChartThemeData.
        painter().drawTrackball(canvas, *trackball, KuChartThemeData());
        qp.end();
        return device.ops();
    }
    const kit::Rect& plot() { return chartState(host)->chart().chartAxis->seriesClipRect; }
    // The plot-area x of category i of n.
    double categoryX(int i, int n) { return plot().left + plot().width() * (i + 0.5) / n; }
};

TEST(Trackball, nearestPointsAndLabels) {
    TrackballChart c({spline(threeMonths(3, 7, 5)), spline(threeMonths(1, 2, 4))});
    // Category 1 of 3 has its centre at 1.5 / 3 of the width, the middle of the plot. Being 10 px
    // off makes the search look for the nearest category instead of an exact hit.
    c.trackball->show(c.categoryX(1, 3) + 10, c.plot().center().dy);
    c.host.pump();
    ASSERT_EQ(c.painter().chartPointInfo.size(), 2u) << "one point per series at the nearest x";
    const auto& info = c.painter().chartPointInfo;
    // The y axis points down on screen, so the higher value, 7, has the smaller yPosition and
    // comes first.
    EXPECT_LT(info[0].yPosition, info[1].yPosition) << "sorted from the top";
    EXPECT_EQ(info[0].label, u"Feb: 7"_s);
    EXPECT_EQ(info[1].label, u"Feb: 2"_s);
    EXPECT_EQ(info[0].header, u"Feb"_s);
    const QString path = screenshotPath(u"trackball_line.png"_s);
    // The picture is for looking at; the test only requires that it can be saved.
    ASSERT_TRUE(c.host.image().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";

    c.trackball->show(c.plot().right + 5, c.plot().center().dy);
    EXPECT_TRUE(c.painter().chartPointInfo.empty()) << "outside the plot area nothing is found";
    c.trackball->show(c.plot().right, c.plot().bottom);
    EXPECT_FALSE(c.painter().chartPointInfo.empty()) << "the right and bottom edges are searched";
}

TEST(Trackball, labelTexts) {
    TrackballChart c({spline(threeMonths())});
    const CartesianSeriesRenderer& r = *chartState(c.host)->chart().chartSeries->visibleSeriesRenderers.at(0);
    const CartesianChartPoint& p = r.dataPoints->at(0);
    struct Case {
        std::optional<QString> format;
        QString want;
    };
    // Without a format the label is the y value alone. Braces around a placeholder disappear, and
    // a value the point doesn't have, such as high on a spline, is written as "null".
    const Case cases[] = {
        {std::nullopt, u"3"_s},
        {u"point.x: point.y"_s, u"Jan: 3"_s},
        {u"{series.name} point.high"_s, u"S null"_s},
        {u"point.x"_s, u"Jan"_s},
    };
    for (const Case& k : cases)
        EXPECT_EQ(getTrackballLabelText(p, r, k.format, u"S"_s), k.want);
}

TEST(Trackball, hideTimers) {
    struct Case {
        const char* name;
        ActivationMode mode;
        double delay;
        bool always;
        int waitMs;
        bool hiddenAfter;
    };
    // The first two cases bracket the delay: still visible after 1990 ms, hidden after 2000 ms.
    // shouldAlwaysShow outweighs even a delay of 0, and in mode none neither show() nor hide() has
    // an effect, so hidden stays false.
    const Case cases[] = {
        {"hides after the delay", ActivationMode::singleTap, 2000, false, 2000, true},
        {"not before", ActivationMode::singleTap, 2000, false, 1990, false},
        {"a delay of 0 hides at once", ActivationMode::singleTap, 0, false, 0, true},
        {"always shown", ActivationMode::singleTap, 0, true, 5000, false},
        {"mode none does nothing", ActivationMode::none, 0, false, 100, false},
    };
    // Each case gets its own chart, so no running timer or hidden flag carries over.
    for (const Case& k : cases) {
        TrackballChart c({spline(threeMonths())}, k.mode, k.delay, k.always);
        c.trackball->show(c.categoryX(0, 3), c.plot().center().dy);
        // Points must be found in every mode but none; otherwise the check after hide() would say
        // nothing about hiding.
        EXPECT_EQ(c.painter().chartPointInfo.empty(), k.mode == ActivationMode::none) << k.name;
        EXPECT_FALSE(c.painter().hidden) << k.name;
        c.trackball->hide();
        c.host.pump(milliseconds(k.waitMs));
        EXPECT_EQ(c.painter().hidden, k.hiddenAfter) << k.name;
    }
}

TEST(Trackball, unnamedSeriesCountFromZero) {
    TrackballChart c({spline(threeMonths()), spline(threeMonths(2, 2, 2))});
    c.trackball->tooltipSettings.format = u"series.name"_s;
    c.trackball->show(c.categoryX(0, 3), c.plot().center().dy);
    std::vector<QString> labels;
    for (const ChartPointInfo& i : c.painter().chartPointInfo)
        labels.push_back(i.label);
    // The points come ordered by height, not by series, so the labels are sorted to make the check
    // independent of the data.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<QString>{u"Series 0"_s, u"Series 1"_s}));
}

// Feb of the two series: 7 above, 2 below.
std::vector<SeriesRef> twoLines(std::optional<QString> a = {}, std::optional<QString> b = {}) {
    // Names left out stay empty, which gives the unnamed series that some cases need.
    return {spline(threeMonths(3, 7, 5), std::move(a)), spline(threeMonths(1, 2, 4), std::move(b))};
}

TEST(Trackball, nearestPointFilter) {
    // The pixel heights of the points depend on the axis layout, so they are measured on a first
    // chart. The charts in the loop have the same size and data, so their points lie at the same
    // heights.
    TrackballChart probe(twoLines());
    const double x = probe.categoryX(1, 3);
    probe.trackball->show(x, probe.plot().center().dy);
    ASSERT_EQ(probe.painter().chartPointInfo.size(), 2u);
    const double upper = probe.painter().chartPointInfo[0].yPosition,
                 lower = probe.painter().chartPointInfo[1].yPosition;
    const double middle = (upper + lower) / 2;
    struct Case {
        const char* name;
        TrackballDisplayMode mode;
        double y;
        std::vector<QString> labels;
    };
    // With the points at, say, 100 and 200, the middle is 150: a touch at 149 picks the upper
    // point, and one at exactly 150 already picks the lower. Touches beyond either point still
    // pick the nearer one, and floatAllPoints ignores the height.
    const Case cases[] = {
        {"float keeps all", TrackballDisplayMode::floatAllPoints, middle - 5, {u"Feb: 7"_s, u"Feb: 2"_s}},
        {"above both", TrackballDisplayMode::nearestPoint, upper - 10, {u"Feb: 7"_s}},
        {"nearer the upper", TrackballDisplayMode::nearestPoint, middle - 1, {u"Feb: 7"_s}},
        {"on the middle goes down", TrackballDisplayMode::nearestPoint, middle, {u"Feb: 2"_s}},
        {"nearer the lower", TrackballDisplayMode::nearestPoint, middle + 1, {u"Feb: 2"_s}},
        {"below both", TrackballDisplayMode::nearestPoint, lower + 10, {u"Feb: 2"_s}},
    };
    for (const Case& c : cases) {
        TrackballChart t(twoLines());
        t.trackball->tooltipDisplayMode = c.mode;
        t.trackball->show(x, c.y);
        std::vector<QString> labels;
        for (const ChartPointInfo& i : t.painter().chartPointInfo)
            labels.push_back(i.label);
        EXPECT_EQ(labels, c.labels) << c.name;
    }
}

TEST(Trackball, groupAllPointsBox) {
    struct Case {
        const char* name;
        std::optional<QString> a, b, format;
        std::vector<QString> lines;
        bool separator;
    };
    // The header comes first. An empty line follows it, except with named series and no format,
    // where the first label carries the line break itself and each value gets its series' name as
    // a prefix.
    const Case cases[] = {
        {"named, with the views' format",
         u"A"_s,
         u"B"_s,
         u"point.x: point.y"_s,
         {u"Feb"_s, {}, u"Feb: 7"_s, u"Feb: 2"_s},
         true},
        {"named, no format", u"A"_s, u"B"_s, std::nullopt, {u"Feb"_s, u"\nA: 7"_s, u"B: 2"_s}, true},
        {"unnamed, no format", std::nullopt, std::nullopt, std::nullopt, {u"Feb"_s, {}, u"7"_s, u"2"_s}, true},
    };
    for (const Case& c : cases) {
        TrackballChart t(twoLines(c.a, c.b));
        t.trackball->tooltipDisplayMode = TrackballDisplayMode::groupAllPoints;
        t.trackball->tooltipSettings.format = c.format;
        const double x = t.categoryX(1, 3);
        // The touch is deliberately off both the point's x and the plot's vertical centre, so a
        // box placed from the touch position would fail the checks below.
        t.trackball->show(x + 10, t.plot().top + 20);
        ASSERT_EQ(t.painter().chartPointInfo.size(), 2u) << c.name;
        // Has to come before the checks of labelLines, separator and lastBox, which describe the
        // box last drawn.
        const auto ops = t.draw();
        EXPECT_EQ(t.painter().labelLines, c.lines) << c.name;
        // Comparing addresses works because c is a reference into the array; with a copy as loop
        // variable this would never be true.
        if (&c == &cases[0]) {
            t.host.pump();
            const QString path = screenshotPath(u"trackball_group.png"_s);
            ASSERT_TRUE(t.host.image().save(path));
            std::cout << "screenshot: " << path.toStdString() << "\n";
        }
        EXPECT_EQ(t.painter().separator, c.separator) << c.name;

        const KuChartThemeData theme;
        // Shapes are told apart by kind and colour, and guides also by their width of 1. The
        // recorder files an outlined path as a stroke, so a box's border is not counted as a
        // second box.
        int guides = 0, separators = 0, boxes = 0;
        for (const PaintOp& op : ops) {
            if (op.kind == PaintOp::stroke && op.strokeWidth == 1 &&
                op.color == QColor::fromRgba(theme.crosshairLineColor.value))
                ++guides;
            if (op.kind == PaintOp::stroke && op.color == QColor::fromRgba(theme.tooltipDividerColor.value))
                ++separators;
            if (op.kind == PaintOp::fill && op.color == QColor::fromRgba(theme.crosshairBackgroundColor.value)) ++boxes;
        }
        EXPECT_EQ(guides, 1) << c.name << ": one guide line, for the first point";
        EXPECT_EQ(boxes, 1) << c.name << ": one box for all points";
        EXPECT_EQ(separators, 1) << c.name;
        // The box stands at the point's x and the plot's vertical centre, not at either point.
        const kit::Rect& box = t.painter().lastBox;
        EXPECT_NEAR(box.center().dy, t.plot().center().dy, 0.01) << c.name;
        // The box keeps 12 px between the point and its left edge, the same distance as in the
        // boxPlacement cases.
        EXPECT_NEAR(box.left, t.painter().chartPointInfo[0].xPosition + 12, 0.01) << c.name;
    }
}

using Runs = std::vector<std::pair<QString, bool>>;

// Empty runs are left out, so the expected lists name only text that is visible. The order is the
// painter's, which is the reading order the cases expect.
Runs runsOf(const TrackballPainter& painter) {
    Runs runs;
    for (const TrackballTextRun& r : painter.textRuns)
        if (!r.text.isEmpty()) runs.emplace_back(r.text, r.bold);
    return runs;
}

TEST(Trackball, boxTextWeights) {
    struct Case {
        QString format;
        Runs runs;
    };
    // With tags, just the tagged part is bold. Without tags, a single colon between x and y splits
    // a row into a normal name and a bold value; in a label of one row the second part gains a
    // space before the colon, in one of several rows it doesn't. "day: Feb" stays one bold run, a
    // row with two colons is one normal run, and a row without a colon is bold.
    const Case cases[] = {
        {u"point.x: point.y"_s, {{u"Feb"_s, false}, {u" : 7"_s, true}}},
        {u"<b>point.x</b> point.y"_s, {{u"Feb"_s, true}, {u" 7"_s, false}}},
        {u"point.x <b>point.y</b>"_s, {{u"Feb "_s, false}, {u"7"_s, true}}},
        {u"day: point.x"_s, {{u"day: Feb"_s, true}}},
        {u"point.x:point.y:kg"_s, {{u"Feb:7:kg"_s, false}}},
        {u"point.x point.y"_s, {{u"Feb 7"_s, true}}},
        {u"point.x\nvalue: point.y"_s, {{u"Feb"_s, true}, {u"value"_s, false}, {u": 7"_s, true}}},
    };
    for (const Case& c : cases) {
        TrackballChart t({spline(threeMonths(3, 7, 5))});
        t.trackball->tooltipSettings.format = c.format;
        t.trackball->show(t.categoryX(1, 3), t.plot().center().dy);
        (void)t.draw();
        EXPECT_EQ(runsOf(t.painter()), c.runs) << c.format.toStdString();
    }

    // Rows stack 1.15 times the font size apart; tags take no room in the box.
    TrackballChart rows({spline(threeMonths(3, 7, 5))});
    rows.trackball->tooltipSettings.format = u"point.x\nvalue: point.y"_s;
    rows.trackball->show(rows.categoryX(1, 3), rows.plot().center().dy);
    // The recorded text items are kept besides the painter's runs, to check that what was laid out
    // is also what reaches the device.
    const auto glyphs = opsOf(rows.draw(), PaintOp::glyphs);
    const auto& runs = rows.painter().textRuns;
    ASSERT_EQ(runs.size(), 3u);
    // The font size is 12, so the second row starts 1.15 * 12 = 13.8 below the first.
    EXPECT_DOUBLE_EQ(runs[1].at.dy - runs[0].at.dy, 1.15 * 12);
    EXPECT_DOUBLE_EQ(runs[2].at.dy, runs[1].at.dy) << "the parts of one row share its line";
    EXPECT_GT(runs[2].at.dx, runs[1].at.dx);
    EXPECT_EQ(glyphs.size(), 3u) << "each part is drawn";

    TrackballChart plain({spline(threeMonths(3, 7, 5))}), tagged({spline(threeMonths(3, 7, 5))});
    // Both labels read "Feb 7", but the plain one is all bold and the tagged one only in part.
    // Their boxes must still be equally wide, so measuring the text with its tags would fail here.
    plain.trackball->tooltipSettings.format = u"point.x point.y"_s;
    tagged.trackball->tooltipSettings.format = u"<b>point.x</b> point.y"_s;
    for (TrackballChart* t : {&plain, &tagged}) {
        t->trackball->show(t->categoryX(1, 3), t->plot().center().dy);
        (void)t->draw();
    }
    EXPECT_DOUBLE_EQ(tagged.painter().lastBox.width(), plain.painter().lastBox.width());
}

TEST(Trackball, boxPlacement) {
    const kit::Rect plot = kit::Rect::fromLTWH(0, 0, 400, 300);
    // The box adds 15 to the content's width and 10 to its height: 40 + 15 = 55 and 15 + 10 = 25.
    const kit::Size content{40, 15}; // a box of 55 x 25
    struct Case {
        const char* name;
        kit::Offset anchor;
        // rect marks a bar-like point, group the box shared by all points, and keptRight the nose
        // side handed in, which comes back unchanged where no edge zone decides it.
        bool rect, group, keptRight;
        kit::Offset topLeft, nose;
        bool above, right;
    };
    // Beside a point at x = 200 the box starts at 200 + 12 and is centred on y, 150 - 12.5 =
    // 137.5. At x = 360 it would end at 427, past 400, so it flips to 360 - 12 - 55 = 293. At y =
    // 295 it would end at 307.5 and is moved up to 300 - 25 = 275. Over a bar it is centred, 200 -
    // 27.5 = 172.5, with the nose 5 above the anchor and the top at 150 - 12 - 25 = 113; near the
    // sides it keeps 10 px from the plot's edge.
    const Case cases[] = {
        {"right of the point", {200, 150}, false, false, false, {212, 137.5}, {200, 150}, true, false},
        {"flips left near the right edge", {360, 150}, false, false, false, {293, 137.5}, {360, 150}, true, true},
        {"in the right zone", {380, 150}, false, false, false, {313, 137.5}, {380, 150}, true, true},
        {"the side stays outside the zones", {200, 150}, false, false, true, {212, 137.5}, {200, 150}, true, true},
        {"no room above: lower right", {200, 30}, false, false, false, {212, 38.5}, {200, 30}, false, false},
        {"kept above the plot's bottom", {200, 295}, false, false, false, {212, 275}, {200, 295}, true, false},
        {"bar: centred above", {200, 150}, true, false, false, {172.5, 113}, {200, 145}, true, false},
        {"bar: pushed in from the left", {20, 150}, true, false, false, {10, 113}, {20, 145}, true, false},
        {"bar: pushed in from the right", {390, 150}, true, false, false, {335, 113}, {390, 145}, true, true},
        {"bar: no room above goes under", {200, 30}, true, false, false, {172.5, 42}, {200, 35}, false, false},
        {"group: under, centred", {200, 20}, false, true, false, {172.5, 20}, {200, 20}, false, false},
        {"group: under, at the right", {380, 20}, false, true, false, {315, 20}, {380, 20}, false, true},
        {"group: under, at the left", {10, 20}, false, true, false, {10, 20}, {10, 20}, false, false},
    };
    for (const Case& c : cases) {
        const TrackballBoxPlacement p = calculateTrackballRect(content, c.anchor, c.rect, c.group, plot, c.keptRight);
        EXPECT_EQ(p.box, kit::Rect::fromLTWH(c.topLeft.dx, c.topLeft.dy, 55, 25)) << c.name;
        EXPECT_EQ(p.nose, c.nose) << c.name;
        EXPECT_EQ(p.above, c.above) << c.name;
        EXPECT_EQ(p.noseOnTheRight, c.right) << c.name;
    }
}

TEST(Trackball, linesAndBoxesByMode) {
    struct Case {
        const char* name;
        TrackballDisplayMode mode;
        TrackballLineType line;
        bool boxesOn;
        int guides, boxes;
    };
    // Lines and boxes are switched independently: display mode none and a disabled tooltip each
    // remove just the boxes, line type none just the lines. With two series, whatever is shown
    // appears twice.
    const Case cases[] = {
        {"float: a line and a box per point", TrackballDisplayMode::floatAllPoints, TrackballLineType::vertical, true,
         2, 2},
        {"display mode none: lines only", TrackballDisplayMode::none, TrackballLineType::vertical, true, 2, 0},
        {"line type none: boxes only", TrackballDisplayMode::floatAllPoints, TrackballLineType::none, true, 0, 2},
        {"horizontal lines", TrackballDisplayMode::floatAllPoints, TrackballLineType::horizontal, true, 2, 2},
        {"boxes switched off", TrackballDisplayMode::floatAllPoints, TrackballLineType::vertical, false, 2, 0},
    };
    const KuChartThemeData theme;
    for (const Case& c : cases) {
        TrackballChart t(twoLines());
        t.trackball->tooltipDisplayMode = c.mode;
        t.trackball->lineType = c.line;
        t.trackball->tooltipSettings.enable = c.boxesOn;
        t.trackball->show(t.categoryX(1, 3), t.plot().center().dy);
        int guides = 0, boxes = 0;
        for (const PaintOp& op : t.draw()) {
            if (op.kind == PaintOp::stroke && op.strokeWidth == 1 &&
                op.color == QColor::fromRgba(theme.crosshairLineColor.value)) {
                ++guides;
                // The recorded bounds leave out the pen's width, so a vertical line has almost no
                // width, while a horizontal one spans a visible distance. 1.5 leaves room for
                // rounding.
                const bool vertical = op.bounds.width() < 1.5;
                EXPECT_EQ(vertical, c.line == TrackballLineType::vertical) << c.name;
            }
            if (op.kind == PaintOp::fill && op.color == QColor::fromRgba(theme.crosshairBackgroundColor.value)) ++boxes;
        }
        EXPECT_EQ(guides, c.guides) << c.name;
        EXPECT_EQ(boxes, c.boxes) << c.name;
    }

    // A one-character label still gets a box 10 + 15 wide.
    TrackballChart one({spline(threeMonths(3, 7, 5))});
    // Clearing the format reduces the label to "7", text narrow enough for the minimum width to
    // decide the box.
    one.trackball->tooltipSettings.format.reset();
    one.trackball->show(one.categoryX(1, 3), one.plot().center().dy);
    (void)one.draw();
    EXPECT_EQ(one.painter().labelLines, (std::vector<QString>{u"7"_s}));
    EXPECT_DOUBLE_EQ(one.painter().lastBox.width(), 10 + 15);
}

} // namespace
