/*
 * Checks the arrow bubble from its geometry up to its behaviour on screen, together with the
 * fading line, the full-area tip and the water ripple. The geometry and the ripple's discs are
 * tested as plain calculations, while the rest is laid out in an offscreen window and then
 * measured or sampled. The view tests of the bubble mostly share one scene, which places a target
 * and opens a bubble for it. A bubble does not know its place until it has been laid out once, so
 * those tests pump and settle before they measure.
 */
#include "engine/view/Bubble.h"
#include "engine/view/FullTipsWidget.h"
#include "engine/view/Line.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Buttons.h"
#include "kit/popup/ToastService.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/WaterRipple.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

TEST(ArrowBubbleGeometry, TheTipLiesWhereTheLineToTheTargetLeavesTheBox) {
    struct Case {
        Offset target;
        Offset tip;
    };
    // The line starts at the centre of the 200 by 100 box, (100, 50). Towards (150, 180) it
    // reaches the bottom edge at x = 100 + 50 * 50 / 130, about 119.2, which gives (119, 99). On
    // the right and bottom the tip lies on the last pixel, 199 or 99, not on the size itself.
    const std::vector<Case> cases = {
        {{150, 180}, {119, 99}}, // below: the bottom edge
        {{-60, 50}, {0, 50}},    // left: the left edge
        {{100, -40}, {100, 0}},  // above: the top edge
        {{260, 50}, {199, 50}},  // right: the right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.dx << "," << c.target.dy);
        EXPECT_EQ(ArrowBubblePainter::getPoint(c.target, {200, 100}), c.tip);
    }
}

TEST(ArrowBubbleGeometry, RotationAndSlope) {
    const Offset turned = Bubble::pointRotate({10, 0}, {0, 0}, 90);
    EXPECT_NEAR(turned.dx, 0, 1e-9);
    EXPECT_NEAR(turned.dy, 10, 1e-9) << "clockwise on a screen whose y axis points down";
    // The second argument is the centre of rotation: (15, 5) lies 10 to the right of (5, 5), so
    // half a turn puts it 10 to the left, at (-5, 5).
    const Offset back = Bubble::pointRotate({15, 5}, {5, 5}, -180);
    EXPECT_NEAR(back.dx, -5, 1e-9);
    EXPECT_NEAR(back.dy, 5, 1e-9);
    EXPECT_DOUBLE_EQ(Bubble::getLineSlope({0, 0}, {4, 2}), 0.5);
    // The run is zero here and cannot be divided by, so the result is the rise alone, 7 - 1 = 6.
    EXPECT_DOUBLE_EQ(Bubble::getLineSlope({3, 1}, {3, 7}), 6) << "a vertical line: the rise";
    EXPECT_EQ((PointAndSlope{{3, 4}, 0.5}).text(), u"[0.5,Offset(3.0, 4.0)]"_s);
}

// A window of 400 by 300 with one target of 60 by 30 at the given place. Target and content carry
// keys so that they can be found and measured after layout.
struct BubbleScene {
    explicit BubbleScene(Offset targetAt) {
        host.setRoot(make<Stack>(
            {.children = {make<ColoredBox>({.color = Colors::white, .child = SizedBox::expand()}),
                          make<Positioned>({.left = targetAt.dx,
                                            .top = targetAt.dy,
                                            .child = make<SizedBox>({.key = target, .width = 60, .height = 30})})}}));
    }
    // Opens the bubble on the target's element, which exists once the constructor has set the
    // root. The content has a fixed size of 120 by 40, on which the expected positions are based.
    Bubble::CloseFunc show(ArrowBubbleOptions options = {}) {
        Element* e = host.findElement(target);
        return Bubble::showArrowBubble(
            [this](const Bubble::CloseFunc&) { return make<SizedBox>({.key = content, .width = 120, .height = 40}); },
            *e, std::move(options));
    }
    // Null when no bubble is on show. The pointer leads into the current widget, so ask again
    // after each pump.
    const ArrowBubble* bubble() {
        const auto found = host.findElementsOfType<ArrowBubble>();
        return found.empty() ? nullptr : &static_cast<const ArrowBubble&>(found.front()->widget());
    }
    OffscreenHost host{{400, 300}};
    KeyRef target = valueKey(u"target"_s), content = valueKey(u"content"_s);
};

TEST(ArrowBubbleView, TheFirstFrameHasNoArrowThenItPointsAtTheTarget) {
    BubbleScene s({170, 200});
    s.show();
    s.host.pump();
    ASSERT_NE(s.bubble(), nullptr);
    // A zero target is the sign for "no arrow yet", since the place of the bubble is known only
    // after its first layout.
    EXPECT_EQ(s.bubble()->props.target, Offset{}) << "not laid out yet: no arrow";
    EXPECT_EQ(s.bubble()->props.backgroundColor, Color(0xFFD4EAF4));
    s.host.pump(1ms);
    s.host.pumpAndSettle();
    // Above the target by default: content 120 x 40 plus margin and spacing 13 on each side.
    const Rect bubble = s.host.globalRect(s.content).inflate(13);
    // The width is 120 + 2 * 13 = 146 and the height 40 + 2 * 13 = 66. The target's centre is at x
    // = 200, so the left edge is at 200 - 73 = 127, and the bottom edge touches the target's top
    // at 200.
    EXPECT_EQ(bubble, Rect::fromLTWH(200 - 73, 200 - 66, 146, 66));
    // In the bubble's own coordinates this is (200 - 127, 215 - 134) = (73, 81), which is below
    // its height of 66, so the arrow points down.
    EXPECT_EQ(s.bubble()->props.target, Offset(200, 215) - bubble.topLeft()) << "the target's centre, local";
}

TEST(ArrowBubbleView, FallsBackBelowWithoutRoomAboveAndHonoursItsOptions) {
    struct Case {
        Offset targetAt;
        std::optional<PreferDirection> direction;
        bool below;
    };
    // The bubble needs 66 pixels. A target at y = 10 has only 10 above it, so the bubble goes
    // below. One at y = 260 ends at 290 and leaves 10 of the 300 below it, so a wish for below is
    // turned into above.
    const std::vector<Case> cases = {{{170, 10}, std::nullopt, true},
                                     {{170, 200}, std::nullopt, false},
                                     {{170, 100}, PreferDirection::bottomCenter, true},
                                     {{170, 260}, PreferDirection::bottomCenter, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetAt.dy);
        BubbleScene s(c.targetAt);
        s.show({.backgroundColor = Color(0x00FFFFFF), .preferDirection = c.direction});
        s.host.pump(1ms);
        s.host.pumpAndSettle();
        const Rect bubble = s.host.globalRect(s.content).inflate(13);
        // The bubble touches the target without a gap: its top is at the target's bottom, 30
        // further down, or its bottom is at the target's top.
        if (c.below)
            EXPECT_EQ(bubble.top, c.targetAt.dy + 30);
        else
            EXPECT_EQ(bubble.bottom, c.targetAt.dy);
        EXPECT_EQ(s.bubble()->props.backgroundColor, Color(0xFFD4EAF4)) << "a transparent colour gives the default";
    }
}

TEST(ArrowBubbleView, ATapOutsideClosesItATapOnItDoesNot) {
    BubbleScene s({170, 200});
    int closed = 0;
    s.show({.groupKey = u"VarnTips"_s, .onClose = [&closed] { ++closed; }});
    s.host.pump(1ms);
    s.host.pumpAndSettle();
    // Tapped first on the content, while the bubble is still open; the group count shows whether
    // it survived.
    s.host.tap(s.host.globalRect(s.content).center());
    s.host.pumpAndSettle();
    EXPECT_EQ(s.host.toasts().groupCount(u"VarnTips"_s), 1);
    s.host.tap({10, 10});
    s.host.pumpAndSettle();
    EXPECT_EQ(s.host.toasts().groupCount(u"VarnTips"_s), 0);
    // The callback has run once over both taps, so the tap on the content did not raise it either.
    EXPECT_EQ(closed, 1);
}

TEST(ArrowBubbleView, AContextWithoutALaidOutBoxShowsTheMessageInstead) {
    OffscreenHost host({300, 200});
    bool shown = false;
    host.setRoot(make<Builder>({.builder = [&shown](BuildContext& context) {
        // Its own build: nothing below it has been made, so there is no box to point at.
        if (!shown) {
            // Set before the call, so that a rebuild does not ask for the bubble a second time.
            shown = true;
            // The returned close function is called at once: it has to be callable even when no
            // bubble was opened.
            Bubble::showArrowBubble([](const Bubble::CloseFunc&) { return make<SizedBox>({}); }, context)();
        }
        return make<ColoredBox>({.color = Colors::white});
    }}));
    host.pumpAndSettle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(host.toasts().groupCount(u"ArrowBubble"_s), 0);
    // The message is the only text in the window, which also makes front() below the right one to
    // read.
    ASSERT_EQ(host.findElementsOfType<Text>().size(), 1u);
    EXPECT_EQ(static_cast<const Text&>(host.findElementsOfType<Text>().front()->widget()).props.data,
              u"context.findRenderObject() return result must be RenderBox class"_s);
    EXPECT_TRUE(host.errors().empty());
}

TEST(LineView, FadesInAndOutAlongItsAxis) {
    for (const Axis axis : {Axis::horizontal, Axis::vertical}) {
        SCOPED_TRACE(int(axis));
        OffscreenHost host({200, 200});
        host.setRoot(make<ColoredBox>(
            {.color = Colors::white,
             .child = make<Align>({.alignment = Alignment::topLeft(),
                                   .child = make<Line>({.length = 200, .thickness = 4, .axis = axis})})}));
        // Reads a point along the line, halfway through its thickness of 4, so that one set of
        // checks serves both directions.
        auto along = [&](double t) { return axis == Axis::horizontal ? host.pixel(t, 2) : host.pixel(2, t); };
        // The line lies on white, so a transparent end shows as a red value near 255, while the
        // middle shows the line's own grey.
        EXPECT_GT(along(1).red(), 245) << "transparent at the start";
        EXPECT_NEAR(along(100).red(), 0x9E, 3) << "grey in the middle";
        EXPECT_GT(along(198).red(), 245) << "transparent at the end";
        // Six pixels across is outside a thickness of 4, so the background must be untouched
        // there.
        EXPECT_EQ(axis == Axis::horizontal ? host.pixel(100, 6).red() : host.pixel(6, 100).red(), 255) << "thickness";
    }
}

TEST(FullTipsView, ShowsTheRippleOrTheActionAboveItsText) {
    OffscreenHost host({400, 300});
    host.setRoot(make<FullTipsWidget>({.text = u"正在初始化页面..."_s}));
    host.pump(100ms);
    ASSERT_EQ(host.findElementsOfType<WaterRipple>().size(), 1u);
    auto* ripple = static_cast<RenderBox*>(host.findElementsOfType<WaterRipple>().front()->findRenderObject());
    EXPECT_EQ(ripple->size(), (Size{100, 100}));
    const auto action = valueKey(u"reload"_s);
    // With an action given, it takes the place of the ripple, and the two are not shown together.
    host.setRoot(make<FullTipsWidget>({.text = u"加载应用失败..."_s,
                                       .action = make<SizedBox>({.key = action, .width = 80, .height = 30}),
                                       .textColor = Colors::red}));
    host.pump();
    EXPECT_TRUE(host.findElementsOfType<WaterRipple>().empty());
    const Rect a = host.globalRect(action);
    EXPECT_DOUBLE_EQ(a.center().dx, 200) << "centred";
    // Half the window's height is 150, and the action shares the centre with the text below it, so
    // its own centre lies higher.
    EXPECT_LT(a.center().dy, 150) << "above the text";
}

TEST(WaterRippleView, DiscsGrowOutwardsAndFade) {
    const auto discs = WaterRipplePainter::discs(0, 3, {100, 100});
    ASSERT_EQ(discs.size(), 4u);
    // Three waves give four discs, the largest first. Half the side is 50, so the radii are 3/4,
    // 2/4, 1/4 and 0 of it. The alpha falls as the radius grows: at 37.5 it is 255 * (1 - 0.75) =
    // 63.75, rounded to 64.
    const std::vector<std::pair<double, int>> expected = {{37.5, 64}, {25, 128}, {12.5, 191}, {0, 255}};
    for (size_t i = 0; i < discs.size(); ++i) {
        EXPECT_DOUBLE_EQ(discs[i].radius, expected[i].first) << i;
        EXPECT_EQ(discs[i].alpha, expected[i].second) << i;
    }
    const auto later = WaterRipplePainter::discs(0.5, 3, {100, 60});
    // Halfway through the cycle each disc has moved on by half a step, so the first is at 3.5 of 4
    // steps. Half the shorter side is 30, which gives 26.25.
    EXPECT_DOUBLE_EQ(later.front().radius, 30 * 3.5 / 4) << "the smaller half side";
}

} // namespace
