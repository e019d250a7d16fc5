/*
 * Turns touches, key presses, hover and focus into ink, a tint over the well plus circles that
 * grow and fade. The gesture, key, hover and focus callbacks set up in build change the state's
 * flags and its list of splashes, and controller ticks and flag changes call setState. Each build
 * then flattens those into one Look, which InkFeatures hands to RenderInkFeatures to paint under
 * the child. A splash starts in startSplash, is ended by confirmSplash or cancelSplash, and leaves
 * the list through dropFinished. User callbacks may remove the state while they run, so code that
 * continues afterwards first checks that it is still alive.
 */
#include "kit/material/InkWell.h"

#include "kit/animation/AnimationController.h"
#include "kit/animation/Tween.h"
#include "kit/focus/Focus.h"
#include "kit/gestures/Recognizers.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/MouseRegion.h"

#include <QtCore/Qt>

namespace kit {

namespace {

using std::chrono::milliseconds;

constexpr double kDefaultSplashRadius = 35;
// Time a splash takes to reach full size while the touch is still undecided.
constexpr milliseconds kUnconfirmedSplash{1000};
// Used for the fade and for the fast growth after confirmation, so both end together.
constexpr milliseconds kSplashFade{200};

// The distance from p to the furthest of the four corners, so a circle of that radius covers the
// whole box. For p at the top left of a 30 by 40 box the distances are 0, 30, 40 and 50, and the
// result is 50.
double furthestCorner(Offset p, Size s) {
    return std::max({p.distance(), (p - Offset{s.width, 0}).distance(), (p - Offset{0, s.height}).distance(),
                     (p - s.asOffset()).distance()});
}

class InkFeatures : public SingleChildRenderObjectWidget {
public:
    struct Props {
        RenderInkFeatures::Look look{};
        WidgetRef child{};
    };
    explicit InkFeatures(Props p)
        : props(std::move(p)) {}
    const Props props{};
    const WidgetRef& childWidget() const override { return props.child; }
    // The render object is made without a look, so this is how the first look and each later one
    // reach it.
    void updateRenderObject(BuildContext&, RenderObject& r) const override {
        static_cast<RenderInkFeatures&>(r).setLook(props.look);
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderInkFeatures>(); }
};

} // namespace

// Repaints without comparing, since a running splash changes the look on each tick anyway.
void RenderInkFeatures::setLook(Look look) {
    look_ = std::move(look);
    markNeedsPaint();
}

// A custom border wins over a border radius, and with neither the outline is the plain rectangle.
// Both the rectangular tint and the splash clip use it, so they share one edge.
Path RenderInkFeatures::outline(const Rect& rect) const {
    if (look_.customBorder) return look_.customBorder->outerPath(rect);
    Path p;
    if (look_.borderRadius)
        p.addRRect(look_.borderRadius->toRRect(rect));
    else
        p.addRect(rect);
    return p;
}

void RenderInkFeatures::paint(PaintingContext& context, Offset offset) {
    Canvas& canvas = context.canvas();
    const Rect rect = Rect::fromOffsetSize(offset, size());
    // The tint goes down first, then the splashes, then the child on top. A circular highlight
    // ignores the outline and may reach beyond the box.
    if (look_.tint) {
        if (look_.highlightShape == BoxShapeHighlight::circle)
            canvas.drawCircle(rect.center(), look_.highlightRadius, Paint{.color = *look_.tint});
        else
            canvas.drawPath(outline(rect), Paint{.color = *look_.tint});
    }
    if (!look_.splashes.empty()) {
        // Saved and restored so that the splash clip does not also cut the child painted below.
        canvas.save();
        if (look_.clipSplashes) canvas.clipPath(outline(rect));
        // Splash centres are local to the box, so the paint offset is added here.
        for (const Splash& s : look_.splashes)
            canvas.drawCircle(s.center + offset, s.radius, Paint{.color = s.color});
        canvas.restore();
    }
    if (child_) context.paintChild(child_, offset);
}

// One splash: its radius grows slowly until the tap is confirmed, then fast, while it fades.
struct InkResponseState::ActiveSplash {
    Offset center{};
    double targetRadius = 0;
    Color color{};
    std::shared_ptr<AnimationController> radius{};
    std::shared_ptr<AnimationController> fade{};
    // Set once the fade has completed, not while it runs; dropFinished removes the splashes that
    // carry it.
    bool fading = false;
};

InkResponseState::~InkResponseState() = default;

void InkResponseState::initState() {
    focusNode_ = std::make_shared<FocusNode>();
}

void InkResponseState::dispose() {
    for (auto& s : splashes_) {
        s->radius->dispose();
        s->fade->dispose();
    }
    splashes_.clear();
    current_.reset();
}

Size InkResponseState::boxSize() const {
    // An empty size stands in when the context has none.
    return context().size().value_or(Size{});
}

double InkResponseState::splashRadius() const {
    if (splashes_.empty()) return 0;
    const auto& s = *splashes_.back();
    // The linear curve leaves the value as it is: a target of 100 at value 0.25 gives 25, the same
    // product build paints.
    return s.targetRadius * Curves::linear->transform(s.radius->value());
}

// Adds a splash that grows until confirmSplash or cancelSplash ends it. An unset centerSplash
// means the touch point for a contained well and the centre otherwise. An unset radius means 35,
// or for a contained well the distance to the furthest corner.
void InkResponseState::startSplash(Offset local) {
    const auto& p = widget().props;
    const Size box = boxSize();
    const bool centred = p.centerSplash.value_or(!p.containedInkWell);
    auto splash = std::make_shared<ActiveSplash>();
    splash->center = centred ? box.center() : local;
    splash->targetRadius =
        p.radius.value_or(p.containedInkWell ? furthestCorner(splash->center, box) : kDefaultSplashRadius);
    splash->color = p.splashColor.value_or(Theme::of(context()).splashColor);
    Scheduler& scheduler = *context().scheduler();
    splash->radius = AnimationController::create(scheduler, {.duration = kUnconfirmedSplash});
    splash->fade = AnimationController::create(scheduler, {.duration = kSplashFade});
    // Ticks of either controller rebuild the state, and build reads the new radius and opacity.
    splash->radius->addListener([this] { setState(); });
    splash->fade->addListener([this] { setState(); });
    // A raw pointer, because a shared one held by the splash's own controller would form a cycle
    // and keep the splash alive.
    ActiveSplash* raw = splash.get();
    splash->fade->addStatusListener([this, raw](AnimationStatus s) {
        if (s == AnimationStatus::completed) {
            raw->fading = true;
            dropFinished();
        }
    });
    splash->radius->forward();
    splashes_.push_back(splash);
    // Marks the one splash still waiting for an outcome; earlier ones stay in splashes_ until
    // their fade ends.
    current_ = splash;
    setState();
}

// Grows the splash from its present radius to the full one while it fades. Clearing current_ makes
// a second call do nothing, as when a tap ends after its long press already confirmed the splash.
void InkResponseState::confirmSplash() {
    if (!current_) return;
    current_->radius->animateTo(1.0, kSplashFade);
    current_->fade->forward();
    current_.reset();
}

void InkResponseState::cancelSplash() {
    if (!current_) return;
    // A cancelled splash keeps the size it has reached and only fades.
    current_->radius->stop();
    current_->fade->forward();
    current_.reset();
}

// Removed after the frame, since the status listener runs inside the controller's own tick.
void InkResponseState::dropFinished() {
    context().scheduler()->addPostFrameCallback([this, alive = std::weak_ptr<FocusNode>(focusNode_)](Duration) {
        if (alive.expired() || !mounted()) return;
        // Takes out all splashes whose fade is over, so if several end in one frame the first
        // callback clears them and the later ones find nothing.
        std::erase_if(splashes_, [](const std::shared_ptr<ActiveSplash>& s) {
            if (!s->fading) return false;
            s->radius->dispose();
            s->fade->dispose();
            return true;
        });
        setState();
    });
}

template <class... P, class... A>
bool InkResponseState::notify(const std::function<void(P...)>& callback, A&&... args) {
    // The weak reference lives on the stack, so it can still be read after the callback has
    // destroyed this state.
    const std::weak_ptr<const bool> alive = alive_;
    callCopy(callback, std::forward<A>(args)...);
    return !alive.expired();
}

bool InkResponseState::setPressed(bool pressed) {
    // No change means no callback, so the state cannot have gone away and the answer is true.
    if (pressed_ == pressed) return true;
    pressed_ = pressed;
    if (!notify(widget().props.onHighlightChanged, pressed)) return false;
    setState();
    return true;
}

void InkResponseState::handleTap() {
    const auto& p = widget().props;
    // A touch that already counted as a long press does not count as a tap too.
    if (longPressed_) return;
    if (!p.onDoubleTap) {
        callCopy(p.onTap);
        return;
    }
    if (doubleTapTimer_.isActive()) {
        doubleTapTimer_.cancel();
        callCopy(p.onDoubleTap);
        return;
    }
    // With a double tap handler the first tap has to wait: a second one before the timeout cancels
    // the timer and reports the double tap, otherwise onTap runs late. It is looked up again then,
    // as the widget may have been rebuilt meanwhile.
    doubleTapTimer_ = base::currentClock().singleShot(kDoubleTapTimeout, [this] {
        if (mounted()) callCopy(widget().props.onTap);
    });
}

WidgetRef InkResponseState::build(BuildContext& context) {
    const auto& p = widget().props;
    const ThemeData& theme = Theme::of(context);
    const bool enabled = widget().enabled();
    focusNode_->canRequestFocus = enabled && p.canRequestFocus;

    RenderInkFeatures::Look look{
        .highlightShape = p.highlightShape,
        .highlightRadius = p.radius.value_or(kDefaultSplashRadius),
        .borderRadius = p.borderRadius,
        .customBorder = p.customBorder,
        .clipSplashes = p.containedInkWell,
    };
    for (const auto& s : splashes_) {
        // Fade runs from 0 to 1, so a colour of opacity 0.4 at fade 0.25 is drawn at 0.3.
        const double alpha = 1.0 - s->fade->value();
        look.splashes.push_back(
            {s->center, s->targetRadius * s->radius->value(), s->color.withOpacity(s->color.opacity() * alpha)});
    }
    // Only one tint shows: pressed beats hovered, which beats focused. A disabled well has none.
    if (enabled && pressed_)
        look.tint = p.highlightColor.value_or(theme.highlightColor);
    else if (enabled && hovered_)
        look.tint = p.hoverColor.value_or(theme.hoverColor);
    else if (enabled && focused_)
        look.tint = p.focusColor.value_or(theme.focusColor);

    GestureDetector::Props gestures{.behavior = HitTestBehavior::opaque,
                                    .excludeFromSemantics = p.excludeFromSemantics};
    if (enabled) {
        gestures.onTapDown = [this](const TapDownDetails& d) {
            longPressed_ = false;
            startSplash(d.localPosition);
            // Either callback may remove this state, so each result is checked before going on,
            // and then no long press timer starts.
            if (!setPressed(true) || !notify(widget().props.onTapDown, d)) return;
            if (widget().props.onLongPress)
                longPressTimer_ = base::currentClock().singleShot(kLongPressTimeout, [this] {
                    if (!mounted() || !widget().props.onLongPress) return;
                    longPressed_ = true;
                    // Splash and highlight are settled before the user's callback, which comes
                    // last because nothing may touch the state after it.
                    confirmSplash();
                    if (setPressed(false)) callCopy(widget().props.onLongPress);
                });
        };
        gestures.onTap = [this] {
            // Stopped first, or the timer could still report a long press for a touch that has
            // ended.
            longPressTimer_.cancel();
            confirmSplash();
            if (setPressed(false)) handleTap();
        };
        gestures.onTapCancel = [this] {
            longPressTimer_.cancel();
            cancelSplash();
            if (setPressed(false)) callCopy(widget().props.onTapCancel);
        };
    }
    gestures.child = make<InkFeatures>({.look = std::move(look), .child = p.child});

    return make<Focus>({
        .focusNode = focusNode_,
        .autofocus = p.autofocus && enabled,
        .onKeyEvent =
            [this](const KeyEvent& e) {
                if (!TapFocus::isActivation(e) || !widget().enabled()) return false;
                // A key has no position and no release, so its splash starts in the centre, is
                // confirmed at once and shows no pressed highlight.
                startSplash(boxSize().center());
                confirmSplash();
                handleTap();
                return true;
            },
        .onFocusChange =
            [this](bool f) {
                focused_ = f;
                if (notify(widget().props.onFocusChange, f)) setState();
            },
        .showIndicator = enabled,
        .indicatorRadius =
            p.borderRadius.value_or(BorderRadius::circular(p.highlightShape == BoxShapeHighlight::circle ? 1000 : 4)),
        .child = make<MouseRegion>({
            .onEnter =
                [this](const PointerEvent&) {
                    // Recorded even while disabled, so a well that becomes enabled under the
                    // pointer shows its hover tint on the next build.
                    hovered_ = true;
                    // A well that takes no taps does not react to the pointer at all.
                    if (widget().enabled() && notify(widget().props.onHover, true)) setState();
                },
            .onExit =
                [this](const PointerEvent&) {
                    hovered_ = false;
                    if (widget().enabled() && notify(widget().props.onHover, false)) setState();
                },
            .cursor =
                p.mouseCursor.value_or(enabled ? MouseCursor::system(Qt::PointingHandCursor) : MouseCursor::defer()),
            .opaque = false,
            .child = make<GestureDetector>(std::move(gestures)),
        }),
    });
}

std::unique_ptr<State> InkResponse::createState() const {
    return std::make_unique<InkResponseState>();
}

WidgetRef InkWell::build(BuildContext&) const {
    InkResponse::Props p = props;
    p.containedInkWell = true;
    p.highlightShape = BoxShapeHighlight::rectangle;
    // The InkWell itself already carries the key, so the inner widget goes without.
    p.key = {};
    return make<InkResponse>(std::move(p));
}

WidgetRef Ink::build(BuildContext&) const {
    BoxDecoration d = props.decoration.value_or(BoxDecoration{});
    // An explicit colour replaces the one in the decoration and leaves its other parts alone.
    if (props.color) d.color = props.color;
    return make<Container>({
        .width = props.width,
        .height = props.height,
        .padding = props.padding,
        .decoration = Decoration{d},
        .child = props.child,
    });
}

} // namespace kit
