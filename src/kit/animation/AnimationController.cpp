/*
 * Moves a clamped double over time and reports progress through value listeners, status listeners
 * and a future per run. The public run methods first call stop(), which cancels the previous
 * future, then describe the new motion as a Run and hand it to startRun(). The ticker then calls
 * tick(), which computes the value from elapsed time, and finishRun() settles the future once the
 * run is over. Callbacks run synchronously and may call back into the controller, so state is
 * moved out or updated before they are invoked.
 */
#include "kit/animation/AnimationController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

// Copies of a future share this one State, so settling the controller's copy is visible through
// the copies callers hold.
TickerFuture::TickerFuture()
    : state_(std::make_shared<State>()) {}

TickerFuture TickerFuture::complete() {
    TickerFuture f;
    f.state_->outcome = Outcome::completed;
    return f;
}

TickerFuture TickerFuture::canceled() {
    TickerFuture f;
    f.state_->outcome = Outcome::canceled;
    return f;
}

// On a cancelled future the callback is dropped. While pending it is stored with false, which
// makes settle() skip it on cancellation.
void TickerFuture::whenComplete(std::function<void()> fn) const {
    if (isCompleted())
        fn();
    else if (isPending())
        state_->waiting.emplace_back(false, std::move(fn));
}

void TickerFuture::whenCompleteOrCancel(std::function<void()> fn) const {
    if (isPending())
        state_->waiting.emplace_back(true, std::move(fn));
    else
        fn();
}

// Only the first call has an effect. The outcome is written and the list moved out before
// callbacks run, so a callback that registers another on the same future sees it settled and
// cannot alter the list being walked.
void TickerFuture::settle(Outcome outcome) const {
    if (!isPending()) return;
    state_->outcome = outcome;
    const auto waiting = std::move(state_->waiting);
    state_->waiting.clear();
    for (const auto& [onCancelToo, fn] : waiting)
        if (outcome == Outcome::completed || onCancelToo) fn();
}

AnimationController::AnimationController(Scheduler& scheduler, Options options)
    : AnimationController(
          [&scheduler](TickerCallback cb) { return std::make_unique<Ticker>(scheduler, std::move(cb)); }, options) {}

AnimationController::AnimationController(TickerProvider& vsync, Options options)
    : AnimationController([&vsync](TickerCallback cb) { return vsync.createTicker(std::move(cb)); }, options) {}

// Both public constructors end up here and differ only in how the ticker is made. The bounds are
// declared before value_, so they are ready when it is clamped, and raising the upper bound to at
// least the lower one keeps std::clamp valid. The tick callback captures this, so the object must
// stay at its address.
AnimationController::AnimationController(std::function<std::unique_ptr<Ticker>(TickerCallback)> makeTicker,
                                         Options options)
    : ticker_(makeTicker([this](Duration elapsed) { tick(elapsed); }))
    , duration_(options.duration)
    , reverseDuration_(options.reverseDuration)
    , lower_(options.lowerBound)
    , upper_(std::max(options.lowerBound, options.upperBound))
    , value_(std::clamp(options.value.value_or(options.lowerBound), lower_, upper_)) {
    settleStatus();
    // Marks the initial status as already reported, so listeners hear only of later changes.
    lastReported_ = status_;
}

AnimationController::~AnimationController() {
    dispose();
}

bool AnimationController::isTicking() const {
    return ticker_ && ticker_->isActive();
}

// Compares with lastReported_ rather than status_, because settleStatus() changes status_ without
// telling anyone.
void AnimationController::setStatus(AnimationStatus s) {
    status_ = s;
    if (s == lastReported_) return;
    lastReported_ = s;
    statusListeners_.notify(s);
}

// Derives the status from the position alone. With equal bounds dismissed wins, and between the
// bounds the last direction decides, so a value of 0.5 in a new controller over 0 to 1 reads as
// forward.
void AnimationController::settleStatus() {
    if (value_ == lower_)
        status_ = AnimationStatus::dismissed;
    else if (value_ == upper_)
        status_ = AnimationStatus::completed;
    else
        status_ = forwards_ ? AnimationStatus::forward : AnimationStatus::reverse;
}

Duration AnimationController::directionDuration(bool forwards) const {
    return forwards ? duration_ : reverseDuration_.value_or(duration_);
}

void AnimationController::setValue(double v) {
    if (disposed_) return;
    stop();
    value_ = std::clamp(v, lower_, upper_);
    // The status is updated before value listeners run, so they read a matching pair; status
    // listeners are told afterwards.
    settleStatus();
    listeners_.notifyListeners();
    setStatus(status_);
}

TickerFuture AnimationController::forward(std::optional<double> from) {
    if (from) setValue(*from);
    return animateInternal(upper_, std::nullopt, Curves::linear, true);
}

TickerFuture AnimationController::reverse(std::optional<double> from) {
    if (from) setValue(*from);
    return animateInternal(lower_, std::nullopt, Curves::linear, false);
}

// The method, not the position of the target, sets the direction: animateTo() counts as forward
// even when the target lies below the value, so it uses duration_ and ends as completed.
TickerFuture AnimationController::animateTo(double target, std::optional<Duration> duration, CurveRef curve) {
    return animateInternal(target, duration, std::move(curve), true);
}

TickerFuture AnimationController::animateBack(double target, std::optional<Duration> duration, CurveRef curve) {
    return animateInternal(target, duration, std::move(curve), false);
}

TickerFuture AnimationController::animateInternal(double target, std::optional<Duration> duration, CurveRef curve,
                                                  bool forwards) {
    if (disposed_) return TickerFuture::canceled();
    stop();
    repeat_.reset();
    forwards_ = forwards;
    target = std::clamp(target, lower_, upper_);
    Duration length = duration.value_or(Duration(0));
    if (!duration) {
        const double range = upper_ - lower_;
        // Keeps the speed constant whatever the distance: with bounds 0 to 1, a value of 0.25 and
        // 400 ms, going to 1 takes 0.75 of it, 300 ms. An explicit duration is not scaled, and a
        // zero range takes the full length instead of dividing by zero.
        const double fraction = range > 0 ? std::abs(target - value_) / range : 1.0;
        length = Duration(std::llround(double(directionDuration(forwards).count()) * fraction));
    }
    return startRun({value_, target, length, curve ? std::move(curve) : Curves::linear, Duration(0)});
}

TickerFuture AnimationController::repeat(std::optional<double> min, std::optional<double> max, bool reverse,
                                         std::optional<Duration> period) {
    if (disposed_) return TickerFuture::canceled();
    stop();
    Repeat r{min.value_or(lower_), max.value_or(upper_), reverse, period.value_or(duration_)};
    r.min = std::clamp(r.min, lower_, upper_);
    // A max below min is raised to min, which the next check treats as an empty range.
    r.max = std::clamp(std::max(r.min, r.max), lower_, upper_);
    if (r.period <= Duration(0) || r.max == r.min) {
        // Nothing to repeat over: hold at the end rather than spin on an empty period.
        setValue(r.max);
        return TickerFuture::complete();
    }
    repeat_ = r;
    value_ = std::clamp(value_, r.min, r.max);
    // At the top a pass has just ended: the next one starts over, or turns down when it goes back and forth.
    forwards_ = value_ < r.max || !r.reverse;
    const double from = value_ < r.max || r.reverse ? value_ : r.min;
    const double to = forwards_ ? r.max : r.min;
    // The first pass starts from the current value and takes the share of the period that is left.
    const double fraction = std::abs(to - from) / (r.max - r.min);
    return startRun(
        {from, to, Duration(std::llround(double(r.period.count()) * fraction)), Curves::linear, Duration(0)});
}

TickerFuture AnimationController::fling(double velocity) {
    // Aims a little past the bound so the spring reaches it in finite time.
    constexpr double kOvershoot = 0.01;
    const double target = velocity < 0 ? lower_ - kOvershoot : upper_ + kOvershoot;
    const auto spring = SpringDescription::withDampingRatio(1, 500, 1);
    return animateWith(std::make_shared<SpringSimulation>(
        spring, value_, target, velocity,
        Tolerance{.distance = kOvershoot, .velocity = std::numeric_limits<double>::infinity()}));
}

TickerFuture AnimationController::animateWith(SimulationRef simulation) {
    if (disposed_) return TickerFuture::canceled();
    stop();
    forwards_ = simulation->dx(0) >= 0;
    // The simulation decides when it ends, so the length is only a marker: the maximum for a
    // normal run, or zero to make startRun() finish at once at run.to.
    Run run{value_, value_, Duration::max(), Curves::linear, Duration(0), std::move(simulation)};
    if (run.simulation->isDone(0)) run.length = Duration(0);
    run.to = std::clamp(run.simulation->x(0), lower_, upper_);
    return startRun(std::move(run));
}

double AnimationController::velocity() const {
    if (!run_ || !isTicking()) return 0;
    if (run_->simulation) return run_->simulation->dx(lastElapsedSeconds_);
    // The length is positive here, since startRun() stores no empty run and repeat() rejects an
    // empty period.
    const double seconds = std::chrono::duration<double>(run_->length).count();
    const double t = std::clamp(lastElapsedSeconds_ / seconds, 0.0, 1.0);
    // The slope of the curve, taken numerically: curves only give values.
    constexpr double h = 1e-4;
    const double a = run_->curve->transform(std::max(0.0, t - h)), b = run_->curve->transform(std::min(1.0, t + h));
    // Near either end the sample window is cut off, so the divisor is its real width. A linear run
    // from 0 to 1 over 0.5 s gives 1 / 0.5 = 2 units per second.
    return (run_->to - run_->from) * (b - a) / (std::min(1.0, t + h) - std::max(0.0, t - h)) / seconds;
}

// Callers must have called stop() first, otherwise the future replaced here would stay pending for
// good. The local copy is what the caller gets, because listeners may clear or replace pending_
// meanwhile.
TickerFuture AnimationController::startRun(Run run) {
    pending_ = TickerFuture();
    const TickerFuture future = *pending_;
    if (run.length <= Duration(0)) {
        // Nothing to animate: jump to the end and report only the outcome.
        repeat_.reset();
        const bool changed = value_ != run.to;
        value_ = run.to;
        if (changed) listeners_.notifyListeners();
        finishRun();
        return future;
    }
    run_ = std::move(run);
    lastElapsedSeconds_ = 0;
    setStatus(forwards_ ? AnimationStatus::forward : AnimationStatus::reverse);
    ticker_->start();
    return future;
}

void AnimationController::tick(Duration elapsed) {
    if (disposed_ || !run_) return;
    // Several passes of a repeat may fall into one long frame; each takes its own share of the time.
    while (run_) {
        // startedAt is the pass's offset in ticker time, zero for the first pass, so the ticker
        // keeps running across repeats.
        const Duration into = elapsed - run_->startedAt;
        lastElapsedSeconds_ = std::chrono::duration<double>(into).count();
        if (run_->simulation) {
            value_ = std::clamp(run_->simulation->x(lastElapsedSeconds_), lower_, upper_);
            if (!run_->simulation->isDone(lastElapsedSeconds_)) break;
            run_.reset();
            break;
        }
        if (into < run_->length) {
            const double t = double(into.count()) / double(run_->length.count());
            value_ = run_->from + (run_->to - run_->from) * run_->curve->transform(t);
            break;
        }
        value_ = run_->to;
        if (!repeat_) {
            run_.reset();
            break;
        }
        // The next pass starts where this one ended, not at the current frame, so no time is lost.
        // Going back and forth with 100 ms passes from the minimum, a frame at 250 ms ends passes
        // at 100 and 200 and lands 50 ms into a third, upward one.
        const Duration nextStart = run_->startedAt + run_->length;
        const bool up = !repeat_->reverse || !forwards_;
        forwards_ = up;
        run_ = Run{up ? repeat_->min : repeat_->max, up ? repeat_->max : repeat_->min, repeat_->period, Curves::linear,
                   nextStart};
        setStatus(up ? AnimationStatus::forward : AnimationStatus::reverse);
        if (disposed_) return;
    }
    listeners_.notifyListeners();
    // Checked after the listeners, since one of them may have started another run or disposed the
    // controller.
    if (!run_ && !disposed_) {
        ticker_->stop();
        finishRun();
    }
}

void AnimationController::finishRun() {
    // Taken out before listeners run, so a run started by a status listener keeps its own future.
    // Moving from an optional leaves it engaged, hence the reset. The status follows the
    // direction, not the value: animateTo(0.5) ends as completed.
    std::optional<TickerFuture> done = std::move(pending_);
    pending_.reset();
    setStatus(forwards_ ? AnimationStatus::completed : AnimationStatus::dismissed);
    if (done) done->settle(TickerFuture::Outcome::completed);
}

void AnimationController::cancelPending() {
    std::optional<TickerFuture> canceled = std::move(pending_);
    pending_.reset();
    if (canceled) canceled->settle(TickerFuture::Outcome::canceled);
}

// The run is cleared before the future is cancelled, so callbacks find an idle controller.
void AnimationController::stop() {
    run_.reset();
    repeat_.reset();
    if (ticker_) ticker_->stop();
    cancelPending();
}

void AnimationController::dispose() {
    if (disposed_) return;
    stop();
    disposed_ = true;
    ticker_.reset();
}

} // namespace kit
