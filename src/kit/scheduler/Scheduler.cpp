#include "kit/scheduler/Scheduler.h"

#include "base/Clock.h"

#include <algorithm>

namespace kit {

Duration SteadyTimeSource::now() const {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

Duration ClockTimeSource::now() const {
    return Duration((clock_ ? *clock_ : base::currentClock()).nowUs());
}

Scheduler::Scheduler(std::shared_ptr<TimeSource> time)
    : time_(time ? std::move(time) : std::make_shared<ClockTimeSource>()) {}

void Scheduler::scheduleFrame() {
    if (scheduled_) return;
    scheduled_ = true;
    if (requester_) requester_();
}

int Scheduler::scheduleFrameCallback(FrameCallback cb) {
    const int id = nextId_++;
    if (cb) ++liveTransient_;
    transient_.emplace_back(id, std::move(cb));
    scheduleFrame();
    return id;
}

void Scheduler::cancelFrameCallback(int id) {
    // Ids grow with each call, so the list is sorted by them and one is found by halving. It is emptied, not
    // erased: erasing moves every later callback, and a closing page cancels a thousand tickers.
    const auto it = std::lower_bound(transient_.begin(), transient_.end(), id,
                                     [](const auto& e, int wanted) { return e.first < wanted; });
    if (it != transient_.end() && it->first == id && it->second) {
        it->second = nullptr;
        --liveTransient_;
    }
}

void Scheduler::addPersistentFrameCallback(FrameCallback cb) {
    persistent_.push_back(std::move(cb));
}

void Scheduler::addPostFrameCallback(FrameCallback cb) {
    postFrame_.push_back(std::move(cb));
}

void Scheduler::handleFrame() {
    scheduled_ = false;
    frameTime_ = time_->now();
    ++frames_;
    phase_ = SchedulerPhase::transientCallbacks;
    auto transient = std::move(transient_);
    transient_.clear();
    liveTransient_ = 0;
    // Running tickers schedule themselves again: room for them up front.
    transient_.reserve(transient.size());
    for (auto& [id, cb] : transient)
        if (cb) cb(frameTime_);
    phase_ = SchedulerPhase::persistentCallbacks;
    for (auto& cb : persistent_)
        cb(frameTime_);
    phase_ = SchedulerPhase::postFrameCallbacks;
    auto post = std::move(postFrame_);
    postFrame_.clear();
    for (auto& cb : post)
        cb(frameTime_);
    phase_ = SchedulerPhase::idle;
}

} // namespace kit
