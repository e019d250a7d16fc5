#include "kit/widgets/ImplicitAnimations.h"

#include "kit/animation/AnimationController.h"
#include "kit/animation/Tween.h"

namespace kit {

namespace {

// Runs from the value shown now to each new target the widget names; `Traits` reads the target and builds.
template <class W, class T, class Traits> class ImplicitAnimationState : public StateOf<W> {
public:
    void initState() override {
        const T start = Traits::target(this->widget());
        tween_ = std::make_unique<Tween<T>>(start, start);
        controller_ = AnimationController::create(*this->context().scheduler(),
                                                  {.duration = this->widget().props.duration, .value = 1.0});
        controller_->addListener([this] {
            if (!updating_) this->setState();
        });
    }
    void didUpdateWidget(const StatefulWidget&) override {
        controller_->setDuration(this->widget().props.duration);
        const T next = Traits::target(this->widget());
        if (next == tween_->end) return;
        // The widget rebuilds after this anyway: the jump back to the start needs no rebuild of its own.
        updating_ = true;
        tween_ = std::make_unique<Tween<T>>(value(), next);
        controller_->forward(0.0);
        updating_ = false;
    }
    void dispose() override { controller_->dispose(); }
    WidgetRef build(BuildContext&) override { return Traits::build(this->widget(), value()); }

private:
    T value() const {
        const CurveRef& curve = this->widget().props.curve;
        return tween_->transform((curve ? curve : Curves::linear)->transform(controller_->value()));
    }

    std::unique_ptr<Tween<T>> tween_;
    std::shared_ptr<AnimationController> controller_;
    bool updating_ = false;
};

struct OpacityTraits {
    static double target(const AnimatedOpacity& w) { return w.props.opacity; }
    static WidgetRef build(const AnimatedOpacity& w, double v) {
        return make<Opacity>({.opacity = v, .child = w.props.child});
    }
};

struct PaddingTraits {
    static EdgeInsets target(const AnimatedPadding& w) { return w.props.padding; }
    static WidgetRef build(const AnimatedPadding& w, EdgeInsets v) {
        return make<Padding>({.padding = v, .child = w.props.child});
    }
};

} // namespace

std::unique_ptr<State> AnimatedOpacity::createState() const {
    return std::make_unique<ImplicitAnimationState<AnimatedOpacity, double, OpacityTraits>>();
}

std::unique_ptr<State> AnimatedPadding::createState() const {
    return std::make_unique<ImplicitAnimationState<AnimatedPadding, EdgeInsets, PaddingTraits>>();
}

} // namespace kit
