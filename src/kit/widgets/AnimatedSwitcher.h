#pragma once

// Widgets that fade (or otherwise move) from one child to another.

#include "kit/animation/Animation.h"
#include "kit/widgets/Basic.h"

#include <chrono>

namespace kit {

enum class CrossFadeState { showFirst, showSecond };

// Lays out the child being shown (`top`) over the one fading away (`bottom`); each keeps its key so its state
// survives the two trading places.
using AnimatedCrossFadeBuilder =
    std::function<WidgetRef(WidgetRef top, KeyRef topKey, WidgetRef bottom, KeyRef bottomKey)>;

// Cross-fades between two children as `crossFadeState` changes, its size moving from one child's to the other's
// along `sizeCurve`. The child fading away neither takes pointers nor runs its animations once hidden.
struct AnimatedCrossFadeProps {
    KeyRef key{};
    WidgetRef firstChild{};
    WidgetRef secondChild{};
    CurveRef firstCurve{};
    CurveRef secondCurve{};
    CurveRef sizeCurve{};
    Alignment alignment = Alignment::topCenter();
    CrossFadeState crossFadeState = CrossFadeState::showFirst;
    Duration duration{std::chrono::milliseconds(200)};
    std::optional<Duration> reverseDuration{};
    AnimatedCrossFadeBuilder layoutBuilder{};
};
class AnimatedCrossFade : public PropsWidget<StatefulWidget, AnimatedCrossFadeProps> {
public:
    using PropsWidget::PropsWidget;
    // The shown child sizes the stack; the other lies over its top, as wide as the stack.
    static WidgetRef defaultLayoutBuilder(WidgetRef top, KeyRef topKey, WidgetRef bottom, KeyRef bottomKey);
    std::unique_ptr<State> createState() const override;
};

using AnimatedSwitcherTransitionBuilder = std::function<WidgetRef(WidgetRef child, AnimationRef<double> animation)>;
using AnimatedSwitcherLayoutBuilder = std::function<WidgetRef(WidgetRef current, const WidgetList& previous)>;

// Moves in each new child (one of another type or key than the last) through `transitionBuilder` while the
// previous ones run the same transition backwards and then go. The first child shows at once.
struct AnimatedSwitcherProps {
    KeyRef key{};
    WidgetRef child{};
    Duration duration{std::chrono::milliseconds(200)};
    std::optional<Duration> reverseDuration{};
    CurveRef switchInCurve{};
    CurveRef switchOutCurve{};
    // A fade when unset.
    AnimatedSwitcherTransitionBuilder transitionBuilder{};
    // A centred stack, the current child on top, when unset.
    AnimatedSwitcherLayoutBuilder layoutBuilder{};
};
class AnimatedSwitcher : public PropsWidget<StatefulWidget, AnimatedSwitcherProps> {
public:
    using PropsWidget::PropsWidget;
    static WidgetRef defaultTransitionBuilder(WidgetRef child, AnimationRef<double> animation);
    static WidgetRef defaultLayoutBuilder(WidgetRef current, const WidgetList& previous);
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
