/*
 * Turns animation ticks into repaints without a rebuild: the listener on the controller raises the
 * notifier, and a painter built with that notifier as its repaint source draws again. Both members
 * are null until initState has run.
 */
#pragma once
// A layer state whose animation controller only repaints its painter: each tick raises an integer notifier.

#include "kit/animation/AnimationController.h"
#include "kit/foundation/Listenable.h"
#include "kit/widgets/TickerProvider.h"

namespace charts {

template <class W> class RepaintTickerState : public kit::SingleTickerProviderStateMixin<W> {
    using TickerBase = kit::SingleTickerProviderStateMixin<W>;

public:
    void initState() override {
        repaintNotifier = std::make_shared<kit::ValueNotifier<int>>(0);
        controller = kit::AnimationController::create(*this, {});
        listener_ = controller->addListener([this] { repaintNotifier->setValue(repaintNotifier->value() + 1); });
    }
    void dispose() override {
        if (controller) {
            // The listener captures this, so it goes before the controller, and the controller
            // before the ticker base.
            controller->removeListener(listener_);
            controller->dispose();
            controller.reset();
        }
        TickerBase::dispose();
    }

protected:
    std::shared_ptr<kit::ValueNotifier<int>> repaintNotifier{};
    std::shared_ptr<kit::AnimationController> controller{};

private:
    int listener_ = 0;
};

} // namespace charts
