/*
 * Makes a box follow its child's size over time. The state owns one controller and hands it
 * through an inner widget to the render object, which listens to it and asks for layout as the
 * value moves. Layout also notices a new child size: it resets the two end sizes and restarts the
 * controller in one step. The controller is created at 1.0, so the box begins at rest on its
 * target.
 */
#include "kit/widgets/AnimatedSize.h"

#include "kit/animation/AnimationController.h"
#include "kit/animation/Tween.h"
#include "kit/widgets/TickerProvider.h"

namespace kit {

RenderAnimatedSize::~RenderAnimatedSize() {
    // Takes the listener off: it captures this, and the shared controller may outlive the render
    // object.
    setController({});
}

void RenderAnimatedSize::setController(std::shared_ptr<AnimationController> controller) {
    if (controller == controller_) return;
    // The listener id belongs to the old controller, so it must be used before controller_ is
    // replaced.
    if (controller_) controller_->removeListener(listener_);
    controller_ = std::move(controller);
    if (controller_)
        listener_ = controller_->addListener([this] {
            // The restart inside layout moves the value too; that layout is already under way.
            if (!laying_) markNeedsLayout();
        });
}

void RenderAnimatedSize::setAlignment(Alignment a) {
    if (alignment_ == a) return;
    alignment_ = a;
    markNeedsLayout();
}

void RenderAnimatedSize::setShrinkDuration(std::optional<Duration> d) {
    // Asks for no layout, since the value is read only when a run starts; a shrink already under
    // way keeps its duration.
    shrinkDuration_ = d;
}

void RenderAnimatedSize::setCurve(CurveRef curve) {
    curve_ = std::move(curve);
}

void RenderAnimatedSize::setClipBehavior(Clip clip) {
    if (clip_ == clip) return;
    clip_ = clip;
    markNeedsPaint();
}

// The size to show now, from begin_, end_ and the controller's value. Halfway from 100x40 to
// 200x80 on a linear curve it is 150x60. Without a controller it is the end size, and before the
// first layout it is zero.
Size RenderAnimatedSize::animatedSize() const {
    if (!begin_ || !end_ || !controller_) return end_.value_or(Size{});
    const double t = (curve_ ? curve_ : Curves::linear)->transform(controller_->value());
    return Tween<Size>(*begin_, *end_).transform(t);
}

void RenderAnimatedSize::performLayout() {
    laying_ = true;
    Size target = constraints_.smallest();
    if (child_) {
        child_->layout(constraints_, true);
        target = child_->size();
    }
    if (!end_) {
        // The first layout takes the child's size at once.
        begin_ = end_ = target;
    } else if (target != *end_) {
        // A new size, even midway through a change: run on from the size shown now.
        begin_ = animatedSize();
        // Replaced only after animatedSize() has been read, and before the controller goes back to
        // 0: that call depends on the old end size and the old value.
        end_ = target;
        if (controller_) {
            // Shrinking means that neither side grows. Going from 100x40 to 80x30 uses
            // shrinkDuration_, but 100x40 to 80x60 counts as growth and passes no duration.
            const bool shrinking = target.width <= begin_->width && target.height <= begin_->height;
            controller_->setValue(0);
            controller_->animateTo(1.0, shrinking ? shrinkDuration_ : std::nullopt);
        }
    }
    // A size between the two ends may fall outside the present constraints, so it is constrained
    // again.
    setSize(constraints_.constrain(animatedSize()));
    // Comes after setSize, as the alignment works from the box's new size. The child already has
    // its full target size, so it may be larger than the box.
    if (child_) child_->parentDataAs<BoxParentData>()->offset = alignment_.inscribe(size_, child_->size());
    laying_ = false;
}

std::optional<double> RenderAnimatedSize::computeDistanceToActualBaseline(TextBaseline baseline) {
    auto d = RenderProxyBox::computeDistanceToActualBaseline(baseline);
    // The child's baseline is measured from its own top, so the offset given by the alignment is
    // added.
    if (d && child_) *d += childOffset(child_).dy;
    return d;
}

bool RenderAnimatedSize::hitTestChildren(HitTestResult& result, Offset position) {
    if (!child_) return false;
    return result.addWithPaintOffset(childOffset(child_), position,
                                     [this](HitTestResult& r, Offset p) { return child_->hitTest(r, p); });
}

void RenderAnimatedSize::paint(PaintingContext& context, Offset offset) {
    if (!child_) return;
    const auto paintChild = [this](PaintingContext& c, Offset o) { c.paintChild(child_, o + childOffset(child_)); };
    // One side sticking out is enough to need the clip; a child that fits is painted without the
    // extra clip layer.
    const bool overflows = child_->size().width > size_.width || child_->size().height > size_.height;
    if (!overflows || clip_ == Clip::none)
        paintChild(context, offset);
    else
        context.pushClipRect(offset, Rect::fromOffsetSize({}, size_), paintChild, clip_);
}

namespace {

// Hands the state's controller to the render object.
class AnimatedSizeBox : public SingleChildBoxWidget<RenderAnimatedSize> {
public:
    struct Props {
        AnimatedSize::Props outer{};
        std::shared_ptr<AnimationController> controller{};
    };
    explicit AnimatedSizeBox(Props p)
        : props(std::move(p)) {}
    const Props props{};
    const WidgetRef& childWidget() const override { return props.outer.child; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override {
        auto& box = static_cast<RenderAnimatedSize&>(r);
        box.setController(props.controller);
        box.setAlignment(props.outer.alignment);
        box.setCurve(props.outer.curve);
        box.setShrinkDuration(props.outer.reverseDuration);
        box.setClipBehavior(props.outer.clipBehavior);
    }
};

class AnimatedSizeState : public SingleTickerProviderStateMixin<AnimatedSize> {
public:
    void initState() override {
        controller_ = AnimationController::create(*this, {.duration = widget().props.duration, .value = 1.0});
        controller_->addStatusListener([this](AnimationStatus s) {
            // The callback is looked up when the run completes, so a rebuild midway puts its own
            // onEnd in force.
            if (s == AnimationStatus::completed && widget().props.onEnd) widget().props.onEnd();
        });
    }
    void didUpdateWidget(const StatefulWidget&) override { controller_->setDuration(widget().props.duration); }
    void dispose() override {
        controller_->dispose();
        TickerProviderStateBase::dispose();
    }
    WidgetRef build(BuildContext&) override {
        return make<AnimatedSizeBox>({.outer = widget().props, .controller = controller_});
    }

private:
    std::shared_ptr<AnimationController> controller_;
};

} // namespace

std::unique_ptr<State> AnimatedSize::createState() const {
    return std::make_unique<AnimatedSizeState>();
}

} // namespace kit
