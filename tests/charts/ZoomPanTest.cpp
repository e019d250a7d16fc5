/*
 * Drives real charts in an offscreen host and checks two things: the zoom numbers that wheel, pan
 * and pinch leave on the axes, and that data kept across a zoom step or legend toggle still gives
 * the picture of a full layout. The gesture tests call the zoom behaviour directly and read the
 * axes back. The picture tests act on one chart, copy its image, then build a new chart widget
 * over the same axes and compare pixels. Pictures may be read only after the host has been pumped,
 * since they come from painted frames.
 */
#include "ChartFixture.h"
#include "charts/chart/series_painter/SeriesPainters.h"

#include <gtest/gtest.h>

using namespace chartstest;

namespace {

// A laid-out line chart whose zoom behaviour the tests drive directly.
struct ZoomChart {
    kit::OffscreenHost host{{420, 320}};
    std::shared_ptr<ZoomPanBehavior> zoom = std::make_shared<ZoomPanBehavior>();
    KuCartesianChartState* state = nullptr;

    explicit ZoomChart(ZoomMode mode, bool inversed = false) {
        zoom->zoomMode = mode;
        zoom->enablePanning = true;
        auto x = std::make_shared<CategoryAxis>();
        x->isInversed = inversed;
        host.setRoot(themed(kit::make<KuCartesianChart>({.primaryXAxis = x,
                                                         .primaryYAxis = std::make_shared<NumericAxis>(),
                                                         .zoomPanBehavior = zoom,
                                                         .series = {spline(threeMonths())}})));
        // The tree has to be built and laid out before chartState can look the state up and before
        // plot() has a rectangle to give.
        host.pumpAndSettle();
        state = chartState(host);
    }
    const KuCartesianChart& chart() const { return state->chart(); }
    ChartAxis& axis(AxisOrientation o) const {
        for (const AxisRef& a : chart().chartAxis->allAxes)
            if (a->orientation == o) return *a;
        throw std::logic_error("no axis");
    }
    const kit::Rect& plot() const { return chart().chartAxis->seriesClipRect; }
    // Feeds one scroll event straight to the behaviour, without routing it through the host, then
    // pumps a frame. A negative dy zooms in and a positive one zooms out; the position is in the
    // coordinates of plot().
    void wheel(double dy, kit::Offset at) {
        kit::PointerEvent e{.type = kit::PointerEventType::scroll, .scrollDelta = {0, dy}};
        chart().zoomPanBehavior()->performMouseWheelZooming(e, at.dx, at.dy);
        host.pump();
    }
    // The behaviour of the current build.
    ZoomPanBehavior& behavior() const { return *chart().zoomPanBehavior(); }
};

// The zoom level is 1 / zoomFactor, and each turn of 120 changes it by 0.25 but not below 1. One
// turn in gives level 1.25 and a factor of 0.8; two give 1.5 and 1 / 1.5. The value under the
// pointer stays put, so from the whole range the position becomes fraction * (1 - factor): 0.5 *
// 0.2 = 0.1 in the middle, 0 at the left edge.
TEST(ZoomPan, wheelStepsByAQuarterLevel) {
    struct Case {
        const char* name;
        ZoomMode mode;
        std::vector<double> turns; // scroll delta per event
        double fraction;           // pointer position across the plot
        // zoomFactor is the visible share of the axis and zoomPosition is where that share starts,
        // both as fractions of the whole range.
        double factor, position;   // horizontal axis afterwards
        double verticalFactor;
    };
    const Case cases[] = {
        {"in by one level", ZoomMode::x, {-120}, 0.5, 0.8, 0.1, 1},
        {"in at the left edge", ZoomMode::x, {-120}, 0, 0.8, 0, 1},
        {"two levels", ZoomMode::x, {-120, -120}, 1, 1 / 1.5, 1 - 1 / 1.5, 1},
        {"out at level 1 stays", ZoomMode::x, {120}, 0.5, 1, 0, 1},
        {"back out to the whole range", ZoomMode::x, {-120, 120}, 0.5, 1, 0, 1},
        {"xy zooms both", ZoomMode::xy, {-120}, 0.5, 0.8, 0.1, 0.8},
        {"y leaves the horizontal axis", ZoomMode::y, {-120}, 0.5, 1, 0, 0.8},
    };
    for (const Case& c : cases) {
        ZoomChart z(c.mode);
        const kit::Rect plot = z.plot();
        for (double turn : c.turns)
            z.wheel(turn, {plot.left + c.fraction * plot.width(), plot.center().dy});
        const ChartAxis& h = z.axis(AxisOrientation::horizontal);
        EXPECT_NEAR(h.zoomFactor, c.factor, 1e-9) << c.name;
        EXPECT_NEAR(h.zoomPosition, c.position, 1e-9) << c.name;
        EXPECT_NEAR(z.axis(AxisOrientation::vertical).zoomFactor, c.verticalFactor, 1e-9) << c.name;
        // Expected even where the factor ends at 1, so the flag cannot be read as a sign that the
        // range is narrowed.
        EXPECT_TRUE(z.state->zoomProgress) << c.name;
    }
}

TEST(ZoomPan, panFollowsThePointerInsideTheRange) {
    struct Case {
        const char* name;
        bool inversed;
        double startPosition;
        double dragFraction; // rightwards, of the plot width
        double want;
    };
    const Case cases[] = {
        {"a full width at level 2 moves half", false, 0.5, 1, 0},
        {"a quarter width", false, 0.5, 0.25, 0.375},
        {"never below 0", false, 0.2, 1, 0},
        {"never past 1 - factor", false, 0.3, -1, 0.5},
        {"inversed moves the other way", true, 0.2, 0.25, 0.325},
    };
    for (const Case& c : cases) {
        ZoomChart z(ZoomMode::x, c.inversed);
        ChartAxis& h = z.axis(AxisOrientation::horizontal);
        h.zoomFactor = 0.5;
        h.zoomPosition = c.startPosition;
        const kit::Rect plot = z.plot();
        ZoomPanBehavior& b = z.behavior();
        // doPan measures the drag from this position, so it has to be set before the call.
        b.previousPanPosition = kit::Offset{plot.left + plot.width() / 2, plot.center().dy};
        b.doPan(b.previousPanPosition->dx + c.dragFraction * plot.width(), plot.center().dy);
        EXPECT_NEAR(z.axis(AxisOrientation::horizontal).zoomPosition, c.want, 1e-9) << c.name;
    }
}

kit::PointerEvent finger(int pointer, kit::Offset at) {
    return {.type = kit::PointerEventType::move, .pointer = pointer, .position = at, .localPosition = at};
}

// A pinch divides the visible share by the ratio of the fingers' distances, for each axis on its
// own: 40 apart at the start and 80 now gives 1 / 2 = 0.5. Closing to 20 would give 2, and the
// factor is capped at 1. The mode picks the axes that follow, so the first case spreads vertically
// as well and still expects a vertical factor of 1.
TEST(ZoomPan, pinchScalesTheVisibleShare) {
    struct Case {
        const char* name;
        ZoomMode mode;
        double spreadX, spreadY; // ratio of the fingers' distance now to at the start
        double factorX, factorY;
    };
    const Case cases[] = {
        {"twice as far apart halves the share", ZoomMode::x, 2, 2, 0.5, 1},
        {"xy follows both distances", ZoomMode::xy, 2, 4, 0.5, 0.25},
        {"closing past the start shows everything", ZoomMode::x, 0.5, 1, 1, 1},
    };
    for (const Case& c : cases) {
        ZoomChart z(c.mode);
        const kit::Offset m = z.plot().center();
        const std::vector<kit::PointerEvent> start{finger(1, m - kit::Offset{20, 20}),
                                                   finger(2, m + kit::Offset{20, 20})};
        const kit::Offset d{20 * c.spreadX, 20 * c.spreadY};
        const std::vector<kit::PointerEvent> now{finger(1, m - d), finger(2, m + d)};
        z.behavior().performPinchZooming(start, now);
        z.host.pump();
        EXPECT_NEAR(z.axis(AxisOrientation::horizontal).zoomFactor, c.factorX, 1e-9) << c.name;
        EXPECT_NEAR(z.axis(AxisOrientation::vertical).zoomFactor, c.factorY, 1e-9) << c.name;
    }
    // Two start fingers on one vertical line give no horizontal scale: nothing turns into NaN.
    ZoomChart z(ZoomMode::xy);
    const kit::Offset m = z.plot().center();
    // Vertically the distance goes from 40 to 80, which halves that factor. Horizontally it goes
    // from 0 to 20, a ratio with no finite value, and the factor has to stay exactly 1.
    z.behavior().performPinchZooming({finger(1, m - kit::Offset{0, 20}), finger(2, m + kit::Offset{0, 20})},
                                     {finger(1, m - kit::Offset{10, 40}), finger(2, m + kit::Offset{10, 40})});
    z.host.pump();
    EXPECT_EQ(z.axis(AxisOrientation::horizontal).zoomFactor, 1);
    EXPECT_NEAR(z.axis(AxisOrientation::vertical).zoomFactor, 0.5, 1e-9);
}

} // namespace

namespace {

// Gives n categories d0, d1 and so on with repeatable values from 0 to 22. As 37 and 23 share no
// factor, 23 rows in a run take each value once, so 40 or 60 rows reach both ends of the range.
// Eight rows give 0, 14, 5, 19, 10, 1, 15 and 6.
Rows monthsOfDays(int n) {
    Rows rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({ChartValue(QStringLiteral("d%1").arg(i)), ChartValue(double((i * 37) % 23))});
    return rows;
}

// Markers and data labels are on so that the picture comparisons below cover their placement as
// well as the shape of the series.
template <class S> SeriesRef labelled(const Rows& rows, const QString& name) {
    return makeSeries<S>({.data = rowsData(rows),
                          .name = name,
                          .markerSettings = {.isVisible = true},
                          .dataLabelSettings = {.isVisible = true}});
}

// Two bar or two spline series "A" and "B" with markers and data labels.
std::vector<SeriesRef> labelledPair(bool bars, const Rows& a, const Rows& b) {
    if (bars) return {labelled<BarSeries>(a, QStringLiteral("A")), labelled<BarSeries>(b, QStringLiteral("B"))};
    return {labelled<SplineSeries>(a, QStringLiteral("A")), labelled<SplineSeries>(b, QStringLiteral("B"))};
}

} // namespace

// A wheel step keeps the points the data gave and places them anew: the picture is the one a whole new layout at
// the same zoom draws.
TEST(ZoomPan, aZoomStepKeepsThePointsAndDrawsWhatAWholeLayoutDraws) {
    struct Case {
        const char* name;
        bool bars;
    };
    for (const Case& c : {Case{"bars", true}, Case{"splines", false}}) {
        const Rows rows = monthsOfDays(60);
        const std::vector<SeriesRef> series = labelledPair(c.bars, rows, rows);
        auto x = std::make_shared<CategoryAxis>();
        auto y = std::make_shared<NumericAxis>();
        auto zoom = std::make_shared<ZoomPanBehavior>();
        auto tooltip = std::make_shared<TooltipBehavior>();
        tooltip->enable = true;
        // Each call makes a new chart widget around the same axes, behaviours and series. The zoom
        // is kept on the axis objects, so the second widget starts at the zoom the wheel left,
        // which makes the two pictures comparable.
        const auto root = [&] {
            return themed(
                kit::make<KuCartesianChart>({.legend = std::make_shared<Legend>(LegendProps{.isVisible = true}),
                                             .primaryXAxis = x,
                                             .primaryYAxis = y,
                                             .tooltipBehavior = tooltip,
                                             .zoomPanBehavior = zoom,
                                             .series = series}));
        };
        kit::OffscreenHost host({480, 360});
        host.setRoot(root());
        host.pumpAndSettle();
        KuCartesianChartState& state = *chartState(host);
        // A handle to the list, not a copy of its points, so the comparisons below ask whether it
        // is the same list. Equal data processed again counts as different.
        const auto points = state.seriesRenderers[0]->dataPoints;
        const kit::Rect plot = state.chart().chartAxis->seriesClipRect;
        // Three steps at different places, each starting from the range the one before left. The
        // pointer lies on the diagonal from the plot's lower left to its upper right.
        for (double at : {0.3, 0.7, 0.5}) {
            kit::PointerEvent e{.type = kit::PointerEventType::scroll, .scrollDelta = {0, -120}};
            state.chart().zoomPanBehavior()->performMouseWheelZooming(e, plot.left + at * plot.width(),
                                                                      plot.top + (1 - at) * plot.height());
            host.pumpAndSettle();
        }
        EXPECT_EQ(state.seriesRenderers[0]->dataPoints, points) << c.name << ": the points stand";
        // Without a real zoom the pictures below would match and prove nothing about the step.
        EXPECT_LT(x->zoomFactor, 1) << c.name;
        const QImage stepped = host.image().copy();
        host.setRoot(root());
        host.pumpAndSettle();
        EXPECT_NE(state.seriesRenderers[0]->dataPoints, points) << c.name << ": a new widget processes its data";
        EXPECT_TRUE(host.image() == stepped) << c.name << ": drawn as a whole layout at the same zoom draws it";
        stepped.save(screenshotPath(QStringLiteral("zoom_step_%1.png").arg(QString::fromLatin1(c.name))));
    }
}

// A legend toggle keeps the points the data gave and gathers the extremes and category texts of the series left
// visible: the picture is the one a whole new layout with the same series hidden draws, and toggling back draws
// the first picture again.
TEST(LegendToggle, keepsThePointsAndDrawsWhatAWholeLayoutDraws) {
    struct Case {
        const char* name;
        bool bars;
        size_t hidden;
        // A half-open range of day numbers. The first series has d0 to d7, so 4 to 14 shares d4 to
        // d7 and adds d8 to d13, while 2 to 6 and 0 to 8 add no category.
        int secondFrom, secondTo; // the second series' categories
    };
    // The series share some categories only, or the second has the first's only, and their values differ, so the
    // categories or the value range change with a series hidden.
    const Case cases[] = {{"bars, first hidden", true, 0, 4, 14},
                          {"bars, second hidden", true, 1, 4, 14},
                          {"bars, second over the first's categories hidden", true, 1, 2, 6},
                          {"splines, first hidden", false, 0, 4, 14},
                          {"splines, second hidden", false, 1, 4, 14},
                          {"splines, second over the first's categories hidden", false, 1, 0, 8}};
    const Rows first = monthsOfDays(8);
    for (const Case& c : cases) {
        Rows second;
        // The values lie between 40 and 50, above the first series' largest of 19, so hiding
        // either series changes the value range even where the categories stay.
        for (int i = c.secondFrom; i < c.secondTo; ++i)
            second.push_back({ChartValue(QStringLiteral("d%1").arg(i)), ChartValue(double(40 + (i * 7) % 11))});
        const std::vector<SeriesRef> series = labelledPair(c.bars, first, second);
        auto x = std::make_shared<CategoryAxis>();
        auto y = std::make_shared<NumericAxis>();
        const auto root = [&] {
            return themed(
                kit::make<KuCartesianChart>({.legend = std::make_shared<Legend>(LegendProps{.isVisible = true}),
                                             .primaryXAxis = x,
                                             .primaryYAxis = y,
                                             .series = series}));
        };
        kit::OffscreenHost host({480, 360});
        host.setRoot(root());
        host.pumpAndSettle();
        const QImage before = host.image().copy();
        KuCartesianChartState& state = *chartState(host);
        // Renderer 0 is watched in every case, so where it is the one hidden, the test also asks
        // that a hidden series holds on to its points.
        const auto points = state.seriesRenderers[0]->dataPoints;
        state.chart().toggleLegendItem(c.hidden);
        host.pumpAndSettle();
        EXPECT_EQ(state.seriesRenderers[0]->dataPoints, points) << c.name << ": the points stand";
        EXPECT_EQ(state.seriesRenderers[c.hidden]->visible, false) << c.name;
        const QImage toggled = host.image().copy();
        EXPECT_FALSE(toggled == before) << c.name;
        host.setRoot(root());
        host.pumpAndSettle();
        EXPECT_NE(state.seriesRenderers[0]->dataPoints, points) << c.name << ": a new widget processes its data";
        EXPECT_TRUE(host.image() == toggled) << c.name << ": drawn as a whole layout with the series hidden draws it";
        toggled.save(screenshotPath(QStringLiteral("legend_toggle_%1_%2.png").arg(c.hidden).arg(c.secondFrom)));
        const auto kept = state.seriesRenderers[0]->dataPoints;
        state.chart().toggleLegendItem(c.hidden);
        host.pumpAndSettle();
        EXPECT_EQ(state.seriesRenderers[0]->dataPoints, kept) << c.name;
        EXPECT_TRUE(host.image() == before) << c.name << ": toggled back, the first picture";
    }
}

// A toggle that leaves a shown series' axes, plot and theme as they were keeps its picture and placement; one that
// changes any of them paints it again. Either way the picture and the points' places are those of a whole new
// layout with the same series hidden.
TEST(LegendToggle, keepsAPictureOnlyWhereItsLookStands) {
    enum class Change { none, size, theme };
    struct Case {
        const char* name;
        bool bars;
        size_t hidden;
        // With 0 both series have equal values, and hiding one leaves the range as it was. With 30
        // the second runs from 30 to 52, so hiding it drops the largest value from 52 to 22.
        double secondLift; // added to the second series' values
        Change change;
        bool kept;
    };
    const Case cases[] = {{"splines, second hidden, ranges stand", false, 1, 0, Change::none, true},
                          {"splines, first hidden, ranges stand", false, 0, 0, Change::none, true},
                          {"splines, the value range narrows", false, 1, 30, Change::none, false},
                          {"splines, the size changes too", false, 1, 0, Change::size, false},
                          {"splines, the theme changes too", false, 1, 0, Change::theme, false},
                          {"bars, which grow from the bars before", true, 1, 0, Change::none, false}};
    const Rows first = monthsOfDays(40);
    for (const Case& c : cases) {
        Rows second;
        for (int i = 0; i < 40; ++i)
            second.push_back({first[size_t(i)].x, ChartValue(double((i * 37) % 23) + c.secondLift)});
        const std::vector<SeriesRef> series = labelledPair(c.bars, first, second);
        auto x = std::make_shared<CategoryAxis>();
        auto y = std::make_shared<NumericAxis>();
        auto trackball = std::make_shared<TrackballBehavior>();
        trackball->enable = true;
        const auto chartOf = [&] {
            return kit::make<KuCartesianChart>({.legend = std::make_shared<Legend>(LegendProps{.isVisible = true}),
                                                .primaryXAxis = x,
                                                .primaryYAxis = y,
                                                .trackballBehavior = trackball,
                                                .series = series});
        };
        const bool dark = c.change == Change::theme;
        const kit::Size size = c.change == Change::size ? kit::Size{440, 330} : kit::Size{480, 360};
        kit::OffscreenHost host({480, 360});
        const kit::WidgetRef chart = chartOf();
        host.setRoot(themed(chart));
        host.pumpAndSettle();
        KuCartesianChartState& state = *chartState(host);
        const size_t shown = 1 - c.hidden;
        state.chart().toggleLegendItem(c.hidden);
        // The size or theme change comes before the pump, so it falls into the same frame as the
        // toggle and the decision to keep the picture has to take account of both.
        if (c.change == Change::size) host.setSize(size);
        // The same chart widget goes under the dark theme. A new one would process its data again
        // and mask what the theme alone does.
        if (dark) host.setRoot(themed(chart, true));
        // One frame only: keepsPicture is read for the frame that handled the toggle, before
        // settling can run more of them.
        host.pump();
        EXPECT_EQ(state.seriesRenderers[shown]->keepsPicture, c.kept) << c.name;
        host.pumpAndSettle();
        const QImage toggled = host.image().copy();
        // Copied out by value now, as the new widget below brings its own list of points.
        std::vector<std::optional<ChartLocation>> places;
        for (const CartesianChartPoint& p : *state.seriesRenderers[shown]->dataPoints)
            places.push_back(p.location);
        host.setRoot(themed(chartOf(), dark));
        host.pumpAndSettle();
        EXPECT_TRUE(host.image() == toggled) << c.name << ": drawn as a whole layout with the series hidden draws it";
        const PointList& fresh = *state.seriesRenderers[shown]->dataPoints;
        ASSERT_EQ(fresh.size(), places.size()) << c.name;
        for (size_t i = 0; i < fresh.size(); ++i)
            EXPECT_TRUE(fresh[i].location == places[i]) << c.name << " point " << i;
    }
}

// A spline's control points stand from paint to paint while its point values do: a zoom step keeps them, new data
// finds them afresh, a series hidden has none and shown again finds its own again, and the picture is the one a new
// chart of the same data draws.
TEST(SplineControlPoints, standWhileThePointValuesDo) {
    enum class Step { zoom, newData, hideAndShow };
    struct Case {
        const char* name;
        Step step;
        bool same; // as before the step
    };
    const Case cases[] = {{"a zoom step", Step::zoom, true},
                          {"new data of as many points", Step::newData, false},
                          {"a series hidden and shown again", Step::hideAndShow, true}};
    for (const Case& c : cases) {
        auto x = std::make_shared<CategoryAxis>();
        auto y = std::make_shared<NumericAxis>();
        auto zoom = std::make_shared<ZoomPanBehavior>();
        const auto root = [&](const Rows& rows) {
            return themed(
                kit::make<KuCartesianChart>({.legend = std::make_shared<Legend>(LegendProps{.isVisible = true}),
                                             .primaryXAxis = x,
                                             .primaryYAxis = y,
                                             .zoomPanBehavior = zoom,
                                             .series = labelledPair(false, rows, rows)}));
        };
        Rows rows = monthsOfDays(30);
        kit::OffscreenHost host({480, 360});
        host.setRoot(root(rows));
        host.pumpAndSettle();
        KuCartesianChartState& state = *chartState(host);
        const auto before = state.seriesRenderers[0]->segmentControlPoints;
        // One entry for each segment between neighbouring points, so 30 rows give 29.
        ASSERT_EQ(before.size(), rows.size() - 1) << c.name;
        if (c.step == Step::zoom) {
            const kit::Rect plot = state.chart().chartAxis->seriesClipRect;
            kit::PointerEvent e{.type = kit::PointerEventType::scroll, .scrollDelta = {0, -120}};
            state.chart().zoomPanBehavior()->performMouseWheelZooming(e, plot.center().dx, plot.center().dy);
        } else if (c.step == Step::newData) {
            // The count and the categories stay and only the values change: row 1 goes from 14 to
            // 11. A cache checked by the number of points alone would fail here.
            for (int i = 0; i < 30; ++i)
                rows[size_t(i)].y = ChartValue(double((i * 11) % 23));
            host.setRoot(root(rows));
        } else {
            state.chart().toggleLegendItem(0);
            // The hidden state needs its own frames; with both toggles before one settle, the
            // empty list could not be observed.
            host.pumpAndSettle();
            EXPECT_TRUE(state.seriesRenderers[0]->segmentControlPoints.empty()) << c.name << ": hidden, none";
            state.chart().toggleLegendItem(0);
        }
        host.pumpAndSettle();
        CartesianSeriesRenderer& r = *state.seriesRenderers[0];
        EXPECT_EQ(r.segmentControlPoints == before, c.same) << c.name;
        const auto cached = r.segmentControlPoints;
        // Dropping the version makes the next call work the control points out again, so the
        // comparison shows whether the kept ones still fit the point values.
        r.controlPointsVersion.reset();
        calculateSplineAreaControlPoints(r);
        EXPECT_TRUE(r.segmentControlPoints == cached) << c.name << ": those found afresh";
        // The picture after a zoom step is compared in the ZoomPan test above. For new data, rows
        // already holds the changed values, so the second host draws the same data as the first.
        if (c.step != Step::zoom) {
            kit::OffscreenHost fresh({480, 360});
            fresh.setRoot(root(rows));
            fresh.pumpAndSettle();
            EXPECT_TRUE(fresh.image() == host.image()) << c.name << ": drawn as a new chart draws";
        }
    }
}
