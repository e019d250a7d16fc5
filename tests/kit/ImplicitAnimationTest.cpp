#include "kit/host/OffscreenHost.h"
#include "kit/widgets/ImplicitAnimations.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;

namespace {

template <class W, class V> V shown(OffscreenHost& host, V W::Props::*field) {
    const auto found = host.findElementsOfType<W>();
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? V{} : static_cast<const W&>(found.front()->widget()).props.*field;
}

TEST(ImplicitAnimations, OpacityPassesThroughItsMidValues) {
    OffscreenHost host({100, 100});
    const auto show = [&](double opacity) {
        host.setRoot(make<AnimatedOpacity>({.opacity = opacity, .duration = 200ms, .child = make<SizedBox>({})}));
    };
    show(1.0);
    host.pump();
    EXPECT_DOUBLE_EQ(shown<Opacity>(host, &Opacity::Props::opacity), 1.0);
    show(0.0);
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
    host.pump();
    EXPECT_FALSE(host.hasScheduledFrame());
}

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

} // namespace
