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
    // A callback of the frame now running is reached as well: once cancelled, nothing runs it.
    auto empty = [id](std::vector<std::pair<int, FrameCallback>>& list) {
        const auto it =
            std::lower_bound(list.begin(), list.end(), id, [](const auto& e, int wanted) { return e.first < wanted; });
        if (it == list.end() || it->first != id || !it->second) return false;
        it->second = nullptr;
        return true;
    };
    if (empty(transient_))
        --liveTransient_;
    else if (running_)
        empty(*running_);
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
    auto* const outer = running_;
    running_ = &transient;
    for (auto& entry : transient) {
        // Taken out first: a callback that cancels itself while it runs must not destroy itself.
        FrameCallback cb = std::move(entry.second);
        entry.second = nullptr;
        if (cb) cb(frameTime_);
    }
    running_ = outer;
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
