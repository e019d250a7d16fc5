#pragma once
// The small animated icon the host hands to a varn application to point at newly available functions: on a run,
// the given views fly in on a half circle above the icon and fade out as they reach it, while the icon turns once.
#include "kit/rendering/RenderCustomLayout.h"
#include "kit/widgets/Framework.h"
#include "kit/widgets/TickerProvider.h"

namespace kit {
class AnimationController;
}
class AppCenterTipsAnimationState;

// The key of the newest tips animation handed out: the one that plays.
const std::shared_ptr<const kit::GlobalKey<AppCenterTipsAnimationState>>& kAppCenterTipsAnimationState();

class AppCenterTipsAnimation : public kit::StatefulWidget {
public:
    explicit AppCenterTipsAnimation(kit::WidgetList children);
    std::unique_ptr<kit::State> createState() const override;
    const kit::WidgetList children;
};

class AppCenterTipsAnimationState : public kit::SingleTickerProviderStateMixin<AppCenterTipsAnimation> {
public:
    static constexpr double kUpperBound = 180.0;
    static constexpr auto kDuration = std::chrono::milliseconds(2500);

    void initState() override;
    void dispose() override;
    kit::WidgetRef build(kit::BuildContext& context) override;
    // Runs once from the upper bound down to 0; a second call starts the run again.
    void playAnimation();
    double value() const;

private:
    std::shared_ptr<kit::AnimationController> controller_;
    int listener_ = 0;
};

// Places the children on a half circle of radius `value` above the centre of the area.
class FlowAnimatedCircle : public kit::FlowDelegate {
public:
    FlowAnimatedCircle(double value, double upperBound)
        : value(value)
        , upperBound(upperBound) {}
    struct Placement {
        kit::Offset offset;
        double opacity;
    };
    // Child `i` (from 1) of `n`: moved right by r·cos θ and up by r·sin θ with θ = iπ/(n+1).
    static Placement placement(int i, int n, double value, double upperBound);
    void paintChildren(kit::FlowPaintingContext& context) const override;
    bool shouldRepaint(const kit::FlowDelegate& oldDelegate) const override;

    const double value;
    const double upperBound;
};
