#include "kit/animation/AnimationController.h"

#include <algorithm>
#include <cmath>

namespace kit {

AnimationController::AnimationController(Scheduler& scheduler, Options options)
    : ticker_(std::make_unique<Ticker>(scheduler, [this](Duration elapsed) { tick(elapsed); }))
    , duration_(options.duration)
    , reverseDuration_(options.reverseDuration)
    , lower_(options.lowerBound)
    , upper_(std::max(options.lowerBound, options.upperBound))
    , value_(std::clamp(options.value.value_or(options.lowerBound), lower_, upper_)) {
    settleStatus();
    lastReported_ = status_;
}

AnimationController::~AnimationController() {
    dispose();
}

int AnimationController::addStatusListener(AnimationStatusListener listener) {
    const int id = nextStatusId_++;
    statusListeners_.emplace_back(id, std::make_shared<AnimationStatusListener>(std::move(listener)));
    return id;
}

void AnimationController::removeStatusListener(int id) {
    std::erase_if(statusListeners_, [id](const auto& e) { return e.first == id; });
}

bool AnimationController::isTicking() const {
    return ticker_ && ticker_->isActive();
}

void AnimationController::setStatus(AnimationStatus s) {
    status_ = s;
    if (s == lastReported_) return;
    lastReported_ = s;
    // A copy: a listener may add or remove listeners, or dispose the controller.
    const auto listeners = statusListeners_;
    for (const auto& [id, fn] : listeners)
        (*fn)(s);
}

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
    settleStatus();
    listeners_.notifyListeners();
    setStatus(status_);
}

void AnimationController::forward(std::optional<double> from) {
    if (disposed_) return;
    if (from) setValue(*from);
    animateInternal(upper_, std::nullopt, Curves::linear, true);
}

void AnimationController::reverse(std::optional<double> from) {
    if (disposed_) return;
    if (from) setValue(*from);
    animateInternal(lower_, std::nullopt, Curves::linear, false);
}

void AnimationController::animateTo(double target, std::optional<Duration> duration, CurveRef curve) {
    animateInternal(target, duration, std::move(curve), true);
}

void AnimationController::animateBack(double target, std::optional<Duration> duration, CurveRef curve) {
    animateInternal(target, duration, std::move(curve), false);
}

void AnimationController::animateInternal(double target, std::optional<Duration> duration, CurveRef curve,
                                          bool forwards) {
    if (disposed_) return;
    stop();
    repeat_.reset();
    forwards_ = forwards;
    target = std::clamp(target, lower_, upper_);
    Duration length = duration.value_or(Duration(0));
    if (!duration) {
        const double range = upper_ - lower_;
        const double fraction = range > 0 ? std::abs(target - value_) / range : 1.0;
        length = Duration(std::llround(double(directionDuration(forwards).count()) * fraction));
    }
    startRun({value_, target, length, curve ? std::move(curve) : Curves::linear, Duration(0)});
}

void AnimationController::repeat(std::optional<double> min, std::optional<double> max, bool reverse,
                                 std::optional<Duration> period) {
    if (disposed_) return;
    stop();
    Repeat r{min.value_or(lower_), max.value_or(upper_), reverse, period.value_or(duration_)};
    r.min = std::clamp(r.min, lower_, upper_);
    r.max = std::clamp(std::max(r.min, r.max), lower_, upper_);
    if (r.period <= Duration(0) || r.max == r.min) {
        setValue(r.max);
        return;
    }
    repeat_ = r;
    forwards_ = true;
    value_ = std::clamp(value_, r.min, r.max);
    // The first pass starts from the current value and takes the share of the period that is left.
    const double fraction = (r.max - value_) / (r.max - r.min);
    startRun({value_, r.max, Duration(std::llround(double(r.period.count()) * fraction)), Curves::linear, Duration(0)});
}

void AnimationController::startRun(Run run) {
    if (run.length <= Duration(0)) {
        // Nothing to animate: jump to the end and report only the outcome.
        repeat_.reset();
        const bool changed = value_ != run.to;
        value_ = run.to;
        if (changed) listeners_.notifyListeners();
        finishRun();
        return;
    }
    run_ = std::move(run);
    setStatus(forwards_ ? AnimationStatus::forward : AnimationStatus::reverse);
    ticker_->start();
}

void AnimationController::tick(Duration elapsed) {
    if (disposed_ || !run_) return;
    // Several passes of a repeat may fall into one long frame; each takes its own share of the time.
    while (run_) {
        const Duration into = elapsed - run_->startedAt;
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
        const Duration nextStart = run_->startedAt + run_->length;
        const bool up = !repeat_->reverse || !forwards_;
        forwards_ = up;
        run_ = Run{up ? repeat_->min : repeat_->max, up ? repeat_->max : repeat_->min, repeat_->period, Curves::linear,
                   nextStart};
        setStatus(up ? AnimationStatus::forward : AnimationStatus::reverse);
        if (disposed_) return;
    }
    listeners_.notifyListeners();
    if (!run_ && !disposed_) {
        ticker_->stop();
        finishRun();
    }
}

void AnimationController::finishRun() {
    setStatus(forwards_ ? AnimationStatus::completed : AnimationStatus::dismissed);
}

void AnimationController::stop() {
    run_.reset();
    repeat_.reset();
    if (ticker_) ticker_->stop();
}

void AnimationController::dispose() {
    if (disposed_) return;
    stop();
    disposed_ = true;
    ticker_.reset();
}

} // namespace kit
