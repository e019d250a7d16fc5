/*
 * Drives a circular chart in an off-screen host and checks what a user would see: the entry
 * animation, explodes, tooltips, legend toggles, repaints and the legend's place. Small helpers
 * build a pie series, wrap it in a chart and find the chart's state in the host's element tree. A
 * typical test sets a root, pumps until the animation settles, reads wedge geometry from the
 * state's renderer to aim a gesture, and pumps again before it checks the state. That order
 * matters: the geometry comes from a finished layout, and a tap counts only after the double-tap
 * wait.
 */
#include "ChartFixture.h"

#include "charts/chart/user_interaction/TooltipPainter.h"
#include "charts/circular_chart/base/KuCircularChart.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Slice {
    QString x;
    ChartValue y;
};

// The slices go behind a shared pointer and are read back through the two mapping functions. Data
// already in props is replaced, so passing another series' props gives a new series object with
// equal settings, which the repaint test relies on.
PieSeriesRef pie(std::vector<Slice> slices, PieSeries::Props props = {}) {
    auto items = std::make_shared<const std::vector<Slice>>(std::move(slices));
    props.data = SeriesData::of<Slice>(
        items, [](const Slice& s, int) { return ChartValue(s.x); }, [](const Slice& s, int) { return s.y; });
    return std::make_shared<PieSeries>(std::move(props));
}

// The values add up to 75, so Tue sweeps 30 / 75 * 360 = 144 degrees, from -32.4 to 111.6, while
// Fri gets only 9.6. Tests address the slices by index: Mon is 0, Tue 1, Wed 2, Thu 3.
std::vector<Slice> week() {
    return {{u"Mon"_s, 12}, {u"Tue"_s, 30}, {u"Wed"_s, 8}, {u"Thu"_s, 20}, {u"Fri"_s, 2}, {u"Sat"_s, 3}};
}

// The chart gets a tooltip behaviour object in both cases; only its enable flag differs. The
// default legend is a null pointer.
kit::WidgetRef circular(PieSeriesRef series, QString title = {}, bool tooltip = false,
                        std::shared_ptr<Legend> legend = {}) {
    auto behavior = std::make_shared<TooltipBehavior>();
    behavior->enable = tooltip;
    return kit::make<KuCircularChart>({.title = {.text = std::move(title)},
                                       .series = {std::move(series)},
                                       .legend = std::move(legend),
                                       .tooltipBehavior = behavior});
}

// The middle of a wedge in host coordinates (the chart has no title here).
kit::Offset wedgeMiddle(const KuCircularChartState& state, size_t index) {
    // at() throws on an index without a render point, so a wrong index ends the test with an
    // exception.
    const ChartPoint& p = state.renderer->renderPoints.at(index);
    // Half the radius along the middle angle lies well inside the wedge. The renderer's centre is
    // used and not the point's own, so an explode does not shift the result. For Tue the angle is
    // (-32.4 + 111.6) / 2 = 39.6 degrees.
    return degreeToPoint(p.midAngle, p.outerRadius / 2, state.renderer->center);
}

// Three things must hold: the painter exists, it is not hidden, and it has a current value. The
// first check keeps the others from dereferencing null when the chart has no tooltip painter.
bool tooltipShown(const KuCircularChartState& state) {
    return state.tooltipPainter && !state.tooltipPainter->isHidden && state.tooltipPainter->currentValue;
}

// Returns the state of the first circular chart in the tree, or null if there is none or its state
// has another type. The pointer belongs to the host's tree, so fetch it again after a new root may
// have replaced the chart.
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
    // A single pump stops at the start of the entry animation; pumpAndSettle would already have
    // run it to its end and the next check could not see it.
    host.pump();
    KuCircularChartState* state = circularState(host);
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->animateCompleted) << "the first render animates";
    host.pumpAndSettle();
    EXPECT_TRUE(state->animateCompleted);
    // One region for each of the six slices. The assertion also guards the index used below.
    ASSERT_EQ(state->renderer->pointRegions.size(), 6u);

    const QString path = screenshotPath(u"circular_pie_labels.png"_s);
    ASSERT_TRUE(host.image().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";

    // A tap in the middle of Tue's wedge explodes it; a second tap restores it.
    const ChartPoint& tue = state->renderer->renderPoints[1];
    // The plot area fills the chart below the title.
    const double titleHeight = 320 - state->chartContainerRect.height();
    // The renderer's centre is relative to the plot area, so the title's height is added to get
    // host coordinates. Without it the tap would land too high by that amount. The position is
    // worked out once, before the first tap.
    const kit::Offset at =
        degreeToPoint(tue.midAngle, tue.outerRadius / 2, state->renderer->center) + kit::Offset{0, titleHeight};
    host.tap(at);
    host.pump(std::chrono::milliseconds(400)); // past the double-tap wait
    EXPECT_EQ(state->interaction.explodedPoints, (std::vector<int>{1}));
    // The same position still hits Tue although the wedge has moved out, because it aimed at half
    // the radius and not near the tip.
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
    // This tap comes while the wedges are still growing. The 400 ms that follow let it count as a
    // single tap, so a missing tooltip is due to the running animation and not to the double-tap
    // wait.
    host.tap(wedgeMiddle(*state, 1));
    host.pump(milliseconds(400));
    EXPECT_FALSE(tooltipShown(*state)) << "nothing before the series animation is over";
    host.pumpAndSettle();

    // The same tap as before, now with the animation over. The position is computed afresh from
    // the settled layout.
    host.tap(wedgeMiddle(*state, 1));
    host.pump(milliseconds(400));
    ASSERT_TRUE(tooltipShown(*state));
    // The text joins the x value and the y value with a colon; no header is set for this series.
    EXPECT_EQ(*state->tooltipPainter->text, u"Tue : 30"_s);
    EXPECT_FALSE(state->tooltipPainter->header);
    const kit::Offset anchor = wedgeMiddle(*state, 1);
    EXPECT_NEAR(*state->tooltipPainter->anchorX, anchor.dx, 1e-6) << "the nose points at the wedge's middle";
    EXPECT_NEAR(*state->tooltipPainter->anchorY, anchor.dy, 1e-6);
    // This brings the time since the tap to 2400 ms, still inside the tooltip's 3000 ms.
    host.pump(milliseconds(2000));
    EXPECT_TRUE(tooltipShown(*state));
    const QString path = screenshotPath(u"circular_tooltip.png"_s);
    ASSERT_TRUE(host.image().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";
    // Now 3400 ms have passed since the tap, which covers the 3000 ms even when they start only
    // after the double-tap wait.
    host.pump(milliseconds(1000));
    EXPECT_FALSE(tooltipShown(*state)) << "a tap's tooltip goes 3000 ms later";

    // A tap off every wedge leaves a shown tooltip to its timer.
    host.tap(wedgeMiddle(*state, 0));
    host.pump(milliseconds(400));
    ASSERT_TRUE(tooltipShown(*state));
    // The corner lies inside the chart but outside the pie, so the tap reaches the chart and finds
    // no wedge.
    host.tap({5, 5});
    host.pump(milliseconds(400));
    EXPECT_TRUE(tooltipShown(*state));
    // Lets the tap's tooltip run out, so that the hover below has to bring up its own.
    host.pump(milliseconds(3000));

    // Hovering shows it; moving off the wedges lets it go 3000 ms after the last hover.
    host.hover(wedgeMiddle(*state, 3));
    host.pump();
    ASSERT_TRUE(tooltipShown(*state));
    EXPECT_EQ(*state->tooltipPainter->text, u"Thu : 20"_s);
    // Still inside the chart, so this is a move off the wedges and not an exit. The checks at 2900
    // ms and 3100 ms enclose the 3000 ms limit from both sides.
    host.hover({5, 5});
    host.pump(milliseconds(2900));
    EXPECT_FALSE(state->tooltipPainter->isHidden);
    host.pump(milliseconds(200));
    EXPECT_TRUE(state->tooltipPainter->isHidden);

    host.hover(wedgeMiddle(*state, 3));
    host.pump();
    EXPECT_TRUE(state->chart().props.tooltipBehavior->mouseHovering);
    // A position outside the 420 x 320 host makes the pointer leave the chart, unlike the corner
    // used above.
    host.hover({1000, 1000});
    host.pump();
    EXPECT_FALSE(state->chart().props.tooltipBehavior->mouseHovering) << "leaving the chart ends the hover";
}

TEST(CircularChart, seriesWithoutTooltipsShowsNone) {
    kit::OffscreenHost host({420, 320});
    // The chart's tooltip behaviour is enabled here while the series opts out, so the series
    // setting must win.
    host.setRoot(themed(circular(pie(week(), {.enableTooltip = false}), {}, true)));
    host.pumpAndSettle();
    KuCircularChartState* state = circularState(host);
    host.tap(wedgeMiddle(*state, 1));
    host.pump(std::chrono::milliseconds(400));
    EXPECT_FALSE(tooltipShown(*state));
    // With the tooltip off there is no layer; hovering must not reach one.
    host.setRoot(themed(circular(pie(week()))));
    // The new root has its tooltip disabled. The hovers that follow carry no expectation of their
    // own: the test passes when they run through without touching a tooltip painter that is not
    // there.
    host.pumpAndSettle();
    host.hover({5, 5});
    // The state is looked up again because the root was replaced above.
    host.hover(wedgeMiddle(*circularState(host), 1));
    host.pump();
}

TEST(CircularChart, resizeSkipsTheAnimation) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(themed(circular(pie(week()))));
    host.pumpAndSettle();
    host.setSize({300, 420});
    // Only one pump: if the resize started the animation anew, it would still be running after
    // this frame and animateCompleted would be false.
    host.pump();
    KuCircularChartState* state = circularState(host);
    EXPECT_TRUE(state->animateCompleted);
}

// Pointer gestures as a user makes them; the chart waits for a possible second tap before a tap counts.
void gesture(kit::OffscreenHost& host, ActivationMode mode, kit::Offset at) {
    using std::chrono::milliseconds;
    // The two taps of a double tap are 100 ms apart, inside the wait, and the long press holds for
    // 700 ms. The pump after the switch applies to every mode, so a single tap has been decided
    // and a gesture cannot merge with the next one.
    switch (mode) {
    case ActivationMode::singleTap:
        host.tap(at);
        break;
    case ActivationMode::doubleTap:
        host.tap(at);
        host.pump(milliseconds(100));
        host.tap(at);
        break;
    case ActivationMode::longPress:
        host.pointerDown(at);
        host.pump(milliseconds(700));
        host.pointerUp();
        break;
    case ActivationMode::none:
        break;
    }
    host.pump(milliseconds(400));
}

TEST(CircularChart, explodeFollowsItsGesture) {
    using G = ActivationMode;
    // One gesture on one wedge and the full list of exploded indexes expected after it. Steps of a
    // case build on each other: in the first case wedge 1 explodes, then 3 takes its place, then a
    // second tap on 3 clears the list.
    struct Step {
        G gesture;
        size_t wedge;
        std::vector<int> exploded;
    };
    struct Case {
        const char* name;
        bool explode;
        G explodeGesture;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"taps explode, move and restore",
         true,
         G::singleTap,
         {{G::singleTap, 1, {1}}, {G::singleTap, 3, {3}}, {G::singleTap, 3, {}}}},
        {"other gestures leave a tap explode alone",
         true,
         G::singleTap,
         {{G::doubleTap, 1, {}}, {G::longPress, 1, {}}, {G::singleTap, 1, {1}}, {G::longPress, 1, {1}}}},
        {"double tap", true, G::doubleTap, {{G::singleTap, 2, {}}, {G::doubleTap, 2, {2}}, {G::doubleTap, 2, {}}}},
        {"long press", true, G::longPress, {{G::singleTap, 0, {}}, {G::longPress, 0, {0}}}},
        {"explode off", false, G::singleTap, {{G::singleTap, 1, {}}, {G::doubleTap, 1, {}}}},
    };
    for (const Case& c : cases) {
        // A new host per case keeps the explodes and timers of one case out of the next.
        kit::OffscreenHost host({420, 320});
        host.setRoot(themed(circular(pie(week(), {.explode = c.explode, .explodeGesture = c.explodeGesture}))));
        host.pumpAndSettle();
        KuCircularChartState* state = circularState(host);
        for (const Step& s : c.steps) {
            // The wedge's middle as laid out, before any explode moves it.
            const ChartPoint& p = state->renderer->renderPoints.at(s.wedge);
            gesture(host, s.gesture, degreeToPoint(p.midAngle, p.outerRadius / 2, state->renderer->center));
            EXPECT_EQ(state->interaction.explodedPoints, s.exploded) << c.name << ", wedge " << s.wedge;
        }
        const auto& points = state->renderer->renderPoints;
        for (size_t i = 0; i < points.size(); ++i) {
            // The expected lists hold at most one index, so comparing the first entry is enough.
            // The empty check must come first, since [0] on an empty vector is undefined.
            const bool exploded = !c.steps.back().exploded.empty() && size_t(c.steps.back().exploded[0]) == i;
            // An exploded wedge is drawn around a centre of its own, while the others share the
            // renderer's. This ties the list in the interaction state to the geometry that is
            // really laid out.
            EXPECT_EQ(*points[i].center != state->renderer->center, exploded) << c.name << ", centre of " << i;
        }
    }
}

// The middle of legend item i, for a legend at the right of the plot area.
kit::Offset legendItem(const KuCircularChart& chart, size_t i) {
    // Reads sizes from the laid-out legend, so the host must have been pumped before. The index
    // must be below the number of legend items.
    const ChartLegend& legend = *chart.chartLegend;
    const kit::Size ls = legend.legendSize, cs = legend.chartSize;
    // The legend is centred along the height of the chart, so its top is half the height
    // difference. The heights of the items before i are then added up, and half of item i's own
    // height leads to its middle.
    double top = cs.height / 2 - ls.height / 2;
    for (size_t k = 0; k < i; ++k)
        top += (*legend.legendCollections)[k].size.height;
    // The legend box starts at cs.width - ls.width + 5, the same place the placement test expects
    // for the right side; another 30 moves the tap into the item.
    return {cs.width - ls.width + 5 + 30, top + (*legend.legendCollections)[i].size.height / 2};
}

TEST(CircularChart, legendShowsAndTogglesPoints) {
    struct Side {
        kit::Size size;
        LegendPosition want;
    };
    // The first view is wider than tall and puts the legend at the right, the second is taller
    // than wide and puts it at the bottom.
    for (const Side& side : {Side{{420, 320}, LegendPosition::right}, Side{{320, 480}, LegendPosition::bottom}}) {
        kit::OffscreenHost host(side.size);
        auto settings = std::make_shared<Legend>(LegendProps{.isVisible = true});
        host.setRoot(themed(circular(pie(week()), {}, false, settings)));
        host.pumpAndSettle();
        // The position is read from the very Legend object passed in: the chart stores the
        // resolved side there.
        EXPECT_EQ(settings->effectivePosition, side.want) << "auto resolves by the shape of the view";
        const KuCircularChartState* state = circularState(host);
        const ChartLegend& legend = *state->chart().chartLegend;
        ASSERT_TRUE(legend.legendShown);
        ASSERT_EQ(legend.legendCollections->size(), 6u);
        const auto& points = state->renderer->renderPoints;
        // Legend items and render points share their index, which is what lets a tap on item i
        // toggle point i.
        for (size_t i = 0; i < points.size(); ++i) {
            const LegendRenderContext& item = (*legend.legendCollections)[i];
            EXPECT_EQ(item.text, points[i].x.textForm());
            EXPECT_EQ(item.color, points[i].fill) << "the icon takes the wedge's colour";
            EXPECT_EQ(item.seriesType, u"pie"_s);
        }
        // The plot area has to give up the room the legend takes, in width for the right side and
        // in height for the bottom. The extra 1 is tolerance.
        if (side.want == LegendPosition::right)
            EXPECT_LT(state->chartContainerRect.width(), side.size.width - legend.legendSize.width + 1);
        else
            EXPECT_LT(state->chartContainerRect.height(), side.size.height - legend.legendSize.height + 1);
    }

    kit::OffscreenHost host({420, 320});
    host.setRoot(themed(circular(pie(week(), {.dataLabelSettings = {.isVisible = true}}), {}, false,
                                 std::make_shared<Legend>(LegendProps{.isVisible = true}))));
    host.pumpAndSettle();
    KuCircularChartState* state = circularState(host);
    // Kept by value for the comparison after the toggle. Wed starts at 111.6 degrees here.
    const double before = state->renderer->renderPoints[2].startAngle;
    host.tap(legendItem(state->chart(), 1));
    // One pump is enough for the toggle to register, with no 400 ms wait as for a wedge, and it
    // leaves the animation still running for the check below.
    host.pump();
    EXPECT_EQ(state->interaction.toggledPointIndexes, (std::vector<int>{1}));
    EXPECT_FALSE(state->animateCompleted) << "the toggle animates the wedges";
    host.pumpAndSettle();
    const auto& points = state->renderer->renderPoints;
    EXPECT_FALSE(points[1].isVisible);
    // With Tue off the sum is 45, so Mon sweeps 12 / 45 * 360 = 96 degrees and ends at 6. Wed now
    // starts there instead of at 111.6.
    EXPECT_DOUBLE_EQ(points[2].startAngle, points[0].endAngle) << "Wed closes the gap Tue leaves";
    EXPECT_LT(points[2].startAngle, before);
    // Colours go by the index among all points, hidden ones included, so Wed keeps entry 2 of the
    // palette.
    EXPECT_EQ(points[2].fill, defaultCircularPalette()[2]) << "the others keep their colours";
    const ChartLegend& legend = *state->chart().chartLegend;
    EXPECT_TRUE((*legend.legendCollections)[1].isToggled) << "the switched-off item is greyed";
    EXPECT_FALSE((*legend.legendCollections)[0].isToggled);
    const QString path = screenshotPath(u"circular_legend_toggled.png"_s);
    ASSERT_TRUE(host.image().save(path));
    std::cout << "screenshot: " << path.toStdString() << "\n";

    // A second tap on the same item must undo the first completely, down to the old start angle.
    host.tap(legendItem(state->chart(), 1));
    host.pumpAndSettle();
    EXPECT_TRUE(state->interaction.toggledPointIndexes.empty());
    EXPECT_TRUE(state->renderer->renderPoints[1].isVisible);
    EXPECT_DOUBLE_EQ(state->renderer->renderPoints[2].startAngle, before);
}

} // namespace

namespace {

// A settings update repaints the wedges only when something they show changed; a skipped repaint leaves the very
// picture a fresh chart with the new settings draws.
TEST(CircularChart, settingsUpdateRepaintsOnlyWhatChanged) {
    // Without labels: their layer always repaints.
    const PieSeriesRef kept = pie(week(), {.animationDuration = 0});
    const auto chart = [](PieSeriesRef series, KuCircularChartProps p = {}) {
        p.series = {std::move(series)};
        p.tooltipBehavior = std::make_shared<TooltipBehavior>();
        return themed(kit::make<KuCircularChart>(std::move(p)));
    };
    // next builds the widget anew on every call; it is called once for the update and once for the
    // fresh chart. repaints is the expected needsRepaint flag, and looksDifferent says whether the
    // picture should change. The two differ for an equal but new series: it repaints, yet gives
    // the same image.
    const struct {
        const char* what;
        std::function<kit::WidgetRef()> next;
        bool repaints;
        bool looksDifferent = true;
    } cases[] = {
        {"the same series and settings", [&] { return chart(kept); }, false, false},
        {"an equal but new series", [&] { return chart(pie(week(), kept->props)); }, true, false},
        {"the centre moves", [&] { return chart(kept, {.centerX = u"40%"_s}); }, true},
        {"a wider margin", [&] { return chart(kept, {.margin = kit::EdgeInsets::all(30)}); }, true},
        {"a title takes room", [&] { return chart(kept, {.title = {.text = u"Sales"_s}}); }, true},
        {"other colours",
         [&] {
             // Three colours for six points, so they are used twice over.
             return chart(kept, {.palette = {kit::Color(0xFF112233), kit::Color(0xFF445566), kit::Color(0xFF778899)}});
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::OffscreenHost host({420, 320});
        host.setRoot(chart(kept));
        host.pumpAndSettle();
        // Taken after settling, so it holds the finished first chart and not a frame on the way.
        const QImage before = host.image();
        host.setRoot(c.next());
        host.pumpAndSettle();
        KuCircularChartState* state = circularState(host);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->renderer->needsRepaint, c.repaints);

        kit::OffscreenHost fresh({420, 320});
        fresh.setRoot(c.next());
        fresh.pumpAndSettle();
        const QImage after = host.image();
        // QImage compares contents, so a repaint that was wrongly skipped shows up here even if
        // the flag looked right.
        EXPECT_TRUE(after == fresh.image()) << "the updated chart shows what a new one shows";
        EXPECT_EQ(after == before, !c.looksDifferent);
    }
}

// A legend toggle after a skipped repaint still shows the point switched off.
TEST(CircularChart, legendToggleAfterASkippedRepaintRepaints) {
    const PieSeriesRef kept = pie(week(), {.animationDuration = 0});
    const auto chart = [&kept] {
        return themed(kit::make<KuCircularChart>({.series = {kept},
                                                  .legend = std::make_shared<Legend>(Legend::Props{.isVisible = true}),
                                                  .tooltipBehavior = std::make_shared<TooltipBehavior>()}));
    };
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart());
    host.pumpAndSettle();
    // A new widget with the same series object and equal settings: the update that skips the
    // repaint. The assertion below makes sure the test really starts from that state.
    host.setRoot(chart());
    host.pumpAndSettle();
    KuCircularChartState* state = circularState(host);
    ASSERT_FALSE(state->renderer->needsRepaint);
    const QImage shown = host.image();
    // Calls the toggle directly, so this test does not depend on where the legend item is drawn.
    state->chart().toggleLegendItem(1);
    host.pumpAndSettle();
    EXPECT_FALSE(state->renderer->renderPoints[1].isVisible);
    EXPECT_FALSE(host.image() == shown);
}

} // namespace

namespace {

// Where the legend box and the chart view of a circular chart stand, in host coordinates.
std::pair<kit::Offset, kit::Offset> legendAndView(kit::OffscreenHost& host, kit::Size legendSize) {
    // These values stay if a box is not found, and then the position checks of the caller fail.
    kit::Offset legend{-1, -1}, view{-1, -1};
    // The legend is recognised only by its size: among the CustomPaint elements the last one with
    // exactly legendSize wins. A change that gives another one the same size could make this pick
    // the wrong box.
    for (kit::Element* e : host.findElementsOfType<kit::CustomPaint>())
        if (auto* box = dynamic_cast<const kit::RenderBox*>(e->findRenderObject()); box && box->size() == legendSize)
            legend = box->localToGlobal({0, 0});
    // The chart view is taken from the last LayoutBuilder in the tree, so the order of the
    // builders matters, and back() needs at least one.
    const auto builders = host.findElementsOfType<kit::LayoutBuilder>();
    if (auto* box = dynamic_cast<const kit::RenderBox*>(builders.back()->findRenderObject()))
        view = box->localToGlobal({0, 0});
    return {legend, view};
}

// The circular chart's legend and chart view move in by its margin of 10 as the side asks.
TEST(CircularChart, legendPlacementKeepsTheMargin) {
    struct Case {
        LegendPosition side;
        // From the legend size ls, the chart size cs and the centred offset along the legend.
        std::function<std::pair<kit::Offset, kit::Offset>(kit::Size ls, kit::Size cs)> expected;
    } cases[] = {
        {LegendPosition::bottom,
         [](kit::Size ls, kit::Size cs) {
             // With a legend of 100 x 30 in a chart of 400 x 340 this gives x = 200 - 50 + 10 =
             // 160 and y = 340 - 30 + 15 = 325. The view stays at the margin.
             return std::pair{kit::Offset{cs.width / 2 - ls.width / 2 + 10, cs.height - ls.height + 5 + 10},
                              kit::Offset{10, 10}};
         }},
        {LegendPosition::top,
         [](kit::Size ls, kit::Size cs) {
             // The same legend of 100 x 30 stands at 160, 5, and the view moves down by its height
             // plus the margin to 10, 40.
             return std::pair{kit::Offset{cs.width / 2 - ls.width / 2 + 10, 5}, kit::Offset{10, ls.height + 10}};
         }},
        {LegendPosition::right,
         [](kit::Size ls, kit::Size cs) {
             // A legend of 60 x 120 in a chart of 400 x 340 stands at 345, 110. The margin is not
             // added along the legend here, and the view starts at x = 0.
             return std::pair{kit::Offset{cs.width - ls.width + 5, cs.height / 2 - ls.height / 2}, kit::Offset{0, 10}};
         }},
        {LegendPosition::left,
         [](kit::Size ls, kit::Size cs) {
             // The same legend of 60 x 120 stands at 2.5, 110, and the view starts right of it at
             // 60 + 10 = 70.
             return std::pair{kit::Offset{2.5, cs.height / 2 - ls.height / 2}, kit::Offset{ls.width + 10, 10}};
         }},
    };
    for (const Case& c : cases) {
        kit::OffscreenHost host({420, 360});
        host.setRoot(circular(pie(week()), {}, false,
                              std::make_shared<Legend>(LegendProps{.isVisible = true, .position = c.side})));
        host.pumpAndSettle();
        const ChartLegend& legend = *circularState(host)->chart().chartLegend;
        // Both positions come from the render tree, while the expected ones are computed from the
        // sizes the legend reports, so the test does not depend on font metrics.
        const auto [legendAt, viewAt] = legendAndView(host, legend.legendSize);
        const auto [wantLegend, wantView] = c.expected(legend.legendSize, legend.chartSize);
        EXPECT_NEAR(legendAt.dx, wantLegend.dx, 0.01) << int(c.side);
        EXPECT_NEAR(legendAt.dy, wantLegend.dy, 0.01) << int(c.side);
        EXPECT_NEAR(viewAt.dx, wantView.dx, 0.01) << int(c.side);
        EXPECT_NEAR(viewAt.dy, wantView.dy, 0.01) << int(c.side);
        if (c.side == LegendPosition::bottom) host.image().save(screenshotPath(u"circular_legend_bottom.png"_s));
    }
}

} // namespace
