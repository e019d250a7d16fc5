/*
 * Keeps one scroll offset and runs its motion as a small state machine of idle, dragging,
 * ballistic and animating. Drags and animations pass new offsets through setPixels, where the
 * physics may refuse part of the move, and then listeners and the context are told. A released
 * drag or a finished animation goes to goBallistic, which either starts a simulation driven by the
 * ticker or goes idle. begin and goIdle bracket the motion, so a drag and the fling after it
 * report one start and one end.
 */
#include "kit/scroll/ScrollPosition.h"

#include "kit/animation/Ticker.h"
#include "kit/scroll/Simulation.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// Long enough for any scroll motion to have come to rest.
constexpr double kSettled = 1e6;

// The count is taken as microseconds: 2,500,000 gives 2.5.
double seconds(Duration d) {
    return double(d.count()) / 1e6;
}
} // namespace

ScrollPosition::ScrollPosition(ScrollPhysicsRef physics, ScrollContext* context, double initialPixels)
    : physics_(std::move(physics))
    , context_(context)
    , pixels_(initialPixels) {
    if (!physics_) physics_ = std::make_shared<const ClampingScrollPhysics>();
}

// Defined here because the unique_ptr members need the complete Ticker and Simulation types, which
// the header only declares.
ScrollPosition::~ScrollPosition() = default;

ScrollMetrics ScrollPosition::metrics() const {
    // viewportFraction stays 1 and itemExtent empty; an override has to fill them in for page
    // fractions or position-supplied item extents.
    return {.minScrollExtent = min_,
            .maxScrollExtent = max_,
            .pixels = pixels_,
            .viewportDimension = viewport_,
            .axisDirection = axisDirection()};
}

AxisDirection ScrollPosition::axisDirection() const {
    return context_ ? context_->axisDirection() : AxisDirection::down;
}

bool ScrollPosition::applyViewportDimension(double viewport) {
    // The flag makes the first report count as a change even when the viewport is 0.
    if (haveViewport_ && viewport == viewport_) return false;
    viewport_ = viewport;
    haveViewport_ = true;
    return true;
}

bool ScrollPosition::applyContentDimensions(double min, double max) {
    // Content shorter than the viewport may give a maximum below the minimum; raising it keeps the
    // bounds ordered for the std::clamp calls here and in the physics.
    max = std::max(min, max);
    const bool changed = !haveDimensions_ || min != min_ || max != max_;
    min_ = min;
    max_ = max;
    haveDimensions_ = true;
    // Content that shrank under a resting offset takes the offset with it.
    if (activity_ == Activity::idle && !physics_->has(ScrollPhysicsKind::bouncing)) {
        // With offset 500 and a maximum that falls to 300, the offset becomes 300 and the result
        // is false. The next pass with the same extents finds nothing to clamp and returns true,
        // so layout settles.
        const double clamped = std::clamp(pixels_, min_, max_);
        if (clamped != pixels_) {
            pixels_ = clamped;
            return false;
        }
    }
    if (changed) notifyListeners();
    return true;
}

double ScrollPosition::setPixels(double value) {
    if (value == pixels_) return 0;
    // The physics must see the metrics from before the move, since it compares the old offset with
    // the requested one. From 90 to 120 with clamping at 100, it refuses 20, the update reports a
    // delta of 10 and the overscroll notification carries 20.
    const double overscroll = physics_->applyBoundaryConditions(metrics(), value);
    const double old = pixels_;
    pixels_ = value - overscroll;
    if (pixels_ != old) {
        notifyListeners();
        didChangePixels();
        auto n = note<ScrollUpdateNotification>();
        n.scrollDelta = pixels_ - old;
        n.byUser = byUser_;
        if (context_) context_->notifyScroll(n);
    }
    if (overscroll != 0) {
        auto n = note<OverscrollNotification>();
        n.overscroll = overscroll;
        if (context_) context_->notifyScroll(n);
    }
    return overscroll;
}

void ScrollPosition::begin(Activity activity, bool byUser) {
    // Stopping first keeps the ticker of the old activity from driving the new one; it also drops
    // the old simulation.
    stopTicker();
    // A replaced animation has ended too.
    if (auto done = std::move(onDone_)) done();
    const bool wasIdle = activity_ == Activity::idle;
    activity_ = activity;
    byUser_ = byUser;
    // Only leaving idle reports a start; going from a drag to a fling continues the same scroll.
    if (wasIdle && context_) {
        auto n = note<ScrollStartNotification>();
        n.byUser = byUser;
        context_->notifyScroll(n);
    }
}

void ScrollPosition::goIdle() {
    stopTicker();
    const bool wasIdle = activity_ == Activity::idle;
    activity_ = Activity::idle;
    byUser_ = false;
    if (!wasIdle && context_) context_->notifyScroll(note<ScrollEndNotification>());
    updateDirection(ScrollDirection::idle);
    // Runs last, when the state is idle and the end has been reported, so the callback may start a
    // new animation. It is moved to a local first because that animation stores its own callback
    // in the field.
    if (auto done = std::move(onDone_)) done();
}

void ScrollPosition::stopTicker() {
    if (ticker_) ticker_->stop();
    simulation_.reset();
}

void ScrollPosition::jumpTo(double value) {
    // Without overscroll a jump past an edge lands on it.
    if (haveDimensions_ && !physics_->has(ScrollPhysicsKind::bouncing)) value = std::clamp(value, min_, max_);
    begin(Activity::animating, false);
    if (value != pixels_) {
        const double old = pixels_;
        pixels_ = value;
        notifyListeners();
        didChangePixels();
        auto n = note<ScrollUpdateNotification>();
        n.scrollDelta = pixels_ - old;
        if (context_) context_->notifyScroll(n);
    }
    // Lets the physics settle the new offset, such as springing back or snapping to a page, or
    // else goes idle.
    goBallistic(0);
}

void ScrollPosition::animateTo(double to, Duration duration, CurveRef curve, std::function<void()> onDone) {
    Scheduler* scheduler = context_ ? context_->scrollScheduler() : nullptr;
    if (!scheduler || duration <= Duration{0} || to == pixels_) {
        jumpTo(to);
        if (onDone) onDone();
        return;
    }
    // begin must come before the fields are set: it finishes the previous animation and calls that
    // one's callback, so the new callback may only be stored afterwards.
    begin(Activity::animating, false);
    from_ = pixels_;
    to_ = to;
    duration_ = duration;
    curve_ = curve ? std::move(curve) : Curves::ease;
    onDone_ = std::move(onDone);
    if (!ticker_) ticker_ = std::make_unique<Ticker>(*scheduler, [this](Duration e) { tick(e); });
    ticker_->start();
}

void ScrollPosition::pointerScroll(double delta) {
    if (delta == 0) return;
    // Clamped whatever the physics, so a wheel step never overscrolls; at an edge it returns
    // before any notification.
    const double target = std::clamp(pixels_ + delta, min_, max_);
    if (target == pixels_) return;
    begin(Activity::animating, true);
    updateDirection(delta > 0 ? ScrollDirection::reverse : ScrollDirection::forward);
    setPixels(target);
    goIdle();
}

void ScrollPosition::dragStart() {
    begin(Activity::dragging, true);
}

void ScrollPosition::dragUpdate(double delta) {
    // A jump or another activity may have ended the drag while the pointer was still moving, so
    // the next update takes it up again.
    if (activity_ != Activity::dragging) dragStart();
    if (delta == 0) return;
    updateDirection(delta > 0 ? ScrollDirection::reverse : ScrollDirection::forward);
    setPixels(pixels_ + physics_->applyPhysicsToUserOffset(metrics(), delta));
}

void ScrollPosition::dragEnd(double velocity) {
    const double limit = physics_->maxFlingVelocity();
    // With the default limit of 8000, a release at -12000 becomes -8000.
    goBallistic(std::clamp(velocity, -limit, limit));
}

void ScrollPosition::goBallistic(double velocity) {
    std::unique_ptr<Simulation> sim{};
    if (haveDimensions_) sim = physics_->createBallisticSimulation(metrics(), velocity);
    Scheduler* scheduler = context_ ? context_->scrollScheduler() : nullptr;
    if (!sim || !scheduler) {
        // Without a scheduler no ticks will come, so the offset goes straight to where the motion
        // would end.
        if (sim) setPixels(sim->x(1e9));
        goIdle();
        return;
    }
    // A fling keeps the user flag of the drag before it.
    const bool byUser = byUser_;
    begin(Activity::ballistic, byUser);
    // Set only after begin, whose stopTicker would otherwise discard it.
    simulation_ = std::move(sim);
    if (!ticker_) ticker_ = std::make_unique<Ticker>(*scheduler, [this](Duration e) { tick(e); });
    ticker_->start();
}

void ScrollPosition::tick(Duration elapsed) {
    const double t = seconds(elapsed);
    if (activity_ == Activity::ballistic && simulation_) {
        const bool done = simulation_->isDone(t);
        // A settled motion lands exactly where it was heading.
        const double overscroll = setPixels(simulation_->x(done ? kSettled : t));
        // A refused move means a clamped edge was hit, and the rest of the motion could not get
        // further.
        if (done || overscroll != 0) goIdle();
    } else if (activity_ == Activity::animating) {
        const double progress = duration_.count() > 0 ? std::min(1.0, seconds(elapsed) / seconds(duration_)) : 1.0;
        setPixels(from_ + (to_ - from_) * curve_->transform(progress));
        // The callback of animateTo runs through this call, from begin if the physics starts a
        // settling motion and from goIdle if not.
        if (progress >= 1) goBallistic(0);
    }
}

void ScrollPosition::updateDirection(ScrollDirection direction) {
    // Repeated drag updates in one direction send a single notification.
    if (direction == direction_) return;
    direction_ = direction;
    if (!context_) return;
    auto n = note<UserScrollNotification>();
    n.direction = direction;
    context_->notifyScroll(n);
}

} // namespace kit
