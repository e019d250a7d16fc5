/*
 * Shows or hides a child by sizing a clipped box to an animated share of it. The controller starts
 * at the end that matches `open`, so the first build starts no run. Later builds compare `open`
 * with the controller's value and start a run when the two disagree, and each tick then rebuilds
 * only the clip and the alignment around the ready-made child.
 */
#include "component/middleWidget/AnimatedClipRect.h"

#include "kit/animation/AnimationController.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/TickerProvider.h"
#include "kit/widgets/Transitions.h"

namespace {

class AnimatedClipRectState final : public kit::SingleTickerProviderStateMixin<AnimatedClipRect> {
public:
    void initState() override {
        const auto& p = widget().props;
        controller_ = kit::AnimationController::create(
            *this, {.duration = p.duration, .reverseDuration = p.duration, .value = p.open ? 1.0 : 0.0});
        curved_ = std::make_shared<kit::CurvedAnimation>(controller_, p.curve, p.reverseCurve);
    }
    void dispose() override {
        curved_.reset();
        controller_.reset();
        kit::SingleTickerProviderStateMixin<AnimatedClipRect>::dispose();
    }

    kit::WidgetRef build(kit::BuildContext&) override {
        const auto& p = widget().props;
        // A run toward the value already held changes nothing.
        const bool running = controller_->isTicking();
        // A rebuild in mid-run must not start the same run again, hence the test of the status. A
        // change of `open` halfway turns the run round from where it stands: closing at 0.4 and
        // opened again, it goes from 0.4 up to 1.
        if (p.open && controller_->value() < 1 && !(running && controller_->status() == kit::AnimationStatus::forward))
            controller_->forward();
        else if (!p.open && controller_->value() > 0 &&
                 !(running && controller_->status() == kit::AnimationStatus::reverse))
            controller_->reverse();
        auto curved = curved_;
        const bool h = p.horizontalAnimation, v = p.verticalAnimation;
        const kit::Alignment alignment = p.alignment;
        return kit::make<kit::AnimatedBuilder>(
            {.animation = curved_,
             .builder =
                 [curved, h, v, alignment](kit::BuildContext&, const kit::WidgetRef& child) {
                     // A curve may dip below 0, which is no valid size factor. At 0.25 a child 200
                     // high gets a box 50 high; an axis that is not animated gets no factor.
                     const double t = std::max(0.0, curved->value());
                     return kit::make<kit::ClipRect>(
                         {.child = kit::make<kit::Align>({.widthFactor = h ? std::optional(t) : std::nullopt,
                                                          .heightFactor = v ? std::optional(t) : std::nullopt,
                                                          .alignment = alignment,
                                                          .child = child})});
                 },
             .child = p.child});
    }

private:
    std::shared_ptr<kit::AnimationController> controller_;
    std::shared_ptr<kit::CurvedAnimation> curved_;
};

} // namespace

std::unique_ptr<kit::State> AnimatedClipRect::createState() const {
    return std::make_unique<AnimatedClipRectState>();
}
