#pragma once

#include "kit/animation/Curves.h"
#include "kit/rendering/RenderProxyBox.h"
#include "kit/widgets/Basic.h"

#include <chrono>

namespace kit {

class AnimationController;

// Sizes itself to its child, but moves to each new child size over time instead of jumping; meanwhile the child
// is placed by `alignment` and clipped where it sticks out.
class RenderAnimatedSize : public RenderProxyBox {
public:
    ~RenderAnimatedSize() override;
    void setController(std::shared_ptr<AnimationController> controller);
    void setAlignment(Alignment a);
    // How long a change to a smaller size takes; the controller's duration when unset.
    void setShrinkDuration(std::optional<Duration> d);
    void setCurve(CurveRef curve);
    void setClipBehavior(Clip clip);
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    // Intrinsics and dry layout are the child's: the size it is heading for.
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override;

private:
    Size animatedSize() const;

    std::shared_ptr<AnimationController> controller_{};
    int listener_ = 0;
    Alignment alignment_{};
    CurveRef curve_{};
    std::optional<Duration> shrinkDuration_{};
    Clip clip_ = Clip::hardEdge;
    std::optional<Size> begin_{}, end_{};
    bool laying_ = false;
};

// Animates its own size to follow its child's over `duration` (`reverseDuration`, when set, for a change to a smaller
// size), along `curve`.
struct AnimatedSizeProps {
    KeyRef key{};
    Alignment alignment = Alignment::center();
    Duration duration{std::chrono::milliseconds(200)};
    std::optional<Duration> reverseDuration{};
    CurveRef curve{};
    Clip clipBehavior = Clip::hardEdge;
    std::function<void()> onEnd{};
    WidgetRef child{};
};
class AnimatedSize : public PropsWidget<StatefulWidget, AnimatedSizeProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
