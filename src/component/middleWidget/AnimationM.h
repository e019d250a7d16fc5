#pragma once
// The animation wrapper's view: one of the entrance and exit animations, driven by a controller that the wrapper
// creates when first shown and hands to its component.
#include "engine/Enumerations.h"
#include "kit/widgets/Framework.h"

namespace kit {
class AnimationController;
}

class AnimationM final : public kit::StatelessWidget {
public:
    using HandOver = std::function<void(const std::shared_ptr<kit::AnimationController>&)>;
    struct Props {
        kit::KeyRef key{};
        kit::WidgetRef child{};
        kit::Duration duration{0};
        kit::Duration delay{0};
        bool manualTrigger = false;
        bool animate = true;
        std::optional<AnimationType> type{};
        HandOver handOver{};
    };
    explicit AnimationM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

// Running forward: from where the controller stands to 1 in the remaining share of its run length.
void runAnimationForward(kit::AnimationController& controller);
// Repeats without end from where it stands (a finished run starts over); once more, forward, unless `loop`.
void playAnimation(kit::AnimationController& controller, bool loop);
