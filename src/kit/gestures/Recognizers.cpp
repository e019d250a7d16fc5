#include "kit/gestures/Recognizers.h"

#include <cmath>

namespace kit {

GestureRecognizer::~GestureRecognizer() {
    for (int p : pointers_)
        arena_.leave(p, this);
}

void GestureRecognizer::addPointer(const PointerEvent& down) {
    if (!isPointerAllowed(down)) return;
    pointers_.insert(down.pointer);
    arena_.add(down.pointer, this);
    onPointerAdded(down);
}

void GestureRecognizer::handleEvent(const PointerEvent& event) {
    if (!pointers_.contains(event.pointer)) return;
    onPointerEvent(event);
    if (event.type == PointerEventType::up || event.type == PointerEventType::cancel) stopTracking(event.pointer);
}

void GestureRecognizer::resolve(GestureDisposition disposition) {
    const auto pointers = pointers_;
    for (int p : pointers)
        arena_.resolve(p, this, disposition);
}

void GestureRecognizer::stopTracking(int pointer) {
    pointers_.erase(pointer);
}

// ---- tap ----

bool TapGestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
    if (down_) return false; // one tap at a time
    if (down.kind == PointerDeviceKind::mouse && !(down.buttons & button)) return false;
    if (down.kind != PointerDeviceKind::mouse && button != kPrimaryButton) return false;
    return onTapDown || onTapUp || onTap || onTapCancel;
}

void TapGestureRecognizer::onPointerAdded(const PointerEvent& down) {
    down_ = down;
}

void TapGestureRecognizer::onPointerEvent(const PointerEvent& event) {
    if (!down_) return;
    switch (event.type) {
    case PointerEventType::move:
        if ((event.position - down_->position).distance() > kTouchSlop) giveUp(event.pointer);
        break;
    case PointerEventType::up:
        up_ = event;
        if (won_) checkUp();
        break;
    case PointerEventType::cancel:
        giveUp(event.pointer);
        break;
    default:
        break;
    }
}

void TapGestureRecognizer::giveUp(int pointer) {
    resolve(GestureDisposition::rejected);
    // An arena already decided in the tap's favour no longer calls back: cancel here.
    if (down_) rejectGesture(pointer);
}

void TapGestureRecognizer::acceptGesture(int pointer) {
    if (!down_ || down_->pointer != pointer) return;
    won_ = true;
    if (!sentDown_) {
        sentDown_ = true;
        if (onTapDown) onTapDown({down_->position, down_->localPosition, down_->kind});
    }
    if (up_) checkUp();
}

void TapGestureRecognizer::rejectGesture(int pointer) {
    if (!down_ || down_->pointer != pointer) return;
    const bool cancel = sentDown_;
    reset();
    stopTracking(pointer);
    if (cancel && onTapCancel) onTapCancel();
}

void TapGestureRecognizer::checkUp() {
    const PointerEvent up = *up_;
    reset();
    if (onTapUp) onTapUp({up.position, up.localPosition, up.kind});
    if (onTap) onTap();
}

void TapGestureRecognizer::reset() {
    down_.reset();
    up_.reset();
    won_ = false;
    sentDown_ = false;
}

// ---- drag ----

bool DragGestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
    if (phase_ != Phase::ready) return false;
    if (down.kind == PointerDeviceKind::mouse && !(down.buttons & kPrimaryButton)) return false;
    return onStart || onUpdate || onEnd || onCancel;
}

void DragGestureRecognizer::onPointerAdded(const PointerEvent& down) {
    phase_ = Phase::possible;
    pointer_ = down.pointer;
    initialPosition_ = down.position;
    initialLocal_ = down.localPosition;
    pending_ = {};
    last_ = down;
    samples_ = {{down.timeStamp, down.position}};
}

Offset DragGestureRecognizer::alongAxis(Offset d) const {
    switch (axis_) {
    case DragAxis::horizontal:
        return {d.dx, 0};
    case DragAxis::vertical:
        return {0, d.dy};
    case DragAxis::free:
        return d;
    }
    return d;
}

double DragGestureRecognizer::primary(Offset d) const {
    switch (axis_) {
    case DragAxis::horizontal:
        return d.dx;
    case DragAxis::vertical:
        return d.dy;
    case DragAxis::free:
        return 0;
    }
    return 0;
}

bool DragGestureRecognizer::pastSlop() const {
    if (axis_ == DragAxis::free) return pending_.distance() > kPanSlop;
    return std::abs(primary(pending_)) > kTouchSlop;
}

void DragGestureRecognizer::onPointerEvent(const PointerEvent& event) {
    if (phase_ == Phase::ready) return;
    switch (event.type) {
    case PointerEventType::move: {
        const Offset delta = event.position - last_.position;
        last_ = event;
        samples_.push_back({event.timeStamp, event.position});
        if (phase_ == Phase::accepted) {
            update(event, delta);
        } else {
            pending_ += delta;
            if (pastSlop()) resolve(GestureDisposition::accepted);
        }
        break;
    }
    case PointerEventType::up:
        if (phase_ == Phase::accepted) {
            phase_ = Phase::ready;
            if (onEnd) onEnd(velocity());
        } else {
            resolve(GestureDisposition::rejected);
        }
        phase_ = Phase::ready;
        break;
    case PointerEventType::cancel:
        if (phase_ == Phase::accepted && onCancel) onCancel();
        resolve(GestureDisposition::rejected);
        phase_ = Phase::ready;
        break;
    default:
        break;
    }
}

void DragGestureRecognizer::update(const PointerEvent& event, Offset delta) {
    if (!onUpdate) return;
    const Offset d = alongAxis(delta);
    if (d == Offset{}) return;
    onUpdate({d, primary(d), event.position, event.localPosition});
}

void DragGestureRecognizer::acceptGesture(int pointer) {
    if (pointer != pointer_ || phase_ != Phase::possible) return;
    phase_ = Phase::accepted;
    const Offset moved = pending_;
    pending_ = {};
    if (dragStartBehavior == DragStartBehavior::start) {
        // Starts where the drag was recognised; the slop already travelled is not reported again.
        if (onStart) onStart({last_.position, last_.localPosition, last_.timeStamp});
    } else {
        if (onStart) onStart({initialPosition_, initialLocal_, samples_.front().time});
        update(last_, moved);
    }
}

void DragGestureRecognizer::rejectGesture(int pointer) {
    if (pointer != pointer_) return;
    phase_ = Phase::ready;
    stopTracking(pointer);
}

DragEndDetails DragGestureRecognizer::velocity() const {
    // The movement over the last 100 ms of samples; older ones belong to an earlier part of the stroke.
    const Sample& end = samples_.back();
    const Sample* begin = &samples_.front();
    for (const Sample& s : samples_)
        if (end.time - s.time <= std::chrono::milliseconds(100)) {
            begin = &s;
            break;
        }
    const double seconds = std::chrono::duration<double>(end.time - begin->time).count();
    if (seconds <= 0) return {};
    const Offset v = alongAxis((end.position - begin->position) / seconds);
    return {v, primary(v)};
}

} // namespace kit
