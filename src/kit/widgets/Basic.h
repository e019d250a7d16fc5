#pragma once

// The basic layout, painting and composition widgets. Props fields follow one order everywhere: key, sizes,
// spacing, alignment, look, behaviour, callbacks, child or children last.

#include "kit/foundation/SharedOptional.h"
#include "kit/rendering/RenderFlex.h"
#include "kit/rendering/RenderProxyBox.h"
#include "kit/widgets/Framework.h"

namespace kit {

// A single-child render widget whose render object type is R.
template <class R> class SingleChildBoxWidget : public SingleChildRenderObjectWidget {
public:
    using SingleChildRenderObjectWidget::SingleChildRenderObjectWidget;

protected:
    // `new R`: render objects initialize every member themselves, so clearing the object first is wasted.
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::unique_ptr<RenderObject>(new R); }
};

struct DirectionalityProps {
    KeyRef key{};
    TextDirection textDirection = TextDirection::ltr;
    WidgetRef child{};
};
// Sets the text direction (left-to-right or right-to-left) that the subtree reads and lays out by.
class Directionality : public PropsWidget<InheritedWidget, DirectionalityProps> {
public:
    using PropsWidget::PropsWidget;
    bool updateShouldNotify(const InheritedWidget& old) const override;
    // The ambient direction; left-to-right where none is set.
    static TextDirection of(BuildContext& context);
    static std::optional<TextDirection> maybeOf(BuildContext& context);
};

struct SizedBoxProps {
    KeyRef key{};
    std::optional<double> width{};
    std::optional<double> height{};
    WidgetRef child{};
};
// Gives its child a fixed width and/or height; with no child it is an empty box of that size (a spacer).
class SizedBox : public PropsWidget<SingleChildBoxWidget<RenderConstrainedBox>, SizedBoxProps> {
public:
    using PropsWidget::PropsWidget;
    static WidgetRef expand(WidgetRef child = {}, KeyRef key = {});
    static WidgetRef shrink(WidgetRef child = {}, KeyRef key = {});
    static WidgetRef square(double dimension, WidgetRef child = {}, KeyRef key = {});
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct ConstrainedBoxProps {
    KeyRef key{};
    BoxConstraints constraints{};
    WidgetRef child{};
};
// Adds its own constraints to those its parent gives, tightening them for the child.
class ConstrainedBox : public PropsWidget<SingleChildBoxWidget<RenderConstrainedBox>, ConstrainedBoxProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct LimitedBoxProps {
    KeyRef key{};
    double maxWidth = kInfinity;
    double maxHeight = kInfinity;
    WidgetRef child{};
};
// Caps the child's size only where the parent leaves that axis unbounded (inside a scroll view or row).
class LimitedBox : public PropsWidget<SingleChildBoxWidget<RenderLimitedBox>, LimitedBoxProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct PaddingProps {
    KeyRef key{};
    EdgeInsets padding{};
    WidgetRef child{};
};
// Insets its child by the given padding on each side.
class Padding : public PropsWidget<SingleChildBoxWidget<RenderPadding>, PaddingProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct AlignProps {
    KeyRef key{};
    std::optional<double> widthFactor{};
    std::optional<double> heightFactor{};
    Alignment alignment = Alignment::center();
    WidgetRef child{};
};
// Places its child at an alignment inside itself; with factors its size is that many times the child's.
class Align : public PropsWidget<SingleChildBoxWidget<RenderPositionedBox>, AlignProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct CenterProps {
    KeyRef key{};
    std::optional<double> widthFactor{};
    std::optional<double> heightFactor{};
    WidgetRef child{};
};
// An Align that centres its child.
class Center : public PropsWidget<SingleChildBoxWidget<RenderPositionedBox>, CenterProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct ColoredBoxProps {
    KeyRef key{};
    Color color{};
    WidgetRef child{};
};
// Fills its area with one colour behind its child.
class ColoredBox : public PropsWidget<SingleChildBoxWidget<RenderColoredBox>, ColoredBoxProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct DecoratedBoxProps {
    KeyRef key{};
    Decoration decoration{};
    DecorationPosition position = DecorationPosition::background;
    WidgetRef child{};
};
// Paints a decoration (fill, border, radius, shadow, gradient, image) behind or in front of its child.
class DecoratedBox : public PropsWidget<SingleChildBoxWidget<RenderDecoratedBox>, DecoratedBoxProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

// Sizing, spacing, decoration and transform in one: composed of the widgets above.
class Container : public StatelessWidget {
public:
    struct Props {
        KeyRef key{};
        std::optional<double> width{};
        std::optional<double> height{};
        std::optional<BoxConstraints> constraints{};
        std::optional<EdgeInsets> margin{};
        std::optional<EdgeInsets> padding{};
        std::optional<Alignment> alignment{};
        std::optional<Color> color{};
        std::optional<Decoration> decoration{};
        // Held apart: few containers have them, and every container is built again with each build of its parent.
        SharedOptional<Decoration> foregroundDecoration{};
        SharedOptional<Matrix4> transform{};
        std::optional<Alignment> transformAlignment{};
        Clip clipBehavior = Clip::none;
        WidgetRef child{};
    };
    explicit Container(Props&& p);
    explicit Container(const Props& p);
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
    // The widgets a Container of `props` builds, for widgets that work out a container's values themselves and
    // draw them without a Container element of their own.
    static WidgetRef compose(Props&& props);
};

struct FlexProps {
    KeyRef key{};
    MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
    MainAxisSize mainAxisSize = MainAxisSize::max;
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
    std::optional<TextDirection> textDirection{}; // the ambient Directionality when unset
    VerticalDirection verticalDirection = VerticalDirection::down;
    TextBaseline textBaseline = TextBaseline::alphabetic;
    Clip clipBehavior = Clip::none;
    WidgetList children{};
};

// Lays its children out in a line along one axis, sharing the free space among Flexible children.
class Flex : public MultiChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        Axis direction = Axis::horizontal;
        MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
        MainAxisSize mainAxisSize = MainAxisSize::max;
        CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
        std::optional<TextDirection> textDirection{};
        VerticalDirection verticalDirection = VerticalDirection::down;
        TextBaseline textBaseline = TextBaseline::alphabetic;
        Clip clipBehavior = Clip::none;
        WidgetList children{};
    };
    explicit Flex(Props p)
        : MultiChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    Flex(Axis direction, const FlexProps& p);
    const Props props{};
    const WidgetList& childWidgets() const override { return props.children; }
    void updateRenderObject(BuildContext& context, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderFlex>(); }
};

// A horizontal Flex.
class Row : public Flex {
public:
    using Props = FlexProps;
    explicit Row(const Props& p)
        : Flex(Axis::horizontal, p) {}
};

// A vertical Flex.
class Column : public Flex {
public:
    using Props = FlexProps;
    explicit Column(const Props& p)
        : Flex(Axis::vertical, p) {}
};

struct FlexibleProps {
    KeyRef key{};
    int flex = 1;
    FlexFit fit = FlexFit::loose;
    WidgetRef child{};
};
// A Flex child that takes a share of the line's free space by its flex factor; loose fit may stay smaller.
class Flexible : public PropsWidget<ParentDataWidget, FlexibleProps> {
public:
    using PropsWidget::PropsWidget;
    bool applyParentData(RenderObject& r) const override;
};

// A Flexible that fills its share (a tight fit).
class Expanded : public Flexible {
public:
    struct Props {
        KeyRef key{};
        int flex = 1;
        WidgetRef child{};
    };
    explicit Expanded(Props p)
        : Flexible({p.key, p.flex, FlexFit::tight, p.child}) {}
};

struct SpacerProps {
    KeyRef key{};
    int flex = 1;
};
// An empty Flexible that takes up a share of a Flex line's free space.
class Spacer : public PropsWidget<StatelessWidget, SpacerProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

struct BuilderProps {
    KeyRef key{};
    std::function<WidgetRef(BuildContext&)> builder{};
};
// Builds its child from a callback, which gets a context below this point of the tree.
class Builder : public PropsWidget<StatelessWidget, BuilderProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override { return props.builder(context); }
};

using StateSetter = std::function<void(const std::function<void()>&)>;

struct StatefulBuilderProps {
    KeyRef key{};
    std::function<WidgetRef(BuildContext&, const StateSetter&)> builder{};
};
// Builds its child from a callback that may rebuild it with a setState of its own.
class StatefulBuilder : public PropsWidget<StatefulWidget, StatefulBuilderProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

struct RepaintBoundaryProps {
    KeyRef key{};
    WidgetRef child{};
};
// Paints its subtree into a layer of its own, so that a repaint inside does not repaint what lies around it.
class RepaintBoundary : public PropsWidget<SingleChildBoxWidget<RenderRepaintBoundary>, RepaintBoundaryProps> {
public:
    using PropsWidget::PropsWidget;
};

struct OpacityProps {
    KeyRef key{};
    double opacity = 1;
    WidgetRef child{};
};
// Paints its child with a uniform opacity; at zero the child is not painted at all.
class Opacity : public PropsWidget<SingleChildBoxWidget<RenderOpacity>, OpacityProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct ClipRectProps {
    KeyRef key{};
    std::function<Rect(Size)> clipper{};
    Clip clipBehavior = Clip::hardEdge;
    WidgetRef child{};
};
// Clips its child to its box (or to a clipper's rectangle).
class ClipRect : public PropsWidget<SingleChildRenderObjectWidget, ClipRectProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct ClipRRectProps {
    KeyRef key{};
    BorderRadius borderRadius{};
    std::function<Rect(Size)> clipper{};
    Clip clipBehavior = Clip::antiAlias;
    WidgetRef child{};
};
// Clips its child to its box with rounded corners.
class ClipRRect : public PropsWidget<SingleChildRenderObjectWidget, ClipRRectProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct ClipOvalProps {
    KeyRef key{};
    std::function<Rect(Size)> clipper{};
    Clip clipBehavior = Clip::antiAlias;
    WidgetRef child{};
};
// Clips its child to the oval inscribed in its box.
class ClipOval : public PropsWidget<SingleChildRenderObjectWidget, ClipOvalProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct ClipPathProps {
    KeyRef key{};
    std::function<Path(Size)> clipper{};
    Clip clipBehavior = Clip::antiAlias;
    WidgetRef child{};
};
// Clips its child to a path that a clipper gives for its size.
class ClipPath : public PropsWidget<SingleChildRenderObjectWidget, ClipPathProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct TransformProps {
    KeyRef key{};
    Matrix4 transform{};
    std::optional<Offset> origin{};
    std::optional<Alignment> alignment{};
    bool transformHitTests = true;
    WidgetRef child{};
};
// Paints and hit-tests its child through a matrix, without changing its layout.
class Transform : public PropsWidget<SingleChildBoxWidget<RenderTransform>, TransformProps> {
public:
    using PropsWidget::PropsWidget;
    static WidgetRef rotate(double angle, WidgetRef child, Alignment alignment = Alignment::center(), KeyRef key = {});
    static WidgetRef scale(double scale, WidgetRef child, Alignment alignment = Alignment::center(), KeyRef key = {});
    static WidgetRef translate(Offset offset, WidgetRef child, KeyRef key = {});
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct RotatedBoxProps {
    KeyRef key{};
    int quarterTurns = 0;
    WidgetRef child{};
};
// Rotates its child by quarter turns before layout, so that the rotated size is what the parent sees.
class RotatedBox : public PropsWidget<SingleChildBoxWidget<RenderRotatedBox>, RotatedBoxProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct UnconstrainedBoxProps {
    KeyRef key{};
    std::optional<Axis> constrainedAxis{};
    Alignment alignment = Alignment::center();
    Clip clipBehavior = Clip::none;
    WidgetRef child{};
};
// Lets its child lay out at its own size, unconstrained on the given axes, and aligns it inside.
class UnconstrainedBox
    : public PropsWidget<SingleChildBoxWidget<RenderConstraintsTransformBox>, UnconstrainedBoxProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct OverflowBoxProps {
    KeyRef key{};
    std::optional<double> minWidth{};
    std::optional<double> maxWidth{};
    std::optional<double> minHeight{};
    std::optional<double> maxHeight{};
    Alignment alignment = Alignment::center();
    WidgetRef child{};
};
// Gives its child other constraints than its own, so that the child may overflow it.
class OverflowBox : public PropsWidget<SingleChildBoxWidget<RenderConstraintsTransformBox>, OverflowBoxProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct SizedOverflowBoxProps {
    KeyRef key{};
    Size size{};
    Alignment alignment = Alignment::center();
    WidgetRef child{};
};
// Is a fixed size while its child lays out under the parent's constraints, possibly overflowing it.
class SizedOverflowBox
    : public PropsWidget<SingleChildBoxWidget<RenderConstraintsTransformBox>, SizedOverflowBoxProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct FractionallySizedBoxProps {
    KeyRef key{};
    std::optional<double> widthFactor{};
    std::optional<double> heightFactor{};
    Alignment alignment = Alignment::center();
    WidgetRef child{};
};
// Sizes its child to a fraction of the space it gets.
class FractionallySizedBox
    : public PropsWidget<SingleChildBoxWidget<RenderFractionallySizedBox>, FractionallySizedBoxProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct AspectRatioProps {
    KeyRef key{};
    double aspectRatio = 1;
    WidgetRef child{};
};
// Sizes its child to a width-to-height ratio within the constraints.
class AspectRatio : public PropsWidget<SingleChildBoxWidget<RenderAspectRatio>, AspectRatioProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct FittedBoxProps {
    KeyRef key{};
    BoxFit fit = BoxFit::contain;
    Alignment alignment = Alignment::center();
    Clip clipBehavior = Clip::none;
    WidgetRef child{};
};
// Scales and positions its child inside itself by a fit (contain, cover, fill ...).
class FittedBox : public PropsWidget<SingleChildBoxWidget<RenderFittedBox>, FittedBoxProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct IntrinsicWidthProps {
    KeyRef key{};
    std::optional<double> stepWidth{};
    std::optional<double> stepHeight{};
    WidgetRef child{};
};
// Sizes its child to the child's intrinsic width (costly: the child is measured first).
class IntrinsicWidth : public PropsWidget<SingleChildRenderObjectWidget, IntrinsicWidthProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct IntrinsicHeightProps {
    KeyRef key{};
    WidgetRef child{};
};
// Sizes its child to the child's intrinsic height (costly: the child is measured first).
class IntrinsicHeight : public PropsWidget<SingleChildRenderObjectWidget, IntrinsicHeightProps> {
public:
    using PropsWidget::PropsWidget;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

struct BaselineProps {
    KeyRef key{};
    double baseline = 0;
    TextBaseline baselineType = TextBaseline::alphabetic;
    WidgetRef child{};
};
// Places its child so that the child's baseline lies the given distance below its own top.
class Baseline : public PropsWidget<SingleChildBoxWidget<RenderBaseline>, BaselineProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct OffstageProps {
    KeyRef key{};
    bool offstage = true;
    WidgetRef child{};
};
// While offstage, still lays its child out but takes no room, paints nothing and takes no hits.
class Offstage : public PropsWidget<SingleChildBoxWidget<RenderOffstage>, OffstageProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

// Shows the child or a replacement; with maintainState the hidden child stays built (offstage).
struct VisibilityProps {
    KeyRef key{};
    bool visible = true;
    WidgetRef replacement{};
    bool maintainState = false;
    bool maintainAnimation = false;
    bool maintainSize = false;
    bool maintainInteractivity = false;
    WidgetRef child{};
};
// Shows or hides its child, optionally keeping its state, size or interactivity while hidden.
class Visibility : public PropsWidget<StatelessWidget, VisibilityProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

struct IgnorePointerProps {
    KeyRef key{};
    bool ignoring = true;
    // Also ignoring while this answers true, asked at each hit test rather than at the last build.
    std::function<bool()> ignoringWhen{};
    WidgetRef child{};
};
// Makes its subtree invisible to hit tests, so that pointers reach what lies under it.
class IgnorePointer : public PropsWidget<SingleChildBoxWidget<RenderPointerFilter>, IgnorePointerProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct AbsorbPointerProps {
    KeyRef key{};
    bool absorbing = true;
    WidgetRef child{};
};
// Takes pointer events itself while absorbing, so that neither its subtree nor what lies under gets them.
class AbsorbPointer : public PropsWidget<SingleChildBoxWidget<RenderPointerFilter>, AbsorbPointerProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

// Raw pointer events for its subtree; gesture detectors are built on it.
struct ListenerProps {
    KeyRef key{};
    HitTestBehavior behavior = HitTestBehavior::deferToChild;
    RenderPointerListener::Handler onPointerDown{};
    RenderPointerListener::Handler onPointerMove{};
    RenderPointerListener::Handler onPointerUp{};
    RenderPointerListener::Handler onPointerCancel{};
    RenderPointerListener::Handler onPointerHover{};
    RenderPointerListener::Handler onPointerSignal{};
    WidgetRef child{};
};
// Calls back on raw pointer events (down, move, up, cancel, hover, scroll), outside the gesture arena.
class Listener : public PropsWidget<SingleChildBoxWidget<RenderPointerListener>, ListenerProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct ColorFilteredProps {
    KeyRef key{};
    ColorFilter colorFilter{};
    WidgetRef child{};
};
// Paints its child through a colour filter.
class ColorFiltered : public PropsWidget<SingleChildBoxWidget<RenderColorFiltered>, ColorFilteredProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

// Blurs what lies behind it within the current clip (wrap it in a ClipRect to bound it).
struct BackdropFilterProps {
    KeyRef key{};
    double sigmaX = 0;
    double sigmaY = 0;
    WidgetRef child{};
};
// Blurs or filters what is already painted behind it, under its child.
class BackdropFilter : public PropsWidget<SingleChildBoxWidget<RenderBackdropFilter>, BackdropFilterProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct CustomPaintProps {
    KeyRef key{};
    Size size{};
    std::shared_ptr<const CustomPainter> painter{};
    std::shared_ptr<const CustomPainter> foregroundPainter{};
    WidgetRef child{};
};
// Lets a painter draw on a canvas behind and/or in front of its child.
class CustomPaint : public PropsWidget<SingleChildBoxWidget<RenderCustomPaint>, CustomPaintProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

struct CustomSingleChildLayoutProps {
    KeyRef key{};
    std::shared_ptr<const SingleChildLayoutDelegate> delegate{};
    WidgetRef child{};
};
// Lets a delegate choose its child's constraints, its own size and the child's position.
class CustomSingleChildLayout
    : public PropsWidget<SingleChildBoxWidget<RenderCustomSingleChildLayoutBox>, CustomSingleChildLayoutProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

} // namespace kit
