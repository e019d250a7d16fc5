/*
 * Taps bars and spline segments of charts rendered offscreen and checks what selection does to the
 * segments' paints, to the list of selected segments and to the repaint counter. SelectChart
 * builds a chart with one series and lets it settle, after which the tests read segment geometry,
 * tap at it and read the paints again. Selection state lives in the chart, so successive taps in
 * one test build on each other. The last test checks the line-crossing helper without a chart.
 */
#include "ChartFixture.h"

#include "charts/chart/chart_segment/ChartSegment.h"

#include <gtest/gtest.h>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

// The settings object is shared with the series, so a test can read from it what the chart has put
// there, such as selectionRenderer.
struct SelectChart {
    kit::OffscreenHost host{{420, 320}};
    std::shared_ptr<SelectionSettings> selection = std::make_shared<SelectionSettings>();

    SelectChart(bool enable, bool splineSeries = false) {
        selection->enable = enable;
        const SeriesData data = rowsData(threeMonths(3, 7, 5));
        SeriesRef series = splineSeries ? makeSeries<SplineSeries>({.data = data, .selectionSettings = selection})
                                        : makeSeries<BarSeries>({.data = data, .selectionSettings = selection});
        host.setRoot(themed(kit::make<KuCartesianChart>({.primaryXAxis = std::make_shared<CategoryAxis>(),
                                                         .primaryYAxis = std::make_shared<NumericAxis>(),
                                                         .series = {series}})));
        // Segments and their shapes are read straight after construction, so layout and any
        // animation must be finished here.
        host.pumpAndSettle();
    }
    KuCartesianChartState& state() { return *chartState(host); }
    CartesianSeriesRenderer& renderer() { return *state().chart().chartSeries->visibleSeriesRenderers.at(0); }
    // Segment geometry is offset by 10 px in both directions from the host's coordinates: a bar
    // centre at (100, 80) has to be tapped at (110, 90). The 350 ms pump lets the tap take effect
    // before the caller looks at the result.
    void tapLocal(kit::Offset local) {
        host.tap(local + kit::Offset{10, 10});
        host.pump(std::chrono::milliseconds(350));
    }
    kit::Offset barCentre(size_t i) { return renderer().segments.at(i)->shapeRect->rect.center(); }
    // A segment without a fill paint gives -1, which no real alpha from 0 to 255 can equal, so the
    // comparison fails instead of dereferencing null.
    std::vector<int> alphas() {
        std::vector<int> out;
        for (const auto& s : renderer().segments)
            out.push_back(s->fillPaint ? s->fillPaint->color.alpha() : -1);
        return out;
    }
};

TEST(Selection, barTapsFadeTheOthers) {
    SelectChart c(true);
    struct Step {
        size_t bar;
        std::vector<int> alphas;
    };
    // The steps run on one chart. Tapping bar 1 selects it, tapping it again clears the selection,
    // a third tap selects it anew, and tapping bar 2 moves the selection there. The faded alpha is
    // half of 255, 127.5, rounded to 128.
    const Step steps[] = {{1, {128, 255, 128}}, {1, {255, 255, 255}}, {1, {128, 255, 128}}, {2, {128, 128, 255}}};
    for (const Step& s : steps) {
        // Read afresh before each tap, so that every step has to raise the counter by itself.
        const int repaints = c.state().seriesRepaintNotifier->value();
        c.tapLocal(c.barCentre(s.bar));
        EXPECT_EQ(c.alphas(), s.alphas) << "tap on bar " << s.bar;
        EXPECT_GT(c.state().seriesRepaintNotifier->value(), repaints) << "each change repaints";
    }
    for (const auto& segment : c.renderer().segments)
        EXPECT_EQ(segment->strokePaint->color.alpha(), 0) << "no visible border while selected";
    EXPECT_EQ(c.selection->unselectedOpacity, 0.5);
}

// With selection disabled a tap must change neither a colour nor the repaint counter.
TEST(Selection, offLeavesColours) {
    SelectChart c(false);
    const int repaints = c.state().seriesRepaintNotifier->value();
    c.tapLocal(c.barCentre(1));
    EXPECT_EQ(c.alphas(), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(c.state().seriesRepaintNotifier->value(), repaints);
}

TEST(Selection, splineTapNearTheLine) {
    SelectChart c(true, true);
    CartesianSeriesRenderer& r = c.renderer();
    ASSERT_EQ(r.segments.size(), 2u);
    auto& s0 = dynamic_cast<SplineSegment&>(*r.segments[0]);
    // The middle of the straight line between the segment's end points stands in for a point on
    // the curve; the hit tolerance absorbs the difference.
    const kit::Offset mid{(s0.startX + s0.endX) / 2, (s0.startY + s0.endY) / 2};
    SelectionRenderer& sel = *c.selection->selectionRenderer;
    struct Case {
        const char* name;
        kit::Offset at;
        bool hits;
    };
    // The tolerance lies somewhere between 10 and 60 px; the cases do not pin down its exact
    // value.
    const Case cases[] = {
        {"on the line", mid, true},
        {"10 px off", mid + kit::Offset{0, 10}, true},
        {"far off", mid + kit::Offset{0, 60}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(sel.isSeriesContainsPoint(r, k.at), k.hits) << k.name;
    c.tapLocal(mid);
    const auto& sel0 = c.state().selectedSegments;
    ASSERT_EQ(sel0.size(), 1u);
    EXPECT_EQ(sel0.front()->segmentIndex, 0) << "a tap near the first point selects segment 0";
}

TEST(Selection, otherSeriesFadeToo) {
    kit::OffscreenHost host({420, 320});
    auto on = std::make_shared<SelectionSettings>();
    on->enable = true;
    auto off = std::make_shared<SelectionSettings>();
    host.setRoot(themed(kit::make<KuCartesianChart>(
        {.primaryXAxis = std::make_shared<CategoryAxis>(),
         .primaryYAxis = std::make_shared<NumericAxis>(),
         .series = {makeSeries<BarSeries>({.data = rowsData(threeMonths(3, 7, 5)), .selectionSettings = on}),
                    makeSeries<BarSeries>({.data = rowsData(threeMonths(2, 4, 6)), .selectionSettings = off})}})));
    host.pumpAndSettle();
    // Bound by reference, and the lambda below reads through it, so each call of alphas sees the
    // paints as they are after the latest tap.
    const auto& visible = chartState(host)->chart().chartSeries->visibleSeriesRenderers;
    const auto alphas = [&visible](size_t series) {
        std::vector<int> out;
        for (const auto& s : visible.at(series)->segments)
            out.push_back(s->fillPaint->color.alpha());
        return out;
    };
    host.tap(visible[0]->segments.at(1)->shapeRect->rect.center() + kit::Offset{10, 10});
    host.pump(std::chrono::milliseconds(350));
    EXPECT_EQ(alphas(0), (std::vector<int>{128, 255, 128}));
    EXPECT_EQ(alphas(1), (std::vector<int>{128, 128, 128})) << "a series with selection off fades with the rest";
    // Taken after the first tap, so only the repaint caused by the second one counts.
    const int repaints = chartState(host)->seriesRepaintNotifier->value();
    host.tap(visible[1]->segments.at(0)->shapeRect->rect.center() + kit::Offset{10, 10});
    host.pump(std::chrono::milliseconds(350));
    EXPECT_GT(chartState(host)->seriesRepaintNotifier->value(), repaints) << "the cleared selection is repainted";
    // A tap on a bar of that series selects nothing of it but ends the selection.
    EXPECT_EQ(alphas(1), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(alphas(0), (std::vector<int>{255, 255, 255}));
    EXPECT_TRUE(chartState(host)->selectedSegments.empty());
}

TEST(Selection, splineSegmentsBecomeHairlines) {
    SelectChart c(true, true);
    CartesianSeriesRenderer& r = c.renderer();
    // Colour and width are copied before the tap, because afterwards the segment's paints hold the
    // selection's values.
    const kit::Color own = r.segments.at(0)->strokePaint->color;
    const double ownWidth = r.segments.at(0)->strokePaint->strokeWidth;
    auto& s0 = dynamic_cast<SplineSegment&>(*r.segments[0]);
    const kit::Offset mid{(s0.startX + s0.endX) / 2, (s0.startY + s0.endY) / 2};
    c.tapLocal(mid);
    struct Want {
        int fillAlpha;
    };
    // Segment 0 is the tapped one and keeps full alpha; segment 1 fades.
    const Want wants[] = {{255}, {128}};
    for (size_t i = 0; i < 2; ++i) {
        const ChartSegment& s = *r.segments[i];
        EXPECT_EQ(s.fillPaint->color.alpha(), wants[i].fillAlpha) << "segment " << i;
        EXPECT_EQ(s.strokePaint->strokeWidth, 0) << "segment " << i;
        // Setting the alpha byte to FF on both sides limits the comparison to red, green and blue:
        // 0x80112233 and 0xFF112233 count as equal, so a faded stroke still passes.
        EXPECT_EQ(s.strokePaint->color.value | 0xFF000000u, own.value | 0xFF000000u)
            << "in the series colour, segment " << i;
    }
    // The same point again hits the selected segment and clears the selection.
    c.tapLocal(mid);
    EXPECT_TRUE(c.state().selectedSegments.empty());
    EXPECT_EQ(r.segments[1]->strokePaint->strokeWidth, ownWidth) << "the own paints come back";
}

TEST(Selection, lineCrossing) {
    struct Case {
        kit::Offset a, b, c, d;
        bool crosses;
    };
    // The first pair meets at (5, 5); the second runs parallel, 5 apart.
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {{0, 0}, {10, 0}, {0, 5}, {10, 5}, false},
        {{0, 0}, {10, 10}, {-5, -5}, {20, 20}, false}, // along the diagonal: collinear never crosses
    };
    for (const Case& k : cases)
        EXPECT_EQ(isLineIntersect(k.a, k.b, k.c, k.d), k.crosses);
}

} // namespace
