/*
 * Turns pointer events into gesture callbacks. GestureDetector translates its bound callbacks into
 * a map of named recogniser factories; the state of RawGestureDetector keeps one live recogniser
 * per name and passes the pointer events of its subtree to them. Recognisers compete in an arena:
 * one shared through a GestureArenaScope is left for others to settle, as ViewGestures does for
 * its own from a pointer observer, while a detector without a scope closes and sweeps a private
 * one. TapTarget puts focus handling around a tap detector.
 */
#include "kit/widgets/GestureDetector.h"

#include "kit/widgets/SemanticsWidgets.h"

#include "kit/widgets/Binding.h"

namespace kit {

// The observer acts on downs and ups alone; moves and cancels pass without effect here. It
// captures `this`, so it must not outlast the object: the destructor removes it by the id kept in
// `observer_`.
ViewGestures::ViewGestures(ViewBinding& binding)
    : binding_(binding) {
    observer_ = binding_.addPointerObserver([this](const PointerEvent& e) {
        if (e.type == PointerEventType::down)
            arena_.close(e.pointer);
        else if (e.type == PointerEventType::up)
            arena_.sweep(e.pointer);
    });
}

ViewGestures::~ViewGestures() {
    binding_.removePointerObserver(observer_);
}

// Compares arenas by address, so dependants hear of a different arena, not of changes inside the
// same one.
bool GestureArenaScope::updateShouldNotify(const InheritedWidget& old) const {
    return static_cast<const GestureArenaScope&>(old).props.arena != props.arena;
}

// Registers the caller as a dependant, so a detector builds again when the scope hands out another
// arena. Null means no scope above, or a scope without an arena.
GestureArenaManager* GestureArenaScope::maybeOf(BuildContext& context) {
    const auto* scope = context.dependOnInheritedWidgetOfExactType<GestureArenaScope>();
    return scope ? scope->props.arena : nullptr;
}

namespace {

class RawGestureDetectorState : public StateOf<RawGestureDetector> {
public:
    WidgetRef build(BuildContext& context) override {
        GestureArenaManager* shared = GestureArenaScope::maybeOf(context);
        GestureArenaManager& arena = shared ? *shared : *ownArena_;
        // Recognisers are created against one arena, so a switch drops them all and `sync` makes
        // new ones. `arena_` starts null, so the first build always comes through here.
        if (&arena != arena_) {
            recognisers_.clear();
            arena_ = &arena;
        }
        sync();
        const bool decidesAlone = !shared;
        const auto& props = widget().props;
        return make<Listener>({
            .behavior =
                props.behavior.value_or(props.child ? HitTestBehavior::deferToChild : HitTestBehavior::translucent),
            .onPointerDown = [this, decidesAlone](const PointerEvent& e) { route(e, decidesAlone); },
            .onPointerMove = [this](const PointerEvent& e) { route(e, false); },
            .onPointerUp = [this, decidesAlone](const PointerEvent& e) { route(e, decidesAlone); },
            .onPointerCancel = [this](const PointerEvent& e) { route(e, false); },
            .child = props.child,
        });
    }

private:
    // Must run after the arena is chosen, as `create` takes it. A name that stays keeps its
    // recogniser and whatever was passed at creation; `configure` renews the rest on each build.
    // Going from {pan, tap} to {scale, tap} destroys pan, creates scale and only configures tap
    // again.
    void sync() {
        const auto& gestures = widget().props.gestures;
        std::erase_if(recognisers_, [&](const auto& entry) { return !gestures.contains(entry.first); });
        for (const auto& [name, factory] : gestures) {
            auto& r = recognisers_[name];
            if (!r) r = factory.create(*arena_);
            if (factory.configure) factory.configure(*r);
        }
    }

    // Offers a down to every recogniser, or hands them a later event; an arena of its own is closed after the down
    // and swept after the up.
    void route(const PointerEvent& e, bool decidesAlone) {
        // A callback may rebuild the tree: drop or replace recognisers, or dispose this state with its own arena.
        // Walk a snapshot of weak handles, and keep that arena until the walk is over.
        const std::weak_ptr<const void> self = alive_;
        const std::shared_ptr<GestureArenaManager> keepArena = ownArena_;
        GestureArenaManager* arena = arena_;
        // Filled in the map's name order, so with both bound `longPress` gets the down before
        // `tap`. The raw pointer may be used only while the handle beside it is live.
        std::vector<std::pair<GestureRecognizer*, std::weak_ptr<const void>>> now;
        for (auto& [name, r] : recognisers_)
            now.emplace_back(r.get(), r->liveness());
        for (const auto& [r, alive] : now) {
            if (alive.expired()) continue;
            if (e.type == PointerEventType::down)
                r->addPointer(e);
            else
                r->handleEvent(e);
        }
        // Until `self` shows that the state still exists, only locals may be used here. A shared
        // arena is left alone: closing it after one detector's recognisers would shut out
        // detectors that the same down has yet to reach.
        if (!decidesAlone || self.expired()) return;
        if (e.type == PointerEventType::down)
            arena->close(e.pointer);
        else if (e.type == PointerEventType::up)
            arena->sweep(e.pointer);
    }

    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    // Declared before the recognisers so that it outlives them.
    std::shared_ptr<GestureArenaManager> ownArena_ = std::make_shared<GestureArenaManager>();
    // Not owned: points at the scope's arena or at `ownArena_`, and is null until the first build.
    GestureArenaManager* arena_ = nullptr;
    std::map<std::string, std::unique_ptr<GestureRecognizer>> recognisers_{};
};

using P = GestureDetector::Props;

bool any(const auto&... callbacks) {
    return (bool(callbacks) || ...);
}

// Adds nothing when no callback is bound, so the gesture stays out of the arena and `sync` drops a
// recogniser left from an earlier build. The lambda copies the callbacks, although they arrive as
// references, because the factory is used after this call returns.
void addTap(std::map<std::string, GestureRecognizerFactory>& gestures, const char* name, int button,
            const std::function<void(const TapDownDetails&)>& down, const std::function<void(const TapUpDetails&)>& up,
            const std::function<void()>& tap, const std::function<void()>& cancel) {
    if (!any(down, up, tap, cancel)) return;
    gestures[name] = recognizerFactory<TapGestureRecognizer>([=](TapGestureRecognizer& r) {
        r.button = button;
        r.onTapDown = down;
        r.onTapUp = up;
        r.onTap = tap;
        r.onTapCancel = cancel;
    });
}

// The axis goes to the constructor, not to the configuring lambda, so a later build cannot change
// it on a live recogniser. That holds up because each axis is registered under its own name.
void addDrag(std::map<std::string, GestureRecognizerFactory>& gestures, const char* name, DragAxis axis,
             DragStartBehavior behavior, const std::function<void(const DragDownDetails&)>& down,
             const std::function<void(const DragStartDetails&)>& start,
             const std::function<void(const DragUpdateDetails&)>& update,
             const std::function<void(const DragEndDetails&)>& end, const std::function<void()>& cancel) {
    if (!any(down, start, update, end, cancel)) return;
    gestures[name] = recognizerFactory<DragGestureRecognizer>(
        [=](DragGestureRecognizer& r) {
            r.dragStartBehavior = behavior;
            r.onDown = down;
            r.onStart = start;
            r.onUpdate = update;
            r.onEnd = end;
            r.onCancel = cancel;
        },
        axis);
}

void addLongPress(std::map<std::string, GestureRecognizerFactory>& gestures, const char* name, int button,
                  const std::function<void(const LongPressStartDetails&)>& start, const std::function<void()>& press,
                  const std::function<void(const LongPressMoveUpdateDetails&)>& move,
                  const std::function<void(const LongPressEndDetails&)>& end, const std::function<void()>& up,
                  const std::function<void()>& cancel) {
    if (!any(start, press, move, end, up, cancel)) return;
    gestures[name] = recognizerFactory<LongPressGestureRecognizer>([=](LongPressGestureRecognizer& r) {
        r.button = button;
        r.onLongPressStart = start;
        r.onLongPress = press;
        r.onLongPressMoveUpdate = move;
        r.onLongPressEnd = end;
        r.onLongPressUp = up;
        r.onLongPressCancel = cancel;
    });
}

} // namespace

std::unique_ptr<State> RawGestureDetector::createState() const {
    return std::make_unique<RawGestureDetectorState>();
}

// The names are the recognisers' identity across builds, so they must stay distinct and stable: a
// gesture whose name changed between builds would lose its recogniser, and two sharing a name
// would overwrite each other.
WidgetRef GestureDetector::build(BuildContext&) const {
    const P& p = props;
    std::map<std::string, GestureRecognizerFactory> g;
    addTap(g, "tap", kPrimaryButton, p.onTapDown, p.onTapUp, p.onTap, p.onTapCancel);
    addTap(g, "secondaryTap", kSecondaryButton, p.onSecondaryTapDown, p.onSecondaryTapUp, p.onSecondaryTap,
           p.onSecondaryTapCancel);
    addTap(g, "tertiaryTap", kTertiaryButton, p.onTertiaryTapDown, p.onTertiaryTapUp, p.onTertiaryTap,
           p.onTertiaryTapCancel);
    // The lambda copies the whole Props, child handle included, so it does not depend on this
    // widget's lifetime.
    if (any(p.onDoubleTapDown, p.onDoubleTap, p.onDoubleTapCancel))
        g["doubleTap"] = recognizerFactory<DoubleTapGestureRecognizer>([p](DoubleTapGestureRecognizer& r) {
            r.onDoubleTapDown = p.onDoubleTapDown;
            r.onDoubleTap = p.onDoubleTap;
            r.onDoubleTapCancel = p.onDoubleTapCancel;
        });
    addLongPress(g, "longPress", kPrimaryButton, p.onLongPressStart, p.onLongPress, p.onLongPressMoveUpdate,
                 p.onLongPressEnd, p.onLongPressUp, p.onLongPressCancel);
    addLongPress(g, "secondaryLongPress", kSecondaryButton, p.onSecondaryLongPressStart, p.onSecondaryLongPress,
                 p.onSecondaryLongPressMoveUpdate, p.onSecondaryLongPressEnd, p.onSecondaryLongPressUp,
                 p.onSecondaryLongPressCancel);
    addDrag(g, "horizontalDrag", DragAxis::horizontal, p.dragStartBehavior, p.onHorizontalDragDown,
            p.onHorizontalDragStart, p.onHorizontalDragUpdate, p.onHorizontalDragEnd, p.onHorizontalDragCancel);
    addDrag(g, "verticalDrag", DragAxis::vertical, p.dragStartBehavior, p.onVerticalDragDown, p.onVerticalDragStart,
            p.onVerticalDragUpdate, p.onVerticalDragEnd, p.onVerticalDragCancel);
    addDrag(g, "pan", DragAxis::free, p.dragStartBehavior, p.onPanDown, p.onPanStart, p.onPanUpdate, p.onPanEnd,
            p.onPanCancel);
    if (any(p.onScaleStart, p.onScaleUpdate, p.onScaleEnd))
        g["scale"] = recognizerFactory<ScaleGestureRecognizer>([p](ScaleGestureRecognizer& r) {
            r.onStart = p.onScaleStart;
            r.onUpdate = p.onScaleUpdate;
            r.onEnd = p.onScaleEnd;
        });
    if (any(p.onForcePressStart, p.onForcePressPeak, p.onForcePressUpdate, p.onForcePressEnd))
        g["forcePress"] = recognizerFactory<ForcePressGestureRecognizer>([p](ForcePressGestureRecognizer& r) {
            r.onStart = p.onForcePressStart;
            r.onPeak = p.onForcePressPeak;
            r.onUpdate = p.onForcePressUpdate;
            r.onEnd = p.onForcePressEnd;
        });
    WidgetRef detector = make<RawGestureDetector>({.gestures = std::move(g), .behavior = p.behavior, .child = p.child});
    // A tap target offers its tap to assistive technology unless told not to. The annotation is always there, so
    // that binding or dropping a callback keeps the detector's state.
    SemanticsProperties semantics{};
    // Semantics follow `onTap` and `onLongPress` alone. With just `onTapUp` bound, a tap
    // recogniser exists but the semantics tap stays empty.
    if (!p.excludeFromSemantics) {
        semantics.onTap = p.onTap;
        semantics.onLongPress = p.onLongPress;
    }
    return make<Semantics>({.properties = std::move(semantics), .child = detector});
}

// Without `onActivate` the detector comes back with no recogniser and no focus wrapper. Otherwise
// the props are copied, the key is cleared so that the inner widget does not carry it too, and the
// child is replaced by the detector, which already holds the original child.
WidgetRef TapTarget::build(BuildContext&) const {
    WidgetRef detector =
        make<GestureDetector>({.behavior = props.behavior, .onTap = props.onActivate, .child = props.child});
    if (!props.onActivate) return detector;
    TapFocusProps focus = props;
    focus.key = {};
    focus.child = std::move(detector);
    return make<TapFocus>(std::move(focus));
}

} // namespace kit
