#pragma once
// Wraps its child in an entrance or exit animation that runs once when the page shows it; scripts replay or finish
// it with play and stop.
#include "component/widget/LayoutFamily.h"

#include "engine/Enumerations.h"

namespace kit {
class AnimationController;
}

class AnimationT final : public Descriptor<AnimationT> {
public:
    AnimationT();

    ComponentRef child;
    std::optional<kit::Duration> duration = std::chrono::milliseconds(800);
    std::optional<kit::Duration> delay = kit::Duration{0};
    std::optional<bool> manualTrigger = false;
    std::optional<bool> animate = true;
    std::optional<AnimationType> type = AnimationType::FadeInDown;
    // The controller that the view handed over, held weakly: it belongs to the view, which disposes of it when it
    // leaves the screen.
    std::weak_ptr<kit::AnimationController> ctr;

    static KeyTable<AnimationT> describe();
    kit::WidgetRef build() override;
    ExtendedMethodList getExtendedMethodList() override;

    // Without a live controller both tell the user in a red tip and do nothing.
    void play(bool loop);
    void stop();
};
