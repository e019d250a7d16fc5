/*
 * Drives the animated widgets through an offscreen host with a clock that moves only when a test
 * pumps it, so values in the middle of an animation can be compared exactly. Each test sets a
 * root, sets it again with changed properties to start a transition, pumps one frame to begin it
 * and then pumps by a time. Sizes, painted opacities and the remaining widgets are read from the
 * host in between. Several tests end by checking that no frame is scheduled, so that a finished
 * animation does not keep the host busy.
 */
#include "kit/widgets/AnimatedSwitcher.h"
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/AnimatedSize.h"
#include "kit/widgets/ImplicitAnimations.h"
#include "kit/widgets/Transitions.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;

namespace {

constexpr Color kRed{0xFFFF0000};

// The key sits on the outermost widget, because opacityOf() compares it with the direct child of
// an Opacity and the switcher uses it to tell its children apart.
WidgetRef box(int key, double w, double h, Color color = kRed) {
    return make<ColoredBox>({.key = valueKey(key), .color = color, .child = make<SizedBox>({.width = w, .height = h})});
}

// The opacity painted over the child with that key; -1 when it is not shown.
double opacityOf(OffscreenHost& host, int key) {
    // Only an Opacity directly above the keyed child counts; one further up is not multiplied in.
    // As no opacity is negative, -1 tells a removed child from one that is there but painted at 0.
    for (Element* e : host.findElementsOfType<Opacity>()) {
        const auto& child = static_cast<const Opacity&>(e->widget()).props.child;
        if (child && keysEqual(child->key(), valueKey(key)))
            return static_cast<const Opacity&>(e->widget()).props.opacity;
    }
    return -1;
}

// Marks the widget whose size is measured; the number stays clear of the keys given to the
// children.
const KeyRef kOuter = valueKey(100);

TEST(AnimatedSize, FollowsItsChildFromTheSizeShownNow) {
    OffscreenHost host({200, 200});
    int ends = 0;
    // Setting the root again with the same structure updates the existing widgets, which is what
    // starts an animation. Align lets the box take its own size instead of filling the 200x200
    // host.
    const auto show = [&](double w, double h) {
        host.setRoot(make<Align>({.alignment = Alignment::topLeft(),
                                  .child = make<AnimatedSize>({.key = kOuter,
                                                               .duration = 100ms,
                                                               .reverseDuration = 50ms,
                                                               .onEnd = [&] { ++ends; },
                                                               .child = box(1, w, h)})}));
    };
    show(50, 50);
    EXPECT_EQ(host.sizeOf(kOuter), (Size{50, 50}));
    EXPECT_DOUBLE_EQ(host.findRenderBox(kOuter)->getMaxIntrinsicWidth(kInfinity), 50);
    show(100, 20);
    host.pump();
    host.pump(50ms);
    // Half of the 100ms has passed: the width is halfway from 50 to 100, the height halfway from
    // 50 to 20. The pump without a time before it gives the animation its starting frame.
    EXPECT_EQ(host.sizeOf(kOuter), (Size{75, 35}));
    // The child is centred and clipped to the box.
    EXPECT_DOUBLE_EQ(host.globalRect(valueKey(1)).left, -12.5);
    // The box ends at x = 75, so 74 is still red and 80 is not, although the child itself reaches
    // further to the right.
    EXPECT_EQ(host.pixel(74, 10), QColor(255, 0, 0));
    EXPECT_NE(host.pixel(80, 10), QColor(255, 0, 0));
    // Changed again midway: from 75x35 towards 25x25, a shrink, over the shorter duration.
    show(25, 25);
    host.pump();
    host.pump(25ms);
    // 25ms is half of the reverse duration of 50ms: 75 to 25 gives 50, and 35 to 25 gives 30.
    // Starting from the earlier target 100x20 would give other numbers.
    EXPECT_EQ(host.sizeOf(kOuter), (Size{50, 30}));
    // The first animation was interrupted, not finished, so it must not report an end. Only the
    // second one does, once.
    EXPECT_EQ(ends, 0);
    host.pump(25ms);
    EXPECT_EQ(host.sizeOf(kOuter), (Size{25, 25}));
    EXPECT_EQ(ends, 1);
    host.pump();
    EXPECT_FALSE(host.hasScheduledFrame());
}

TEST(AnimatedCrossFade, FadesBetweenItsChildrenAndMovesBetweenTheirSizes) {
    OffscreenHost host({200, 200});
    int taps = 0;
    const auto show = [&](CrossFadeState state) {
        host.setRoot(
            make<Align>({.alignment = Alignment::topLeft(),
                         .child = make<SizedBox>(
                             {.key = kOuter,
                              .child = make<AnimatedCrossFade>(
                                  {.firstChild = make<Listener>({.key = valueKey(1),
                                                                 .onPointerDown = [&](const PointerEvent&) { ++taps; },
                                                                 .child = box(11, 100, 20)}),
                                   .secondChild = box(2, 50, 50, Color(0xFF0000FF)),
                                   .crossFadeState = state,
                                   .duration = 100ms})})}));
    };
    show(CrossFadeState::showFirst);
    EXPECT_EQ(host.sizeOf(kOuter), (Size{100, 20}));
    // 0 and not -1: the hidden child stays in the tree and is merely painted with no opacity.
    EXPECT_DOUBLE_EQ(opacityOf(host, 2), 0.0);
    host.tap({10, 10});
    EXPECT_EQ(taps, 1);
    show(CrossFadeState::showSecond);
    host.pump();
    host.pump(25ms);
    EXPECT_DOUBLE_EQ(opacityOf(host, 1), 0.75);
    EXPECT_DOUBLE_EQ(opacityOf(host, 2), 0.25);
    // A quarter of the way: 100 to 50 gives 87.5, and 20 to 50 gives 27.5.
    EXPECT_EQ(host.sizeOf(kOuter), (Size{87.5, 27.5}));
    host.pump(75ms);
    host.pump();
    EXPECT_DOUBLE_EQ(opacityOf(host, 1), 0.0);
    EXPECT_DOUBLE_EQ(opacityOf(host, 2), 1.0);
    EXPECT_EQ(host.sizeOf(kOuter), (Size{50, 50}));
    // The hidden child lies on top of the shown one but takes no pointers.
    host.tap({10, 10});
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(host.hasScheduledFrame());
}

// The first child has an animation of its own. Its target changes while the child is hidden, and
// the time that passes then must not move it.
TEST(AnimatedCrossFade, TheHiddenChildsAnimationsWaitUntilItShowsAgain) {
    OffscreenHost host({200, 200});
    const auto show = [&](CrossFadeState state, double innerOpacity) {
        host.setRoot(make<AnimatedCrossFade>(
            {.firstChild = make<AnimatedOpacity>({.opacity = innerOpacity, .duration = 100ms, .child = box(1, 20, 20)}),
             .secondChild = box(2, 20, 20),
             .crossFadeState = state,
             .duration = 100ms}));
    };
    show(CrossFadeState::showFirst, 1);
    show(CrossFadeState::showSecond, 1);
    // The cross-fade has to finish first; during it the first child is still partly shown.
    host.pumpAndSettle();
    show(CrossFadeState::showSecond, 0);
    host.pump();
    host.pump(50ms);
    // Had the inner animation run, it would be at 0.5 by now. opacityOf() reads the inner opacity
    // here, as the key is on the box inside AnimatedOpacity.
    EXPECT_DOUBLE_EQ(opacityOf(host, 1), 1.0);
    show(CrossFadeState::showFirst, 0);
    host.pumpAndSettle();
    EXPECT_DOUBLE_EQ(opacityOf(host, 1), 0.0);
}

TEST(AnimatedSwitcher, FadesTheNewChildInAndTheOldOneOut) {
    OffscreenHost host({200, 200});
    const auto show = [&](WidgetRef child) {
        host.setRoot(make<AnimatedSwitcher>({.child = std::move(child), .duration = 100ms}));
    };
    show(box(1, 20, 20));
    EXPECT_DOUBLE_EQ(opacityOf(host, 1), 1.0);
    // The same key: no transition, the child is updated in place.
    show(box(1, 30, 30));
    host.pump();
    // One transition means that no second child was started; the size then shows that the new
    // properties did arrive.
    EXPECT_EQ(host.findElementsOfType<FadeTransition>().size(), 1u);
    EXPECT_EQ(host.sizeOf(valueKey(1)), (Size{30, 30}));
    show(box(2, 20, 20));
    host.pump();
    host.pump(25ms);
    // 25ms of 100ms: the old child has lost a quarter and the new one has gained it.
    EXPECT_DOUBLE_EQ(opacityOf(host, 1), 0.75);
    EXPECT_DOUBLE_EQ(opacityOf(host, 2), 0.25);
    // A third child midway: the second turns back from where it is.
    show(box(3, 20, 20));
    host.pump();
    host.pump(25ms);
    // Each child keeps its own progress. The first has been fading for 50ms and is at 0.5, the
    // third for 25ms and is at 0.25, while the second has gone from 0.25 back to 0.
    EXPECT_DOUBLE_EQ(opacityOf(host, 1), 0.5);
    EXPECT_DOUBLE_EQ(opacityOf(host, 3), 0.25);
    // Back at nothing, it is gone in that same frame.
    EXPECT_EQ(opacityOf(host, 2), -1);
    // Brings the first child to its full 100ms. The third then has 75ms behind it and needs the
    // 25ms below.
    host.pump(50ms);
    host.pump();
    EXPECT_EQ(opacityOf(host, 1), -1);
    host.pump(25ms);
    host.pump();
    EXPECT_DOUBLE_EQ(opacityOf(host, 3), 1.0);
    EXPECT_EQ(host.findElementsOfType<FadeTransition>().size(), 1u);
    EXPECT_FALSE(host.hasScheduledFrame());
}

// Takes the switcher away halfway through its transition. Pumping once more would reveal a frame
// callback that outlived it, either as one still registered or as an error the host collected.
TEST(AnimatedSwitcher, RemovedMidwayLeavesNothingRunning) {
    OffscreenHost host({200, 200});
    host.setRoot(make<AnimatedSwitcher>({.child = box(1, 20, 20), .duration = 100ms}));
    host.setRoot(make<AnimatedSwitcher>({.child = box(2, 20, 20), .duration = 100ms}));
    host.pump();
    host.pump(50ms);
    host.setRoot(make<SizedBox>({}));
    host.pump(50ms);
    EXPECT_FALSE(host.binding().scheduler().hasTransientCallbacks());
    EXPECT_FALSE(host.hasScheduledFrame());
    EXPECT_TRUE(host.errors().empty());
}

TEST(AnimatedSwitcher, UsesTheGivenTransitionAndLayout) {
    OffscreenHost host({200, 200});
    std::vector<std::size_t> previousCounts;
    const auto show = [&](WidgetRef child) {
        host.setRoot(make<AnimatedSwitcher>({.child = std::move(child),
                                             .duration = 100ms,
                                             .switchInCurve = Curves::easeIn,
                                             .transitionBuilder =
                                                 [](WidgetRef c, AnimationRef<double> a) {
                                                     return make<ScaleTransition>(
                                                         {.scale = std::move(a), .child = std::move(c)});
                                                 },
                                             .layoutBuilder =
                                                 [&](WidgetRef current, const WidgetList& previous) {
                                                     // Counts the outgoing children at each layout, so
                                                     // the test can follow them over time: none at first,
                                                     // one during the switch, none at the end.
                                                     previousCounts.push_back(previous.size());
                                                     WidgetList children = previous;
                                                     // The current child is null after show(nullptr), and
                                                     // a null must not get into the column.
                                                     if (current) children.push_back(current);
                                                     return make<Column>({.children = children});
                                                 }}));
    };
    show(box(1, 20, 20));
    // Switching to no child leaves a single outgoing transition, so the one ScaleTransition found
    // below must belong to the old child.
    show(nullptr);
    host.pump();
    host.pump(50ms);
    EXPECT_TRUE(host.findElementsOfType<FadeTransition>().empty());
    EXPECT_EQ(host.findElementsOfType<ScaleTransition>().size(), 1u);
    // Going out, the reverse curve is linear.
    const auto* scale = static_cast<const ScaleTransition*>(&host.findElementsOfType<ScaleTransition>()[0]->widget());
    // Halfway in time gives exactly 0.5 only on a linear curve; easeIn would be at another value
    // there, so the curve for coming in is not used for going out.
    EXPECT_DOUBLE_EQ(scale->props.scale->value(), 0.5);
    host.pump(50ms);
    host.pump();
    EXPECT_TRUE(host.findElementsOfType<ScaleTransition>().empty());
    EXPECT_EQ(previousCounts.front(), 0u);
    EXPECT_EQ(previousCounts.back(), 0u);
    // The first and last counts are 0 even if nothing was ever handed over, so this looks for a
    // layout that did receive the outgoing child.
    EXPECT_NE(std::find(previousCounts.begin(), previousCounts.end(), 1u), previousCounts.end());
}

} // namespace
