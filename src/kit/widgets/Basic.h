#pragma once

// The basic layout, painting and composition widgets. Props fields follow one order everywhere: key, sizes,
// spacing, alignment, look, behaviour, callbacks, child or children last.

#include "kit/rendering/RenderFlex.h"
#include "kit/rendering/RenderProxyBox.h"
#include "kit/widgets/Framework.h"

namespace kit {

// A single-child render widget whose render object type is R.
template <class R> class SingleChildBoxWidget : public SingleChildRenderObjectWidget {
public:
    using SingleChildRenderObjectWidget::SingleChildRenderObjectWidget;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<R>(); }
};

class Directionality : public InheritedWidget {
public:
    struct Props {
        KeyRef key{};
        TextDirection textDirection = TextDirection::ltr;
        WidgetRef child{};
    };
    explicit Directionality(Props p)
        : InheritedWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    bool updateShouldNotify(const InheritedWidget& old) const override;
    // The ambient direction; left-to-right where none is set.
    static TextDirection of(BuildContext& context);
    static std::optional<TextDirection> maybeOf(BuildContext& context);
};

class SizedBox : public SingleChildBoxWidget<RenderConstrainedBox> {
public:
    struct Props {
        KeyRef key{};
        std::optional<double> width{};
        std::optional<double> height{};
        WidgetRef child{};
    };
    explicit SizedBox(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    static WidgetRef expand(WidgetRef child = {}, KeyRef key = {});
    static WidgetRef shrink(WidgetRef child = {}, KeyRef key = {});
    static WidgetRef square(double dimension, WidgetRef child = {}, KeyRef key = {});
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class ConstrainedBox : public SingleChildBoxWidget<RenderConstrainedBox> {
public:
    struct Props {
        KeyRef key{};
        BoxConstraints constraints{};
        WidgetRef child{};
    };
    explicit ConstrainedBox(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class LimitedBox : public SingleChildBoxWidget<RenderLimitedBox> {
public:
    struct Props {
        KeyRef key{};
        double maxWidth = kInfinity;
        double maxHeight = kInfinity;
        WidgetRef child{};
    };
    explicit LimitedBox(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class Padding : public SingleChildBoxWidget<RenderPadding> {
public:
    struct Props {
        KeyRef key{};
        EdgeInsets padding{};
        WidgetRef child{};
    };
    explicit Padding(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class Align : public SingleChildBoxWidget<RenderPositionedBox> {
public:
    struct Props {
        KeyRef key{};
        std::optional<double> widthFactor{};
        std::optional<double> heightFactor{};
        Alignment alignment = Alignment::center();
        WidgetRef child{};
    };
    explicit Align(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class Center : public SingleChildBoxWidget<RenderPositionedBox> {
public:
    struct Props {
        KeyRef key{};
        std::optional<double> widthFactor{};
        std::optional<double> heightFactor{};
        WidgetRef child{};
    };
    explicit Center(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class ColoredBox : public SingleChildBoxWidget<RenderColoredBox> {
public:
    struct Props {
        KeyRef key{};
        Color color{};
        WidgetRef child{};
    };
    explicit ColoredBox(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class DecoratedBox : public SingleChildBoxWidget<RenderDecoratedBox> {
public:
    struct Props {
        KeyRef key{};
        Decoration decoration{};
        DecorationPosition position = DecorationPosition::background;
        WidgetRef child{};
    };
    explicit DecoratedBox(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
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
        std::optional<Decoration> foregroundDecoration{};
        std::optional<Matrix4> transform{};
        std::optional<Alignment> transformAlignment{};
        Clip clipBehavior = Clip::none;
        WidgetRef child{};
    };
    explicit Container(Props p);
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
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

class Flexible : public ParentDataWidget {
public:
    struct Props {
        KeyRef key{};
        int flex = 1;
        FlexFit fit = FlexFit::loose;
        WidgetRef child{};
    };
    explicit Flexible(Props p)
        : ParentDataWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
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

class Spacer : public StatelessWidget {
public:
    struct Props {
        KeyRef key{};
        int flex = 1;
    };
    explicit Spacer(Props p)
        : StatelessWidget(p.key)
        , props(p) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

class Builder : public StatelessWidget {
public:
    struct Props {
        KeyRef key{};
        std::function<WidgetRef(BuildContext&)> builder{};
    };
    explicit Builder(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override { return props.builder(context); }
};

using StateSetter = std::function<void(const std::function<void()>&)>;

class StatefulBuilder : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::function<WidgetRef(BuildContext&, const StateSetter&)> builder{};
    };
    explicit StatefulBuilder(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

class RepaintBoundary : public SingleChildBoxWidget<RenderRepaintBoundary> {
public:
    struct Props {
        KeyRef key{};
        WidgetRef child{};
    };
    explicit RepaintBoundary(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
};

class Opacity : public SingleChildBoxWidget<RenderOpacity> {
public:
    struct Props {
        KeyRef key{};
        double opacity = 1;
        WidgetRef child{};
    };
    explicit Opacity(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class ClipRect : public SingleChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        std::function<Rect(Size)> clipper{};
        Clip clipBehavior = Clip::hardEdge;
        WidgetRef child{};
    };
    explicit ClipRect(Props p)
        : SingleChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

class ClipRRect : public SingleChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        BorderRadius borderRadius{};
        std::function<Rect(Size)> clipper{};
        Clip clipBehavior = Clip::antiAlias;
        WidgetRef child{};
    };
    explicit ClipRRect(Props p)
        : SingleChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

class ClipOval : public SingleChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        std::function<Rect(Size)> clipper{};
        Clip clipBehavior = Clip::antiAlias;
        WidgetRef child{};
    };
    explicit ClipOval(Props p)
        : SingleChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

class ClipPath : public SingleChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        std::function<Path(Size)> clipper{};
        Clip clipBehavior = Clip::antiAlias;
        WidgetRef child{};
    };
    explicit ClipPath(Props p)
        : SingleChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

class Transform : public SingleChildBoxWidget<RenderTransform> {
public:
    struct Props {
        KeyRef key{};
        Matrix4 transform{};
        std::optional<Offset> origin{};
        std::optional<Alignment> alignment{};
        bool transformHitTests = true;
        WidgetRef child{};
    };
    explicit Transform(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    static WidgetRef rotate(double angle, WidgetRef child, Alignment alignment = Alignment::center(), KeyRef key = {});
    static WidgetRef scale(double scale, WidgetRef child, Alignment alignment = Alignment::center(), KeyRef key = {});
    static WidgetRef translate(Offset offset, WidgetRef child, KeyRef key = {});
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class RotatedBox : public SingleChildBoxWidget<RenderRotatedBox> {
public:
    struct Props {
        KeyRef key{};
        int quarterTurns = 0;
        WidgetRef child{};
    };
    explicit RotatedBox(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class UnconstrainedBox : public SingleChildBoxWidget<RenderConstraintsTransformBox> {
public:
    struct Props {
        KeyRef key{};
        std::optional<Axis> constrainedAxis{};
        Alignment alignment = Alignment::center();
        Clip clipBehavior = Clip::none;
        WidgetRef child{};
    };
    explicit UnconstrainedBox(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class OverflowBox : public SingleChildBoxWidget<RenderConstraintsTransformBox> {
public:
    struct Props {
        KeyRef key{};
        std::optional<double> minWidth{};
        std::optional<double> maxWidth{};
        std::optional<double> minHeight{};
        std::optional<double> maxHeight{};
        Alignment alignment = Alignment::center();
        WidgetRef child{};
    };
    explicit OverflowBox(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class SizedOverflowBox : public SingleChildBoxWidget<RenderConstraintsTransformBox> {
public:
    struct Props {
        KeyRef key{};
        Size size{};
        Alignment alignment = Alignment::center();
        WidgetRef child{};
    };
    explicit SizedOverflowBox(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class FractionallySizedBox : public SingleChildBoxWidget<RenderFractionallySizedBox> {
public:
    struct Props {
        KeyRef key{};
        std::optional<double> widthFactor{};
        std::optional<double> heightFactor{};
        Alignment alignment = Alignment::center();
        WidgetRef child{};
    };
    explicit FractionallySizedBox(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class AspectRatio : public SingleChildBoxWidget<RenderAspectRatio> {
public:
    struct Props {
        KeyRef key{};
        double aspectRatio = 1;
        WidgetRef child{};
    };
    explicit AspectRatio(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class FittedBox : public SingleChildBoxWidget<RenderFittedBox> {
public:
    struct Props {
        KeyRef key{};
        BoxFit fit = BoxFit::contain;
        Alignment alignment = Alignment::center();
        Clip clipBehavior = Clip::none;
        WidgetRef child{};
    };
    explicit FittedBox(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class IntrinsicWidth : public SingleChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        std::optional<double> stepWidth{};
        std::optional<double> stepHeight{};
        WidgetRef child{};
    };
    explicit IntrinsicWidth(Props p)
        : SingleChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

class IntrinsicHeight : public SingleChildRenderObjectWidget {
public:
    struct Props {
        KeyRef key{};
        WidgetRef child{};
    };
    explicit IntrinsicHeight(Props p)
        : SingleChildRenderObjectWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

class Baseline : public SingleChildBoxWidget<RenderBaseline> {
public:
    struct Props {
        KeyRef key{};
        double baseline = 0;
        TextBaseline baselineType = TextBaseline::alphabetic;
        WidgetRef child{};
    };
    explicit Baseline(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class Offstage : public SingleChildBoxWidget<RenderOffstage> {
public:
    struct Props {
        KeyRef key{};
        bool offstage = true;
        WidgetRef child{};
    };
    explicit Offstage(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

// Shows the child or a replacement; with maintainState the hidden child stays built (offstage).
class Visibility : public StatelessWidget {
public:
    struct Props {
        KeyRef key{};
        bool visible = true;
        WidgetRef replacement{};
        bool maintainState = false;
        bool maintainAnimation = false;
        bool maintainSize = false;
        bool maintainInteractivity = false;
        WidgetRef child{};
    };
    explicit Visibility(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

class IgnorePointer : public SingleChildBoxWidget<RenderPointerFilter> {
public:
    struct Props {
        KeyRef key{};
        bool ignoring = true;
        WidgetRef child{};
    };
    explicit IgnorePointer(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class AbsorbPointer : public SingleChildBoxWidget<RenderPointerFilter> {
public:
    struct Props {
        KeyRef key{};
        bool absorbing = true;
        WidgetRef child{};
    };
    explicit AbsorbPointer(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

// Raw pointer events for its subtree; gesture detectors are built on it.
class Listener : public SingleChildBoxWidget<RenderPointerListener> {
public:
    struct Props {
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
    explicit Listener(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class ColorFiltered : public SingleChildBoxWidget<RenderColorFiltered> {
public:
    struct Props {
        KeyRef key{};
        ColorFilter colorFilter{};
        WidgetRef child{};
    };
    explicit ColorFiltered(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

// Blurs what lies behind it within the current clip (wrap it in a ClipRect to bound it).
class BackdropFilter : public SingleChildBoxWidget<RenderBackdropFilter> {
public:
    struct Props {
        KeyRef key{};
        double sigmaX = 0;
        double sigmaY = 0;
        WidgetRef child{};
    };
    explicit BackdropFilter(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class CustomPaint : public SingleChildBoxWidget<RenderCustomPaint> {
public:
    struct Props {
        KeyRef key{};
        Size size{};
        std::shared_ptr<const CustomPainter> painter{};
        std::shared_ptr<const CustomPainter> foregroundPainter{};
        WidgetRef child{};
    };
    explicit CustomPaint(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

class CustomSingleChildLayout : public SingleChildBoxWidget<RenderCustomSingleChildLayoutBox> {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<const SingleChildLayoutDelegate> delegate{};
        WidgetRef child{};
    };
    explicit CustomSingleChildLayout(Props p)
        : SingleChildBoxWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef childWidget() const override { return props.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override;
};

} // namespace kit
