#include "kit/animation/AnimationController.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Transitions.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;

namespace {

double shownOpacity(OffscreenHost& host) {
    const auto found = host.findElementsOfType<Opacity>();
    if (found.size() != 1) return -1;
    return static_cast<const Opacity&>(found.front()->widget()).props.opacity;
}

TEST(Transitions, FadeFollowsItsControllerFrameByFrame) {
    OffscreenHost host({100, 100});
    auto controller = AnimationController::create(host.binding().scheduler(), {.duration = 300ms});
    host.setRoot(make<FadeTransition>({.opacity = std::make_shared<CurvedAnimation>(controller, Curves::easeIn),
                                       .child = make<SizedBox>({.width = 10, .height = 10})}));
    host.pump();
    EXPECT_DOUBLE_EQ(shownOpacity(host), 0.0);
    controller->forward();
    host.pump();
    host.pump(150ms);
    EXPECT_NEAR(shownOpacity(host), Curves::easeIn->transform(0.5), 1e-12);
    host.pump(150ms);
    EXPECT_DOUBLE_EQ(shownOpacity(host), 1.0);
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
    const int before = builds;
    controller->forward();
    host.pump();
    host.pump(50ms);
    EXPECT_EQ(builds, before);
}

} // namespace
