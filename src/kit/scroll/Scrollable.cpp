/*
 * Turns drags, wheel turns and keys into moves of one scroll position, and scrolls the views
 * around a render object until it shows. ScrollableState gets the position from its controller in
 * initState, hands it to the viewport builder in build, and keeps it when didUpdateWidget swaps
 * the controller or the physics. The input callbacks made in build act straight on that position,
 * whose physics decides whether the user may move it. Both ensureVisible functions walk outward
 * from one ScrollableState to the next, ask those that are not page views to reveal the target,
 * and count the unfinished scrolls in a shared PendingScrolls.
 */
#include "kit/scroll/Scrollable.h"

#include "kit/gestures/PointerSignal.h"

#include "kit/scroll/PageView.h"
#include "kit/scroll/RenderViewport.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/GestureDetector.h"

#include <QtCore/Qt>

#include <algorithm>
#include <memory>

namespace kit {

// Only the callbacks of the given axis are set, so the detector has no handler for drags along the
// other one. `drag` is taken by value and its callbacks are moved out, which is sound because just
// one of the two branches runs.
WidgetRef axisDragDetector(Axis axis, AxisDrag drag, WidgetRef child, DragStartBehavior dragStartBehavior) {
    if (axis == Axis::vertical) {
        return make<GestureDetector>({.behavior = HitTestBehavior::opaque,
                                      .dragStartBehavior = dragStartBehavior,
                                      .onVerticalDragStart = std::move(drag.onStart),
                                      .onVerticalDragUpdate = std::move(drag.onUpdate),
                                      .onVerticalDragEnd = std::move(drag.onEnd),
                                      .onVerticalDragCancel = std::move(drag.onCancel),
                                      .child = std::move(child)});
    }
    return make<GestureDetector>({.behavior = HitTestBehavior::opaque,
                                  .dragStartBehavior = dragStartBehavior,
                                  .onHorizontalDragStart = std::move(drag.onStart),
                                  .onHorizontalDragUpdate = std::move(drag.onUpdate),
                                  .onHorizontalDragEnd = std::move(drag.onEnd),
                                  .onHorizontalDragCancel = std::move(drag.onCancel),
                                  .child = std::move(child)});
}

// Hands out one shared instance, so callers that compare physics by pointer see the fallback as
// unchanged.
ScrollPhysicsRef defaultScrollPhysics() {
    static const ScrollPhysicsRef physics = std::make_shared<const ClampingScrollPhysics>();
    return physics;
}

// Compares pointers, not behaviour: a new physics object of the same kind counts as a change.
bool ScrollConfiguration::updateShouldNotify(const InheritedWidget& old) const {
    return static_cast<const ScrollConfiguration&>(old).props.physics != props.physics;
}

// Only the nearest configuration is asked. If its physics is null the result is the default, not
// the physics of a configuration further out.
ScrollPhysicsRef ScrollConfiguration::physicsOf(BuildContext& context) {
    const auto* config = context.getInheritedWidgetOfExactType<ScrollConfiguration>();
    return config && config->props.physics ? config->props.physics : defaultScrollPhysics();
}

std::unique_ptr<State> Scrollable::createState() const {
    return std::make_unique<ScrollableState>();
}

ScrollableState* Scrollable::maybeOf(BuildContext& context) {
    return context.findAncestorStateOfType<ScrollableState>();
}

namespace {

// Counts the scrolls still running and reports when the last one ends.
struct PendingScrolls {
    // Starts at 1 for the walk itself, so that scrolls which finish at once cannot bring the count
    // to zero while outer views are still to be added. With two views that jump it goes 1, 2, 1,
    // 2, 1, and the walk's own finish() makes it 0.
    int running = 1;
    std::function<void()> onDone;
    void finish() {
        if (--running == 0 && onDone) onDone();
    }
};

} // namespace

// Works from the innermost view outward, because each outer view has to reveal what the inner one
// will show after its scroll. When the views reached jump or stay put, `onDone` runs before this
// returns.
bool Scrollable::ensureVisible(BuildContext& context, Duration duration, std::optional<Rect> rect,
                               std::function<void()> onDone) {
    RenderObject* object = context.findRenderObject();
    ScrollableState* scrollable = maybeOf(context);
    if (!object || !object->attached() || !scrollable) return false;
    auto pending = std::make_shared<PendingScrolls>();
    pending->onDone = std::move(onDone);
    const RenderObject* target = object;
    std::optional<Rect> part = rect;
    while (scrollable) {
        // A page view keeps its page: showing a control is no page turn (one on another page is not shown).
        if (dynamic_cast<const PagePosition*>(&scrollable->position())) {
            scrollable = maybeOf(scrollable->context());
            continue;
        }
        // Counted before the call, since reveal() may run the callback before it returns.
        ++pending->running;
        std::optional<Rect> shown = scrollable->reveal(*target, part, duration, [pending] { pending->finish(); });
        if (!shown) {
            // reveal() gives nothing before it touches its callback, so the count taken for it is
            // handed back here.
            pending->finish();
            break;
        }
        // The outer views reveal the part of this view that will show the target.
        auto* viewport = dynamic_cast<const RenderBox*>(scrollable->viewport());
        if (!viewport) break;
        const Rect bounds = Rect::fromOffsetSize({}, viewport->size());
        target = viewport;
        // Cuts the revealed part to what the viewport can show, so outer views do not scroll for
        // content that lies outside it. In a viewport 300 high, a part from -20 to 340 becomes 0
        // to 300.
        part = Rect::fromLTRB(std::max(bounds.left, shown->left), std::max(bounds.top, shown->top),
                              std::min(bounds.right, shown->right), std::min(bounds.bottom, shown->bottom));
        scrollable = maybeOf(scrollable->context());
    }
    pending->finish();
    return true;
}

// Unlike the overload above, hands the same object to every view it asks, without narrowing it to
// the part the inner view shows.
bool Scrollable::ensureVisible(BuildContext& context, const EnsureVisibleOptions& options) {
    RenderObject* object = context.findRenderObject();
    ScrollableState* scrollable = maybeOf(context);
    if (!object || !object->attached() || !scrollable) return false;
    auto pending = std::make_shared<PendingScrolls>();
    pending->onDone = options.onDone;
    while (scrollable) {
        if (dynamic_cast<const PagePosition*>(&scrollable->position())) {
            scrollable = maybeOf(scrollable->context());
            continue;
        }
        ++pending->running;
        if (!scrollable->revealAligned(*object, options, [pending] { pending->finish(); })) {
            pending->finish();
            break;
        }
        // Page views were skipped before this point, so the nearest view here is the nearest one
        // that is not a page view.
        if (options.nearestOnly) break;
        scrollable = maybeOf(scrollable->context());
    }
    pending->finish();
    return true;
}

// ---- state ----

ScrollController* ScrollableState::controller() const {
    return widget().props.controller ? widget().props.controller.get() : ownController_.get();
}

// The widget's own physics is laid over the inherited one rather than replacing it.
ScrollPhysicsRef ScrollableState::effectivePhysics() const {
    const auto& physics = widget().props.physics;
    const ScrollPhysicsRef base = ScrollConfiguration::physicsOf(context());
    return physics ? physics->applyTo(base) : base;
}

// The controller has to exist first, because it creates the position; the listener and the focus
// node's callback then rely on the position.
void ScrollableState::initState() {
    if (!widget().props.controller) ownController_ = std::make_unique<ScrollController>();
    position_ = controller()->createScrollPosition(effectivePhysics(), this);
    controller()->attach(position_.get());
    // Rebuilds only when the answer of canDrag() differs from the one the last build used, for
    // example once the content outgrows the view. Ordinary scrolling does not rebuild the widget.
    listener_ = position_->addListener([this] {
        if (canDrag() != canDrag_) setState();
    });
    keyNode_ = std::make_shared<FocusNode>();
    // Asked anew at each query, so the view gains or loses its Tab stop as its content and the
    // controls inside it change.
    keyNode_->traversable = [this] { return takesTheFocus(); };
}

void ScrollableState::didUpdateWidget(const StatefulWidget& oldWidget) {
    const auto& old = static_cast<const Scrollable&>(oldWidget);
    // The widget already holds the new props here, so the earlier controller has to be worked out
    // from the old ones.
    ScrollController* before = old.props.controller ? old.props.controller.get() : ownController_.get();
    if (widget().props.controller.get() != old.props.controller.get()) {
        // The same position moves from one controller to the other, so the scroll offset survives
        // the change. The position leaves the old controller before the view's own one may be
        // destroyed below.
        if (before) before->detach(position_.get());
        if (!widget().props.controller && !ownController_) ownController_ = std::make_unique<ScrollController>();
        controller()->attach(position_.get());
        if (widget().props.controller) ownController_.reset();
    }
    if (widget().props.physics != old.props.physics) position_->setPhysics(effectivePhysics());
}

void ScrollableState::dispose() {
    // Goes first, so that stopping the motion below cannot call setState() on a state that is
    // being disposed.
    position_->removeListener(listener_);
    // The tree above is going: a running motion ends without telling it.
    position_->setContext(nullptr);
    position_->goIdle();
    if (ScrollController* c = controller()) c->detach(position_.get());
}

Scheduler* ScrollableState::scrollScheduler() const {
    return mounted() ? context().scheduler() : nullptr;
}

void ScrollableState::notifyScroll(const ScrollNotification& notification) {
    if (mounted()) notification.dispatch(context());
}

// True when the view can be scrolled by at least one unit, is not part of an enclosing control,
// and holds no stop of its own inside. A nested scroll view's key node counts through its
// `traversable` callback, so an inner view that takes the focus makes the outer one give up its
// stop.
bool ScrollableState::takesTheFocus() const {
    // A page view shows one page at a time: its pages' controls are its stops.
    if (!mounted() || dynamic_cast<const PagePosition*>(position_.get())) return false;
    const ScrollPosition& p = *position_;
    if (!p.hasContentDimensions() || p.maxScrollExtent() - p.minScrollExtent() < 1 ||
        !p.physics()->shouldAcceptUserOffset(p.metrics()))
        return false;
    // The node has no manager while it is outside a focus tree, and then its neighbours cannot be
    // looked up. In the walk over the parents, nodes with a `traversable` callback are passed
    // over, so the key node of an outer scroll view does not count as an enclosing control.
    const FocusManager* manager = keyNode_->manager();
    if (!manager) return false;
    // Inside a control that takes the focus (a table whose keys move its rows) the view is part of that control.
    for (const FocusNode* a = keyNode_->parent(); a; a = a->parent())
        if (!a->isScope() && !a->traversable && a->canRequestFocus && !a->skipTraversal && (!a->rectOf || a->rectOf()))
            return false;
    for (FocusNode* n : manager->nodes())
        if (n != keyNode_.get() && n->isInside(*keyNode_) && n->canRequestFocus && !n->skipTraversal && !n->isScope() &&
            (!n->traversable || n->traversable()) && (!n->covered || !n->covered()) && (!n->rectOf || n->rectOf()))
            return false;
    return true;
}

// Works out a target offset for the key, clamps it to the extents and jumps there. Arrows across
// the view's axis are refused, while the page keys, Home and End work on either axis.
bool ScrollableState::scrollByKey(const KeyEvent& event) {
    if (event.type != KeyEventType::down || dynamic_cast<const PagePosition*>(position_.get())) return false;
    if (event.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    ScrollPosition& p = *position_;
    if (!p.hasContentDimensions() || !p.physics()->shouldAcceptUserOffset(p.metrics())) return false;
    const bool vertical = axisDirectionToAxis(axisDirection()) == Axis::vertical;
    // Keys follow the screen, not the offset. In a view whose axis direction is up, Key_Up gives
    // dy = -1, and -1 * 48 * -1 raises the offset by 48.
    const double reversed = axisDirectionIsReversed(axisDirection()) ? -1 : 1;
    constexpr double kLine = 48;
    // A viewport of 500 pages by 400. The lower bound takes over below 60, so a page is never
    // shorter than a line step.
    const double page = std::max(kLine, p.viewportDimension() * 0.8);
    double to = p.pixels();
    int dx = 0, dy = 0;
    switch (event.key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!vertical) return false;
        dy = event.key == Qt::Key_Up ? -1 : 1;
        to += dy * kLine * reversed;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (vertical) return false;
        dx = event.key == Qt::Key_Left ? -1 : 1;
        to += dx * kLine * reversed;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        to += (event.key == Qt::Key_PageUp ? -page : page) * reversed;
        break;
    case Qt::Key_Home:
        // In a reversed view the largest offset lies at the top or left, so Home goes to the
        // maximum and End to the minimum.
        to = reversed > 0 ? p.minScrollExtent() : p.maxScrollExtent();
        break;
    case Qt::Key_End:
        to = reversed > 0 ? p.maxScrollExtent() : p.minScrollExtent();
        break;
    default:
        return false;
    }
    // With a control inside holding the focus, an arrow takes the focus to the nearest control that way first.
    if ((dx || dy) && !keyNode_->hasPrimaryFocus())
        if (FocusManager* manager = keyNode_->manager(); manager && manager->moveFocusInDirection(dx, dy)) return true;
    to = std::clamp(to, p.minScrollExtent(), p.maxScrollExtent());
    // Already at that end, so the key is reported as unused. With a maximum of 1000, Key_Down at
    // 980 aims for 1028 and stops at 1000; pressed again it ends here.
    if (std::abs(to - p.pixels()) < 0.5) return false;
    p.jumpTo(to);
    return true;
}

// Before the first layout there are no metrics to ask about, so anything but the `never` physics
// counts as draggable until the dimensions are known.
bool ScrollableState::canDrag() const {
    const ScrollPhysics& physics = *position_->physics();
    return position_->hasContentDimensions() ? physics.shouldAcceptUserOffset(position_->metrics())
                                             : !physics.has(ScrollPhysicsKind::never);
}

// In a downward list a finger moving up by 10 gives a delta of -10, which times -1 raises the
// offset by 10. A reversed view takes the delta as it is.
double ScrollableState::sign() const {
    return axisDirectionIsReversed(axisDirection()) ? 1 : -1;
}

WidgetRef ScrollableState::build(BuildContext& context) {
    const auto& p = widget().props;
    // Kept for the position listener, which compares against it to see when a rebuild is due.
    canDrag_ = canDrag();
    WidgetRef viewport = p.viewportBuilder ? p.viewportBuilder(context, *position_) : WidgetRef{};
    auto wheel = [this](const PointerEvent& e) {
        if (e.type != PointerEventType::scroll || pointerSignal::taken() ||
            !position_->physics()->shouldAcceptUserOffset(position_->metrics()))
            return;
        const bool vertical = axisDirectionToAxis(axisDirection()) == Axis::vertical;
        // A horizontal view takes the sideways delta if there is one, else the vertical one, so a
        // plain wheel scrolls it too.
        double delta = vertical ? e.scrollDelta.dy : (e.scrollDelta.dx != 0 ? e.scrollDelta.dx : e.scrollDelta.dy);
        if (axisDirectionIsReversed(axisDirection())) delta = -delta;
        const double before = position_->pixels();
        position_->pointerScroll(delta);
        // A view at its end leaves the turn to the one around it.
        if (position_->pixels() != before) pointerSignal::take();
    };
    WidgetRef content = make<Focus>(
        {.focusNode = keyNode_,
         .onKeyEvent = [this](const KeyEvent& e) { return scrollByKey(e); },
         .showIndicator = true,
         .indicatorRadius = BorderRadius::zero(),
         .child = make<Listener>(
             {.behavior = HitTestBehavior::translucent, .onPointerSignal = wheel, .child = std::move(viewport)})});
    // The detector stays opaque without any drag callbacks, and the root is a GestureDetector in
    // both cases.
    if (!canDrag_) return make<GestureDetector>({.behavior = HitTestBehavior::opaque, .child = std::move(content)});
    return axisDragDetector(
        axisDirectionToAxis(p.axisDirection),
        {.onStart = [this](const DragStartDetails&) { position_->dragStart(); },
         .onUpdate = [this](const DragUpdateDetails& d) { position_->dragUpdate(sign() * d.primaryDelta); },
         .onEnd = [this](const DragEndDetails& d) { position_->dragEnd(sign() * d.primaryVelocity); },
         .onCancel = [this] { position_->goBallistic(0); }},
        std::move(content), p.dragStartBehavior);
}

// Searches depth first from the top of this state's render tree, so it meets this view's own
// viewport before that of a scroll view nested in its content.
RenderAbstractViewport* ScrollableState::viewport() const {
    if (!mounted()) return nullptr;
    RenderObject* root = context().findRenderObject();
    RenderAbstractViewport* found = nullptr;
    std::function<void(RenderObject*)> search = [&](RenderObject* r) {
        // Stops the siblings still to be visited from overwriting a match with null.
        if (found || !r) return;
        if ((found = dynamic_cast<RenderAbstractViewport*>(r))) return;
        r->visitChildren(search);
    };
    search(root);
    return found;
}

// Moves as little as needed. With a viewport of 300 at offset 200, a target at 100 to 150 scrolls
// back to 100, one at 480 to 530 goes forward to 230, and one at 250 to 300 stays.
std::optional<Rect> ScrollableState::reveal(const RenderObject& object, std::optional<Rect> rect, Duration duration,
                                            const std::function<void()>& onDone) {
    RenderAbstractViewport* v = viewport();
    auto* box = dynamic_cast<RenderObject*>(v);
    if (!v || !box) return std::nullopt;
    bool inside = false;
    for (const RenderObject* r = &object; r; r = r->parent())
        inside = inside || r == box;
    if (!inside) return std::nullopt;
    ScrollPosition& p = *position_;
    const double current = p.pixels();
    auto clamp = [&p](double o) { return std::clamp(o, p.minScrollExtent(), p.maxScrollExtent()); };
    const RevealedOffset lead = v->getOffsetToReveal(object, 0, rect);
    const double leading = clamp(lead.offset);
    const bool vertical = axisDirectionToAxis(v->axisDirection()) == Axis::vertical;
    const double extent = vertical ? lead.rect.height() : lead.rect.width();
    double next = current;
    if (leading <= current) {
        next = leading;
    } else if (extent < v->mainAxisExtent()) {
        // Taking the larger value keeps a target that already shows in full from scrolling the
        // view backwards. A target as long as the viewport or longer that starts past the leading
        // edge skips this and leaves the offset alone.
        next = std::max(clamp(v->getOffsetToReveal(object, 1, rect).offset), current);
    }
    // Shifts the rectangle from its place at the current offset to its place after the scroll.
    // Going from 200 to 230 moves it by -30, so a top of 280 becomes 250. For an animation this is
    // the final place, known before the motion starts.
    const double moved = axisDirectionIsReversed(v->axisDirection()) ? next - current : current - next;
    const Rect shown = lead.rect.shift(vertical ? Offset{0, moved} : Offset{moved, 0});
    // No motion starts here, so the callback has to be run directly or the caller's count would
    // stay open.
    if (next == current) {
        if (onDone) onDone();
    } else if (duration <= Duration{0}) {
        p.jumpTo(next);
        if (onDone) onDone();
    } else {
        p.animateTo(next, duration, Curves::ease, onDone);
    }
    return shown;
}

bool ScrollableState::revealAligned(const RenderObject& object, const EnsureVisibleOptions& options,
                                    const std::function<void()>& onDone) {
    RenderAbstractViewport* v = viewport();
    auto* box = dynamic_cast<RenderObject*>(v);
    if (!v || !box) return false;
    bool inside = false;
    for (const RenderObject* r = &object; r; r = r->parent())
        inside = inside || r == box;
    if (!inside) return false;
    ScrollPosition& p = *position_;
    const double current = p.pixels();
    // Turns an alignment into an offset the view can reach: near either end of the content the
    // target may stop short of the asked place.
    auto clamped = [&p, v, &object](double alignment) {
        return std::clamp(v->getOffsetToReveal(object, alignment).offset, p.minScrollExtent(), p.maxScrollExtent());
    };
    double next = current;
    switch (options.alignmentPolicy) {
    case ScrollPositionAlignmentPolicy::explicitAlignment:
        next = clamped(options.alignment);
        break;
    case ScrollPositionAlignmentPolicy::keepVisibleAtEnd:
        // The maximum allows forward moves only and the minimum below backward ones only. At
        // offset 200, a trailing alignment at 230 scrolls to 230, while one at 150 leaves 200.
        next = std::max(current, clamped(1));
        break;
    case ScrollPositionAlignmentPolicy::keepVisibleAtStart:
        next = std::min(current, clamped(0));
        break;
    }
    if (next == current) {
        if (onDone) onDone();
    } else if (options.duration <= Duration{0}) {
        p.jumpTo(next);
        if (onDone) onDone();
    } else {
        p.animateTo(next, options.duration, options.curve ? options.curve : Curves::ease, onDone);
    }
    return true;
}

} // namespace kit
