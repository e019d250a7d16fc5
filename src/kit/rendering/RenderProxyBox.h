#pragma once

#include "kit/foundation/Listenable.h"
#include "kit/painting/Decoration.h"
#include "kit/rendering/RenderObject.h"

#include <variant>

namespace kit {

// Sizes itself to its child and passes layout, paint and hit testing through.
class RenderProxyBox : public RenderBoxWithChild {
public:
    bool paintsOffThread() const override;
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override;
};

// A child placed at an offset kept in its parent data.
class RenderShiftedBox : public RenderBoxWithChild {
public:
    bool paintsOffThread() const override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override;
    void alignChild(Alignment alignment);
};

enum class HitTestBehavior { deferToChild, opaque, translucent };

// A proxy box that hit-tests by a HitTestBehavior (defer to the child, opaque or translucent).
class RenderProxyBoxWithHitTestBehavior : public RenderProxyBox {
public:
    HitTestBehavior behavior = HitTestBehavior::deferToChild;
    bool hitTest(HitTestResult& result, Offset position) override;

protected:
    bool hitTestSelf(Offset) override { return behavior == HitTestBehavior::opaque; }
};

// Forwards raw pointer events to callbacks: the seam gesture recognisers build on.
class RenderPointerListener : public RenderProxyBoxWithHitTestBehavior {
public:
    bool paintsOffThread() const override;
    using Handler = std::function<void(const PointerEvent&)>;
    Handler onPointerDown, onPointerMove, onPointerUp, onPointerCancel, onPointerHover, onPointerSignal{};
    void handleEvent(const PointerEvent& event, const HitTestEntry& entry) override;
};

// The render box of ConstrainedBox and SizedBox.
class RenderConstrainedBox : public RenderProxyBox {
public:
    bool paintsOffThread() const override;
    bool paintsInsideBox() const override;
    explicit RenderConstrainedBox(BoxConstraints additional = {})
        : additional_(additional) {}
    const BoxConstraints& additionalConstraints() const { return additional_; }
    void setAdditionalConstraints(const BoxConstraints& c);
    void performLayout() override;

protected:
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    BoxConstraints additional_{};
};

// The render box of LimitedBox.
class RenderLimitedBox : public RenderProxyBox {
public:
    bool paintsOffThread() const override;
    void setLimits(double maxWidth, double maxHeight);
    void performLayout() override;

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    BoxConstraints limit(const BoxConstraints& c) const;
    double maxWidth_ = kInfinity, maxHeight_ = kInfinity;
};

// The render box of Padding.
class RenderPadding : public RenderShiftedBox {
public:
    bool paintsOffThread() const override;
    bool paintsInsideBox() const override;
    void setPadding(const EdgeInsets& p);
    void performLayout() override;

protected:
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    EdgeInsets padding_{};
};

// Align/Center: the child loosely constrained, placed by an alignment; shrink-wraps with factors or when unbounded.
class RenderPositionedBox : public RenderShiftedBox {
public:
    bool paintsOffThread() const override;
    bool paintsInsideBox() const override;
    void setAlignment(Alignment a);
    void setFactors(std::optional<double> widthFactor, std::optional<double> heightFactor);
    void performLayout() override;

protected:
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    Alignment alignment_{};
    std::optional<double> widthFactor_, heightFactor_{};
};

using Decoration = std::variant<BoxDecoration, ShapeDecoration>;
void paintDecoration(Canvas& canvas, const Decoration& d, const Rect& rect);
EdgeInsets decorationPadding(const Decoration& d);

enum class DecorationPosition { background, foreground };

// The render box of DecoratedBox.
class RenderDecoratedBox : public RenderProxyBox {
public:
    RenderDecoratedBox();
    bool paintsOffThread() const override;
    bool paintsInsideBox() const override;
    void setDecoration(const Decoration& d, DecorationPosition position);
    // Keeps `d` itself, so that a widget hands over its own decoration rather than a copy.
    void setDecoration(std::shared_ptr<const Decoration> d, DecorationPosition position);
    void paint(PaintingContext& context, Offset offset) override;

protected:
    bool hitTestSelf(Offset position) override;

private:
    // Never null; shared with the widget that set it.
    std::shared_ptr<const Decoration> decoration_;
    DecorationPosition position_ = DecorationPosition::background;
};

// The render box of ColoredBox.
class RenderColoredBox : public RenderProxyBoxWithHitTestBehavior {
public:
    bool paintsOffThread() const override;
    bool paintsInsideBox() const override;
    RenderColoredBox() { behavior = HitTestBehavior::opaque; }
    void setColor(Color c);
    void paint(PaintingContext& context, Offset offset) override;

private:
    Color color_{};
};

// The render box of RepaintBoundary: it paints into a layer of its own.
class RenderRepaintBoundary : public RenderProxyBox {
public:
    bool paintsOffThread() const override;
    bool paintsInsideBox() const override;
    bool isRepaintBoundary() const override { return true; }
    // Paints the subtree afresh into an image at the given ratio of device pixels to logical pixels.
    QImage toImage(double pixelRatio = 1);
};

// The render box of Opacity.
class RenderOpacity : public RenderProxyBox {
public:
    bool paintsOffThread() const override;
    void setOpacity(double o);
    double opacity() const { return opacity_; }
    void paint(PaintingContext& context, Offset offset) override;

private:
    double opacity_ = 1;
};

// ClipRect, ClipRRect, ClipOval and ClipPath: the clip shape follows the size unless a clipper gives it.
class RenderClipBox : public RenderProxyBox {
public:
    enum class Shape { rect, rrect, oval, path };
    explicit RenderClipBox(Shape shape)
        : shape_(shape) {}
    void setClipBehavior(Clip c);
    void setBorderRadius(const BorderRadius& r);
    void setRectClipper(std::function<Rect(Size)> clipper);
    void setPathClipper(std::function<Path(Size)> clipper);
    void paint(PaintingContext& context, Offset offset) override;
    bool hitTest(HitTestResult& result, Offset position) override;
    Path clipPath() const;

private:
    Shape shape_{};
    Clip clip_ = Clip::antiAlias;
    BorderRadius radius_{};
    std::function<Rect(Size)> rectClipper_{};
    std::function<Path(Size)> pathClipper_{};
};

// The render box of Transform.
class RenderTransform : public RenderProxyBox {
public:
    bool paintsOffThread() const override;
    void setTransform(const Matrix4& m, std::optional<Offset> origin, std::optional<Alignment> alignment,
                      bool transformHitTests);
    Matrix4 effectiveTransform() const;
    void paint(PaintingContext& context, Offset offset) override;
    void applyPaintTransform(const RenderObject* child, Matrix4& transform) const override;
    bool hitTest(HitTestResult& result, Offset position) override;

protected:
    bool hitTestChildren(HitTestResult& result, Offset position) override;

private:
    Matrix4 transform_{};
    std::optional<Offset> origin_{};
    std::optional<Alignment> alignment_{};
    bool transformHitTests_ = true;
};

// The render box of FittedBox.
class RenderFittedBox : public RenderProxyBox {
public:
    void setFit(BoxFit fit, Alignment alignment, Clip clip);
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;
    void applyPaintTransform(const RenderObject* child, Matrix4& transform) const override;

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override;

private:
    Matrix4 transform() const;
    BoxFit fit_ = BoxFit::contain;
    Alignment alignment_{};
    Clip clip_ = Clip::none;
};

// The render box of RotatedBox.
class RenderRotatedBox : public RenderBoxWithChild {
public:
    void setQuarterTurns(int turns);
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;
    void applyPaintTransform(const RenderObject* child, Matrix4& transform) const override;

protected:
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override;

private:
    Matrix4 transform() const;
    bool odd() const { return (turns_ % 2 + 2) % 2 == 1; }
    int turns_ = 0;
};

// The render box of AspectRatio.
class RenderAspectRatio : public RenderProxyBox {
public:
    bool paintsOffThread() const override;
    void setAspectRatio(double r);
    void performLayout() override;

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    Size apply(const BoxConstraints& c) const;
    double ratio_ = 1;
};

// The render box of FractionallySizedBox.
class RenderFractionallySizedBox : public RenderShiftedBox {
public:
    bool paintsOffThread() const override;
    void setFactors(std::optional<double> widthFactor, std::optional<double> heightFactor, Alignment alignment);
    void performLayout() override;

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    BoxConstraints inner(const BoxConstraints& c) const;
    std::optional<double> widthFactor_, heightFactor_{};
    Alignment alignment_{};
};

// UnconstrainedBox, OverflowBox and SizedOverflowBox: the child gets other constraints than the box and may
// overflow it; the box clips only when asked.
class RenderConstraintsTransformBox : public RenderShiftedBox {
public:
    enum class Mode { unconstrained, overflow, sizedOverflow };
    void setUnconstrained(std::optional<Axis> constrainedAxis, Alignment alignment, Clip clip);
    void setOverflow(std::optional<double> minWidth, std::optional<double> maxWidth, std::optional<double> minHeight,
                     std::optional<double> maxHeight, Alignment alignment);
    void setSizedOverflow(Size requested, Alignment alignment);
    bool sizedByParent() const override { return mode_ == Mode::overflow; }
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    BoxConstraints childConstraints(const BoxConstraints& c) const;
    Mode mode_ = Mode::unconstrained;
    std::optional<Axis> axis_{};
    std::optional<double> minW_, maxW_, minH_, maxH_{};
    Size requested_{};
    Alignment alignment_{};
    Clip clip_ = Clip::none;
};

// The render box of IntrinsicWidth and IntrinsicHeight.
class RenderIntrinsicBox : public RenderProxyBox {
public:
    bool paintsOffThread() const override;
    explicit RenderIntrinsicBox(Axis axis)
        : axis_(axis) {}
    void setSteps(std::optional<double> stepWidth, std::optional<double> stepHeight);
    void performLayout() override;

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;

private:
    BoxConstraints childConstraints(const BoxConstraints& c) const;
    Axis axis_{};
    std::optional<double> stepWidth_, stepHeight_{};
};

// The render box of Baseline.
class RenderBaseline : public RenderShiftedBox {
public:
    void setBaseline(double baseline, TextBaseline type);
    void performLayout() override;

private:
    double baseline_ = 0;
    TextBaseline type_ = TextBaseline::alphabetic;
};

// The render box of Offstage.
class RenderOffstage : public RenderProxyBox {
public:
    bool paintsOffThread() const override;
    void setOffstage(bool offstage);
    bool offstage() const { return offstage_; }
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;
    bool hitTest(HitTestResult& result, Offset position) override;

protected:
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;

private:
    bool offstage_ = true;
};

// IgnorePointer (the subtree is invisible to hit tests) and AbsorbPointer (the box swallows them).
class RenderPointerFilter : public RenderProxyBox {
public:
    bool ignoring = false;
    bool absorbing = false;
    // Asked at each hit test: what changes between two frames already keeps the next pointer from the child.
    std::function<bool()> ignoringWhen{};
    bool hitTest(HitTestResult& result, Offset position) override;
};

// Draws a CustomPaint's picture for a size; says when it must repaint and what its hit test is.
class CustomPainter {
public:
    explicit CustomPainter(std::shared_ptr<Listenable> repaint = {})
        : repaint_(std::move(repaint)) {}
    virtual ~CustomPainter() = default;
    virtual void paint(Canvas& canvas, Size size) const = 0;
    virtual bool shouldRepaint(const CustomPainter& oldDelegate) const = 0;
    virtual std::optional<bool> hitTest(Offset) const { return std::nullopt; }
    const std::shared_ptr<Listenable>& repaint() const { return repaint_; }

private:
    std::shared_ptr<Listenable> repaint_{};
};

// The render box of CustomPaint.
class RenderCustomPaint : public RenderProxyBox {
public:
    ~RenderCustomPaint() override;
    void setPainters(std::shared_ptr<const CustomPainter> painter, std::shared_ptr<const CustomPainter> foreground,
                     Size preferredSize);
    void attach(PipelineOwner* owner) override;
    void detach() override;
    void paint(PaintingContext& context, Offset offset) override;

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override;
    bool hitTestSelf(Offset position) override;

private:
    void listen(bool on);
    std::shared_ptr<const CustomPainter> painter_, foreground_{};
    Size preferred_{};
    std::vector<std::pair<std::shared_ptr<Listenable>, int>> listening_{};
};

// Chooses a CustomSingleChildLayout's size, its child's constraints and position.
class SingleChildLayoutDelegate {
public:
    virtual ~SingleChildLayoutDelegate() = default;
    virtual Size getSize(const BoxConstraints& constraints) const { return constraints.biggest(); }
    virtual BoxConstraints getConstraintsForChild(const BoxConstraints& constraints) const { return constraints; }
    virtual Offset getPositionForChild(Size, Size) const { return {}; }
    virtual bool shouldRelayout(const SingleChildLayoutDelegate& oldDelegate) const = 0;
};

// The render box of CustomSingleChildLayout.
class RenderCustomSingleChildLayoutBox : public RenderShiftedBox {
public:
    void setDelegate(std::shared_ptr<const SingleChildLayoutDelegate> d);
    bool sizedByParent() const override { return true; }
    void performLayout() override;

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    std::shared_ptr<const SingleChildLayoutDelegate> delegate_{};
};

// The render box of ColorFiltered.
class RenderColorFiltered : public RenderProxyBox {
public:
    void setColorFilter(const ColorFilter& f);
    void paint(PaintingContext& context, Offset offset) override;

private:
    ColorFilter filter_{};
};

// The render box of BackdropFilter.
class RenderBackdropFilter : public RenderProxyBox {
public:
    void setBlur(double sigmaX, double sigmaY);
    void paint(PaintingContext& context, Offset offset) override;

private:
    double sigmaX_ = 0, sigmaY_ = 0;
};

// The root of a render tree: tight to the view's logical size, and the outermost repaint boundary.
class RenderView : public RenderBoxWithChild {
public:
    void setConfiguration(Size size, double devicePixelRatio);
    double devicePixelRatio() const { return dpr_; }
    bool isRepaintBoundary() const override { return true; }
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;
    bool hitTest(HitTestResult& result, Offset position) override;
    Size configuredSize() const { return size_config_; }

private:
    Size size_config_{800, 600};
    double dpr_ = 1;
};

} // namespace kit
