/*
 * Drives a cartesian chart with its tooltip enabled in an offscreen host, using synthetic taps,
 * hovers and pumped time, and checks the tooltip painter's state or the pixels on screen.
 * TooltipChart builds the chart; a test takes a point's region from it, turns plot coordinates
 * into view coordinates, sends the pointer event, then asks shown() or the painter for the
 * outcome. The pumped durations add up within a test, so changing one of them shifts what the
 * later expectations see.
 */
#include "ChartFixture.h"

#include "charts/chart/user_interaction/TooltipPainter.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;
using std::chrono::milliseconds;

namespace {

struct TooltipChart {
    kit::OffscreenHost host{{420, 320}};
    // Shared between the fixture and the chart, so the painter that the tests read is the one the
    // chart works with.
    std::shared_ptr<TooltipBehavior> tooltip = std::make_shared<TooltipBehavior>();

    explicit TooltipChart(SeriesRef series) {
        tooltip->enable = true;
        host.setRoot(themed(kit::make<KuCartesianChart>({.primaryXAxis = std::make_shared<CategoryAxis>(),
                                                         .primaryYAxis = std::make_shared<NumericAxis>(),
                                                         .tooltipBehavior = tooltip,
                                                         .series = {std::move(series)}})));
        host.pumpAndSettle();
    }
    const KuCartesianChart& chart() { return chartState(host)->chart(); }
    const TooltipRegion& region(size_t i) { return chart().chartSeries->visibleSeriesRenderers.at(0)->regions->at(i); }
    // Plot-area coordinates to view coordinates: the frame's margin is 10.
    static kit::Offset view(kit::Offset local) { return local + kit::Offset{10, 10}; }
    TooltipPainter& painter() { return *tooltip->tooltipPainter; }
    // The painter pointer is tested first because painter() dereferences it; a painter that is not
    // hidden but has no current value does not count as shown.
    bool shown() { return tooltip->tooltipPainter && !painter().isHidden && painter().currentValue; }
    void tapAt(kit::Offset local) {
        host.tap(view(local));
        // Long enough for the pop-up to reach full size, and part of the 3000 ms that the tooltip
        // stays.
        host.pump(milliseconds(350));
    }
};

TEST(CartesianTooltip, tapOnABar) {
    TooltipChart c(bars(threeMonths(3, 7, 5), u"Sales"_s));
    c.tapAt(c.region(1).region.center());
    ASSERT_TRUE(c.shown());
    EXPECT_EQ(*c.painter().header, u"Sales"_s);
    EXPECT_EQ(*c.painter().text, u"Feb : 7"_s);
    EXPECT_TRUE(c.painter().withMarker);
    EXPECT_EQ(c.painter().markerColor, kit::Color(0xFF4B87B9));
    EXPECT_EQ(*c.painter().anchorX, c.region(1).anchor.dx) << "the nose points at the bar's top centre";
    const QString path = screenshotPath(u"cartesian_tooltip.png"_s);
    ASSERT_TRUE(c.host.image().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";
    // With the 350 ms from tapAt this is 3450 ms after the tap, past the 3000 ms limit.
    c.host.pump(milliseconds(3100));
    EXPECT_FALSE(c.shown()) << "a tap's tooltip goes 3000 ms later";

    // A second tap on the same point does not replay the pop-up; another point does.
    c.tapAt(c.region(1).region.center());
    ASSERT_TRUE(c.shown());
    c.tapAt(c.region(0).region.center());
    EXPECT_EQ(*c.painter().text, u"Jan : 3"_s);

    // A tap on empty plot area hides it at once.
    const kit::Rect& bar = c.region(0).region;
    // Just above the bar but still in the plot area; a tap over the axis labels would leave the
    // tooltip up instead.
    c.tapAt({bar.left + 2, bar.top - 3});
    EXPECT_FALSE(c.shown());
}

TEST(CartesianTooltip, splineMarginAndHover) {
    TooltipChart c(spline(threeMonths(3, 7, 5)));
    const kit::Rect& r = c.region(1).region;
    // Lies 10 px outside the region, within the 15 px a tap allows; the hover below uses the same
    // point, so the two differ in the kind of event alone.
    c.tapAt({r.right + 10, r.center().dy});
    ASSERT_TRUE(c.shown()) << "a tap within 15 px of a spline point hits it";
    EXPECT_EQ(*c.painter().header, u"Series 0"_s);
    c.host.pump(milliseconds(3100));

    c.host.hover(TooltipChart::view({r.right + 10, r.center().dy}));
    c.host.pump();
    EXPECT_FALSE(c.shown()) << "while hovering only the exact region counts";
    c.host.hover(TooltipChart::view(r.center()));
    // Longer than 3000 ms, so a hide timer running during the hover would show up here.
    c.host.pump(milliseconds(5000));
    EXPECT_TRUE(c.shown()) << "a hover over a point keeps the tooltip";
    c.host.hover(TooltipChart::view({r.center().dx + 40, r.center().dy + 40}));
    c.host.pump(milliseconds(3100));
    EXPECT_FALSE(c.shown()) << "off the points it goes 3000 ms after the last hover";
}

// Tests one pixel for the bubble's dark fill. The marker colour 0xFF4B87B9 has a red of 75, above
// the limit of 40, so it is not mistaken for the bubble.
bool bubbleAt(kit::OffscreenHost& host, kit::Offset view) {
    const QColor c = host.image().pixelColor(int(view.dx), int(view.dy));
    return c.red() < 40 && c.green() < 40 && c.blue() < 60;
}

TEST(CartesianTooltip, timersReplayAndExit) {
    TooltipChart c(bars(threeMonths(3, 7, 5), u"Sales"_s));
    const kit::Rect& clip = c.chart().chartAxis->seriesClipRect;
    // A tap outside the plot area (over the axis labels) leaves the tooltip and starts its 3000 ms again.
    c.tapAt(c.region(1).region.center());
    c.host.pump(milliseconds(2000));
    c.tapAt({clip.left - 5, clip.center().dy});
    // Now 4700 ms after the first tap but 2350 ms after the second; the next 1000 ms bring the
    // second to 3350.
    c.host.pump(milliseconds(2000));
    EXPECT_TRUE(c.shown()) << "the timer started again with the second tap";
    c.host.pump(milliseconds(1000));
    EXPECT_FALSE(c.shown());

    // The same point again keeps the bubble at full size; another point replays the pop-up from nothing.
    c.tapAt(c.region(1).region.center());
    // Reads the placement at each call, as the bubble moves with the point. Being 3 px from the
    // edge, the pixel is uncovered while the bubble is still small.
    const auto leftMiddle = [&c] {
        const kit::Rect& b = c.painter().placement.bubble;
        return TooltipChart::view({b.left + 3, b.center().dy});
    };
    ASSERT_TRUE(bubbleAt(c.host, leftMiddle()));
    // Tapped without tapAt, whose 350 ms would let a replay finish unnoticed.
    c.host.tap(TooltipChart::view(c.region(1).region.center()));
    c.host.pump();
    EXPECT_TRUE(bubbleAt(c.host, leftMiddle())) << "no replay for the same point";
    c.host.tap(TooltipChart::view(c.region(0).region.center()));
    c.host.pump();
    EXPECT_FALSE(bubbleAt(c.host, leftMiddle())) << "the new point's bubble starts small";
    c.host.pump(milliseconds(350));
    EXPECT_TRUE(bubbleAt(c.host, leftMiddle()));
    c.host.pump(milliseconds(3100));

    // Hovering off the points starts the hide; leaving the chart with the mouse cancels it.
    c.host.hover(TooltipChart::view(c.region(2).region.center()));
    c.host.pump(milliseconds(400));
    ASSERT_TRUE(c.shown());
    c.host.hover(TooltipChart::view({clip.left + 2, clip.top + 2}));
    c.host.pump(milliseconds(1000));
    // Outside the 420 x 320 host, and 1000 ms into the hide delay; the 5000 ms after it would
    // outlast an uncancelled timer.
    c.host.hover({1000, 1000});
    c.host.pump(milliseconds(5000));
    EXPECT_TRUE(c.shown()) << "the bubble stays on screen until the next show";
    EXPECT_FALSE(c.tooltip->mouseHovering);
}

} // namespace
