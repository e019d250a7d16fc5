/*
 * Supplies the behaviour behind the basic widgets: most are immutable props that
 * updateRenderObject copies into a render object, which does the layout and painting. The static
 * helpers and the build methods of Spacer and Visibility compose other widgets instead. Container
 * does the same on a larger scale: composeContainer wraps the child from the inside out, so the
 * order of its steps decides what each size, colour and clip covers. Childless containers end in
 * one of the fill boxes defined first. A widget's update method and the type its makeRenderObject
 * creates must agree, because the cast between them is unchecked.
 */
#include "kit/widgets/Basic.h"

namespace kit {

namespace {

// An unchecked cast. It holds because a widget updates the kind of render object that its own
// makeRenderObject creates; naming another R here would be undefined behaviour, not an error.
template <class R> R& as(RenderObject& r) {
    return static_cast<R&>(r);
}

// What a Container without a child or a size of its own holds: all of bounded space, none of unbounded space. The
// sizes of a LimitedBox of no size around an expanding ConstrainedBox, worked out the same way by one render object
// instead of two (a page of boxes has thousands of them).
class RenderFillBox : public RenderBox {
public:
    // This and the next answer suit a box that defines no painting of its own. RenderPaddedFillBox
    // inherits both.
    bool paintsOffThread() const override { return true; }
    bool paintsInsideBox() const override { return true; }
    // The real layout goes through the virtual dry layout, so the two cannot disagree and a
    // subclass changes both by overriding computeDryLayout alone.
    void performLayout() override { setSize(computeDryLayout(constraints_)); }

protected:
    Size computeDryLayout(const BoxConstraints& c) override { return fill(c); }
    static Size fill(const BoxConstraints& c) {
        // An unbounded axis gets the smallest extent allowed as its maximum. With a width of 0 to
        // 300 and a height of 20 to infinity, limited becomes 0 to 300 by 20 to 20, and the box
        // comes out 300 by 20.
        const BoxConstraints limited{c.minWidth, c.hasBoundedWidth() ? c.maxWidth : c.constrainWidth(0), c.minHeight,
                                     c.hasBoundedHeight() ? c.maxHeight : c.constrainHeight(0)};
        return c.constrain(BoxConstraints::expand().enforce(limited).constrain(Size::zero()));
    }
};

// The same inside the container's padding (its border's too), as a padding lays out a filling child, in one render
// object instead of two. A type of its own, so that a box without padding keeps to the smaller size.
class RenderPaddedFillBox final : public RenderFillBox {
public:
    void setPadding(const EdgeInsets& p) {
        // A rebuild often brings the same padding again; returning early spares the layout.
        if (p == padding_) return;
        padding_ = p;
        markNeedsLayout();
    }

protected:
    Size computeDryLayout(const BoxConstraints& c) override {
        // With a maximum width of 200 and 10 of padding on each side, the fill gets 180 and the
        // sum is 200 again; in unbounded width the fill is 0 and the box is 20 wide. The last
        // constrain keeps the result within c when the padding needs more than there is.
        const Size inner = fill(c.deflate(padding_));
        return c.constrain({inner.width + padding_.horizontal(), inner.height + padding_.vertical()});
    }
    // The filling part asks for nothing of its own, so all four intrinsic sizes are just the
    // padding, whatever the extent on the other axis.
    double computeMinIntrinsicWidth(double) override { return padding_.horizontal(); }
    double computeMaxIntrinsicWidth(double) override { return padding_.horizontal(); }
    double computeMinIntrinsicHeight(double) override { return padding_.vertical(); }
    double computeMaxIntrinsicHeight(double) override { return padding_.vertical(); }

private:
    EdgeInsets padding_{};
};

// Has no fields and no update step, which is what lets composeContainer share a single instance
// among many containers.
class FillBox final : public LeafRenderObjectWidget {
protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override {
        // Plain new default-initializes the object, while make_unique value-initializes it, which
        // may zero the storage before the member initializers run.
        return std::unique_ptr<RenderObject>(new RenderFillBox);
    }
};

class PaddedFillBox final : public LeafRenderObjectWidget {
public:
    explicit PaddedFillBox(EdgeInsets padding)
        : padding_(padding) {}
    void updateRenderObject(BuildContext&, RenderObject& r) const override {
        as<RenderPaddedFillBox>(r).setPadding(padding_);
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override {
        return std::unique_ptr<RenderObject>(new RenderPaddedFillBox);
    }

private:
    EdgeInsets padding_{};
};

// Hands the builder a setter that forwards to this state's setState. The setter captures a bare
// this, so it may be called only while the state lives.
class StatefulBuilderState : public StateOf<StatefulBuilder> {
public:
    WidgetRef build(BuildContext& context) override {
        return widget().props.builder(context, [this](const std::function<void()>& fn) { setState(fn); });
    }
};

} // namespace

// Compares the direction alone: a new child under the same direction does not notify dependents.
bool Directionality::updateShouldNotify(const InheritedWidget& old) const {
    return static_cast<const Directionality&>(old).props.textDirection != props.textDirection;
}

// The lookup also makes the caller a dependent, so it is built again when the direction changes.
// An empty result tells "none set" apart from an explicit left-to-right.
std::optional<TextDirection> Directionality::maybeOf(BuildContext& context) {
    const auto* d = context.dependOnInheritedWidgetOfExactType<Directionality>();
    return d ? std::optional(d->props.textDirection) : std::nullopt;
}

TextDirection Directionality::of(BuildContext& context) {
    return maybeOf(context).value_or(TextDirection::ltr);
}

WidgetRef SizedBox::expand(WidgetRef child, KeyRef key) {
    // The values are positional and follow the field order of SizedBoxProps: key, width, height,
    // child. Reordering that struct would swap them silently wherever the types allow it.
    return make<SizedBox>({std::move(key), kInfinity, kInfinity, std::move(child)});
}
// Zero is not the same as unset here: 0.0 makes both axes tight at nothing, while an unset width
// or height would leave that axis open.
WidgetRef SizedBox::shrink(WidgetRef child, KeyRef key) {
    return make<SizedBox>({std::move(key), 0.0, 0.0, std::move(child)});
}
WidgetRef SizedBox::square(double d, WidgetRef child, KeyRef key) {
    return make<SizedBox>({std::move(key), d, d, std::move(child)});
}

// An axis without a value stays unconstrained, so a SizedBox with only a width of 100 still lets
// its height follow the child and the parent.
void SizedBox::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderConstrainedBox>(r).setAdditionalConstraints(BoxConstraints::tightFor(props.width, props.height));
}

void ConstrainedBox::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderConstrainedBox>(r).setAdditionalConstraints(props.constraints);
}

void LimitedBox::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderLimitedBox>(r).setLimits(props.maxWidth, props.maxHeight);
}

void Padding::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderPadding>(r).setPadding(props.padding);
}

void Align::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& box = as<RenderPositionedBox>(r);
    box.setAlignment(props.alignment);
    box.setFactors(props.widthFactor, props.heightFactor);
}

void Center::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& box = as<RenderPositionedBox>(r);
    box.setAlignment(Alignment::center());
    box.setFactors(props.widthFactor, props.heightFactor);
}

void ColoredBox::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderColoredBox>(r).setColor(props.color);
}

void DecoratedBox::updateRenderObject(BuildContext& context, RenderObject& r) const {
    // Every context is an element; the one holding this widget lets the box share its decoration.
    const WidgetRef& self = static_cast<Element&>(context).widgetRef();
    // The aliasing constructor makes a pointer to the decoration that shares ownership of the
    // whole widget, so the decoration stays alive without a copy. That works only when the
    // element's reference is to this very widget; otherwise no shared owner is at hand and the
    // decoration itself is passed.
    if (self.get() == this)
        as<RenderDecoratedBox>(r).setDecoration(std::shared_ptr<const Decoration>(self, &props.decoration),
                                                props.position);
    else
        as<RenderDecoratedBox>(r).setDecoration(props.decoration, props.position);
}

// Bases are initialized before members, so the key is read before p is moved from.
Container::Container(Props&& p)
    : StatelessWidget(p.key)
    , props(std::move(p)) {}

Container::Container(const Props& p)
    : StatelessWidget(p.key)
    , props(p) {}

namespace {

// The container's chain of widgets. From props it owns (P not an lvalue reference) the decorations move into
// the widgets instead of being copied.
template <class P> WidgetRef composeContainer(P&& props) {
    // An rvalue argument deduces P as plain Props, so owned is true; build passes its const
    // member, P becomes a const reference and the decorations are copied.
    constexpr bool owned = !std::is_lvalue_reference_v<P>;
    const auto pass = [](auto& value) -> decltype(auto) {
        if constexpr (owned)
            return std::move(value);
        else
            return std::as_const(value);
    };
    std::optional<BoxConstraints> constraints = props.constraints;
    // A width or height narrows the given constraints rather than replacing them.
    if (props.width || props.height)
        constraints = constraints ? constraints->tighten(props.width, props.height)
                                  : BoxConstraints::tightFor(props.width, props.height);
    WidgetRef current = pass(props.child);
    EdgeInsets padding = props.padding.value_or(EdgeInsets{});
    // The decoration's own padding is added, so that the child sits inside the border: with 8 of
    // padding and 2 of border it is inset by 10.
    if (props.decoration) padding = padding + decorationPadding(*props.decoration);
    // A width without a height is not tight, so such a box still gets the filler, and the
    // ConstrainedBox below holds its width. When both are fixed, no filler is needed. The
    // alignment is skipped in this branch, as there is no child to place.
    if (!current && (!constraints || !constraints->isTight())) {
        // A childless box with no fixed size fills bounded space and collapses in unbounded space to its padding,
        // which the one widget takes in. One widget serves every such box without padding: none is made per build,
        // and a rebuild finds its child unchanged.
        static const WidgetRef filler = std::make_shared<const FillBox>();
        current = padding == EdgeInsets{}
                      ? filler
                      : std::allocate_shared<const PaddedFillBox>(BlockAllocator<PaddedFillBox>{}, padding);
        // The filler has already taken the padding in; left set, it would be applied a second time
        // below.
        padding = {};
    } else if (props.alignment) {
        current = make<Align>({.alignment = *props.alignment, .child = std::move(current)});
    }
    // Padding goes around the Align, so the child is aligned within the padded area.
    if (padding != EdgeInsets{}) current = make<Padding>({.padding = padding, .child = std::move(current)});
    // The colour covers the padding but not the margin. It lies inside the DecoratedBox, so with
    // both set it paints over a background decoration.
    if (props.color) current = make<ColoredBox>({.color = *props.color, .child = std::move(current)});
    // The decoration supplies the outline to clip to, so clipBehavior has no effect without one.
    // The clip sits inside the DecoratedBox and cuts the content, not the decoration's own
    // painting, such as a shadow.
    if (props.clipBehavior != Clip::none && props.decoration) {
        // The clipper outlives this call and needs a decoration of its own. It must be copied
        // here, before the step below may move the original away.
        const Decoration deco = *props.decoration;
        current = make<ClipPath>({.clipper =
                                      [deco](Size s) {
                                          const Rect r = Rect::fromOffsetSize({}, s);
                                          if (auto* box = std::get_if<BoxDecoration>(&deco)) return box->outerPath(r);
                                          // Anything that is not a BoxDecoration has to be a
                                          // ShapeDecoration: std::get throws for another
                                          // alternative, so a new kind of decoration needs a case
                                          // here.
                                          return std::get<ShapeDecoration>(deco).shape.outerPath(r);
                                      },
                                  .clipBehavior = props.clipBehavior,
                                  .child = std::move(current)});
    }
    if (props.decoration)
        current = make<DecoratedBox>({.decoration = pass(*props.decoration), .child = std::move(current)});
    // Wrapped after the background so that it paints over the child and the background decoration
    // alike.
    if (props.foregroundDecoration)
        current = make<DecoratedBox>({.decoration = pass(*props.foregroundDecoration),
                                      .position = DecorationPosition::foreground,
                                      .child = std::move(current)});
    // Applied outside the padding and decoration, so the width includes them: a width of 100 with
    // 10 of padding on each side leaves 80 for the child.
    if (constraints) current = make<ConstrainedBox>({.constraints = *constraints, .child = std::move(current)});
    // The margin comes after the constraints and adds to the size: a width of 100 with 5 on each
    // side takes up 110 where the parent allows it.
    if (props.margin && *props.margin != EdgeInsets{})
        current = make<Padding>({.padding = *props.margin, .child = std::move(current)});
    // Outermost, so the margin is transformed too and transformAlignment refers to the box
    // including its margin.
    if (props.transform)
        current = make<Transform>(
            {.transform = *props.transform, .alignment = props.transformAlignment, .child = std::move(current)});
    // Not null even without a child: the result is then at least the filler or, under tight
    // constraints, the ConstrainedBox.
    return current;
}

} // namespace

WidgetRef Container::build(BuildContext&) const {
    return composeContainer(props);
}

// Uses up the caller's props: the child and the decorations are moved out of them.
WidgetRef Container::compose(Props&& props) {
    return composeContainer(std::move(props));
}

// Spreads FlexProps into Flex::Props by position, with the direction slipped in after the key. A
// field added to either struct must be matched here in the same order.
Flex::Flex(Axis direction, const FlexProps& p)
    : MultiChildRenderObjectWidget(p.key)
    , props{p.key,           direction,           p.mainAxisAlignment, p.mainAxisSize, p.crossAxisAlignment,
            p.textDirection, p.verticalDirection, p.textBaseline,      p.clipBehavior, p.children} {}

void Flex::updateRenderObject(BuildContext& context, RenderObject& r) const {
    // The widget's own text direction wins over the ambient one. The argument of value_or is
    // evaluated either way, so the Directionality lookup runs in both cases.
    as<RenderFlex>(r).setConfig({props.direction, props.mainAxisAlignment, props.mainAxisSize, props.crossAxisAlignment,
                                 props.textDirection.value_or(Directionality::of(context)), props.verticalDirection,
                                 props.textBaseline, props.clipBehavior});
}

// Returns whether the parent data changed, so that the caller can tell if the line must be laid
// out again. A parent that is not a flex has no FlexParentData: that is reported on the render
// object and nothing is written.
bool Flexible::applyParentData(RenderObject& r) const {
    auto* d = r.parentDataAs<FlexParentData>();
    if (!d) {
        r.reportError(QStringLiteral("Expanded and Flexible must sit directly inside a Row, Column or Flex"));
        return false;
    }
    if (d->flex == props.flex && d->fit == props.fit) return false;
    d->flex = props.flex;
    d->fit = props.fit;
    return true;
}

// The tight fit of Expanded stretches the empty box over its whole share; under a loose fit it
// would stay at zero.
WidgetRef Spacer::build(BuildContext&) const {
    return make<Expanded>({.flex = props.flex, .child = SizedBox::shrink()});
}

std::unique_ptr<State> StatefulBuilder::createState() const {
    return std::make_unique<StatefulBuilderState>();
}

void Opacity::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderOpacity>(r).setOpacity(props.opacity);
}

// The shape is fixed when the render object is made, and the update sets only what may change
// between builds. The other clip widgets share this render object type and differ in the shape.
std::unique_ptr<RenderObject> ClipRect::makeRenderObject() const {
    return std::make_unique<RenderClipBox>(RenderClipBox::Shape::rect);
}
void ClipRect::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& c = as<RenderClipBox>(r);
    c.setClipBehavior(props.clipBehavior);
    c.setRectClipper(props.clipper);
}

std::unique_ptr<RenderObject> ClipRRect::makeRenderObject() const {
    return std::make_unique<RenderClipBox>(RenderClipBox::Shape::rrect);
}
void ClipRRect::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& c = as<RenderClipBox>(r);
    c.setClipBehavior(props.clipBehavior);
    c.setBorderRadius(props.borderRadius);
    c.setRectClipper(props.clipper);
}

std::unique_ptr<RenderObject> ClipOval::makeRenderObject() const {
    return std::make_unique<RenderClipBox>(RenderClipBox::Shape::oval);
}
void ClipOval::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& c = as<RenderClipBox>(r);
    c.setClipBehavior(props.clipBehavior);
    c.setRectClipper(props.clipper);
}

std::unique_ptr<RenderObject> ClipPath::makeRenderObject() const {
    return std::make_unique<RenderClipBox>(RenderClipBox::Shape::path);
}
void ClipPath::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& c = as<RenderClipBox>(r);
    c.setClipBehavior(props.clipBehavior);
    // A path shape takes its outline from a path clipper, where the other three shapes take a
    // rectangle.
    c.setPathClipper(props.clipper);
}

WidgetRef Transform::rotate(double angle, WidgetRef child, Alignment alignment, KeyRef key) {
    return make<Transform>({.key = std::move(key),
                            .transform = Matrix4::rotationZ(angle),
                            .alignment = alignment,
                            .child = std::move(child)});
}
WidgetRef Transform::scale(double s, WidgetRef child, Alignment alignment, KeyRef key) {
    return make<Transform>({.key = std::move(key),
                            .transform = Matrix4::diagonal3Values(s, s),
                            .alignment = alignment,
                            .child = std::move(child)});
}
WidgetRef Transform::translate(Offset o, WidgetRef child, KeyRef key) {
    // No alignment is passed because a plain shift comes out the same around any origin.
    return make<Transform>(
        {.key = std::move(key), .transform = Matrix4::translationValues(o.dx, o.dy), .child = std::move(child)});
}
void Transform::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderTransform>(r).setTransform(props.transform, props.origin, props.alignment, props.transformHitTests);
}

void RotatedBox::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderRotatedBox>(r).setQuarterTurns(props.quarterTurns);
}

void UnconstrainedBox::updateRenderObject(BuildContext&, RenderObject& r) const {
    // UnconstrainedBox, OverflowBox and SizedOverflowBox share one render object type; the setter
    // each of them calls selects how the child's constraints are derived.
    as<RenderConstraintsTransformBox>(r).setUnconstrained(props.constrainedAxis, props.alignment, props.clipBehavior);
}

void OverflowBox::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderConstraintsTransformBox>(r).setOverflow(props.minWidth, props.maxWidth, props.minHeight, props.maxHeight,
                                                     props.alignment);
}

void SizedOverflowBox::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderConstraintsTransformBox>(r).setSizedOverflow(props.size, props.alignment);
}

void FractionallySizedBox::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderFractionallySizedBox>(r).setFactors(props.widthFactor, props.heightFactor, props.alignment);
}

void AspectRatio::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderAspectRatio>(r).setAspectRatio(props.aspectRatio);
}

void FittedBox::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderFittedBox>(r).setFit(props.fit, props.alignment, props.clipBehavior);
}

std::unique_ptr<RenderObject> IntrinsicWidth::makeRenderObject() const {
    return std::make_unique<RenderIntrinsicBox>(Axis::horizontal);
}
void IntrinsicWidth::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderIntrinsicBox>(r).setSteps(props.stepWidth, props.stepHeight);
}

// There is no update method to go with this one: the axis is the only setting, and it is fixed at
// creation.
std::unique_ptr<RenderObject> IntrinsicHeight::makeRenderObject() const {
    return std::make_unique<RenderIntrinsicBox>(Axis::vertical);
}

void Baseline::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderBaseline>(r).setBaseline(props.baseline, props.baselineType);
}

void Offstage::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderOffstage>(r).setOffstage(props.offstage);
}

// The flags are tried in order: maintainSize first, then maintainState, then plain visibility. The
// replacement is used only when neither flag is set.
WidgetRef Visibility::build(BuildContext&) const {
    if (props.maintainSize) {
        // The Opacity stays in the tree whether visible or not, so toggling changes a value and
        // not the tree's shape, and the child keeps its state. Hidden, the child is at opacity 0
        // but still takes its room, hence the IgnorePointer that stops it from taking hits unless
        // interactivity is kept.
        WidgetRef result = make<Opacity>({.opacity = props.visible ? 1.0 : 0.0, .child = props.child});
        if (!props.maintainInteractivity) result = make<IgnorePointer>({.ignoring = !props.visible, .child = result});
        return result;
    }
    // Wrapped in both cases for the same reason: dropping the Offstage when visible would change
    // the widget type at this place and rebuild the child from scratch.
    if (props.maintainState) return make<Offstage>({.offstage = !props.visible, .child = props.child});
    // From here on a hidden child leaves the tree, and its state is lost with it.
    if (props.visible) return props.child;
    return props.replacement ? props.replacement : SizedBox::shrink();
}

// Shares its render object type with AbsorbPointer. Each of the two clears the other's flag, so a
// filter either ignores or absorbs, not both.
void IgnorePointer::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& f = as<RenderPointerFilter>(r);
    f.ignoring = props.ignoring;
    f.ignoringWhen = props.ignoringWhen;
    f.absorbing = false;
}

void AbsorbPointer::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& f = as<RenderPointerFilter>(r);
    f.ignoring = false;
    f.absorbing = props.absorbing;
}

// Every handler is assigned on each update, empty ones included, so a callback dropped in a
// rebuild stops firing and the rest are the closures of the latest build.
void Listener::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& l = as<RenderPointerListener>(r);
    l.behavior = props.behavior;
    l.onPointerDown = props.onPointerDown;
    l.onPointerMove = props.onPointerMove;
    l.onPointerUp = props.onPointerUp;
    l.onPointerCancel = props.onPointerCancel;
    l.onPointerHover = props.onPointerHover;
    l.onPointerSignal = props.onPointerSignal;
}

void ColorFiltered::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderColorFiltered>(r).setColorFilter(props.colorFilter);
}

void BackdropFilter::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderBackdropFilter>(r).setBlur(props.sigmaX, props.sigmaY);
}

void CustomPaint::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderCustomPaint>(r).setPainters(props.painter, props.foregroundPainter, props.size);
}

void CustomSingleChildLayout::updateRenderObject(BuildContext&, RenderObject& r) const {
    as<RenderCustomSingleChildLayoutBox>(r).setDelegate(props.delegate);
}

} // namespace kit
