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

using P = GestureDetector::Props;

class GestureDetectorState : public StateOf<GestureDetector> {
public:
    WidgetRef build(BuildContext& context) override {
        GestureArenaManager* shared = GestureArenaScope::maybeOf(context);
        GestureArenaManager& arena = shared ? *shared : ownArena_;
        if (&arena != arena_) makeRecognisers(arena);
        configure();
        const bool decidesAlone = !shared;
        const auto& props = widget().props;
        return make<Listener>({
            .behavior =
                props.behavior.value_or(props.child ? HitTestBehavior::deferToChild : HitTestBehavior::translucent),
            .onPointerDown =
                [this, decidesAlone](const PointerEvent& e) {
                    for (auto* r : recognisers())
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
    std::vector<GestureRecognizer*> recognisers() {
        return {tap_.get(), secondaryTap_.get(), horizontal_.get(), vertical_.get(), pan_.get()};
    }

    void route(const PointerEvent& e, bool sweep) {
        for (auto* r : recognisers())
            r->handleEvent(e);
        if (sweep) arena_->sweep(e.pointer);
    }

    void makeRecognisers(GestureArenaManager& arena) {
        arena_ = &arena;
        tap_ = std::make_unique<TapGestureRecognizer>(arena);
        secondaryTap_ = std::make_unique<TapGestureRecognizer>(arena);
        secondaryTap_->button = kSecondaryButton;
        horizontal_ = std::make_unique<DragGestureRecognizer>(arena, DragAxis::horizontal);
        vertical_ = std::make_unique<DragGestureRecognizer>(arena, DragAxis::vertical);
        pan_ = std::make_unique<DragGestureRecognizer>(arena, DragAxis::free);
    }

    // A recogniser callback is set only while the widget binds it; the call goes to the widget current then.
    template <class... A> std::function<void(A...)> forward(std::function<void(A...)> P::*member) {
        if (!(widget().props.*member)) return {};
        return [this, member](A... a) {
            if (const auto& f = widget().props.*member) f(a...);
        };
    }

    void configureDrag(DragGestureRecognizer& r, std::function<void(const DragStartDetails&)> P::*start,
                       std::function<void(const DragUpdateDetails&)> P::*update,
                       std::function<void(const DragEndDetails&)> P::*end, std::function<void()> P::*cancel) {
        r.dragStartBehavior = widget().props.dragStartBehavior;
        r.onStart = forward(start);
        r.onUpdate = forward(update);
        r.onEnd = forward(end);
        r.onCancel = forward(cancel);
    }

    void configure() {
        tap_->onTapDown = forward(&P::onTapDown);
        tap_->onTapUp = forward(&P::onTapUp);
        tap_->onTap = forward(&P::onTap);
        tap_->onTapCancel = forward(&P::onTapCancel);
        secondaryTap_->onTap = forward(&P::onSecondaryTap);
        configureDrag(*horizontal_, &P::onHorizontalDragStart, &P::onHorizontalDragUpdate, &P::onHorizontalDragEnd,
                      &P::onHorizontalDragCancel);
        configureDrag(*vertical_, &P::onVerticalDragStart, &P::onVerticalDragUpdate, &P::onVerticalDragEnd,
                      &P::onVerticalDragCancel);
        configureDrag(*pan_, &P::onPanStart, &P::onPanUpdate, &P::onPanEnd, &P::onPanCancel);
    }

    // Declared before the recognisers so that it outlives them.
    GestureArenaManager ownArena_{};
    GestureArenaManager* arena_ = nullptr;
    std::unique_ptr<TapGestureRecognizer> tap_, secondaryTap_;
    std::unique_ptr<DragGestureRecognizer> horizontal_, vertical_, pan_;
};

} // namespace

std::unique_ptr<State> GestureDetector::createState() const {
    return std::make_unique<GestureDetectorState>();
}

} // namespace kit
