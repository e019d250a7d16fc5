#include "ChartFixture.h"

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

kit::WidgetRef circular(PieSeriesRef series, QString title = {}) {
    return kit::make<KuCircularChart>({.title = {.text = std::move(title)}, .series = {std::move(series)}});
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
