/*
 * Turns pointer events into taps, drags, double taps, long presses, scales and force presses. A
 * recogniser enters the arena of each press it allows, follows that pointer through handleEvent,
 * and claims or gives up the gesture with resolve; the arena answers through acceptGesture and
 * rejectGesture, often from inside that very call. Callbacks may destroy the recogniser, so code
 * that goes on after one first checks that it is still alive or works on local copies. State is
 * mostly reset before the closing callbacks, which leaves the recogniser ready for the next press.
 */
#include "kit/gestures/Recognizers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

GestureRecognizer::~GestureRecognizer() {
    // Also the arenas of pointers already up: an arena stays open to a member until it is swept.
    arena_.leaveAll(this);
}

// A press that the subclass refuses never enters the arena. The pointer is tracked before
// onPointerAdded runs, so that the subclass can already resolve it there.
void GestureRecognizer::addPointer(const PointerEvent& down) {
    if (!isPointerAllowed(down)) return;
    pointers_.insert(down.pointer);
    arena_.add(down.pointer, this);
    onPointerAdded(down);
}

void GestureRecognizer::handleEvent(const PointerEvent& event) {
    if (!pointers_.contains(event.pointer)) return;
    // Expires with the recogniser, which a callback under onPointerEvent may destroy; no member
    // may be touched after that.
    const std::weak_ptr<const void> alive = alive_;
    onPointerEvent(event);
    if (alive.expired()) return;
    // Tracking ends after the subclass has seen the event, because a resolve made while handling
    // the up still has to find this pointer in pointers_.
    if (event.type == PointerEventType::up || event.type == PointerEventType::cancel) stopTracking(event.pointer);
}

// Resolves the pointers still tracked and returns false once a callback has destroyed this
// recogniser. A pointer already up is no longer among them and needs resolvePointer.
bool GestureRecognizer::resolve(GestureDisposition disposition) {
    const std::weak_ptr<const void> alive = alive_;
    // A copy, since rejectGesture calls stopTracking, which erases from the set during the loop.
    const auto pointers = pointers_;
    for (int p : pointers) {
        arena_.resolve(p, this, disposition);
        if (alive.expired()) return false;
    }
    return true;
}

bool GestureRecognizer::resolvePointer(int pointer, GestureDisposition disposition) {
    const std::weak_ptr<const void> alive = alive_;
    arena_.resolve(pointer, this, disposition);
    return !alive.expired();
}

base::TimerHandle GestureRecognizer::startTimer(std::chrono::milliseconds delay, std::function<void()> task) {
    // The timer goes with this recogniser, before the arena: the arena still lives when the timer fires.
    return base::currentClock().singleShot(delay, [arena = &arena_, task = std::move(task)] {
        // Holds a shared arena until the task returns, even if a callback in it drops the arena's
        // owner.
        const std::shared_ptr<GestureArenaManager> keepArena = arena->weak_from_this().lock();
        task();
    });
}

void GestureRecognizer::stopTracking(int pointer) {
    pointers_.erase(pointer);
}

// Only a mouse is asked which buttons are down. Other kinds count as the primary button, so a
// touch never matches a recogniser set to another button alone.
bool GestureRecognizer::pressed(const PointerEvent& down, int buttons) {
    if (down.kind == PointerDeviceKind::mouse) return down.buttons & buttons;
    return buttons & kPrimaryButton;
}

void VelocityTracker::add(Duration time, Offset position) {
    samples_.push_back({time, position});
}

Offset VelocityTracker::velocity() const {
    if (samples_.size() < 2) return {};
    // The movement over the last 100 ms; older samples belong to an earlier part of the stroke.
    const Sample& end = samples_.back();
    const Sample* begin = &samples_.front();
    // Finds the oldest sample still inside the window. With samples at 0, 50, 120 and 200 ms it
    // picks the one at 120; a move from x = 40 to x = 80 since then gives 40 / 0.08 = 500 per
    // second.
    for (const Sample& s : samples_)
        if (end.time - s.time <= std::chrono::milliseconds(100)) {
            begin = &s;
            break;
        }
    const double seconds = std::chrono::duration<double>(end.time - begin->time).count();
    // After a pause longer than the window the last sample is the only recent one and is compared
    // with itself: the velocity is zero, and nothing is divided by zero.
    if (seconds <= 0) return {};
    return (end.position - begin->position) / seconds;
}

// ---- tap ----

bool TapGestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
    if (down_) return false; // one tap at a time
    if (!pressed(down, button)) return false;
    // With no callback set the recogniser stays out of the arena, where it could otherwise win a
    // gesture that nobody would hear of.
    return onTapDown || onTapUp || onTap || onTapCancel;
}

void TapGestureRecognizer::onPointerAdded(const PointerEvent& down) {
    down_ = down;
    // A press that the arena leaves undecided still shows as down after a moment.
    pressDeadline_ = startTimer(kPressTimeout, [this] {
        // Once the finger is up the tap no longer needs to show as pressed early; acceptGesture
        // reports the down if the tap wins.
        if (down_ && !up_) sendDown();
    });
}

// Reports the down once per press, whether the deadline or the arena's decision comes first. The
// flag is set before the callback, so a nested call cannot report it again.
bool TapGestureRecognizer::sendDown() {
    if (sentDown_) return true;
    sentDown_ = true;
    return invoke(onTapDown, TapDownDetails{down_->position, down_->localPosition, down_->kind});
}

void TapGestureRecognizer::onPointerEvent(const PointerEvent& event) {
    if (!down_) return;
    switch (event.type) {
    case PointerEventType::move:
        if ((event.position - down_->position).distance() > kTouchSlop) giveUp(event.pointer);
        break;
    case PointerEventType::up:
        // Kept until the arena decides, which for a contested tap is often the sweep after this
        // event; a tap that has already won completes now.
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
    // An arena already decided in the tap's favour no longer calls back: cancel here.
    if (resolve(GestureDisposition::rejected) && down_) rejectGesture(pointer);
}

void TapGestureRecognizer::acceptGesture(int pointer) {
    if (!down_ || down_->pointer != pointer) return;
    won_ = true;
    // For a tap won after the finger lifted, the down, the up and the tap follow each other at
    // once, in that order.
    if (sendDown() && up_) checkUp();
}

void TapGestureRecognizer::rejectGesture(int pointer) {
    if (!down_ || down_->pointer != pointer) return;
    // Read before reset clears it: a cancel is owed only to those who were told of the down.
    const bool cancel = sentDown_;
    reset();
    stopTracking(pointer);
    if (cancel) invoke(onTapCancel);
}

void TapGestureRecognizer::checkUp() {
    const PointerEvent up = *up_;
    // The tap is complete: both callbacks run even when the first one rebuilds this recogniser away.
    const auto tapUp = onTapUp;
    const auto tap = onTap;
    reset();
    if (tapUp) tapUp({up.position, up.localPosition, up.kind});
    if (tap) tap();
}

void TapGestureRecognizer::reset() {
    pressDeadline_.cancel();
    down_.reset();
    up_.reset();
    won_ = false;
    sentDown_ = false;
}

// ---- drag ----

bool DragGestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
    // Follows one pointer at a time; further presses are refused until the phase is ready again.
    if (phase_ != Phase::ready) return false;
    if (!pressed(down, kPrimaryButton)) return false;
    return onDown || onStart || onUpdate || onEnd || onCancel;
}

void DragGestureRecognizer::onPointerAdded(const PointerEvent& down) {
    phase_ = Phase::possible;
    pointer_ = down.pointer;
    initialPosition_ = down.position;
    initialLocal_ = down.localPosition;
    pending_ = {};
    last_ = down;
    downTime_ = down.timeStamp;
    tracker_.clear();
    tracker_.add(down.timeStamp, down.position);
    // Comes last because the callback may destroy this recogniser; all state for the press is in
    // place by then.
    invoke(onDown, DragDownDetails{down.position, down.localPosition});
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

// The signed movement along the axis, or 0 for a free drag, which has no main direction.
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

// Movement across the axis does not count. With {3, 40} pending, a horizontal drag measures 3, a
// vertical one 40 and a free one about 40.1, so a mostly vertical stroke leaves the horizontal
// drag waiting.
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
        tracker_.add(event.timeStamp, event.position);
        if (phase_ == Phase::accepted) {
            update(event, delta);
        } else {
            // Adds up the whole movement since the press, across the axis too, until the arena
            // decides. Once the arena is closed, the claim below runs acceptGesture before it
            // returns.
            pending_ += delta;
            if (pastSlop()) resolve(GestureDisposition::accepted);
        }
        break;
    }
    case PointerEventType::up: {
        const bool accepted = phase_ == Phase::accepted;
        // Ready before any callback, so that a new press can be taken from inside it.
        phase_ = Phase::ready;
        // A drag that was never accepted must leave the arena here, or the sweep after the up
        // event could still hand it the win.
        if (accepted)
            invoke(onEnd, velocity());
        else
            resolve(GestureDisposition::rejected);
        break;
    }
    case PointerEventType::cancel: {
        const bool accepted = phase_ == Phase::accepted;
        phase_ = Phase::ready;
        if (accepted)
            invoke(onCancel);
        else
            resolve(GestureDisposition::rejected);
        break;
    }
    default:
        break;
    }
}

void DragGestureRecognizer::update(const PointerEvent& event, Offset delta) {
    if (!onUpdate) return;
    const Offset d = alongAxis(delta);
    // Movement purely across the axis comes out as zero and is not reported.
    if (d == Offset{}) return;
    invoke(onUpdate, DragUpdateDetails{d, primary(d), event.position, event.localPosition});
}

void DragGestureRecognizer::acceptGesture(int pointer) {
    // May come before any movement, as for a lone member when the arena closes; pending_ is then
    // zero.
    if (pointer != pointer_ || phase_ != Phase::possible) return;
    phase_ = Phase::accepted;
    const Offset moved = pending_;
    pending_ = {};
    if (dragStartBehavior == DragStartBehavior::start) {
        // Starts where the drag was recognised; the slop already travelled is not reported again.
        invoke(onStart, DragStartDetails{last_.position, last_.localPosition, last_.timeStamp});
    } else if (invoke(onStart, DragStartDetails{initialPosition_, initialLocal_, downTime_})) {
        // Makes up for the movement before acceptance. For a horizontal drag pressed at x = 100
        // and accepted at x = 125, onStart reports 100 and this update adds 25; in the other mode
        // onStart reports 125 and the 25 is dropped.
        update(last_, moved);
    }
}

void DragGestureRecognizer::rejectGesture(int pointer) {
    if (pointer != pointer_) return;
    phase_ = Phase::ready;
    stopTracking(pointer);
}

DragEndDetails DragGestureRecognizer::velocity() const {
    const Offset v = alongAxis(tracker_.velocity());
    return {v, primary(v)};
}

// ---- double tap ----

DoubleTapGestureRecognizer::~DoubleTapGestureRecognizer() {
    timeout_.cancel();
    // Leaves before the release below, whose sweep could otherwise choose this half-destroyed
    // recogniser as the winner.
    arena().leaveAll(this);
    // A first tap's arena held for a second tap that can no longer come goes to the others now.
    if (first_) arena().release(first_->pointer);
}

bool DoubleTapGestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
    // current_ is the press now down and first_ a finished first tap waiting for its partner; a
    // further press is refused while one is down.
    if (current_ || !pressed(down, kPrimaryButton)) return false;
    return onDoubleTapDown || onDoubleTap || onDoubleTapCancel;
}

void DoubleTapGestureRecognizer::onPointerAdded(const PointerEvent& down) {
    // A second press too far from the first starts over as a first tap.
    if (first_ && (down.position - first_->position).distance() > kDoubleTapSlop) reset();
    current_ = down;
    if (!first_) return;
    // The timeout limits only the gap between the taps, not how long the second press lasts.
    timeout_.cancel();
    invoke(onDoubleTapDown, TapDownDetails{down.position, down.localPosition, down.kind});
}

void DoubleTapGestureRecognizer::onPointerEvent(const PointerEvent& event) {
    if (!current_ || event.pointer != current_->pointer) return;
    switch (event.type) {
    case PointerEventType::move:
        // Moving too far during either press abandons the whole gesture, a waiting first tap
        // included.
        if ((event.position - current_->position).distance() > kTouchSlop) reset();
        break;
    case PointerEventType::up:
        if (!first_) {
            first_ = current_;
            current_.reset();
            // The hold is placed while the up event is still being handled, so the sweep that
            // follows is put off until release.
            arena().hold(first_->pointer);
            timeout_ = startTimer(kDoubleTapTimeout, [this] { reset(); });
        } else {
            const int first = first_->pointer;
            const int second = current_->pointer;
            // Both are cleared before resolving, so that a callback that reaches rejectGesture
            // finds no tap to reset.
            first_.reset();
            current_.reset();
            if (!resolvePointer(first, GestureDisposition::accepted)) return;
            if (!resolvePointer(second, GestureDisposition::accepted)) return;
            // Copied before the release, since a sweep it sets off may call back others that
            // destroy this recogniser.
            const auto doubleTap = onDoubleTap;
            arena().release(first);
            if (doubleTap) doubleTap();
        }
        break;
    case PointerEventType::cancel:
        reset();
        break;
    default:
        break;
    }
}

// The two taps stand or fall together: losing the arena of either one ends both.
void DoubleTapGestureRecognizer::rejectGesture(int pointer) {
    if ((current_ && current_->pointer == pointer) || (first_ && first_->pointer == pointer)) reset();
}

void DoubleTapGestureRecognizer::reset() {
    timeout_.cancel();
    // Told while the taps are still held, so that a recogniser the callback destroys releases them itself.
    if (first_ && current_ && !invoke(onDoubleTapCancel)) return;
    // Emptied before resolving, because the arena calls rejectGesture at once and that would enter
    // reset again.
    const auto first = std::exchange(first_, std::nullopt);
    const auto current = std::exchange(current_, std::nullopt);
    // The arena outlives this recogniser, which the others' callbacks may destroy while it resolves.
    GestureArenaManager& arena = this->arena();
    bool alive = true;
    if (current) {
        stopTracking(current->pointer);
        alive = resolvePointer(current->pointer, GestureDisposition::rejected);
    }
    if (first) {
        // Gives the first tap's arena to whoever else wanted it, now that no second tap comes. A destroyed
        // recogniser has left it already.
        if (alive) resolvePointer(first->pointer, GestureDisposition::rejected);
        // Rejecting settles a closed arena when a single member is left. With two or more and no
        // claim noted, the postponed sweep that this sets off gives the win to the first of them.
        arena.release(first->pointer);
    }
}

// ---- long press ----

bool LongPressGestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
    if (down_ || !pressed(down, button)) return false;
    return onLongPressStart || onLongPress || onLongPressMoveUpdate || onLongPressEnd || onLongPressUp ||
           onLongPressCancel;
}

void LongPressGestureRecognizer::onPointerAdded(const PointerEvent& down) {
    down_ = down;
    started_ = false;
    velocity_.clear();
    velocity_.add(down.timeStamp, down.position);
    timer_ = startTimer(duration, [this] {
        // Claims the pointer when the time is up, which turns the other members away. Their
        // callbacks may destroy or reset this recogniser, hence both checks before starting.
        if (resolve(GestureDisposition::accepted) && down_) start();
    });
}

void LongPressGestureRecognizer::start() {
    // Set before the callbacks, so that later moves and the up count as part of a recognised
    // press.
    started_ = true;
    // The press is recognised: both callbacks run even when the first one rebuilds this recogniser away.
    const LongPressStartDetails details{down_->position, down_->localPosition};
    const auto pressStart = onLongPressStart;
    const auto press = onLongPress;
    if (pressStart) pressStart(details);
    if (press) press();
}

void LongPressGestureRecognizer::onPointerEvent(const PointerEvent& event) {
    if (!down_ || event.pointer != down_->pointer) return;
    switch (event.type) {
    case PointerEventType::move:
        velocity_.add(event.timeStamp, event.position);
        if (started_) {
            // Offsets are measured from the press, not from the previous move: pressed at (10, 10)
            // and now at (14, 20), the offset is (4, 10).
            invoke(onLongPressMoveUpdate,
                   LongPressMoveUpdateDetails{event.position, event.localPosition, event.position - down_->position,
                                              event.localPosition - down_->localPosition});
        } else if ((event.position - down_->position).distance() > kTouchSlop) {
            // The arena normally calls rejectGesture, which resets already. When it was decided
            // earlier no call comes, so reset runs here too; a second run does no harm.
            if (resolve(GestureDisposition::rejected)) reset();
        }
        break;
    case PointerEventType::up:
        if (started_) {
            // The sample at release makes a finger that rested before lifting end with zero
            // velocity.
            velocity_.add(event.timeStamp, event.position);
            const LongPressEndDetails end{event.position, event.localPosition, velocity_.velocity()};
            const auto pressEnd = onLongPressEnd;
            const auto pressUp = onLongPressUp;
            reset();
            if (pressEnd) pressEnd(end);
            if (pressUp) pressUp();
        } else if (resolve(GestureDisposition::rejected)) {
            reset();
        }
        break;
    case PointerEventType::cancel: {
        // Saved because reset clears it; a cancel is reported only for a press whose start was.
        const bool wasStarted = started_;
        if (!resolve(GestureDisposition::rejected)) return;
        reset();
        if (wasStarted) invoke(onLongPressCancel);
        break;
    }
    default:
        break;
    }
}

void LongPressGestureRecognizer::rejectGesture(int pointer) {
    if (down_ && down_->pointer == pointer) reset();
}

void LongPressGestureRecognizer::reset() {
    timer_.cancel();
    if (down_) stopTracking(down_->pointer);
    down_.reset();
    started_ = false;
}

// ---- scale ----

bool ScaleGestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
    // Unlike the other recognisers it takes further pointers while some are down, each in an arena
    // of its own.
    if (!pressed(down, kPrimaryButton)) return false;
    return onStart || onUpdate || onEnd;
}

void ScaleGestureRecognizer::onPointerAdded(const PointerEvent& down) {
    Pointer& p = pointers_[down.pointer];
    p.global = down.position;
    p.local = down.localPosition;
    p.velocity.add(down.timeStamp, down.position);
    order_.push_back(down.pointer);
    if (phase_ == Phase::ready) phase_ = Phase::possible;
    // A new finger shifts the focal point and span, so the gesture is measured afresh from here;
    // one already running ends with zero velocity and starts again.
    reconfigure({});
}

// Averages the fingers. For two at (0, 0) and (60, 80) the focal point is (30, 40), the span 50,
// its horizontal part 30 and its vertical part 40.
ScaleGestureRecognizer::Shape ScaleGestureRecognizer::shape() const {
    Shape s;
    if (pointers_.empty()) return s;
    const double n = double(pointers_.size());
    for (const auto& [id, p] : pointers_) {
        s.focal += p.global / n;
        s.localFocal += p.local / n;
    }
    // A second pass, as the distances need the finished focal point.
    for (const auto& [id, p] : pointers_) {
        const Offset d = p.global - s.focal;
        s.span += d.distance() / n;
        s.hSpan += std::abs(d.dx) / n;
        s.vSpan += std::abs(d.dy) / n;
    }
    // Follows press order, so the rotation keeps to the same two fingers until one of them leaves.
    if (order_.size() >= 2) s.line = pointers_.at(order_[1]).global - pointers_.at(order_[0]).global;
    return s;
}

// Takes the present fingers as the new baseline, so that adding or lifting one does not make the
// scale or focal point jump. A started gesture is split in two: onEnd carries the new finger
// count, then start opens the next part.
void ScaleGestureRecognizer::reconfigure(Offset velocity) {
    initial_ = shape();
    lastFocal_ = initial_.focal;
    if (phase_ != Phase::started) return;
    phase_ = Phase::accepted;
    if (!invoke(onEnd, ScaleEndDetails{velocity, int(pointers_.size())})) return;
    if (!pointers_.empty()) start();
}

bool ScaleGestureRecognizer::start() {
    phase_ = Phase::started;
    const Shape now = shape();
    return invoke(onStart, ScaleStartDetails{now.focal, now.localFocal, int(pointers_.size())});
}

void ScaleGestureRecognizer::update() {
    const Shape now = shape();
    if (phase_ == Phase::possible) {
        const bool spread = std::abs(now.span - initial_.span) > kScaleSlop;
        const bool moved = (now.focal - initial_.focal).distance() > kPanSlop;
        // Acceptance leads to acceptGesture, which starts the gesture and calls update again;
        // hence the return below. One finger alone has a span of 0 and can get here only by
        // moving.
        if (spread || moved) resolve(GestureDisposition::accepted);
        return;
    }
    if (phase_ != Phase::started || !onUpdate) {
        lastFocal_ = now.focal;
        return;
    }
    // A span growing from 50 to 75 gives 1.5. Where the baseline is 0, as with one finger, or
    // horizontally with two fingers exactly above each other, the scale stays 1.
    const auto ratio = [](double now, double initial) { return initial > 0 ? now / initial : 1.0; };
    double rotation = 0;
    // The angle between the baseline's line and the present one. A line turning from 170 to -170
    // degrees gives a difference of -340, which the correction below makes 20.
    if (now.line && initial_.line)
        rotation = std::atan2(now.line->dy, now.line->dx) - std::atan2(initial_.line->dy, initial_.line->dx);
    // Keeps a turn past the half circle continuous rather than jumping by a whole turn.
    if (rotation > std::numbers::pi) rotation -= 2 * std::numbers::pi;
    if (rotation < -std::numbers::pi) rotation += 2 * std::numbers::pi;
    const Offset delta = now.focal - lastFocal_;
    lastFocal_ = now.focal;
    invoke(onUpdate, ScaleUpdateDetails{now.focal, now.localFocal, ratio(now.span, initial_.span),
                                        ratio(now.hSpan, initial_.hSpan), ratio(now.vSpan, initial_.vSpan), rotation,
                                        int(pointers_.size()), delta});
}

void ScaleGestureRecognizer::onPointerEvent(const PointerEvent& event) {
    auto it = pointers_.find(event.pointer);
    if (it == pointers_.end()) return;
    switch (event.type) {
    case PointerEventType::move:
        it->second.global = event.position;
        it->second.local = event.localPosition;
        it->second.velocity.add(event.timeStamp, event.position);
        update();
        break;
    case PointerEventType::up:
    case PointerEventType::cancel: {
        it->second.velocity.add(event.timeStamp, event.position);
        // The speed of the finger that left, not of the focal point, read before its entry is
        // erased.
        const Offset velocity = event.type == PointerEventType::up ? it->second.velocity.velocity() : Offset{};
        pointers_.erase(it);
        std::erase(order_, event.pointer);
        if (pointers_.empty()) {
            const Phase phase = std::exchange(phase_, Phase::ready);
            // An undecided gesture gives up the last finger's arena, so that the sweep cannot
            // award it one that never started.
            if (phase == Phase::possible)
                resolvePointer(event.pointer, GestureDisposition::rejected);
            else if (phase == Phase::started)
                invoke(onEnd, ScaleEndDetails{velocity, 0});
        } else {
            reconfigure(velocity);
        }
        break;
    }
    default:
        break;
    }
}

void ScaleGestureRecognizer::acceptGesture(int pointer) {
    // Claiming resolves every tracked finger, but only the first acceptance finds the phase still
    // possible and starts the gesture.
    if (!pointers_.contains(pointer) || phase_ != Phase::possible) return;
    // lastFocal_ still holds the baseline here, so this first update carries all the movement made
    // before acceptance.
    if (start()) update();
}

void ScaleGestureRecognizer::rejectGesture(int pointer) {
    if (!pointers_.erase(pointer)) return;
    std::erase(order_, pointer);
    // The fingers in pointers_ here are kept apart from the base class's set of tracked ids, so
    // both must let go of this one.
    stopTracking(pointer);
    if (pointers_.empty()) phase_ = Phase::ready;
}

// ---- force press ----

bool ForcePressGestureRecognizer::isPointerAllowed(const PointerEvent& down) const {
    // Without a pressure range there is nothing to measure, and normalised would divide by zero.
    if (down_ || down.pressureMax <= down.pressureMin) return false;
    return onStart || onPeak || onUpdate || onEnd;
}

// Maps the device's range to 0 to 1, clamping readings outside it: with a range of 1 to 5, a
// pressure of 3 becomes 0.5.
double ForcePressGestureRecognizer::normalised(const PointerEvent& e) {
    return std::clamp((e.pressure - e.pressureMin) / (e.pressureMax - e.pressureMin), 0.0, 1.0);
}

ForcePressDetails ForcePressGestureRecognizer::details(const PointerEvent& e) const {
    return {e.position, e.localPosition, normalised(e)};
}

void ForcePressGestureRecognizer::onPointerAdded(const PointerEvent& down) {
    down_ = down;
    last_ = down;
    // The flags outlive the previous press, whose end clears only down_, so they are reset here.
    won_ = pressedHard_ = started_ = peaked_ = false;
}

void ForcePressGestureRecognizer::startIfWon() {
    // The win and the hard press can come in either order: a lone member wins before pressing
    // hard, while in a contest the hard press makes the claim. Whichever comes second starts the
    // gesture, once.
    if (started_ || !won_ || !pressedHard_) return;
    started_ = true;
    invoke(onStart, details(last_));
}

void ForcePressGestureRecognizer::onPointerEvent(const PointerEvent& event) {
    if (!down_ || event.pointer != down_->pointer) return;
    if (event.type == PointerEventType::move) {
        last_ = event;
        const double p = normalised(event);
        if (!pressedHard_) {
            if (p > startPressure) {
                pressedHard_ = true;
                if (won_)
                    startIfWon();
                else
                    resolve(GestureDisposition::accepted);
            } else if ((event.position - down_->position).distance() > kTouchSlop) {
                resolve(GestureDisposition::rejected);
            }
            return;
        }
        // Pressed hard but not yet accepted: peak and updates wait for the start.
        if (!started_) return;
        // The peak is reported once per press, even if the pressure falls and rises past it again;
        // the same event then also goes out as an update.
        if (p > peakPressure && !peaked_) {
            peaked_ = true;
            if (!invoke(onPeak, details(event))) return;
        }
        invoke(onUpdate, details(event));
    } else if (event.type == PointerEventType::up || event.type == PointerEventType::cancel) {
        const bool started = started_;
        // A press that never started leaves the arena, so that the sweep cannot choose it.
        if (!started && !resolve(GestureDisposition::rejected)) return;
        down_.reset();
        // Reports the last move, or the press if none came, since the up or cancel event is not
        // stored in last_.
        if (started) invoke(onEnd, details(last_));
    }
}

void ForcePressGestureRecognizer::acceptGesture(int pointer) {
    if (!down_ || down_->pointer != pointer) return;
    won_ = true;
    startIfWon();
}

void ForcePressGestureRecognizer::rejectGesture(int pointer) {
    if (!down_ || down_->pointer != pointer) return;
    down_.reset();
    stopTracking(pointer);
}

} // namespace kit
