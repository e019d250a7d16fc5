#pragma once

// Widgets that show their child as an animation's current value gives it, rebuilding on every change.

#include "kit/animation/Animation.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"

namespace kit {

// Rebuilds through `builder` whenever the listenable notifies; `child` is built once and handed back each time.
struct AnimatedBuilderProps {
    KeyRef key{};
    std::shared_ptr<Listenable> animation{};
    std::function<WidgetRef(BuildContext&, const WidgetRef& child)> builder{};
    WidgetRef child{};
};
// Rebuilds from a callback each time an animation or other listenable changes.
class AnimatedBuilder : public PropsWidget<StatefulWidget, AnimatedBuilderProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// Paints (and hit-tests) its child moved by a fraction of the child's own size.
class RenderFractionalTranslation : public RenderProxyBox {
public:
    void setTranslation(Offset translation, bool transformHitTests);
    Offset shift() const { return {translation_.dx * size_.width, translation_.dy * size_.height}; }
    void paint(PaintingContext& context, Offset offset) override;
    void applyPaintTransform(const RenderObject* child, Matrix4& transform) const override;
    bool hitTest(HitTestResult& result, Offset position) override;

protected:
    bool hitTestChildren(HitTestResult& result, Offset position) override;

private:
    Offset translation_{};
    bool transformHitTests_ = true;
};

struct FractionalTranslationProps {
    KeyRef key{};
    Offset translation{};
    bool transformHitTests = true;
    WidgetRef child{};
};
// Shifts the painting of its child by a fraction of the child's size.
class FractionalTranslation
    : public PropsWidget<SingleChildBoxWidget<RenderFractionalTranslation>, FractionalTranslationProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

// Its child at the opacity the animation gives.
struct FadeTransitionProps {
    KeyRef key{};
    AnimationRef<double> opacity{};
    WidgetRef child{};
};
// Fades its child by an animated opacity.
class FadeTransition : public PropsWidget<StatelessWidget, FadeTransitionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// Its child moved by the animation's offset, in multiples of the child's size; under right-to-left text (when
// `textDirection` or the ambient direction says so) dx is mirrored.
struct SlideTransitionProps {
    KeyRef key{};
    AnimationRef<Offset> position{};
    std::optional<TextDirection> textDirection{};
    bool transformHitTests = true;
    WidgetRef child{};
};
// Slides its child by an animated offset, as a fraction of the child's size.
class SlideTransition : public PropsWidget<StatelessWidget, SlideTransitionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// Its child scaled by the animation's value about `alignment`.
struct ScaleTransitionProps {
    KeyRef key{};
    AnimationRef<double> scale{};
    Alignment alignment = Alignment::center();
    WidgetRef child{};
};
// Scales its child by an animated factor about an alignment.
class ScaleTransition : public PropsWidget<StatelessWidget, ScaleTransitionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// Its child turned clockwise about `alignment` by the animation's value in whole turns.
struct RotationTransitionProps {
    KeyRef key{};
    AnimationRef<double> turns{};
    Alignment alignment = Alignment::center();
    WidgetRef child{};
};
// Turns its child by an animated number of turns.
class RotationTransition : public PropsWidget<StatelessWidget, RotationTransitionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// Its child clipped to the animation's share of its extent along `axis`; `axisAlignment` (-1 start, 0 centre, 1 end)
// says which part of the child stays in view. Negative shares count as 0.
struct SizeTransitionProps {
    KeyRef key{};
    Axis axis = Axis::vertical;
    AnimationRef<double> sizeFactor{};
    double axisAlignment = 0;
    WidgetRef child{};
};
// Clips its child to an animated share of its size along one axis (reveals or collapses it).
class SizeTransition : public PropsWidget<StatelessWidget, SizeTransitionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// An Align whose alignment follows the animation.
struct AlignTransitionProps {
    KeyRef key{};
    AnimationRef<Alignment> alignment{};
    std::optional<double> widthFactor{};
    std::optional<double> heightFactor{};
    WidgetRef child{};
};
// Moves its child between alignments as the animation runs.
class AlignTransition : public PropsWidget<StatelessWidget, AlignTransitionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// Insets of a box from each edge of its container, as a Stack places positioned children.
struct RelativeRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static constexpr RelativeRect fromLTRB(double l, double t, double r, double b) { return {l, t, r, b}; }
    static constexpr RelativeRect fromRect(const Rect& rect, const Rect& container) {
        return {rect.left - container.left, rect.top - container.top, container.right - rect.right,
                container.bottom - rect.bottom};
    }
    static constexpr RelativeRect fromSize(const Rect& rect, Size container) {
        return {rect.left, rect.top, container.width - rect.right, container.height - rect.bottom};
    }
    constexpr Rect toRect(const Rect& container) const {
        return {container.left + left, container.top + top, container.right - right, container.bottom - bottom};
    }
    constexpr bool operator==(const RelativeRect&) const = default;
};
inline RelativeRect lerpValue(const RelativeRect& a, const RelativeRect& b, double t) {
    return {a.left + (b.left - a.left) * t, a.top + (b.top - a.top) * t, a.right + (b.right - a.right) * t,
            a.bottom + (b.bottom - a.bottom) * t};
}

// A Positioned (in a Stack) whose insets follow the animation.
struct PositionedTransitionProps {
    KeyRef key{};
    AnimationRef<RelativeRect> rect{};
    WidgetRef child{};
};
// A Positioned whose rectangle follows an animation.
class PositionedTransition : public PropsWidget<StatelessWidget, PositionedTransitionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// A DecoratedBox whose decoration follows the animation.
struct DecoratedBoxTransitionProps {
    KeyRef key{};
    AnimationRef<Decoration> decoration{};
    DecorationPosition position = DecorationPosition::background;
    WidgetRef child{};
};
// A DecoratedBox whose decoration follows an animation.
class DecoratedBoxTransition : public PropsWidget<StatelessWidget, DecoratedBoxTransitionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
