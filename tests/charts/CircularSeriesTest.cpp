/*
 * Tests the pie's layout, interaction and painting directly, without a widget tree. A fixture owns
 * the interaction state, the engine and the renderer and runs the three layout steps; tests change
 * the state, lay out again and read the render points. Painting goes to a device that records its
 * operations, so fills, strokes and label texts can be counted and measured. Two steps depend on
 * what came before: a changed toggle shows only after a new layout, and label fields are set only
 * once labels have been rendered.
 */
#include "ChartFixture.h"
#include "RecordingPaintDevice.h"

#include "charts/circular_chart/renderer/CircularSeries.h"
#include "charts/circular_chart/renderer/PieSeriesPainter.h"
#include "kit/painting/Canvas.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

struct PieRow {
    ChartValue x;
    ChartValue y;
};

// The rows sit behind a shared pointer and are read through the two mapping functions, so x and y
// keep the type they were given, including an empty value.
SeriesData pieData(std::vector<PieRow> rows) {
    auto items = std::make_shared<const std::vector<PieRow>>(std::move(rows));
    return SeriesData::of<PieRow>(
        items, [](const PieRow& r, int) { return r.x; }, [](const PieRow& r, int) { return r.y; });
}

// Names the points P0, P1 and so on by position. An empty {} among the values becomes a point
// without a y value, which the empty point modes act on.
std::vector<PieRow> rowsOf(std::initializer_list<ChartValue> ys) {
    std::vector<PieRow> rows;
    int i = 0;
    for (const ChartValue& y : ys)
        rows.push_back({QStringLiteral("P%1").arg(i++), y});
    return rows;
}

// A laid-out pie in a 400 x 300 plot area with margins of 10.
struct Pie {
    CircularChartInteractionState state{};
    CircularSeriesEngine engine{};
    CircularSeriesRenderer renderer{};
    // Counts the repaint requests, so a test can tell that an ignored tap asked for none.
    int repaints = 0;
    kit::Rect container = kit::Rect::fromLTWH(0, 0, 400, 300);
    kit::Rect area = kit::Rect::fromLTWH(10, 10, 380, 280);

    explicit Pie(PieSeries::Props props) {
        state.repaint = [this] { ++repaints; };
        engine.state = &state;
        // Fewer colours than some tests have points, which lets them check how the palette
        // repeats.
        engine.palette = {kit::Color(0xFF355C7D), kit::Color(0xFFC06C84), kit::Color(0xFFF67280)};
        renderer.series = std::make_shared<PieSeries>(std::move(props));
        layout();
    }
    // The order is fixed: the visible series is found first, its data becomes render points, and
    // only then can angles and centres be computed from them. Call it again after changing the
    // state; the interaction state itself is kept.
    void layout() {
        engine.findVisibleSeries(renderer);
        engine.processDataPoints(renderer);
        engine.calculateAngleAndCenterPositions(renderer, container, area);
    }
    const ChartPoint& point(size_t i) const { return renderer.renderPoints.at(i); }
    // An empty v paints without an animation value, and old carries the points of the state being
    // animated from. Both default to a plain, finished picture.
    std::vector<PaintOp> paint(std::optional<double> v = {}, const std::vector<ChartPoint>* old = nullptr) {
        RecordingPaintDevice device;
        QPainter painter(&device);
        kit::Canvas canvas(&painter);
        paintPieSeries(canvas, {.renderer = &renderer, .state = &state, .animationValue = v, .oldPoints = old});
        // The painter must end before the operations are read and before the device goes out of
        // scope.
        painter.end();
        return device.ops();
    }
};

TEST(CircularSeries, seriesAnglesFromSettings) {
    // The expected values are the input less 90 degrees, because settings count from the top and
    // the canvas from the right: 270 to 90 becomes 180 to 0. The end can thus be smaller than the
    // start, and totalAngle holds the real sweep, here 180.
    struct Case {
        int start, end;
        SeriesAngles want;
    };
    const Case cases[] = {
        {0, 360, {-90, 270, 360}}, // from the top, clockwise over the full circle
        {90, 90, {0, 360, 360}},   // equal angles: a full circle from the right
        {270, 90, {180, 0, 180}},  // a half circle over the top, left to right
        {-90, 90, {180, 0, 180}},  // a negative angle counts from the full turn
        {450, 90, {0, 360, 360}},  // above a full turn wraps
        {-450, 90, {540, 0, 180}}, // below a negative full turn: the same half circle as 270 to 90
        {0, 180, {-90, 90, 180}},
    };
    for (const Case& c : cases) {
        const SeriesAngles a = calculateSeriesAngles(c.start, c.end);
        EXPECT_EQ(a.start, c.want.start) << c.start << " " << c.end;
        EXPECT_EQ(a.end, c.want.end) << c.start << " " << c.end;
        EXPECT_EQ(a.totalAngle, c.want.totalAngle) << c.start << " " << c.end;
    }
}

TEST(CircularSeries, percentTexts) {
    // A percentage is taken of the second argument, so 80% of 200 is 160, while a plain number is
    // used as it is. A minus sign is dropped in both forms, and text that is no number gives no
    // value.
    EXPECT_EQ(percentToValue(u"80%"_s, 200), 160);
    EXPECT_EQ(percentToValue(u"-10%"_s, 100), 10);
    EXPECT_EQ(percentToValue(u"25"_s, 100), 25);
    EXPECT_EQ(percentToValue(u"-25"_s, 100), 25);
    EXPECT_EQ(percentToValue(u"wide"_s, 100), std::nullopt);
    // Angles run clockwise because y grows downwards, so 90 degrees from 5, 5 leads to 5, 15. The
    // tolerance is for the cosine of 90 degrees, which is not exactly 0 in floating point.
    const kit::Offset p = degreeToPoint(90, 10, {5, 5});
    EXPECT_NEAR(p.dx, 5, 1e-9);
    EXPECT_NEAR(p.dy, 15, 1e-9);
}

TEST(CircularSeries, geometryOfDefaultPie) {
    Pie pie({.data = pieData(rowsOf({1, 1, 2}))});
    // 280 is the shorter side of the 380 x 280 area, so the radius is 112: the default pie spans
    // 80% of that side.
    EXPECT_DOUBLE_EQ(pie.renderer.radius, 0.4 * 280);
    EXPECT_DOUBLE_EQ(pie.renderer.innerRadius, 0.2 * 280);
    EXPECT_EQ(pie.renderer.center, (kit::Offset{200, 150}));
    // The values 1, 1, 2 give sweeps of 90, 90 and 180 degrees, laid end to end from -90.
    EXPECT_DOUBLE_EQ(pie.point(0).startAngle, -90);
    EXPECT_DOUBLE_EQ(pie.point(0).endAngle, 0);
    EXPECT_DOUBLE_EQ(pie.point(2).startAngle, 90);
    EXPECT_DOUBLE_EQ(pie.point(2).endAngle, 270);
    // The label side follows the middle angle: -45 degrees lies on the right half, 180 on the
    // left.
    EXPECT_EQ(pie.point(0).dataLabelPosition, Position::right);
    EXPECT_EQ(pie.point(2).dataLabelPosition, Position::left);
    EXPECT_EQ(pie.point(0).innerRadius, 0) << "pie wedges reach the centre";
    EXPECT_EQ(*pie.point(0).text, u"1"_s);
}

TEST(CircularSeries, valuesEmptyPointsAndColours) {
    struct Case {
        const char* name;
        EmptyPointMode mode;
        std::vector<ChartValue> ys;
        std::vector<double> sweeps; // per render point, -1 for an invisible one
    };
    // In the average case the empty point becomes (2 + 4) / 2 = 3, the sum is 9 and a unit is
    // worth 40 degrees, hence 80, 120, 160. A negative value adds its size to the sum, and a sum
    // of 0 must give sweeps of 0 and not a division by zero.
    const Case cases[] = {
        {"negative counts by size", EmptyPointMode::gap, {1, -1, 2}, {90, 90, 180}},
        {"gap drops the point", EmptyPointMode::gap, {1, {}, 3}, {90, 270}},
        {"drop drops it too", EmptyPointMode::drop, {1, {}, 3}, {90, 270}},
        {"zero keeps a zero wedge", EmptyPointMode::zero, {1, {}, 3}, {90, 0, 270}},
        {"average of its neighbours", EmptyPointMode::average, {2, {}, 4}, {80, 120, 160}},
        {"all zero keeps every sweep 0", EmptyPointMode::gap, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<PieRow> rows;
        for (size_t i = 0; i < c.ys.size(); ++i)
            rows.push_back({QStringLiteral("P%1").arg(i), c.ys[i]});
        Pie pie({.data = pieData(rows), .emptyPointSettings = {.mode = c.mode}});
        // Must be an assertion: gap and drop remove the point, so a wrong count would make the
        // loop below read past the points.
        ASSERT_EQ(pie.renderer.renderPoints.size(), c.sweeps.size()) << c.name;
        for (size_t i = 0; i < c.sweeps.size(); ++i)
            EXPECT_NEAR(pie.point(i).degree, c.sweeps[i], 1e-9) << c.name;
    }
    Pie zero({.data = pieData(rowsOf({1, {}, 3})), .emptyPointSettings = {.mode = EmptyPointMode::zero}});
    EXPECT_EQ(zero.point(1).fill, kit::Color(0xFF9E9E9E)) << "an empty point is grey";
    EXPECT_EQ(*zero.point(2).text, u"3"_s);

    // A real value keeps its decimal in the label, while the whole number 3 above is written
    // without one.
    Pie reals({.data = pieData(rowsOf({3.0, 1}))});
    EXPECT_EQ(*reals.point(0).text, u"3.0"_s);

    // Four points on three colours: index 3 takes 3 % 3 = 0 again.
    Pie many({.data = pieData(rowsOf({1, 1, 1, 1}))});
    EXPECT_EQ(many.point(3).fill, many.point(0).fill) << "colours repeat through the palette";
}

TEST(CircularSeries, legendToggleHidesAPointAndKeepsColours) {
    Pie pie({.data = pieData(rowsOf({1, 1, 2}))});
    // Sets the state a legend tap would leave, then lays out again to apply it. The hidden point
    // stays in the list, so the indexes of the others do not shift.
    pie.state.toggledPointIndexes = {1};
    pie.layout();
    EXPECT_FALSE(pie.point(1).isVisible);
    EXPECT_EQ(pie.point(2).fill, kit::Color(0xFFF67280)) << "the colour follows the render index";
    // Two values remain with a sum of 3, so point 0 sweeps 1 / 3 * 360 = 120 degrees from -90 and
    // ends at 30, where point 2 begins.
    EXPECT_DOUBLE_EQ(pie.point(0).degree, 120);
    EXPECT_DOUBLE_EQ(pie.point(2).startAngle, 30) << "the others close the gap";
}

TEST(CircularSeries, explode) {
    Pie pie({.data = pieData(rowsOf({1, 1, 2})), .explode = true, .explodeIndex = 2});
    const double r = pie.renderer.radius;
    // The default offset is a tenth of the radius along the middle angle. With a radius of 112 and
    // a middle of 180 degrees the centre moves from 200, 150 to 188.8, 150.
    const kit::Offset want = degreeToPoint(pie.point(2).midAngle, 0.1 * r, pie.renderer.center);
    EXPECT_NEAR(pie.point(2).center->dx, want.dx, 1e-9);
    EXPECT_NEAR(pie.point(2).center->dy, want.dy, 1e-9);
    pie.layout();
    EXPECT_EQ(pie.state.explodedPoints, (std::vector<int>{2})) << "a second layout adds no duplicate";

    struct Step {
        int tap;
        std::vector<int> exploded;
    };
    // The list starts as {2} from explodeIndex. Tapping the exploded point clears it, tapping
    // another one replaces it, so at most one point is exploded at a time.
    const Step steps[] = {{2, {}}, {0, {0}}, {1, {1}}, {1, {}}};
    for (const Step& s : steps) {
        pie.engine.seriesPointExplosion(pie.renderer, {.pointIndex = s.tap});
        EXPECT_EQ(pie.state.explodedPoints, s.exploded) << "tap " << s.tap;
    }
    pie.engine.seriesPointExplosion(pie.renderer, {.pointIndex = 0});
    // The layout must not bring explodeIndex back once the user has tapped: point 2 has to sit at
    // the common centre again although the settings still name it.
    pie.layout();
    EXPECT_NE(*pie.point(0).center, pie.renderer.center) << "a tapped explode survives a new layout";
    EXPECT_EQ(*pie.point(2).center, pie.renderer.center);

    Pie flat({.data = pieData(rowsOf({1, 1}))});
    // Without the explode setting a tap leaves the list alone and asks for no repaint.
    flat.engine.seriesPointExplosion(flat.renderer, {.pointIndex = 0});
    EXPECT_TRUE(flat.state.explodedPoints.empty()) << "explode off";
    EXPECT_EQ(flat.repaints, 0);
}

TEST(CircularSeries, selection) {
    auto selection = std::make_shared<SelectionSettings>();
    selection->enable = true;
    Pie pie({.data = pieData(rowsOf({1, 1, 2})), .selectionBehavior = selection});
    struct Step {
        int tap;
        ActivationMode gesture;
        std::vector<int> selected;
    };
    // Only the single tap selects with these settings; the other two gestures leave the selection
    // as it was. A tap on another point moves the selection, and a second tap on the same one
    // clears it.
    const Step steps[] = {{1, ActivationMode::doubleTap, {}},
                          {1, ActivationMode::longPress, {}},
                          {1, ActivationMode::singleTap, {1}},
                          {2, ActivationMode::singleTap, {2}},
                          {2, ActivationMode::singleTap, {}}};
    for (const Step& s : steps) {
        pie.engine.seriesPointSelection(pie.renderer, {.pointIndex = s.tap}, s.gesture);
        EXPECT_EQ(pie.state.selectionData, s.selected);
    }
    // The steps above ended with nothing selected, so point 0 is now the only selected one.
    pie.engine.seriesPointSelection(pie.renderer, {.pointIndex = 0}, ActivationMode::singleTap);
    std::vector<int> alphas;
    // The fills are recorded in the order of the points, so the first alpha belongs to the
    // selected wedge. The faded ones are at half opacity: 255 / 2, rounded to 128.
    for (const PaintOp& op : opsOf(pie.paint(), PaintOp::fill))
        alphas.push_back(op.color.alpha());
    EXPECT_EQ(alphas, (std::vector<int>{255, 128, 128})) << "the others fade";
}

TEST(CircularSeries, drawnAnglesAnimateBetweenStates) {
    Pie pie({.data = pieData(rowsOf({1, 1, 2}))});
    // Returns a copy, because the lambda's deduced return type is no reference. The snapshots
    // taken below therefore survive the later layouts.
    auto pts = [&] { return pie.renderer.renderPoints; };
    // Takes the points by value, so the list passed in stays unchanged.
    auto hidden = [](std::vector<ChartPoint> v, size_t i) {
        v[i].isVisible = false;
        return v;
    };
    const std::vector<ChartPoint> all = pts();
    struct Case {
        const char* name;
        std::vector<ChartPoint> now;
        // Without an old list the point is drawn as on a first render.
        std::optional<std::vector<ChartPoint>> old;
        size_t index;
        std::optional<DrawnAngles> want; // at v = 0.5
    };
    // With point 1 hidden the others take 120 and 240 degrees.
    pie.state.toggledPointIndexes = {1};
    pie.layout();
    // Here point 0 runs from -90 to 30 and point 2 from 30 to 270; with all points shown the
    // borders are at 0 and 90.
    const std::vector<ChartPoint> without1 = pts();
    pie.state.toggledPointIndexes = {};
    pie.layout();
    // Halfway, each angle is the mean of the old and the new one. Point 2 starts at (90 + 30) / 2
    // = 60. The returning point 1 opens from 30, where its neighbour used to end, towards 0 and
    // 90, which gives 15 and 60; shrinking runs the same way back.
    const Case cases[] = {
        {"grows clockwise from the start", all, std::nullopt, 0, DrawnAngles{-90, -45}},
        {"no old point and invisible", hidden(all, 0), std::nullopt, 0, std::nullopt},
        {"visible to visible", without1, all, 2, DrawnAngles{60, 270}},
        {"comes back from its neighbour's end", all, without1, 1, DrawnAngles{15, 60}},
        {"shrinks into the gap", without1, all, 1, DrawnAngles{15, 60}},
        {"both invisible", hidden(all, 1), hidden(all, 1), 1, std::nullopt},
    };
    for (const Case& c : cases) {
        // Replaces the laid-out points by those of the case, so no layout may run inside this
        // loop.
        pie.renderer.renderPoints = c.now;
        // Begins at the series start for every case. That suits the cases without an old list,
        // which all draw index 0.
        double running = pie.renderer.start;
        // Points into the case's own list, which outlives the call.
        const ChartPoint* old = c.old ? &(*c.old)[c.index] : nullptr;
        const auto got = renderPoint(pie.renderer, c.index, old, running, 0.5, c.old ? &*c.old : nullptr);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (!got) continue;
        EXPECT_NEAR(got->start, c.want->start, 1e-9) << c.name;
        EXPECT_NEAR(got->end, c.want->end, 1e-9) << c.name;
    }
    // The only visible point toggled off shrinks towards its start.
    Pie single({.data = pieData(rowsOf({5}))});
    const std::vector<ChartPoint> before = single.renderer.renderPoints;
    single.state.toggledPointIndexes = {0};
    // With its only point hidden the pie has no neighbour whose end the wedge could shrink into,
    // unlike the cases above.
    single.layout();
    double running = single.renderer.start;
    const auto got = renderPoint(single.renderer, 0, &before[0], running, 0.25, &before);
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->start, -90, 1e-9);
    // A quarter of the way the sweep has lost 90 of its 360 degrees, so the end is at 180.
    EXPECT_NEAR(got->end, 270 - 360 * 0.25, 1e-9);
}

TEST(CircularSeries, paintingRegionsAndHitTest) {
    Pie pie({.data = pieData(rowsOf({1, 1, 2, 0}))});
    // The fourth value is 0: its wedge has no sweep and gets no fill, but it still has a region,
    // so the regions match the render points in number.
    const auto fills = opsOf(pie.paint(), PaintOp::fill);
    EXPECT_EQ(fills.size(), 3u) << "a zero wedge is not painted";
    ASSERT_EQ(pie.renderer.pointRegions.size(), 4u) << "but keeps its region";
    const kit::Offset c = pie.renderer.center;
    struct Case {
        kit::Offset at;
        std::optional<int> want;
    };
    // Offsets are from the centre with y downwards, so a negative dy is up. The first four lie
    // within the radius of 112 and the last is beyond it. The upper left point is at -135 degrees
    // by its coordinates, which must count as 225 to fall into wedge 2, from 90 to 270.
    const Case cases[] = {
        {c + kit::Offset{30, -30}, 0},  // upper right
        {c + kit::Offset{30, 30}, 1},   // lower right
        {c + kit::Offset{-30, 0}, 2},   // left half
        {c + kit::Offset{-30, -30}, 2}, // upper left, past 360 on the canvas
        {c + kit::Offset{200, 0}, std::nullopt},
    };
    for (const Case& k : cases) {
        const auto region = getPointRegion(k.at, pie.renderer);
        ASSERT_EQ(region.has_value(), k.want.has_value()) << k.at.dx << "," << k.at.dy;
        if (region) {
            EXPECT_EQ(region->pointIndex, *k.want);
        }
    }
    // While the entry animation runs the radius grows and no strokes are drawn.
    pie.state.initialRender = true;
    const auto early = opsOf(pie.paint(0.5), PaintOp::fill);
    ASSERT_FALSE(early.empty());
    // Half of the radius of 112 is 56. A wedge painted at its full radius would go beyond this
    // bound; the extra 1 allows for the edge.
    EXPECT_LE(early[0].bounds.width(), pie.renderer.radius * 0.5 + 1);
}

TEST(CircularSeries, fullCircleIsTwoHalfArcs) {
    // The angles are in radians here, from the top once round to the top. Both ends fall on the
    // same spot of the circle, which a single arc cannot tell from no arc at all. Bounds of twice
    // the radius in both directions show that both halves are there.
    const kit::Path path = getArcPath(0, 50, {100, 100}, -std::numbers::pi / 2, 1.5 * std::numbers::pi, true);
    const kit::Rect b = path.getBounds();
    EXPECT_NEAR(b.width(), 100, 0.5);
    EXPECT_NEAR(b.height(), 100, 0.5);
}

// Draws only the labels, so the strokes in the result are connectors and not wedge borders.
// Rendering also writes each label's rectangle and side back to the render points, which is why
// the pie is not const. The area is passed in apart from the layout, so a test can narrow it
// without changing the pie.
std::vector<PaintOp> labelOps(Pie& pie, kit::Rect area) {
    RecordingPaintDevice device;
    QPainter painter(&device);
    kit::Canvas canvas(&painter);
    renderCircularDataLabels(canvas, {.renderer = &pie.renderer, .chartAreaRect = area});
    painter.end();
    return device.ops();
}

size_t drawnLabels(const std::vector<PaintOp>& ops) {
    return opsOf(ops, PaintOp::glyphs).size();
}

TEST(CircularSeries, labelPlacementAndCollisions) {
    DataLabelSettings inside{.isVisible = true};
    DataLabelSettings outside{.isVisible = true, .labelPosition = ChartDataLabelPosition::outside};
    const kit::Rect area = kit::Rect::fromLTWH(10, 10, 380, 280);
    struct Case {
        const char* name;
        std::vector<ChartValue> ys;
        DataLabelSettings labels;
        bool smart;
        kit::Rect area;
        std::vector<QString> texts;
        int connectors;
    };
    // With values 100, 1, 1 the small wedges sweep about 3.5 degrees each, next to each other at
    // the top, so their inside labels overlap. Smart labels move one of them out on a connector;
    // without them it is left out.
    const Case cases[] = {
        {"inside labels", {1, 1}, inside, true, area, {u"1"_s, u"1"_s}, 0},
        {"a colliding label moves outside", {100, 1, 1}, inside, true, area, {u"100"_s, u"1"_s, u"1"_s}, 1},
        {"without smart labels it is dropped", {100, 1, 1}, inside, false, area, {u"100"_s, u"1"_s}, 0},
        {"outside labels with connectors", {1, 1}, outside, true, area, {u"1"_s, u"1"_s}, 2},
        {"an outside label crossing the area is dropped",
         {1, 1},
         outside,
         true,
         kit::Rect::fromLTWH(60, 10, 280, 280),
         {},
         0},
        {"zero shows by default", {1, 0}, inside, true, area, {u"1"_s, u"0"_s}, 0},
    };
    for (const Case& c : cases) {
        std::vector<PieRow> rows;
        for (size_t i = 0; i < c.ys.size(); ++i)
            rows.push_back({QStringLiteral("P%1").arg(i), c.ys[i]});
        Pie pie({.data = pieData(rows), .dataLabelSettings = c.labels, .enableSmartLabels = c.smart});
        const auto ops = labelOps(pie, c.area);
        // The number of drawn labels is compared with the size of texts.
        EXPECT_EQ(drawnLabels(ops), c.texts.size()) << c.name;
        EXPECT_EQ(int(opsOf(ops, PaintOp::stroke).size()), c.connectors) << c.name;
    }
    // Repeats the collision case to look at single points, whose label fields are filled in by the
    // rendering.
    Pie crowded({.data = pieData(rowsOf({100, 1, 1})), .dataLabelSettings = inside});
    labelOps(crowded, area);
    EXPECT_FALSE(crowded.point(1).labelShiftedOutside);
    EXPECT_TRUE(crowded.point(2).labelShiftedOutside) << "the later one of two overlapping labels moves";
    EXPECT_EQ(crowded.point(2).dataLabelPosition, Position::left);
    EXPECT_LT(crowded.point(2).labelRect->right, crowded.renderer.center.dx) << "on its side of the pie";
    // The top edge of the pie is at 150 - 112 = 38, and the moved label has to have its middle
    // above that.
    EXPECT_LT(crowded.point(2).labelRect->center().dy, crowded.renderer.center.dy - crowded.renderer.radius)
        << "past the connector's elbow";
    DataLabelSettings hideZero = inside;
    // Only the label of the zero value goes; the one for the value 1 is still drawn.
    hideZero.showZeroValue = false;
    Pie pie({.data = pieData(rowsOf({1, 0})), .dataLabelSettings = hideZero});
    EXPECT_EQ(drawnLabels(labelOps(pie, area)), 1u);
}

TEST(CircularSeries, labelColourFollowsTheSegment) {
    Pie pie({.data = pieData(rowsOf({1, 1})), .dataLabelSettings = {.isVisible = true}});
    // The fills are set by hand after the layout, one dark and one light, to test the contrast
    // without depending on the palette.
    pie.renderer.renderPoints[0].fill = kit::Color(0xFF202020);
    pie.renderer.renderPoints[1].fill = kit::Color(0xFFF0F0F0);
    const DataLabelSettings& s = pie.renderer.series->props.dataLabelSettings;
    EXPECT_EQ(getCircularDataLabelColor(pie.point(0), s, false), kit::Color(0xFF000000))
        << "before the first paint the outer colour rules";
    // The order matters: the colour depends on the segment only once the labels have been
    // rendered, so the check above has to run before this call and the two below after it.
    labelOps(pie, pie.area);
    EXPECT_EQ(getCircularDataLabelColor(pie.point(0), s, false), kit::Color(0xFFFFFFFF)) << "dark segment";
    EXPECT_EQ(getCircularDataLabelColor(pie.point(1), s, false), kit::Color(0xFF000000)) << "light segment";
}

} // namespace
