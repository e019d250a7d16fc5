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

class Row : public Flex {
public:
    using Props = FlexProps;
    explicit Row(const Props& p)
        : Flex(Axis::horizontal, p) {}
};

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
class Spacer : public PropsWidget<StatelessWidget, SpacerProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

struct BuilderProps {
    KeyRef key{};
    std::function<WidgetRef(BuildContext&)> builder{};
};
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
class StatefulBuilder : public PropsWidget<StatefulWidget, StatefulBuilderProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

struct RepaintBoundaryProps {
    KeyRef key{};
    WidgetRef child{};
};
class RepaintBoundary : public PropsWidget<SingleChildBoxWidget<RenderRepaintBoundary>, RepaintBoundaryProps> {
public:
    using PropsWidget::PropsWidget;
};

struct OpacityProps {
    KeyRef key{};
    double opacity = 1;
    WidgetRef child{};
};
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
class CustomSingleChildLayout
    : public PropsWidget<SingleChildBoxWidget<RenderCustomSingleChildLayoutBox>, CustomSingleChildLayoutProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

} // namespace kit
