/*
 * Sends simulated pointer, hover and wheel input to a chart in an offscreen host and checks which
 * behaviour calls come out, then checks the regions and locations that points are given.
 * Interactive ties one chart to logging versions of the trackball, tooltip and zoom behaviours,
 * which share one CallLog, so the order of calls can be compared across them. A test sets the
 * behaviours' flags, calls show to build the chart and empty the log, and only then sends input.
 * The PointRegions tests use plain charts and read the renderers directly.
 */
#include "ChartFixture.h"

#include <gtest/gtest.h>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

struct CallLog {
    std::vector<QString> calls;
    void add(const QString& call) { calls.push_back(call); }
    int count(const QString& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
};

// Logs in place of the real work. The base is not called, so a change of state that a test sees
// does not come from the base's show or hide.
class LoggingTrackball : public TrackballBehavior {
public:
    explicit LoggingTrackball(CallLog& log)
        : log_(log) {}
    void show(double, double) override { log_.add(u"show"_s); }
    void hide() override { log_.add(u"hide"_s); }

private:
    CallLog& log_;
};

class LoggingTooltip : public TooltipBehavior {
public:
    explicit LoggingTooltip(CallLog& log)
        : log_(log) {}
    void showByPixel(double x, double y) override {
        // The flag is read before the base is called, because the base clears it; afterwards the
        // two kinds of call could not be told apart.
        log_.add(userInteraction ? u"tooltip interactive"_s : u"tooltip"_s);
        // Relative to the plot area, not the view: a release at view (60, 70) arrives as (50, 60).
        at = {x, y};
        TooltipBehavior::showByPixel(x, y);
    }
    void onExit() override { log_.add(u"tooltip exit"_s); }
    kit::Offset at{};

private:
    CallLog& log_;
};

class LoggingZoom : public ZoomPanBehavior {
public:
    explicit LoggingZoom(CallLog& log)
        : log_(log) {}
    void performMouseWheelZooming(const kit::PointerEvent&, double, double) override { log_.add(u"wheel"_s); }
    void performPinchZooming(const std::vector<kit::PointerEvent>& start,
                             const std::vector<kit::PointerEvent>& move) override {
        log_.add(u"pinch"_s);
        // Set by hand since the base is not called, so that pinchBookkeeping can see it cleared
        // when a finger lifts.
        pinchZooming = true;
        // Copies, because the state empties its own event lists when the pinch ends.
        lastStart = start;
        lastMove = move;
    }
    void doPan(double, double) override { log_.add(u"pan"_s); }
    std::vector<kit::PointerEvent> lastStart, lastMove;

private:
    CallLog& log_;
};

struct Interactive {
    // Declared first, so it is built before the behaviours that keep a reference to it and
    // destroyed after them.
    CallLog log;
    std::shared_ptr<LoggingTrackball> trackball = std::make_shared<LoggingTrackball>(log);
    std::shared_ptr<LoggingTooltip> tooltip = std::make_shared<LoggingTooltip>(log);
    std::shared_ptr<LoggingZoom> zoom = std::make_shared<LoggingZoom>(log);
    kit::OffscreenHost host{{420, 320}};

    void show(std::vector<SeriesRef> series = {bars(threeMonths())}) {
        host.setRoot(kit::make<KuCartesianChart>({.tooltipBehavior = tooltip,
                                                  .trackballBehavior = trackball,
                                                  .zoomPanBehavior = zoom,
                                                  .series = std::move(series)}));
        host.pumpAndSettle();
        // Calls made while the chart was built and settled are dropped, so the log a test reads
        // starts with its own input.
        log.calls.clear();
    }
    KuCartesianChartState& state() { return *chartState(host); }
    // A point of the plot area in view coordinates (the frame's margin is 10).
    static kit::Offset at(double x, double y) { return {x + 10, y + 10}; }
    // Needs show to have run, as the clip is a result of layout.
    kit::Offset plotCentre() {
        const kit::Rect& clip = chartWidget(state()).chartAxis->seriesClipRect;
        return at(clip.center().dx, clip.center().dy);
    }
};

TEST(PointerDispatch, trackballByActivationMode) {
    struct Case {
        ActivationMode mode;
        bool panning;
        // The complete logs expected, order included. In single-tap mode the press shows and the
        // release hides; in long-press mode a short tap logs only the hide; in double-tap mode a
        // single press logs nothing unless panning is on, which brings a hide.
        std::vector<QString> tap, longPress;
        bool dragHides;
    } cases[] = {
        {ActivationMode::singleTap, false, {u"show"_s, u"hide"_s}, {u"show"_s, u"hide"_s}, true},
        {ActivationMode::longPress, false, {u"hide"_s}, {u"show"_s, u"hide"_s}, true},
        {ActivationMode::doubleTap, false, {}, {}, false},
        {ActivationMode::doubleTap, true, {u"hide"_s}, {u"hide"_s}, true},
        {ActivationMode::singleTap, true, {u"show"_s, u"hide"_s}, {u"show"_s, u"hide"_s}, true},
    };
    for (const Case& c : cases) {
        const std::string name = enumValueName(c.mode).toStdString() + (c.panning ? " panning" : "");
        Interactive chart;
        chart.trackball->enable = true;
        chart.trackball->activationMode = c.mode;
        chart.zoom->enablePanning = c.panning;
        chart.show();
        const kit::Offset centre = chart.plotCentre();

        chart.host.pointerDown(centre);
        chart.host.pointerUp();
        // Two taps 50 ms apart count as a double tap, so 400 ms pass here to keep the next press
        // from pairing with this one.
        chart.host.pump(std::chrono::milliseconds(400));
        EXPECT_EQ(chart.log.calls, c.tap) << name << ": tap";

        chart.log.calls.clear();
        chart.host.pointerDown(centre);
        chart.host.pump(std::chrono::milliseconds(600));
        chart.host.pointerUp();
        EXPECT_EQ(chart.log.calls, c.longPress) << name << ": long press";
        // The logging hide does not touch this flag, so the code around the call has to reset it.
        EXPECT_FALSE(chart.trackball->longPressActivated) << name << ": cleared by the hide";

        chart.log.calls.clear();
        chart.host.pointerDown(centre);
        chart.host.pointerMove(centre + kit::Offset{60, 0});
        chart.host.pointerMove(centre + kit::Offset{80, 0});
        // Taken before the release, so it covers the press and the two moves: a single show means
        // the trackball stayed where it was, more mean that it followed.
        const int shows = chart.log.count(u"show"_s);
        chart.host.pointerUp();
        chart.host.pump(std::chrono::milliseconds(400));
        // A drag shows the trackball at pointer down in single-tap mode and follows only without panning.
        if (c.mode == ActivationMode::singleTap) {
            EXPECT_EQ(shows > 1, !c.panning) << name << ": drag follows";
        } else {
            EXPECT_EQ(chart.log.count(u"show"_s), 0) << name;
        }
        EXPECT_EQ(chart.log.count(u"hide"_s) > 0, c.dragHides) << name;
    }
}

TEST(PointerDispatch, doubleTapShowsAndStartsTheHide) {
    Interactive chart;
    chart.trackball->enable = true;
    chart.trackball->activationMode = ActivationMode::doubleTap;
    chart.show();
    chart.host.tap(chart.plotCentre());
    chart.host.pump(std::chrono::milliseconds(50));
    chart.host.tap(chart.plotCentre());
    chart.host.pump(std::chrono::milliseconds(400));
    // One show and one hide for two taps: the first tap has to stay without effect by itself.
    EXPECT_EQ(chart.log.calls, (std::vector<QString>{u"show"_s, u"hide"_s}));
    EXPECT_FALSE(chart.state().enableDoubleTap);
}

TEST(PointerDispatch, shouldAlwaysShowKeepsTheTrackball) {
    Interactive chart;
    chart.trackball->enable = true;
    chart.trackball->activationMode = ActivationMode::singleTap;
    chart.trackball->shouldAlwaysShow = true;
    chart.show();
    chart.host.tap(chart.plotCentre());
    EXPECT_EQ(chart.log.count(u"hide"_s), 0);
}

TEST(PointerDispatch, tooltipAtTheReleaseAndOnHover) {
    Interactive chart;
    chart.tooltip->enable = true;
    chart.trackball->enable = true;
    chart.show();
    chart.host.pointerDown(Interactive::at(50, 60));
    chart.host.pointerUp();
    ASSERT_EQ(chart.log.count(u"tooltip interactive"_s), 1);
    EXPECT_EQ(chart.tooltip->at, (kit::Offset{50, 60}));
    EXPECT_FALSE(chart.tooltip->userInteraction) << "cleared by the tooltip";

    chart.log.calls.clear();
    chart.host.hover(Interactive::at(70, 80));
    EXPECT_TRUE(chart.tooltip->mouseHovering);
    EXPECT_EQ(chart.log.count(u"tooltip interactive"_s), 1);
    EXPECT_EQ(chart.log.count(u"show"_s), 1) << "the trackball follows the mouse";
    // (415, 315) is inside the 420 by 320 host but in the margin beside the plot; (-5, -5) is
    // outside the host. The two moves together must give one exit, not one each.
    chart.host.hover({415, 315});
    chart.host.hover({-5, -5});
    EXPECT_EQ(chart.log.count(u"tooltip exit"_s), 1);
    EXPECT_FALSE(chart.tooltip->mouseHovering);
}

TEST(PointerDispatch, pinchBookkeeping) {
    Interactive chart;
    chart.zoom->enablePinching = true;
    chart.show();
    KuCartesianChartState& s = chart.state();
    const kit::Offset c = chart.plotCentre();
    chart.host.pointerDown(c - kit::Offset{40, 0}, 1);
    chart.host.pointerMove(c - kit::Offset{50, 0}, 1);
    EXPECT_FALSE(chart.zoom->isPinching) << "one finger never pinches";
    chart.host.pointerDown(c + kit::Offset{40, 0}, 2);
    EXPECT_EQ(s.touchStartEvents.size(), 2u);
    // Finger 1 has moved but finger 2 has only a start event, so the gesture already counts as a
    // pinch while no zoom call is made.
    chart.host.pointerMove(c - kit::Offset{60, 0}, 1);
    EXPECT_TRUE(chart.zoom->isPinching);
    EXPECT_EQ(chart.log.count(u"pinch"_s), 0) << "until both fingers moved";
    chart.host.pointerMove(c + kit::Offset{60, 0}, 2);
    chart.host.pointerMove(c - kit::Offset{70, 0}, 1);
    EXPECT_EQ(chart.log.count(u"pinch"_s), 2);
    ASSERT_EQ(chart.zoom->lastMove.size(), 2u);
    // A later move takes the place of the same finger's earlier one, so the list stays at two
    // entries, with finger 1 now 70 px left of the centre.
    EXPECT_EQ(chart.zoom->lastMove[0].position, (c - kit::Offset{70, 0})) << "each finger's latest move";
    // Put in by hand because the logging zoom records no ranges; without an entry the check for an
    // empty list would prove nothing.
    s.zoomAxisRanges.push_back({VisibleRange(Num(0), Num(1)), VisibleRange(Num(0), Num(1))});
    // Finger 2 is still down here, yet the whole pinch state has to be gone.
    chart.host.pointerUp(1);
    EXPECT_TRUE(s.zoomAxisRanges.empty()) << "the first finger lifted ends the pinch";
    EXPECT_TRUE(s.touchStartEvents.empty());
    EXPECT_TRUE(s.touchMoveEvents.empty());
    EXPECT_FALSE(chart.zoom->isPinching);
    EXPECT_FALSE(chart.zoom->pinchZooming);
    chart.host.pointerUp(2);
}

// The plot counts as half open: a wheel turn exactly on the left edge zooms, one on the right or
// bottom edge does not.
TEST(PointerDispatch, wheelOnlyInsideThePlot) {
    struct Case {
        const char* name;
        bool enabled;
        // A dx of -1 stands for the right edge and a negative dy for the bottom edge; other
        // negative dx values count from the left edge, so -10 lands on the axis.
        int dx, dy; // from the clip's left and top
        bool zooms;
    } cases[] = {
        {"inside", true, 5, 5, true},        {"left edge", true, 0, 5, true},        {"right edge", true, -1, 5, false},
        {"bottom edge", true, 5, -1, false}, {"over the axis", true, -10, 5, false}, {"disabled", false, 5, 5, false},
    };
    for (const Case& c : cases) {
        Interactive chart;
        chart.zoom->enableMouseWheelZooming = c.enabled;
        chart.show({spline(threeMonths())});
        const kit::Rect& clip = chartWidget(chart.state()).chartAxis->seriesClipRect;
        const double x = c.dx >= 0 ? clip.left + c.dx : (c.dx == -1 ? clip.right : clip.left + c.dx);
        const double y = c.dy >= 0 ? clip.top + c.dy : clip.bottom;
        chart.host.scroll(Interactive::at(x, y), {0, -20});
        EXPECT_EQ(chart.log.count(u"wheel"_s), c.zooms ? 1 : 0) << c.name;
    }
}

TEST(PointerDispatch, panningMovesTheWindow) {
    Interactive chart;
    chart.zoom->enablePanning = true;
    chart.show();
    chart.host.drag(chart.plotCentre(), {100, 0}, 5);
    EXPECT_GE(chart.log.count(u"pan"_s), 1);
    // Both are reset by the release, so a later drag does not start from an old position.
    EXPECT_FALSE(chart.zoom->isPanning);
    EXPECT_FALSE(chart.zoom->previousPanPosition.has_value());
}

TEST(PointerDispatch, findSeriesOnBars) {
    Interactive chart;
    chart.show({bars(threeMonths()), bars(threeMonths(1, 1, 1))});
    const KuCartesianChart& c = chartWidget(chart.state());
    auto first = c.chartSeries->visibleSeriesRenderers[0];
    auto second = c.chartSeries->visibleSeriesRenderers[1];
    // The two series' bars lie side by side within a category, so a point inside this bar misses
    // the other series.
    const kit::Rect bar = *first->dataPoints->at(1).region;
    chart.host.pointerDown(Interactive::at(bar.left + 2, bar.center().dy));
    chart.host.pointerUp();
    EXPECT_FALSE(first->outsideRegions) << "a bar of the first series was hit";
    EXPECT_TRUE(second->outsideRegions) << "the series on top was tested first and missed";
    const kit::Rect& clip = c.chartAxis->seriesClipRect;
    chart.host.pointerDown(Interactive::at(clip.right - 2, clip.top + 2));
    chart.host.pointerUp();
    EXPECT_TRUE(first->outsideRegions) << "empty plot space";
}

TEST(PointRegions, splineSquareAndControlPoints) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({spline(threeMonths())}));
    host.pumpAndSettle();
    const auto& points = *chartWidget(*chartState(host)).chartSeries->visibleSeriesRenderers[0]->dataPoints;
    for (const CartesianChartPoint& p : points) {
        ASSERT_TRUE(p.region && p.location);
        // A square of 16 centred on the point: a location of (100, 50) gives a left of 92 and a
        // top of 42.
        EXPECT_EQ(*p.region, kit::Rect::fromLTWH(p.location->x - 8, p.location->y - 8, 16, 16));
    }
    EXPECT_FALSE(points.back().startControlLocation.has_value()) << "the last point starts no piece";
}

TEST(PointRegions, barLocationsAndBase) {
    struct Case {
        const char* name;
        Rows rows;
        NumericAxisProps y;
        // Tells which end of the bar the location sits on, the one away from the base. A negative
        // value and an inversed axis each turn it round, and both together cancel out.
        bool rightEdge; // of the second bar
        // The value the bar starts from, set only in rows that check it. It is 0 unless the axis
        // leaves 0 out: with a range of 10 to 80 the bar starts at 10.
        std::optional<double> base;
    } cases[] = {
        {"positive", threeMonths(3, 7, 5), {}, true, 0},
        {"negative", threeMonths(3, -7, 5), {}, false, std::nullopt},
        {"positive inversed", threeMonths(3, 7, 5), {.isInversed = true}, false, std::nullopt},
        {"negative inversed", threeMonths(3, -7, 5), {.isInversed = true}, true, std::nullopt},
        {"range above zero", threeMonths(30, 70, 50), {.maximum = 80, .minimum = 10}, true, 10},
    };
    for (const Case& c : cases) {
        kit::OffscreenHost host({420, 320});
        host.setRoot(kit::make<KuCartesianChart>(
            {.primaryYAxis = std::make_shared<NumericAxis>(c.y), .series = {bars(c.rows)}}));
        host.pumpAndSettle();
        const KuCartesianChart& w = chartWidget(*chartState(host));
        const auto& renderer = *w.chartSeries->visibleSeriesRenderers[0];
        const CartesianChartPoint& p = renderer.dataPoints->at(1);
        ASSERT_TRUE(p.region && p.location) << c.name;
        EXPECT_DOUBLE_EQ(p.location->x, c.rightEdge ? p.region->right : p.region->left) << c.name;
        EXPECT_DOUBLE_EQ(p.location->y, p.region->center().dy) << c.name;
        if (c.base) {
            // Only the x of this point is compared, the direction a bar's value runs in, so the
            // category 0 given here does not matter.
            const ChartLocation base = calculatePoint(Num(0), Num(*c.base), renderer.xAxis.get(), renderer.yAxis.get(),
                                                      true, w.chartAxis->seriesClipRect);
            EXPECT_NEAR(p.region->left, base.x, 0.01) << c.name << ": bars start at the base";
        }
    }
}

TEST(PointRegions, sideBySide) {
    struct Case {
        const char* name;
        std::vector<SeriesRef> series;
        // In category steps around the category's index. One series takes 0.7 of a step; two share
        // it, 0.35 each; a spacing of 0.2 leaves 0.7 * 0.8 = 0.56, so 0.28 to each side.
        double from, to;
    } cases[] = {
        {"one series", {bars(threeMonths())}, -0.35, 0.35},
        {"first of two", {bars(threeMonths()), bars(threeMonths())}, -0.35, 0},
        {"spacing", {makeSeries<BarSeries>({.data = rowsData(threeMonths()), .spacing = 0.2})}, -0.28, 0.28},
    };
    for (const Case& c : cases) {
        kit::OffscreenHost host({420, 320});
        host.setRoot(chart(c.series));
        const KuCartesianChart& w = chartWidget(*chartState(host));
        auto& r = static_cast<BarSeriesRenderer&>(*w.chartSeries->visibleSeriesRenderers[0]);
        const VisibleRange side = calculateSideBySideInfo(r, w);
        EXPECT_NEAR(side.minimum.toDouble(), c.from, 1e-9) << c.name;
        EXPECT_NEAR(side.maximum.toDouble(), c.to, 1e-9) << c.name;
    }
}

TEST(PointRegions, tooltipEntries) {
    auto tooltip = std::make_shared<TooltipBehavior>();
    tooltip->enable = true;
    kit::OffscreenHost host({420, 320});
    host.setRoot(kit::make<KuCartesianChart>(
        {.tooltipBehavior = tooltip,
         .series = {spline({{u"Sun"_s, 1}}), spline({{u"Mon"_s, 25}, {u"Tue"_s, 25.5}, {u"Wed"_s, ChartValue()}})}}));
    host.pumpAndSettle();
    // The second series. Its categories follow the first one's Sun on the shared axis, yet its
    // entries are counted from its own first point.
    const auto& r = *chartWidget(*chartState(host)).chartSeries->visibleSeriesRenderers[1];
    ASSERT_TRUE(r.regions.has_value());
    ASSERT_EQ(r.regions->size(), 2u) << "the gap point has no entry";
    const TooltipRegion& mon = r.regions->at(0);
    EXPECT_EQ(mon.xText, u"Mon"_s);
    EXPECT_EQ(mon.yText, u"25"_s);
    // A series without a name is called by its index, counted from 0.
    EXPECT_EQ(mon.seriesName, u"series 1"_s);
    EXPECT_EQ(mon.last, u"false"_s);
    EXPECT_EQ(mon.anchor, mon.region.center());
    EXPECT_EQ(r.regions->at(1).yText, u"25.5"_s);
}

} // namespace
