/*
 * Plays an entrance or exit animation around a child. AnimationM resolves the defaults and builds
 * a keyed stateful wrapper, whose state owns the controller and starts it by timer or while
 * building. On each tick the controller's value goes through animationFrame(), and the result
 * becomes nested scale, shift and opacity widgets. The two free functions at the end drive a
 * controller from outside and do nothing once it is disposed.
 */
#include "component/middleWidget/AnimationM.h"

#include "base/Clock.h"
#include "component/middleWidget/AnimationMotion.h"
#include "kit/animation/AnimationController.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/TickerProvider.h"

#include <chrono>

namespace {

class AnimatedMotion final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        AnimationM::Props view{};
        AnimationType type = AnimationType::FadeInDown;
    };
    explicit AnimatedMotion(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};

class AnimatedMotionState final : public kit::SingleTickerProviderStateMixin<AnimatedMotion> {
public:
    void initState() override {
        const auto& v = widget().props.view;
        controller_ = kit::AnimationController::create(*this, {.duration = v.duration});
        // The delayed start is decided once, from the properties of the first build; later
        // rebuilds do not set the timer again.
        if (!v.manualTrigger && v.animate) {
            const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(v.delay);
            // The timer holds the controller weakly: a wrapper that has gone starts nothing.
            std::weak_ptr<kit::AnimationController> weak = controller_;
            start_ = base::currentClock().singleShot(delay, [weak] {
                if (auto c = weak.lock(); c && !c->isDisposed()) runAnimationForward(*c);
            });
        }
        // The receiver gets shared ownership and may keep the controller beyond this state's life.
        // That is why the run functions test isDisposed() before they touch it.
        if (v.handOver) v.handOver(controller_);
    }
    void dispose() override {
        // The pending start is cancelled before the controller it would run is disposed.
        start_.cancel();
        controller_->dispose();
        kit::SingleTickerProviderStateMixin<AnimatedMotion>::dispose();
    }
    kit::WidgetRef build(kit::BuildContext&) override {
        const auto& v = widget().props.view;
        // With a delay under one millisecond the run starts during the build itself. This also
        // covers a rebuild that turns `animate` on after the first one had it off.
        if (v.animate && v.delay < std::chrono::milliseconds(1)) runAnimationForward(*controller_);
        const AnimationType type = widget().props.type;
        return kit::make<kit::ListenableBuilder>(
            {.listenable = controller_,
             .builder =
                 [controller = controller_, type](kit::BuildContext&, const kit::WidgetRef& child) {
                     const AnimationFrame f = animationFrame(type, controller->value());
                     kit::WidgetRef w = child;
                     // The transforms nest from the inside out: stretch, uniform scale, shift.
                     // Each is left out when it would change nothing.
                     if (f.scaleX != 1 || f.scaleY != 1)
                         w = kit::make<kit::Transform>({.transform = kit::Matrix4::diagonal3Values(f.scaleX, f.scaleY),
                                                        .alignment = kit::Alignment::topLeft(),
                                                        .child = std::move(w)});
                     if (f.scale != 1) w = kit::Transform::scale(f.scale, std::move(w));
                     // The shift lies outside the scales, so a `dx` of 100 moves the child 100
                     // pixels whatever its scale is.
                     if (f.dx != 0 || f.dy != 0) w = kit::Transform::translate({f.dx, f.dy}, std::move(w));
                     return kit::make<kit::Opacity>({.opacity = std::clamp(f.opacity, 0.0, 1.0), .child = w});
                 },
             .child = v.child});
    }

private:
    std::shared_ptr<kit::AnimationController> controller_;
    base::TimerHandle start_;
};

std::unique_ptr<kit::State> AnimatedMotion::createState() const {
    return std::make_unique<AnimatedMotionState>();
}

} // namespace

void runAnimationForward(kit::AnimationController& controller) {
    if (controller.isDisposed()) return;
    // With no run length there is nothing to pass through, so the value goes straight to the end
    // state.
    if (controller.duration() <= kit::Duration{0}) {
        controller.setValue(1);
        return;
    }
    controller.forward();
}

void playAnimation(kit::AnimationController& controller, bool loop) {
    if (controller.isDisposed()) return;
    // A zero run length cannot repeat: the run jumps to its end.
    if (controller.duration() <= kit::Duration{0}) {
        controller.setValue(1);
        return;
    }
    // A finished run stands at 1, where running forward would have no way left to go.
    if (controller.value() >= 1) controller.setValue(0);
    controller.repeat(0.0, 1.0);
    // The forward run replaces the repeat just started: from 0.4 the child plays the rest up to 1
    // once and stops.
    if (!loop) controller.forward();
}

kit::WidgetRef AnimationM::build(kit::BuildContext&) const {
    // A change of type replaces the wrapper, and with it the controller.
    const AnimationType type = props.type.value_or(AnimationType::FadeInDown);
    // A missing child becomes a box of no size, so the transforms have something to wrap.
    kit::WidgetRef child = props.child ? props.child : kit::make<kit::SizedBox>({.width = 0.0, .height = 0.0});
    AnimationM::Props view = props;
    view.child = std::move(child);
    return kit::make<AnimatedMotion>(
        {.key = kit::valueKey(static_cast<int>(type)), .view = std::move(view), .type = type});
}
