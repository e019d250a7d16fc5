#include "ChartFixture.h"

#include "charts/chart/user_interaction/TooltipPainter.h"
#include "charts/circular_chart/base/KuCircularChart.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Slice {
    QString x;
    ChartValue y;
};

PieSeriesRef pie(std::vector<Slice> slices, PieSeries::Props props = {}) {
    auto items = std::make_shared<const std::vector<Slice>>(std::move(slices));
    props.data = SeriesData::of<Slice>(
        items, [](const Slice& s, int) { return ChartValue(s.x); }, [](const Slice& s, int) { return s.y; });
    return std::make_shared<PieSeries>(std::move(props));
}

std::vector<Slice> week() {
    return {{u"Mon"_s, 12}, {u"Tue"_s, 30}, {u"Wed"_s, 8}, {u"Thu"_s, 20}, {u"Fri"_s, 2}, {u"Sat"_s, 3}};
}

kit::WidgetRef circular(PieSeriesRef series, QString title = {}, bool tooltip = false) {
    auto behavior = std::make_shared<TooltipBehavior>();
    behavior->enable = tooltip;
    return kit::make<KuCircularChart>(
        {.title = {.text = std::move(title)}, .series = {std::move(series)}, .tooltipBehavior = behavior});
}

// The middle of a wedge in host coordinates (the chart has no title here).
kit::Offset wedgeMiddle(const KuCircularChartState& state, size_t index) {
    const ChartPoint& p = state.renderer->renderPoints.at(index);
    return degreeToPoint(p.midAngle, p.outerRadius / 2, state.renderer->center);
}

bool tooltipShown(const KuCircularChartState& state) {
    return state.tooltipPainter && !state.tooltipPainter->isHidden && state.tooltipPainter->currentValue;
}

KuCircularChartState* circularState(kit::OffscreenHost& host) {
    auto elements = host.findElementsOfType<KuCircularChart>();
    return elements.empty() ? nullptr : dynamic_cast<KuCircularChartState*>(elements.front()->stateBase());
}

TEST(CircularChart, animatesInThenShowsLabelsAndAnswersTaps) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(themed(circular(
        pie(week(), {.dataLabelSettings = {.isVisible = true, .labelPosition = ChartDataLabelPosition::outside},
                     .explode = true}),
        u"Sales"_s)));
    host.pump();
    KuCircularChartState* state = circularState(host);
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->animateCompleted) << "the first render animates";
    host.pumpAndSettle();
    EXPECT_TRUE(state->animateCompleted);
    ASSERT_EQ(state->renderer->pointRegions.size(), 6u);

    const QString path = screenshotPath(u"circular_pie_labels.png"_s);
    ASSERT_TRUE(host.image().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";

    // A tap in the middle of Tue's wedge explodes it; a second tap restores it.
    const ChartPoint& tue = state->renderer->renderPoints[1];
    // The plot area fills the chart below the title.
    const double titleHeight = 320 - state->chartContainerRect.height();
    const kit::Offset at =
        degreeToPoint(tue.midAngle, tue.outerRadius / 2, state->renderer->center) + kit::Offset{0, titleHeight};
    host.tap(at);
    host.pump(std::chrono::milliseconds(400)); // past the double-tap wait
    EXPECT_EQ(state->interaction.explodedPoints, (std::vector<int>{1}));
    host.tap(at);
    host.pump(std::chrono::milliseconds(400)); // past the double-tap wait
    EXPECT_TRUE(state->interaction.explodedPoints.empty());
}

TEST(CircularChart, tooltipOnTapAndHover) {
    using std::chrono::milliseconds;
    kit::OffscreenHost host({420, 320});
    host.setRoot(themed(circular(pie(week()), {}, true)));
    host.pump();
    KuCircularChartState* state = circularState(host);
    host.tap(wedgeMiddle(*state, 1));
    host.pump(milliseconds(400));
    EXPECT_FALSE(tooltipShown(*state)) << "nothing before the series animation is over";
    host.pumpAndSettle();

    host.tap(wedgeMiddle(*state, 1));
    host.pump(milliseconds(400));
    ASSERT_TRUE(tooltipShown(*state));
    EXPECT_EQ(*state->tooltipPainter->text, u"Tue : 30"_s);
    EXPECT_FALSE(state->tooltipPainter->header);
    const kit::Offset anchor = wedgeMiddle(*state, 1);
    EXPECT_NEAR(*state->tooltipPainter->anchorX, anchor.dx, 1e-6) << "the nose points at the wedge's middle";
    EXPECT_NEAR(*state->tooltipPainter->anchorY, anchor.dy, 1e-6);
    host.pump(milliseconds(2000));
    EXPECT_TRUE(tooltipShown(*state));
    const QString path = screenshotPath(u"circular_tooltip.png"_s);
    ASSERT_TRUE(host.image().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";
    host.pump(milliseconds(1000));
    EXPECT_FALSE(tooltipShown(*state)) << "a tap's tooltip goes 3000 ms later";

    // A tap off every wedge leaves a shown tooltip to its timer.
    host.tap(wedgeMiddle(*state, 0));
    host.pump(milliseconds(400));
    ASSERT_TRUE(tooltipShown(*state));
    host.tap({5, 5});
    host.pump(milliseconds(400));
    EXPECT_TRUE(tooltipShown(*state));
    host.pump(milliseconds(3000));

    // Hovering shows it; moving off the wedges lets it go 3000 ms after the last hover.
    host.hover(wedgeMiddle(*state, 3));
    host.pump();
    ASSERT_TRUE(tooltipShown(*state));
    EXPECT_EQ(*state->tooltipPainter->text, u"Thu : 20"_s);
    host.hover({5, 5});
    host.pump(milliseconds(2900));
    EXPECT_FALSE(state->tooltipPainter->isHidden);
    host.pump(milliseconds(200));
    EXPECT_TRUE(state->tooltipPainter->isHidden);
}

TEST(CircularChart, seriesWithoutTooltipsShowsNone) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(themed(circular(pie(week(), {.enableTooltip = false}), {}, true)));
    host.pumpAndSettle();
    KuCircularChartState* state = circularState(host);
    host.tap(wedgeMiddle(*state, 1));
    host.pump(std::chrono::milliseconds(400));
    EXPECT_FALSE(tooltipShown(*state));
    // With the tooltip off there is no layer; hovering must not reach one.
    host.setRoot(themed(circular(pie(week()))));
    host.pumpAndSettle();
    host.hover({5, 5});
    host.hover(wedgeMiddle(*circularState(host), 1));
    host.pump();
}

TEST(CircularChart, resizeSkipsTheAnimation) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(themed(circular(pie(week()))));
    host.pumpAndSettle();
    host.setSize({300, 420});
    host.pump();
    KuCircularChartState* state = circularState(host);
    EXPECT_TRUE(state->animateCompleted);
}

} // namespace
