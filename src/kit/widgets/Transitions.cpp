/*
 * Rebuilds widgets from an animation's current value. Each transition hands follow its animation,
 * its child and a function that wraps the child for one value. follow packs these into an
 * AnimatedBuilder, whose state listens to the animation and calls setState on each notification.
 * The rebuild then reads the value afresh and wraps the same child widget again. Slides end in
 * RenderFractionalTranslation, which moves the child when painting and leaves the layout alone.
 */
#include "kit/widgets/Transitions.h"

#include <numbers>

namespace kit {

namespace {

// Keeps at most one listener registered. listening_ holds the object the listener was added to, so
// removal reaches that object even after the widget has been replaced by one with another
// animation.
class AnimatedBuilderState : public StateOf<AnimatedBuilder> {
public:
    void initState() override { listen(); }
    void didUpdateWidget(const StatefulWidget& oldWidget) override {
        const auto& old = static_cast<const AnimatedBuilder&>(oldWidget);
        // A new builder or child needs no work here, because build reads both from the current
        // widget.
        if (old.props.animation == widget().props.animation) return;
        // The old listener has to go first: listen overwrites listening_ and id_, the only record
        // of it.
        unlisten();
        listen();
    }
    void dispose() override { unlisten(); }
    WidgetRef build(BuildContext& context) override { return widget().props.builder(context, widget().props.child); }

private:
    void listen() {
        listening_ = widget().props.animation;
        // The callback holds a bare this, so dispose must remove it before the state goes away.
        // Without an animation nothing is registered, and the widget rebuilds only for other
        // reasons.
        if (listening_) id_ = listening_->addListener([this] { setState(); });
    }
    void unlisten() {
        if (listening_) listening_->removeListener(id_);
        // Clearing the pointer turns a second unlisten into a no-op and gives up this state's
        // share in the listenable.
        listening_.reset();
    }

    std::shared_ptr<Listenable> listening_{};
    int id_ = 0;
};

// The child rebuilt through `show` with the animation's current value whenever it changes.
template <class T, class Show> WidgetRef follow(const AnimationRef<T>& animation, const WidgetRef& child, Show show) {
    // The builder holds its own reference to the animation and asks for the value while building,
    // so several notifications before one build show just the latest value. The animation must be
    // set.
    return make<AnimatedBuilder>(
        {.animation = animation,
         .builder = [animation, show](BuildContext& context,
                                      const WidgetRef& c) { return show(context, animation->value(), c); },
         .child = child});
}

} // namespace

std::unique_ptr<State> AnimatedBuilder::createState() const {
    return std::make_unique<AnimatedBuilderState>();
}

void RenderFractionalTranslation::setTranslation(Offset translation, bool transformHitTests) {
    if (translation_ == translation && transformHitTests_ == transformHitTests) return;
    translation_ = translation;
    transformHitTests_ = transformHitTests;
    // The shift takes no part in layout, so a repaint is enough.
    markNeedsPaint();
}

void RenderFractionalTranslation::paint(PaintingContext& context, Offset offset) {
    if (child_) context.paintChild(child_, offset + shift());
}

// Must apply the same shift as paint, or coordinates mapped through this box would miss the place
// where the child is drawn. A 200 by 100 box with translation (0.5, 0) shifts by (100, 0).
void RenderFractionalTranslation::applyPaintTransform(const RenderObject*, Matrix4& transform) const {
    const Offset s = shift();
    transform = Matrix4::translationValues(s.dx, s.dy) * transform;
}

bool RenderFractionalTranslation::hitTest(HitTestResult& result, Offset position) {
    // The child may be moved outside this box, so the box's own bounds do not limit the search.
    return hitTestChildren(result, position);
}

bool RenderFractionalTranslation::hitTestChildren(HitTestResult& result, Offset position) {
    if (!child_) return false;
    // The child is then hit at its unshifted place, although it is painted elsewhere.
    if (!transformHitTests_) return child_->hitTest(result, position);
    return result.addWithPaintOffset(shift(), position,
                                     [this](HitTestResult& r, Offset p) { return child_->hitTest(r, p); });
}

void FractionalTranslation::updateRenderObject(BuildContext&, RenderObject& r) const {
    static_cast<RenderFractionalTranslation&>(r).setTranslation(props.translation, props.transformHitTests);
}

WidgetRef FadeTransition::build(BuildContext&) const {
    return follow(props.opacity, props.child, [](BuildContext&, double opacity, const WidgetRef& child) {
        return make<Opacity>({.opacity = opacity, .child = child});
    });
}

WidgetRef SlideTransition::build(BuildContext&) const {
    // Copied out of props because the function is stored and runs in later builds; it must not
    // lean on this widget still existing.
    const std::optional<TextDirection> direction = props.textDirection;
    const bool hits = props.transformHitTests;
    return follow(
        props.position, props.child, [direction, hits](BuildContext& context, Offset offset, const WidgetRef& child) {
            // A given direction wins over the ambient one. Under right-to-left text (1, 0) becomes
            // (-1, 0), while dy stays.
            if (direction.value_or(Directionality::of(context)) == TextDirection::rtl) offset = {-offset.dx, offset.dy};
            return make<FractionalTranslation>({.translation = offset, .transformHitTests = hits, .child = child});
        });
}

WidgetRef ScaleTransition::build(BuildContext&) const {
    const Alignment alignment = props.alignment;
    return follow(props.scale, props.child, [alignment](BuildContext&, double scale, const WidgetRef& child) {
        // One factor serves both axes and is not clamped, so a negative value mirrors the child.
        return make<Transform>(
            {.transform = Matrix4::diagonal3Values(scale, scale), .alignment = alignment, .child = child});
    });
}

WidgetRef RotationTransition::build(BuildContext&) const {
    const Alignment alignment = props.alignment;
    return follow(props.turns, props.child, [alignment](BuildContext&, double turns, const WidgetRef& child) {
        // Turns become radians: 0.25 gives pi / 2. Values beyond 1 pass unchanged, so an animation
        // to 3 makes three full turns.
        return make<Transform>(
            {.transform = Matrix4::rotationZ(turns * 2 * std::numbers::pi), .alignment = alignment, .child = child});
    });
}

WidgetRef SizeTransition::build(BuildContext&) const {
    const bool vertical = props.axis == Axis::vertical;
    // axisAlignment goes to the animated axis; the other axis is pinned to -1, its left or top
    // edge.
    const Alignment alignment = vertical ? Alignment{-1, props.axisAlignment} : Alignment{props.axisAlignment, -1};
    return follow(props.sizeFactor, props.child,
                  [vertical, alignment](BuildContext&, double factor, const WidgetRef& child) {
                      // A curve can overshoot below 0, which is no valid share. Values above 1 are
                      // let through.
                      const double share = std::max(factor, 0.0);
                      // Only the animated axis gets a factor: a 200 high child at 0.25 yields a 50
                      // high box. The clip sits outside the Align because the child keeps its full
                      // height and would paint past that box.
                      return make<ClipRect>({.child = make<Align>({
                                                 .widthFactor = vertical ? std::nullopt : std::optional(share),
                                                 .heightFactor = vertical ? std::optional(share) : std::nullopt,
                                                 .alignment = alignment,
                                                 .child = child,
                                             })});
                  });
}

WidgetRef AlignTransition::build(BuildContext&) const {
    const auto widthFactor = props.widthFactor, heightFactor = props.heightFactor;
    return follow(
        props.alignment, props.child,
        [widthFactor, heightFactor](BuildContext&, Alignment alignment, const WidgetRef& child) {
            return make<Align>(
                {.widthFactor = widthFactor, .heightFactor = heightFactor, .alignment = alignment, .child = child});
        });
}

WidgetRef PositionedTransition::build(BuildContext&) const {
    return follow(props.rect, props.child, [](BuildContext&, const RelativeRect& r, const WidgetRef& child) {
        // Only insets are given, so the Stack's size decides the child's: left 10 and right 30 in
        // a 200 wide Stack leave 160.
        return make<Positioned>({.left = r.left, .top = r.top, .right = r.right, .bottom = r.bottom, .child = child});
    });
}

WidgetRef DecoratedBoxTransition::build(BuildContext&) const {
    const DecorationPosition position = props.position;
    return follow(props.decoration, props.child,
                  [position](BuildContext&, const Decoration& decoration, const WidgetRef& child) {
                      return make<DecoratedBox>({.decoration = decoration, .position = position, .child = child});
                  });
}

} // namespace kit
