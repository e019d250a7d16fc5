/*
 * Checks that animated widgets given a new target run from the value on show to the new one, by
 * stepping an offscreen host's clock by hand. A test's show lambda sets the root again with new
 * values, a pump without time lets the run start, and timed pumps then land on known fractions of
 * the duration. Results are read from the built widgets, from layout or from pixels. The closing
 * tests use a small stateful widget that hands out its animation controller, to see what becomes
 * of a ticker when its state goes or a second one is asked for.
 */
#include "KitPrinters.h"
#include "kit/animation/AnimationController.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/ImplicitAnimations.h"
#include "kit/widgets/TickerProvider.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace kit;
using namespace std::chrono_literals;

namespace {

// Reads one property from the sole mounted widget of type W, which is how the tests see the value
// an animated widget has just built. A wrong count is recorded as a failure but does not stop the
// test, so an empty result yields a default V instead of calling front() on nothing.
template <class W, class V> V shown(OffscreenHost& host, V W::Props::* field) {
    const auto found = host.findElementsOfType<W>();
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? V{} : static_cast<const W&>(found.front()->widget()).props.*field;
}

const KeyRef kBox = valueKey(1);

WidgetRef box(double w = 20, double h = 20) {
    return make<SizedBox>({.key = kBox, .width = w, .height = h});
}

// Linear run over 200 ms: 50 ms is a quarter, so 1 falls to 0.75. The retarget covers the
// remaining 0.25 in a new 200 ms, and 100 ms of that gives 0.75 + 0.125 = 0.875.
TEST(ImplicitAnimations, OpacityPassesThroughItsMidValues) {
    OffscreenHost host({100, 100});
    const auto show = [&](double opacity) {
        host.setRoot(make<AnimatedOpacity>({.opacity = opacity, .duration = 200ms, .child = make<SizedBox>({})}));
    };
    show(1.0);
    host.pump();
    EXPECT_DOUBLE_EQ(shown<Opacity>(host, &Opacity::Props::opacity), 1.0);
    show(0.0);
    // This frame adds no time. It is the zero point of the run, which is why the old value still
    // shows and the 50 ms below count in full.
    host.pump();
    EXPECT_DOUBLE_EQ(shown<Opacity>(host, &Opacity::Props::opacity), 1.0);
    host.pump(50ms);
    EXPECT_DOUBLE_EQ(shown<Opacity>(host, &Opacity::Props::opacity), 0.75);
    // Retargeted midway: runs on from where it is, over a whole duration.
    show(1.0);
    host.pump();
    host.pump(100ms);
    EXPECT_DOUBLE_EQ(shown<Opacity>(host, &Opacity::Props::opacity), 0.875);
    host.pump(100ms);
    EXPECT_DOUBLE_EQ(shown<Opacity>(host, &Opacity::Props::opacity), 1.0);
    // One more frame after the end, after which none may be pending: a finished run must not keep
    // the host drawing.
    host.pump();
    EXPECT_FALSE(host.hasScheduledFrame());
}

// At half the time the decelerating curve, 1 - (1 - t)², has covered three quarters of the way: 1
// - 0.25 = 0.75, and 0.75 * 20 = 15. A linear run would show 10.
TEST(ImplicitAnimations, PaddingFollowsItsCurve) {
    OffscreenHost host({100, 100});
    const auto show = [&](double pad) {
        host.setRoot(make<AnimatedPadding>({.padding = EdgeInsets::all(pad),
                                            .duration = 100ms,
                                            .curve = Curves::decelerate,
                                            .child = make<SizedBox>({})}));
    };
    show(0);
    host.pump();
    show(20);
    host.pump();
    host.pump(50ms);
    EXPECT_EQ(shown<Padding>(host, &Padding::Props::padding), EdgeInsets::all(15));
}

TEST(ImplicitAnimations, ContainerGrowsAndRecoloursFrameByFrame) {
    OffscreenHost host({300, 300});
    const auto show = [&](double width, Color color) {
        // Align lets the container take its own size instead of filling the view, and holds it in
        // the top left corner, so pixel (5, 5) stays inside it at every width.
        host.setRoot(
            make<Align>({.alignment = Alignment::topLeft(),
                         .child = make<AnimatedContainer>(
                             {.key = kBox, .width = width, .height = 50, .color = color, .duration = 300ms})}));
    };
    show(100, Color(0xFF000000));
    // Measured with no pump in between, so setting the root must already have laid the tree out.
    // The first values show at once, without a run.
    EXPECT_EQ(host.sizeOf(kBox), (Size{100, 50}));
    show(200, Color(0xFF0000FF));
    host.pump();
    // The widths and blues after one, two and three thirds of the 300 ms. Blue goes from 0 to 255,
    // so a third is 85.
    const double widths[] = {100 + 100 / 3.0, 100 + 200 / 3.0, 200};
    const int blues[] = {85, 170, 255};
    for (int i = 0; i < 3; ++i) {
        host.pump(100ms);
        EXPECT_NEAR(host.sizeOf(kBox).width, widths[i], 1e-9) << i;
        EXPECT_EQ(host.pixel(5, 5).blue(), blues[i]) << i;
    }
    host.pump();
    EXPECT_FALSE(host.hasScheduledFrame());
}

// Runs a table of single changes and looks at each after 25 of 100 ms. A margin from 0 to 8 must
// then be 2, a padding from 4 to 8 must be 5, and an alignment x from -1 to 1 must be -0.5.
TEST(ImplicitAnimations, ContainerBlendsEachOfItsValues) {
    struct Case {
        const char* name;
        AnimatedContainer::Props from, to;
        std::function<bool(const Container::Props&)> midway; // a quarter of the way
    };
    const Matrix4 quarterTurn = Matrix4::rotationZ(std::numbers::pi / 2);
    // Height has no property of its own in the shown values: it arrives as constraints. From 10 to
    // 50 a quarter is 20, so the height is tight at 20 while the width stays free from 0 to
    // infinity.
    const Case cases[] = {
        {"margin",
         {.margin = EdgeInsets::all(0)},
         {.margin = EdgeInsets::all(8)},
         [](const Container::Props& p) { return p.margin == EdgeInsets::all(2); }},
        {"padding",
         {.padding = EdgeInsets::all(4)},
         {.padding = EdgeInsets::all(8)},
         [](const Container::Props& p) { return p.padding == EdgeInsets::all(5); }},
        {"alignment",
         {.alignment = Alignment::topLeft()},
         {.alignment = Alignment::topRight()},
         [](const Container::Props& p) { return p.alignment == Alignment{-0.5, -1}; }},
        {"height alone",
         {.height = 10},
         {.height = 50},
         [](const Container::Props& p) { return p.constraints == BoxConstraints(0, kInfinity, 20, 20); }},
        {"foreground decoration",
         {.foregroundDecoration = BoxDecoration{.borderRadius = BorderRadius::circular(0)}},
         {.foregroundDecoration = BoxDecoration{.borderRadius = BorderRadius::circular(8)}},
         [](const Container::Props& p) {
             // The radius goes from 0 to 8, so a quarter is 2. std::get also requires the blended
             // value to be a BoxDecoration still.
             return std::get<BoxDecoration>(*p.foregroundDecoration).borderRadius == BorderRadius::circular(2);
         }},
        {"transform turns along the blended rotation",
         {.transform = Matrix4::identity()},
         {.transform = quarterTurn},
         [](const Container::Props& p) {
             // The rotations blend as unit quaternions, normalised after a straight blend.
             const double half = std::numbers::pi / 4;
             // Half of the quarter turn is 45 degrees, so the blend has sine part 0.1768 and
             // cosine part 0.9268. That makes about 21.6 degrees, not the 22.5 that an even turn
             // would give, and the tolerance of 1e-9 tells the two apart.
             const double angle = 2 * std::atan2(0.25 * std::sin(half), 0.75 + 0.25 * std::cos(half));
             // The point (1, 0) must land on (cos, sin) of the angle, which fails for a wrong turn
             // and also for a stray shift or scale.
             const Offset o = p.transform->transformPoint({1, 0});
             return std::abs(o.dx - std::cos(angle)) < 1e-9 && std::abs(o.dy - std::sin(angle)) < 1e-9;
         }},
        {"transform alignment",
         {.transformAlignment = Alignment::center()},
         {.transformAlignment = Alignment::bottomCenter()},
         [](const Container::Props& p) { return p.transformAlignment == Alignment{0, 0.25}; }},
        {"a value that appears shows at once",
         {},
         {.padding = EdgeInsets::all(8)},
         [](const Container::Props& p) { return p.padding == EdgeInsets::all(8); }},
    };
    for (const auto& tc : cases) {
        // A new host for each case, so no run or earlier value carries over into the next.
        OffscreenHost host({100, 100});
        // Takes the properties by value because the duration is filled in here. The table entries
        // leave it out.
        const auto show = [&](AnimatedContainer::Props p) {
            p.duration = 100ms;
            host.setRoot(make<AnimatedContainer>(std::move(p)));
        };
        // The first call supplies the starting values and the second the target. The run itself
        // starts with the pump that follows.
        show(tc.from);
        show(tc.to);
        host.pump();
        host.pump(25ms);
        const auto found = host.findElementsOfType<AnimatedContainer>();
        // Stops before front() is called on an empty list. A failed ASSERT leaves the whole test,
        // so the cases after it do not run.
        ASSERT_EQ(found.size(), 1u) << tc.name;
        const auto shown = AnimatedContainer::shownProps(*found.front());
        ASSERT_TRUE(shown) << tc.name;
        EXPECT_TRUE(tc.midway(*shown)) << tc.name;
    }
}

// Freezes a run partway, builds a plain Container from the values it shows, and requires both
// pictures to be identical. This catches a value that is blended and reported but drawn
// differently by the animated widget.
TEST(ImplicitAnimations, ContainerMidRunDrawsAsAContainerOfItsShownValues) {
    // One parameter moves all the geometry together: k = 0 is the start and k = 1 the end, for
    // example width 40 to 80 and height 30 to 50. The fill is passed separately.
    const auto props = [](double k, Color fill) {
        return AnimatedContainer::Props{
            .width = 40 + 40 * k,
            .height = 30 + 20 * k,
            .margin = EdgeInsets::all(2 + 6 * k),
            .padding = EdgeInsets::all(3 * k),
            .alignment = Alignment{-1 + k, 1 - k},
            .decoration = BoxDecoration{.color = fill,
                                        .border = Border::all(Color(0xFF203040), 1 + 3 * k),
                                        .borderRadius = BorderRadius::circular(2 + 10 * k)},
            .foregroundDecoration = BoxDecoration{.border = Border::all(Color(0x80FFFFFF), 1 + k)},
            .transform = Matrix4::rotationZ(0.3 * k),
            .transformAlignment = Alignment::center(),
            .clipBehavior = Clip::antiAlias,
            .child = make<ColoredBox>({.color = Color(0xFF00AA00), .child = SizedBox::square(12)})};
    };
    OffscreenHost animated({120, 100});
    const auto show = [&](AnimatedContainer::Props p) {
        p.duration = 90ms;
        animated.setRoot(make<Align>({.alignment = Alignment::topLeft(), .child = make<AnimatedContainer>(p)}));
    };
    show(props(0, Color(0xFFFF5722)));
    show(props(1, Color(0xFF2196F3)));
    animated.pump();
    // 30 of 90 ms is a third of the run, giving a width of about 53.33 and a height of about
    // 36.67.
    animated.pump(30ms);
    const auto found = animated.findElementsOfType<AnimatedContainer>();
    ASSERT_EQ(found.size(), 1u);
    const auto shown = AnimatedContainer::shownProps(*found.front());
    ASSERT_TRUE(shown);
    // Same view size and same Align as the animated tree, so a difference in the pictures can come
    // only from the container.
    OffscreenHost still({120, 100});
    still.setRoot(make<Align>({.alignment = Alignment::topLeft(), .child = make<Container>(*shown)}));
    still.pump();
    EXPECT_EQ(animated.image(), still.image());
    // A third of the way: no end of the run, where the two trees would be alike anyway.
    ASSERT_TRUE(shown->constraints && shown->constraints->isTight());
    EXPECT_NEAR(shown->constraints->minWidth, 40 + 40 / 3.0, 1e-9);
    EXPECT_NEAR(shown->constraints->minHeight, 30 + 20 / 3.0, 1e-9);
}

// A 20 by 20 box in a 120 by 120 view has 100 to spare each way. After 50 of 200 ms it has moved a
// quarter of that, to (25, 25), and at the end it sits at (100, 100).
TEST(ImplicitAnimations, AlignMovesItsChildAcrossTheBox) {
    OffscreenHost host({120, 120});
    const auto show = [&](Alignment a) {
        host.setRoot(make<AnimatedAlign>({.alignment = a, .duration = 200ms, .child = box()}));
    };
    show(Alignment::topLeft());
    show(Alignment::bottomRight());
    host.pump();
    host.pump(50ms);
    EXPECT_EQ(host.globalRect(kBox).topLeft(), (Offset{25, 25}));
    host.pump(150ms);
    EXPECT_EQ(host.globalRect(kBox).topLeft(), (Offset{100, 100}));
}

// Half of the way to 100 is 50. Sent back to 0 from there, the box is at 25 after half of the
// second run.
TEST(ImplicitAnimations, PositionedRetargetsFromWhereItIsAndReportsEachEnd) {
    OffscreenHost host({300, 100});
    int ends = 0;
    const auto show = [&](double left) {
        host.setRoot(
            make<Stack>({.children = {make<AnimatedPositioned>(
                             {.left = left, .top = 0, .duration = 100ms, .onEnd = [&] { ++ends; }, .child = box()})}}));
    };
    show(0);
    show(100);
    host.pump();
    host.pump(50ms);
    EXPECT_DOUBLE_EQ(host.globalRect(kBox).left, 50);
    show(0);
    host.pump();
    host.pump(50ms);
    EXPECT_DOUBLE_EQ(host.globalRect(kBox).left, 25);
    // The first run was cut off by the new target and the second is still going, so neither has
    // reported an end. Only the completed run counts below.
    EXPECT_EQ(ends, 0);
    host.pump(50ms);
    EXPECT_DOUBLE_EQ(host.globalRect(kBox).left, 0);
    EXPECT_EQ(ends, 1);
}

// Font size has values in between: a quarter of the way from 10 to 20 is 12.5. Text alignment has
// none, so the new one applies from the start of the run.
TEST(ImplicitAnimations, DefaultTextStyleBlendsSizeAndSwitchesAlignmentAtOnce) {
    OffscreenHost host({100, 100});
    const auto show = [&](double size, TextAlign align) {
        host.setRoot(make<AnimatedDefaultTextStyle>(
            {.style = {.fontSize = size}, .textAlign = align, .duration = 100ms, .child = box()}));
    };
    show(10, TextAlign::left);
    show(20, TextAlign::center);
    host.pump();
    host.pump(25ms);
    EXPECT_EQ(shown<DefaultTextStyle>(host, &DefaultTextStyle::Props::style).fontSize, 12.5);
    EXPECT_EQ(shown<DefaultTextStyle>(host, &DefaultTextStyle::Props::textAlign), TextAlign::center);
}

TEST(ImplicitAnimations, MutedByTickerModeTheyHoldUntilTurnedBackOn) {
    OffscreenHost host({100, 100});
    const auto show = [&](bool enabled, double opacity) {
        // The inner TickerMode leaves enabled unset. The outer one's false must still reach the
        // animation through it.
        host.setRoot(make<TickerMode>(
            {.enabled = enabled,
             .child = make<TickerMode>(
                 {.child = make<AnimatedOpacity>({.opacity = opacity, .duration = 100ms, .child = box()})})}));
    };
    show(true, 1);
    show(false, 0);
    host.pump();
    host.pump(50ms);
    EXPECT_DOUBLE_EQ(shown<Opacity>(host, &Opacity::Props::opacity), 1.0);
    // Time went on while muted: turned back on, it shows where the run has got to.
    show(true, 0);
    // 50 muted ms plus these 25 make 75 of 100, so opacity is 0.25. Had the run paused while
    // muted, it would be 0.75.
    host.pump(25ms);
    EXPECT_DOUBLE_EQ(shown<Opacity>(host, &Opacity::Props::opacity), 0.25);
}

// Starts a controller and never disposes of it.
class Forgetful : public StatefulWidget {
public:
    struct Props {
        // Where the state puts its controller. It must not be null, since initState writes through
        // it, and the shared pointer lets the controller outlive the state.
        std::shared_ptr<AnimationController>* out = nullptr;
    };
    explicit Forgetful(Props p)
        : props(p) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

// The mixin makes the state itself the ticker provider, which is why *this can be handed to the
// controller.
class ForgetfulState : public SingleTickerProviderStateMixin<Forgetful> {
public:
    void initState() override {
        *widget().props.out = AnimationController::create(*this, {.duration = 100ms});
        (*widget().props.out)->forward();
    }
    WidgetRef build(BuildContext&) override { return make<SizedBox>({}); }
};

// Defined down here because make_unique needs ForgetfulState to be complete.
std::unique_ptr<State> Forgetful::createState() const {
    return std::make_unique<ForgetfulState>();
}

TEST(TickerProviders, EndTheTickersOfTheirStateWhenItGoes) {
    OffscreenHost host({100, 100});
    std::shared_ptr<AnimationController> controller;
    host.setRoot(make<Forgetful>({.out = &controller}));
    host.pump(25ms);
    EXPECT_TRUE(controller->isTicking());
    // Replacing the root removes the state in the middle of the run, while the test still holds
    // the controller.
    host.setRoot(make<SizedBox>({}));
    const double left = controller->value();
    host.pump(25ms);
    // Restarting after the state has gone must have no effect over time: the value is put to 0 and
    // stays there through the next 25 ms.
    controller->forward(0.0);
    host.pump(25ms);
    EXPECT_DOUBLE_EQ(controller->value(), 0.0);
    EXPECT_FALSE(controller->isTicking());
    EXPECT_LT(left, 1.0);
    EXPECT_FALSE(host.binding().scheduler().hasTransientCallbacks());
}

TEST(TickerProviders, ASingleProviderRefusesASecondLiveTicker) {
    OffscreenHost host({100, 100});
    std::shared_ptr<AnimationController> controller;
    host.setRoot(make<Forgetful>({.out = &controller}));
    auto* state = dynamic_cast<ForgetfulState*>(host.findElementsOfType<Forgetful>().front()->stateBase());
    ASSERT_NE(state, nullptr);
    // The controller made in initState still holds the one ticker this provider allows, so a
    // second is refused.
    EXPECT_THROW(AnimationController(*state, {}), std::logic_error);
    controller.reset(); // its ticker goes with it, so another may be made
    EXPECT_NO_THROW(AnimationController(*state, {}));
}

} // namespace
