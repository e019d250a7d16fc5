#include "kit/widgets/GestureDetector.h"

#include "kit/widgets/Binding.h"

namespace kit {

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

bool GestureArenaScope::updateShouldNotify(const InheritedWidget& old) const {
    return static_cast<const GestureArenaScope&>(old).props.arena != props.arena;
}

GestureArenaManager* GestureArenaScope::maybeOf(BuildContext& context) {
    const auto* scope = context.dependOnInheritedWidgetOfExactType<GestureArenaScope>();
    return scope ? scope->props.arena : nullptr;
}

namespace {

class RawGestureDetectorState : public StateOf<RawGestureDetector> {
public:
    WidgetRef build(BuildContext& context) override {
        GestureArenaManager* shared = GestureArenaScope::maybeOf(context);
        GestureArenaManager& arena = shared ? *shared : ownArena_;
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
            .onPointerDown =
                [this, decidesAlone](const PointerEvent& e) {
                    for (auto& [name, r] : recognisers_)
                        r->addPointer(e);
                    if (decidesAlone) arena_->close(e.pointer);
                },
            .onPointerMove = [this](const PointerEvent& e) { route(e, false); },
            .onPointerUp = [this, decidesAlone](const PointerEvent& e) { route(e, decidesAlone); },
            .onPointerCancel = [this](const PointerEvent& e) { route(e, false); },
            .child = props.child,
        });
    }

private:
    void sync() {
        const auto& gestures = widget().props.gestures;
        std::erase_if(recognisers_, [&](const auto& entry) { return !gestures.contains(entry.first); });
        for (const auto& [name, factory] : gestures) {
            auto& r = recognisers_[name];
            if (!r) r = factory.create(*arena_);
            if (factory.configure) factory.configure(*r);
        }
    }

    void route(const PointerEvent& e, bool sweep) {
        // A callback may rebuild the detector and drop recognisers: walk a snapshot of the names.
        std::vector<GestureRecognizer*> now;
        for (auto& [name, r] : recognisers_)
            now.push_back(r.get());
        for (auto* r : now)
            r->handleEvent(e);
        if (sweep) arena_->sweep(e.pointer);
    }

    // Declared before the recognisers so that it outlives them.
    GestureArenaManager ownArena_{};
    GestureArenaManager* arena_ = nullptr;
    std::map<std::string, std::unique_ptr<GestureRecognizer>> recognisers_{};
};

using P = GestureDetector::Props;

bool any(const auto&... callbacks) {
    return (bool(callbacks) || ...);
}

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

void addDrag(std::map<std::string, GestureRecognizerFactory>& gestures, const char* name, DragAxis axis,
             DragStartBehavior behavior, const std::function<void(const DragStartDetails&)>& start,
             const std::function<void(const DragUpdateDetails&)>& update,
             const std::function<void(const DragEndDetails&)>& end, const std::function<void()>& cancel) {
    if (!any(start, update, end, cancel)) return;
    gestures[name] = recognizerFactory<DragGestureRecognizer>(
        [=](DragGestureRecognizer& r) {
            r.dragStartBehavior = behavior;
            r.onStart = start;
            r.onUpdate = update;
            r.onEnd = end;
            r.onCancel = cancel;
        },
        axis);
}

} // namespace

std::unique_ptr<State> RawGestureDetector::createState() const {
    return std::make_unique<RawGestureDetectorState>();
}

WidgetRef GestureDetector::build(BuildContext&) const {
    const P& p = props;
    std::map<std::string, GestureRecognizerFactory> g;
    addTap(g, "tap", kPrimaryButton, p.onTapDown, p.onTapUp, p.onTap, p.onTapCancel);
    addTap(g, "secondaryTap", kSecondaryButton, p.onSecondaryTapDown, p.onSecondaryTapUp, p.onSecondaryTap,
           p.onSecondaryTapCancel);
    addTap(g, "tertiaryTap", kTertiaryButton, p.onTertiaryTapDown, p.onTertiaryTapUp, p.onTertiaryTap,
           p.onTertiaryTapCancel);
    if (any(p.onDoubleTapDown, p.onDoubleTap, p.onDoubleTapCancel))
        g["doubleTap"] = recognizerFactory<DoubleTapGestureRecognizer>([p](DoubleTapGestureRecognizer& r) {
            r.onDoubleTapDown = p.onDoubleTapDown;
            r.onDoubleTap = p.onDoubleTap;
            r.onDoubleTapCancel = p.onDoubleTapCancel;
        });
    if (any(p.onLongPressStart, p.onLongPress, p.onLongPressMoveUpdate, p.onLongPressEnd, p.onLongPressUp,
            p.onLongPressCancel))
        g["longPress"] = recognizerFactory<LongPressGestureRecognizer>([p](LongPressGestureRecognizer& r) {
            r.onLongPressStart = p.onLongPressStart;
            r.onLongPress = p.onLongPress;
            r.onLongPressMoveUpdate = p.onLongPressMoveUpdate;
            r.onLongPressEnd = p.onLongPressEnd;
            r.onLongPressUp = p.onLongPressUp;
            r.onLongPressCancel = p.onLongPressCancel;
        });
    addDrag(g, "horizontalDrag", DragAxis::horizontal, p.dragStartBehavior, p.onHorizontalDragStart,
            p.onHorizontalDragUpdate, p.onHorizontalDragEnd, p.onHorizontalDragCancel);
    addDrag(g, "verticalDrag", DragAxis::vertical, p.dragStartBehavior, p.onVerticalDragStart, p.onVerticalDragUpdate,
            p.onVerticalDragEnd, p.onVerticalDragCancel);
    addDrag(g, "pan", DragAxis::free, p.dragStartBehavior, p.onPanStart, p.onPanUpdate, p.onPanEnd, p.onPanCancel);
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
    return make<RawGestureDetector>({.gestures = std::move(g), .behavior = p.behavior, .child = p.child});
}

} // namespace kit
