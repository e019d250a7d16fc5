/*
 * Checks the chart as a widget: its size and layout, redraws and legend toggles, the first
 * animation and the choice of theme. A test mounts a chart in an offscreen host and then reads the
 * chart state and the widget behind it. Setting the root again updates the mounted chart, so its
 * state carries over. In the redraw tests, values written into the state take effect through
 * redraw and a pumped frame, and the legend test also looks between the two.
 */
#include "ChartFixture.h"

#include "charts/chart/base/ContainerArea.h"
#include "kit/widgets/Text.h"

#include <gtest/gtest.h>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

// Finds the chart by key, since in some cases a wrapping widget is the root.
const kit::KeyRef kChart = kit::valueKey(u"chart"_s);

TEST(ChartFrame, unboundedSidesMeasure300) {
    struct Case {
        const char* name;
        // The 300 applies to each side by itself: a Row leaves only the width unbounded, so the
        // height still fills the host's 500 and the chart is 300 by 500.
        kit::WidgetRef (*wrap)(kit::WidgetRef);
        kit::Size expected;
    } cases[] = {
        {"both unbounded", [](kit::WidgetRef c) { return kit::make<kit::UnconstrainedBox>({.child = c}); }, {300, 300}},
        {"unbounded width", [](kit::WidgetRef c) { return kit::make<kit::Row>({.children = {c}}); }, {300, 500}},
        {"bounded", [](kit::WidgetRef c) { return c; }, {640, 500}},
    };
    for (const Case& c : cases) {
        kit::OffscreenHost host({640, 500});
        host.setRoot(c.wrap(chart({spline(threeMonths())}, {}, kChart)));
        EXPECT_EQ(host.sizeOf(kChart), c.expected) << c.name;
        EXPECT_TRUE(host.errors().empty()) << c.name;
    }
}

TEST(ChartFrame, titleRowTakesHeightOnlyWithText) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({spline(threeMonths())}));
    EXPECT_EQ(chartState(host)->chartContainerRect, kit::Rect::fromLTWH(0, 0, 400, 300)) << "margins of 10";
    // The same host gets the title, so only the title differs. It must cost more than 10 and less
    // than 60 of the 300 height, and none of the width.
    host.setRoot(chart({spline(threeMonths())}, u"Revenue"_s));
    const kit::Rect withTitle = chartState(host)->chartContainerRect;
    EXPECT_EQ(withTitle.width(), 400);
    EXPECT_LT(withTitle.height(), 290);
    EXPECT_GT(withTitle.height(), 240);
}

TEST(ChartFrame, automaticLegendPositionAndChartSize) {
    struct Case {
        kit::Size host;
        // A host at least as wide as high puts the legend on the right, a higher one at the
        // bottom. The chart loses the margins of 10 and another 5 on the legend's side: 420 - 20 -
        // 5 = 395.
        LegendPosition position;
        kit::Size chartSize;
    } cases[] = {
        {{420, 320}, LegendPosition::right, {395, 300}},
        {{320, 420}, LegendPosition::bottom, {300, 395}},
        {{320, 320}, LegendPosition::right, {295, 300}},
    };
    for (const Case& c : cases) {
        kit::OffscreenHost host(c.host);
        host.setRoot(chart({spline(threeMonths())}));
        const KuCartesianChart& w = chartWidget(*chartState(host));
        EXPECT_EQ(w.props.legend->effectivePosition, c.position) << c.host.width << "x" << c.host.height;
        EXPECT_EQ(w.chartLegend->chartSize, c.chartSize) << c.host.width << "x" << c.host.height;
    }
}

TEST(ChartFrame, squareMediaIsPortrait) {
    kit::OffscreenHost host({400, 400});
    host.setRoot(chart({spline(threeMonths())}));
    // A square counts as portrait here, though the automatic legend position treats it like a wide
    // chart.
    EXPECT_EQ(chartState(host)->deviceOrientation, kit::Orientation::portrait);
    host.setSize({500, 400});
    host.pump();
    EXPECT_EQ(chartState(host)->deviceOrientation, kit::Orientation::landscape);
    EXPECT_EQ(chartState(host)->oldDeviceOrientation, kit::Orientation::portrait);
}

TEST(ChartState, redrawFollowsTheZoomFactors) {
    kit::OffscreenHost host({400, 300});
    host.setRoot(chart({spline(threeMonths())}));
    KuCartesianChartState& s = *chartState(host);
    // The first build leaves this without a value; it becomes true or false only after a redraw
    // with axes in zoomedAxes.
    EXPECT_FALSE(s.zoomedState.has_value());
    s.zoomedAxes = chartWidget(s).chartAxis->allAxes;
    s.redraw();
    host.pump();
    EXPECT_EQ(s.zoomedState, false);
    // One axis at 0.5 is enough to count as zoomed. The index needs at least two axes in the list.
    s.zoomedAxes[1]->zoomFactor = 0.5;
    s.redraw();
    host.pump();
    EXPECT_EQ(s.zoomedState, true);
    EXPECT_FALSE(s.widgetNeedUpdate);
    EXPECT_FALSE(s.initialRender);
    EXPECT_EQ(s.redrawCount, 2);
}

TEST(ChartState, legendToggleKeepsBarSegments) {
    struct Case {
        const char* name;
        SeriesRef series;
    } cases[] = {{"bar", bars(threeMonths())}, {"spline", spline(threeMonths())}};
    for (const Case& c : cases) {
        kit::OffscreenHost host({400, 300});
        // The same series given twice still makes two entries, of which only the first is toggled.
        host.setRoot(chart({c.series, c.series}));
        KuCartesianChartState& s = *chartState(host);
        s.legendToggleStates.push_back({0, u"Series 0"_s});
        s.isLegendToggled = true;
        s.legendToggling = true;
        s.redraw();
        // Read before the pump: redraw itself takes the snapshot of segments and visibility, for
        // the spline as well as the bars, while the first series is still shown. The frame then
        // hides it, and the snapshot goes on saying true.
        ASSERT_TRUE(s.oldSegments.has_value()) << c.name;
        EXPECT_EQ(s.oldSeriesVisible.size(), 2u) << c.name;
        host.pump();
        EXPECT_EQ(s.oldSeriesVisible[0], true) << c.name << ": the visibility before the toggle";
        EXPECT_EQ(chartWidget(s).chartSeries->visibleSeriesRenderers[0]->visible, false) << c.name;
        EXPECT_FALSE(s.legendToggling) << c.name << ": cleared once the series layers are bound";
    }
}

TEST(ChartState, orientationChangeDecidesVisibilityByTheLegend) {
    kit::OffscreenHost host({400, 300});
    host.setRoot(chart({spline(threeMonths(), u"A"_s), spline(threeMonths(), u"B"_s)}));
    chartState(host)->legendToggleStates.push_back({1, u"B"_s});
    host.setRoot(chart({spline(threeMonths(), u"A"_s), spline(threeMonths(), u"B"_s)}));
    EXPECT_EQ(chartState(host)->seriesRenderers[1]->visible, true) << "an update takes the old visibility";
    // Landscape becomes portrait, with no frame pumped before the update. The legend entry for B,
    // which the update at the old size passed over, now hides it.
    host.setSize({300, 400});
    host.setRoot(chart({spline(threeMonths(), u"A"_s), spline(threeMonths(), u"B"_s)}));
    EXPECT_EQ(chartState(host)->seriesRenderers[1]->visible, false);
}

TEST(ChartAnimation, firstBuildAnimatesWithoutRebuilding) {
    kit::OffscreenHost host({400, 300});
    host.setRoot(chart({bars(threeMonths())}));
    KuCartesianChartState& s = *chartState(host);
    EXPECT_FALSE(s.animateCompleted);
    // Both counters are read after the first build, so that the comparisons below cover the
    // animation frames alone.
    const int before = s.seriesRepaintNotifier->value();
    const int rebuilds = host.binding().buildOwner().rebuildCount();
    host.pump(std::chrono::milliseconds(500));
    host.pump(std::chrono::milliseconds(500));
    EXPECT_GT(s.seriesRepaintNotifier->value(), before);
    EXPECT_EQ(s.trendlineRepaintNotifier->value(), s.seriesRepaintNotifier->value());
    EXPECT_EQ(host.binding().buildOwner().rebuildCount(), rebuilds) << "ticks only repaint";
    host.pumpAndSettle();
    EXPECT_TRUE(s.animateCompleted);
    ASSERT_EQ(s.painterKeys.size(), 1u);
    EXPECT_EQ(s.painterKeys[0]->name, u"series 0"_s);
}

TEST(ChartTheme, recordsAndLookup) {
    const KuThemeData light = KuThemeData::light(), dark = KuThemeData::dark();
    // Two separately made light themes compare equal by value, and equal themes must hash alike to
    // serve in hashed lookups.
    EXPECT_EQ(light, KuThemeData::light());
    EXPECT_EQ(light.hash(), KuThemeData::light().hash());
    EXPECT_FALSE(light == dark);
    EXPECT_FALSE(light.chartThemeData == dark.chartThemeData);
    EXPECT_EQ(light.chartThemeData.tooltipColor, kit::Color(0xBF000816));
    EXPECT_EQ(dark.chartThemeData.tooltipColor, kit::Color(0xFFFFFFFF));

    struct Case {
        bool dark;
        kit::Color title;
    } cases[] = {{false, kit::Color(0xFF424242)}, {true, kit::Color(0xFFFFFFFF)}};
    for (const Case& c : cases) {
        kit::OffscreenHost host({400, 300});
        host.setRoot(themed(chart({spline(threeMonths())}, u"Revenue"_s), c.dark));
        auto texts = host.findElementsOfType<kit::Text>();
        // The title is the only Text widget found in this chart, so the first match is the title.
        ASSERT_EQ(texts.size(), 1u);
        const auto& text = static_cast<const kit::Text&>(texts[0]->widget());
        EXPECT_EQ(text.props.style->color, c.title) << (c.dark ? "dark" : "light");
        EXPECT_EQ(chartState(host)->chartTheme->brightness, c.dark ? kit::Brightness::dark : kit::Brightness::light);
    }
}

TEST(ChartTheme, lookupPrecedence) {
    struct Case {
        const char* name;
        // The chart theme wins over KuTheme, which wins over the ambient theme. Where one of the
        // first two should win, the themes around it have the other brightness, so the expected
        // value can only come from the winner.
        kit::WidgetRef (*wrap)(kit::WidgetRef);
        kit::Brightness expected;
    } cases[] = {
        {"ambient light", [](kit::WidgetRef c) { return themed(c, false); }, kit::Brightness::light},
        {"ambient dark", [](kit::WidgetRef c) { return themed(c, true); }, kit::Brightness::dark},
        {"own theme over the ambient one",
         [](kit::WidgetRef c) { return themed(kit::make<KuTheme>({.data = KuThemeData::dark(), .child = c}), false); },
         kit::Brightness::dark},
        {"chart theme over both",
         [](kit::WidgetRef c) {
             return themed(kit::make<KuTheme>({.data = KuThemeData::dark(),
                                               .child = kit::make<KuChartTheme>(
                                                   {.data = KuChartThemeData(kit::Brightness::light), .child = c})}),
                           true);
         },
         kit::Brightness::light},
    };
    for (const Case& c : cases) {
        kit::OffscreenHost host({400, 300});
        host.setRoot(c.wrap(chart({spline(threeMonths())})));
        EXPECT_EQ(chartState(host)->chartTheme->brightness, c.expected) << c.name;
    }
}

TEST(ChartTheme, ownTitleColourWins) {
    kit::OffscreenHost host({400, 300});
    host.setRoot(
        kit::make<KuCartesianChart>({.title = {.text = u"Revenue"_s, .textStyle = {.color = kit::Color(0xFFFF0000)}},
                                     .series = {spline(threeMonths())}}));
    const auto& text = static_cast<const kit::Text&>(host.findElementsOfType<kit::Text>().at(0)->widget());
    EXPECT_EQ(text.props.style->color, kit::Color(0xFFFF0000));
    EXPECT_EQ(text.props.style->fontSize, std::nullopt) << "only the style's own font settings are kept";
}

TEST(ChartTheme, followsAThemeChange) {
    kit::OffscreenHost host({400, 300});
    host.setRoot(themed(chart({spline(threeMonths())}), false));
    // Taken before the update to show that the theme change reaches the existing state instead of
    // building a new one.
    KuCartesianChartState* s = chartState(host);
    host.setRoot(themed(chart({spline(threeMonths())}), true));
    EXPECT_EQ(chartState(host), s) << "the same state";
    EXPECT_EQ(s->chartTheme->brightness, kit::Brightness::dark);
}

} // namespace
