/*
 * Tests that transition widgets follow their animations in layout, painting and hit testing. Most
 * tests wrap a keyed red box in a transition with a stopped animation, so the value is fixed and
 * no time needs to pass, then compare the box's rectangle or single pixels with results worked out
 * by hand. The others run an AnimationController on the host's scheduler and advance it by pumping
 * frames of known length. Such a run needs one pump after it is started, before the timed ones, so
 * that the time counted starts there.
 */
#include "KitPrinters.h"
#include "kit/animation/AnimationController.h"
#include "kit/animation/Tween.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Transitions.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;

namespace {

// Reads the opacity from the built widget instead of from pixels, so it can be compared exactly.
// Unless there is exactly one Opacity in the tree it returns -1, which is no valid opacity and
// fails the comparison.
double shownOpacity(OffscreenHost& host) {
    const auto found = host.findElementsOfType<Opacity>();
    if (found.size() != 1) return -1;
    return static_cast<const Opacity&>(found.front()->widget()).props.opacity;
}

const KeyRef kBox = valueKey(1);
constexpr Color kRed{0xFFFF0000};

WidgetRef redBox(double side = 40) {
    return make<ColoredBox>({.key = kBox, .color = kRed, .child = make<SizedBox>({.width = side, .height = side})});
}

// An animation that keeps one value, so a transition can be tested at that point without a
// controller.
template <class T> AnimationRef<T> stopped(T v) {
    return std::make_shared<AlwaysStoppedAnimation<T>>(v);
}

// The match is exact, so the points tested must lie clear of blended edges.
bool isRed(OffscreenHost& host, double x, double y) {
    return host.pixel(x, y) == QColor(kRed.red(), kRed.green(), kRed.blue());
}

TEST(Transitions, FadeFollowsItsControllerFrameByFrame) {
    OffscreenHost host({100, 100});
    auto controller = AnimationController::create(host.binding().scheduler(), {.duration = 300ms});
    host.setRoot(make<FadeTransition>({.opacity = std::make_shared<CurvedAnimation>(controller, Curves::easeIn),
                                       .child = make<SizedBox>({.width = 10, .height = 10})}));
    host.pump();
    EXPECT_DOUBLE_EQ(shownOpacity(host), 0.0);
    controller->forward();
    // This frame adds nothing to the run: after the next 50 ms the value must be that of 1/6.
    host.pump();
    // Six frames of 50 ms make up the 300 ms, so frame 3 must show the curve at 3 / 6 = 0.5. The
    // last one reaches the end and completes the controller.
    for (int frame = 1; frame <= 6; ++frame) {
        host.pump(50ms);
        EXPECT_NEAR(shownOpacity(host), Curves::easeIn->transform(frame / 6.0), 1e-12) << frame;
    }
    EXPECT_EQ(controller->status(), AnimationStatus::completed);
}

TEST(Transitions, RemovedBuilderStopsListening) {
    OffscreenHost host({100, 100});
    auto controller = AnimationController::create(host.binding().scheduler(), {.duration = 100ms});
    int builds = 0;
    host.setRoot(make<AnimatedBuilder>({.animation = controller, .builder = [&](BuildContext&, const WidgetRef&) {
                                            ++builds;
                                            return make<SizedBox>({});
                                        }}));
    host.pump();
    host.setRoot(make<SizedBox>({}));
    host.pump();
    // Taken after the builder has left the tree, so builds from mounting and removal do not count.
    const int before = builds;
    controller->forward();
    host.pump();
    // Halfway through the 100 ms the controller is still changing its value, so a listener left
    // behind would have built again.
    host.pump(50ms);
    EXPECT_EQ(builds, before);
}

struct GeometryCase {
    const char* name;
    std::function<WidgetRef(WidgetRef child)> wrap;
    Rect expected; // the child's box in the view
};

// A 40x40 box centred in a 100x100 view unless the case places it otherwise.
TEST(Transitions, PlaceTheirChildWhereTheValueSays) {
    const GeometryCase cases[] = {
        {"slide by half the child's width and a quarter of its height",
         [](WidgetRef c) {
             // The offset is in fractions of the child's size: 0.5 * 40 = 20 px right and 0.25 *
             // 40 = 10 px down from (30, 30).
             return make<Center>(
                 {.child = make<SlideTransition>({.position = stopped(Offset{0.5, 0.25}), .child = c})});
         },
         Rect::fromLTWH(50, 40, 40, 40)},
        {"slide mirrored under right-to-left text",
         [](WidgetRef c) {
             // Under right-to-left text the horizontal part changes sign: 30 - 20 = 10.
             return make<Directionality>(
                 {.textDirection = TextDirection::rtl,
                  .child = make<Center>(
                      {.child = make<SlideTransition>({.position = stopped(Offset{0.5, 0}), .child = c})})});
         },
         Rect::fromLTWH(10, 30, 40, 40)},
        {"scale about the centre",
         [](WidgetRef c) {
             // The centre at (50, 50) stays put, so the 20 px box starts at 40.
             return make<Center>({.child = make<ScaleTransition>({.scale = stopped(0.5), .child = c})});
         },
         Rect::fromLTWH(40, 40, 20, 20)},
        {"scale about the top left corner",
         [](WidgetRef c) {
             // The corner at (30, 30) stays put and the box grows to 80 px, past the edge of the
             // view; its rectangle is reported unclipped.
             return make<Center>({.child = make<ScaleTransition>(
                                      {.scale = stopped(2.0), .alignment = Alignment::topLeft(), .child = c})});
         },
         Rect::fromLTWH(30, 30, 80, 80)},
        {"a half turn keeps the box in place",
         [](WidgetRef c) {
             // Each corner lands on the opposite one, so the rectangle must be the upright box
             // around the turned corners, with left still less than right.
             return make<Center>({.child = make<RotationTransition>({.turns = stopped(0.5), .child = c})});
         },
         Rect::fromLTWH(30, 30, 40, 40)},
        {"align follows its alignment",
         [](WidgetRef c) { return make<AlignTransition>({.alignment = stopped(Alignment{1, -1}), .child = c}); },
         Rect::fromLTWH(60, 0, 40, 40)},
        {"positioned by its insets",
         [](WidgetRef c) {
             // The insets count from the edges of the 100 px view, so the right edge is at 100 -
             // 30 = 70 and the bottom at 100 - 40 = 60.
             return make<Stack>({.children = {make<PositionedTransition>(
                                     {.rect = stopped(RelativeRect::fromLTRB(10, 20, 30, 40)), .child = c})}});
         },
         Rect::fromLTRB(10, 20, 70, 60)},
    };
    for (const auto& tc : cases) {
        OffscreenHost host({100, 100});
        host.setRoot(tc.wrap(redBox()));
        const Rect r = host.globalRect(kBox);
        EXPECT_NEAR(r.left, tc.expected.left, 1e-9) << tc.name;
        EXPECT_NEAR(r.top, tc.expected.top, 1e-9) << tc.name;
        EXPECT_NEAR(r.right, tc.expected.right, 1e-9) << tc.name;
        EXPECT_NEAR(r.bottom, tc.expected.bottom, 1e-9) << tc.name;
    }
}

TEST(Transitions, PaintWhereTheyPlaceTheirChild) {
    // Pairs each tree with points that must or must not be red, because a right rectangle does not
    // yet prove that the pixels are drawn there.
    struct PixelCase {
        const char* name;
        std::function<WidgetRef(WidgetRef child)> wrap;
        std::vector<std::pair<Offset, bool>> red; // points and whether they are painted red
    };
    const PixelCase cases[] = {
        {"slide",
         [](WidgetRef c) {
             // The box now covers 50 to 90, so x = 35, inside its old place, must be empty.
             return make<Center>({.child = make<SlideTransition>({.position = stopped(Offset{0.5, 0}), .child = c})});
         },
         {{{35, 50}, false}, {{55, 50}, true}, {{85, 50}, true}}},
        {"scale",
         [](WidgetRef c) {
             return make<Center>({.child = make<ScaleTransition>({.scale = stopped(0.5), .child = c})});
         },
         {{{50, 50}, true}, {{35, 35}, false}}},
        {"an eighth of a turn reaches past the upright edges",
         [](WidgetRef c) {
             // Turned by 45 degrees, the square reaches 20 * 1.414 = 28.3 px from its centre, up
             // to y = 21.7, so (50, 24) is covered. Its old corner at (32, 32) is now outside.
             return make<Center>({.child = make<RotationTransition>({.turns = stopped(0.125), .child = c})});
         },
         {{{50, 24}, true}, {{32, 32}, false}}},
        {"size clipped to half its height, aligned to the top",
         [](WidgetRef c) {
             // Half the height leaves 20 px, and the alignment of -1 keeps the top part, so y = 30
             // is cut off.
             return make<Align>(
                 {.alignment = Alignment::topLeft(),
                  .child = make<SizeTransition>({.sizeFactor = stopped(0.5), .axisAlignment = -1, .child = c})});
         },
         {{{10, 10}, true}, {{10, 30}, false}}},
        {"decorated box",
         [](WidgetRef) {
             // The child is not used. At 1.0 the tween must give its end value, red, and not the
             // blue it starts from.
             return make<DecoratedBoxTransition>(
                 {.decoration =
                      Tween<Decoration>(BoxDecoration{.color = Color(0xFF0000FF)}, BoxDecoration{.color = kRed})
                          .animate(stopped(1.0))});
         },
         {{{50, 50}, true}}},
    };
    for (const auto& tc : cases) {
        OffscreenHost host({100, 100});
        host.setRoot(tc.wrap(redBox()));
        for (const auto& [at, red] : tc.red)
            EXPECT_EQ(isRed(host, at.dx, at.dy), red) << tc.name << " at " << at.dx << "," << at.dy;
    }
}

TEST(Transitions, SizeTransitionShrinksItsLayoutAlongItsAxis) {
    OffscreenHost host({100, 100});
    // Starts at 1.0, so the child is shown in full before the controller runs backwards.
    auto controller = AnimationController::create(host.binding().scheduler(), {.duration = 100ms, .value = 1.0});
    // Marks a box without a size of its own, which therefore takes on the size of the transition
    // inside it.
    const KeyRef outer = valueKey(2);
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<SizedBox>({.key = outer,
                                  .child = make<SizeTransition>(
                                      {.axis = Axis::horizontal, .sizeFactor = controller, .child = redBox()})})}));
    // Across its axis it takes the room it is given, as Align does.
    EXPECT_EQ(host.sizeOf(outer), (Size{40, 100}));
    controller->reverse();
    host.pump();
    host.pump(25ms);
    // After 25 of the 100 ms the factor is 0.75, and 0.75 * 40 = 30. The child keeps its 40 px, so
    // centring it puts its left edge at (30 - 40) / 2 = -5.
    EXPECT_EQ(host.sizeOf(outer), (Size{30, 100}));
    // Centred on its axis: the child's middle stays in view.
    EXPECT_DOUBLE_EQ(host.globalRect(kBox).left, -5);
    host.pump(75ms);
    EXPECT_EQ(host.sizeOf(outer), (Size{0, 100}));
}

// The slide moves the child by its whole width, from 0 to 40 px to 40 to 80 px. A tap at x = 20,
// where layout left it, must miss; one at x = 60, where it is painted, must hit.
TEST(Transitions, SlideHitTestsFollowThePaintedChild) {
    OffscreenHost host({100, 100});
    int hits = 0;
    host.setRoot(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<SlideTransition>(
             {.position = stopped(Offset{1, 0}),
              .child = make<Listener>({.onPointerDown = [&](const PointerEvent&) { ++hits; }, .child = redBox()})})}));
    host.tap({20, 20});
    EXPECT_EQ(hits, 0);
    host.tap({60, 20});
    EXPECT_EQ(hits, 1);
}

} // namespace
