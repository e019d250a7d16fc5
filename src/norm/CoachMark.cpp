/*
 * Shows a mask with a cleared region over the window and takes it away at the first pointer event.
 * `show` places an entry that builds the highlighter, and the highlighter's state registers itself
 * in the shared model. A pointer event then runs through `onTouch` to `Model::close`, which asks
 * that state to fade out and lets `finish` remove the entry and call `onClose`. The entry's
 * builder owns the model while the model refers to the entry only weakly, so the two do not keep
 * each other alive.
 */
#include "norm/CoachMark.h"

#include "kit/animation/AnimationController.h"
#include "kit/animation/Curves.h"
#include "kit/navigation/Overlay.h"
#include "kit/popup/ToastService.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Transitions.h"

using namespace kit;

class CoachMarkHighlighterState;

// State shared by the owner, the entry and the close functions. It must be held by a `shared_ptr`,
// because `close` and `finish` take a shared reference to themselves.
struct CoachMark::Model : std::enable_shared_from_this<CoachMark::Model> {
    Color background{};
    // True from `show` until `finish`, so also during the fade; a `show` in that time is refused.
    bool visible = false;
    bool closing = false;
    std::function<void()> onClose{};
    // The entry holds the model while it is in an overlay, so a shown mask stays until it closes whether or not its
    // owner still holds it; the owner keeps the entry for a later show.
    std::weak_ptr<OverlayEntry> entry{};
    // Set only when the mask went into the toast layer; there it is the way to remove it, since
    // the entry was never inserted into an overlay.
    CloseFunc closeToastEntry{};
    // Not owned. The state sets it when it starts and clears it when it is disposed, so it is null
    // while the mask is shown but not yet built.
    CoachMarkHighlighterState* highlighter = nullptr;
    void close();
    void finish();
};

namespace {

// Takes a hit inside `except` without claiming it, so what lies below gets the touch as well.
class RenderCoachMarkListener : public RenderPointerListener {
public:
    Rect except{};
    // Adding itself to the result makes this object receive the event, and returning false lets
    // the search go on to what lies below. The children are not tested inside the region, so a
    // view of the mask placed there gets no touches.
    bool hitTest(HitTestResult& result, Offset position) override {
        if (except.contains(position)) {
            result.add(this, position);
            return false;
        }
        return RenderPointerListener::hitTest(result, position);
    }
};

struct CoachMarkLayerProps {
    KeyRef key{};
    Rect except{};
    RenderPointerListener::Handler onPointer{};
    WidgetRef child{};
};
class CoachMarkLayer : public PropsWidget<SingleChildRenderObjectWidget, CoachMarkLayerProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext&, RenderObject& r) const override {
        // The cast holds because `makeRenderObject` creates this very type.
        auto& l = static_cast<RenderCoachMarkListener&>(r);
        l.except = props.except;
        l.behavior = HitTestBehavior::deferToChild;
        l.onPointerDown = l.onPointerMove = l.onPointerUp = l.onPointerCancel = props.onPointer;
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override {
        return std::make_unique<RenderCoachMarkListener>();
    }
};

// The mask colour over the whole view with the highlight cleared out of it, soft-edged.
class CoachMarkPainter : public CustomPainter {
public:
    CoachMarkPainter(Rect mark, Color shadow, BoxShape shape)
        : mark(mark)
        , shadow(shadow)
        , shape(shape) {}
    void paint(Canvas& canvas, Size size) const override {
        const Rect all = Rect::fromLTWH(0, 0, size.width, size.height);
        // The separate layer confines the clearing to the mask colour. Drawn straight onto the
        // canvas, the `dstOut` shape would also erase what had been painted there before.
        canvas.saveLayer(all, Paint{});
        canvas.drawRect(all, {.color = shadow});
        // Clearing by the blurred shape's coverage: what a clear blend does through a mask filter.
        const Paint hole{.color = Colors::black,
                         .blendMode = BlendMode::dstOut,
                         .maskFilter = MaskFilter::blur(convertRadiusToSigma(8))};
        // The circle's diameter is the longer side, so a mark of 100 by 40 gets a radius of 50 and
        // the hole reaches 30 above and below it. Otherwise the corner radius comes from the width
        // alone, 30 for a width of 100. Touches pass through the rectangle of the mark in both
        // cases.
        if (shape == BoxShape::circle)
            canvas.drawCircle(mark.center(), std::max(mark.width(), mark.height()) / 2, hole);
        else
            canvas.drawRRect(RRect::fromRectAndRadius(mark, Radius::circular(mark.width() * 0.3)), hole);
        canvas.restore();
    }
    // A new painter is made for every animation tick; the changed alpha in `shadow` is what causes
    // the repaint during a fade.
    bool shouldRepaint(const CustomPainter& old) const override {
        const auto* o = dynamic_cast<const CoachMarkPainter*>(&old);
        return !o || o->mark != mark || o->shadow != shadow || o->shape != shape;
    }
    const Rect mark;
    const Color shadow;
    const BoxShape shape;
};

class CoachMarkHighlighter : public StatefulWidget {
public:
    CoachMarkHighlighter(std::shared_ptr<CoachMark::Model> model, Rect mark, BoxShape shape, WidgetList children,
                         std::function<void()> onTouch)
        : model(std::move(model))
        , mark(mark)
        , shape(shape)
        , children(std::move(children))
        , onTouch(std::move(onTouch)) {}
    const std::shared_ptr<CoachMark::Model> model;
    const Rect mark;
    const BoxShape shape;
    const WidgetList children;
    const std::function<void()> onTouch;
    std::unique_ptr<State> createState() const override;
};

} // namespace

class CoachMarkHighlighterState : public StateOf<CoachMarkHighlighter> {
public:
    void initState() override {
        controller_ = AnimationController::create(*context().scheduler(), {.duration = std::chrono::milliseconds(500)});
        // The blur uses only the second half of the run: it stays at 0 for the first 250 ms while
        // the mask already darkens. Played backwards, the blur is gone halfway through.
        blur_ = std::make_shared<CurvedAnimation>(controller_, std::make_shared<Interval>(0.5, 1.0, Curves::ease));
        opacity_ = std::make_shared<CurvedAnimation>(controller_, Curves::ease);
        widget().model->highlighter = this;
        controller_->forward();
    }
    void dispose() override {
        // The test keeps a state that is disposed late from erasing the registration of a newer
        // one.
        if (widget().model->highlighter == this) widget().model->highlighter = nullptr;
        controller_->dispose();
    }
    // Runs the fade backwards and then `done`; at once when it has nothing to run.
    void fadeOut(std::function<void()> done) {
        // A controller already at its start would not change to dismissed again, so waiting for
        // that change would leave `done` uncalled.
        if (controller_->isDismissed()) return done();
        done_ = std::move(done);
        controller_->addStatusListener([this](AnimationStatus s) {
            // `done_` is emptied before the call, as the callback removes the entry and may end
            // this state with it. Moving it out also keeps it from running twice.
            if (s == AnimationStatus::dismissed && done_) std::exchange(done_, nullptr)();
        });
        controller_->reverse();
    }
    WidgetRef build(BuildContext&) override {
        const auto& w = widget();
        // The builder below runs on every tick, so it captures copies of what it needs and does
        // not reach back into the state or the widget.
        auto blur = blur_, opacity = opacity_;
        const Rect mark = w.mark;
        const Color background = w.model->background;
        const BoxShape shape = w.shape;
        const WidgetList children = w.children;
        const auto onTouch = w.onTouch;
        return make<AnimatedBuilder>(
            {.animation = controller_, .builder = [=](BuildContext&, const WidgetRef&) {
                 // At full strength the blur has a sigma of 3 and the mask an opacity of 0.8. The
                 // views over the mask share that opacity, so they never become fully opaque.
                 const double sigma = blur->value() * 3;
                 const double alpha = opacity->value() * 0.8;
                 const WidgetRef blurLayer = make<ClipPath>(
                     {.clipper =
                          [mark](Size size) {
                              // The whole area less the oval inscribed in the mark.
                              Path clip;
                              // With the even-odd rule the oval lies inside two shapes and so
                              // counts as outside, which leaves the highlighted spot sharp. The
                              // clip is an oval whatever `shape` says.
                              clip.fillType = PathFillType::evenOdd;
                              clip.addRect(Rect::fromLTWH(0, 0, size.width, size.height));
                              clip.addOval(mark);
                              return clip;
                          },
                      .child = make<BackdropFilter>({.sigmaX = sigma,
                                                     .sigmaY = sigma,
                                                     .child = make<ColoredBox>({.color = Colors::transparent})})});
                 const WidgetRef maskLayer = make<CoachMarkLayer>(
                     {.except = mark,
                      .onPointer = [onTouch](const PointerEvent&) { onTouch(); },
                      .child = make<CustomPaint>(
                          {.painter =
                               std::make_shared<const CoachMarkPainter>(mark, background.withOpacity(alpha), shape),
                           .child = make<Opacity>(
                               {.opacity = alpha,
                                .child = make<Stack>({.fit = StackFit::expand, .children = children})})})});
                 // The order matters: the filter blurs what is painted before it, so the mask and
                 // its views have to come second to stay sharp. Both layers fill the same area and
                 // therefore share the coordinates of `mark`.
                 return make<Stack>({.fit = StackFit::expand, .children = {blurLayer, maskLayer}});
             }});
    }

private:
    std::shared_ptr<AnimationController> controller_{};
    std::shared_ptr<CurvedAnimation> blur_{}, opacity_{};
    std::function<void()> done_{};
};

std::unique_ptr<State> CoachMarkHighlighter::createState() const {
    return std::make_unique<CoachMarkHighlighterState>();
}

void CoachMark::Model::close() {
    if (!visible || closing) return;
    closing = true;
    // Without a state there is nothing to fade, so the mask goes at once.
    if (!highlighter) return finish();
    // The mask's owner may go while it fades out.
    highlighter->fadeOut([self = shared_from_this()] { self->finish(); });
}

void CoachMark::Model::finish() {
    // Removing the entry can release the last other reference to the model, and the lines after it
    // still use its fields.
    const auto keep = shared_from_this();
    if (auto e = entry.lock(); e && e->inserted()) e->remove();
    if (closeToastEntry) std::exchange(closeToastEntry, nullptr)();
    // Both flags are reset before the callback, so `onClose` can show the mask again.
    visible = false;
    closing = false;
    if (onClose) onClose();
}

CoachMark::CoachMark(Color background)
    : model_(std::make_shared<Model>()) {
    model_->background = background;
}

void CoachMark::close() {
    model_->close();
}

bool CoachMark::visible() const {
    return model_->visible;
}

std::function<void()> CoachMark::show(WidgetList children, Rect markRect, BoxShape shape, std::function<void()> onClose,
                                      BuildContext& context) {
    // Calling an empty `std::function` throws, so a caller has to test the result before using it.
    if (model_->visible) return {};
    model_->visible = true;
    if (!model_->onClose) model_->onClose = std::move(onClose);
    // The close function holds the model weakly: a caller that keeps it does not prolong the
    // model's life, and a call after the model is gone does nothing.
    const std::weak_ptr<Model> weak = model_;
    auto closeMask = [weak] {
        if (auto m = weak.lock()) m->close();
    };
    // Only the first show creates the entry. Its builder holds that show's region, shape and
    // views, which is why later arguments for them have no effect.
    if (!entry_) {
        entry_ = OverlayEntry::create(
            {.builder = [m = model_, markRect, shape, children, closeMask](BuildContext&) -> WidgetRef {
                return std::make_shared<const CoachMarkHighlighter>(m, markRect, shape, children, closeMask);
            }});
        model_->entry = entry_;
    }
    // The whole window: the outermost overlay.
    if (OverlayState* overlay = Overlay::maybeOf(context, true)) {
        overlay->insert(entry_);
    } else {
        // The toast's builder keeps the entry, and through it the model, alive while the mask is
        // shown. The toast adds no animation of its own, with a duration of 0 and a wrapper that
        // returns the content as it is, because the highlighter already fades.
        auto entry = entry_;
        model_->closeToastEntry = ToastService::instance().showAnimated(
            {.contentBuilder =
                 [entry](const CloseFunc&) {
                     return make<Builder>({.builder = [entry](BuildContext& c) { return entry->build(c); }});
                 },
             .wrapper = [](const std::shared_ptr<AnimationController>&, const CloseFunc&,
                           const WidgetRef& content) { return content; },
             .animationDuration = std::chrono::milliseconds(0),
             .keepClearOfKeyboard = false});
    }
    return closeMask;
}
