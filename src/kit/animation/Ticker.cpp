#include "kit/animation/Ticker.h"

#include <optional>

namespace kit {

struct Ticker::State {
    Scheduler& scheduler;
    TickerCallback onTick;
    bool active = false;
    bool muted = false;
    int callbackId = 0;
    std::optional<Duration> startTime{};

    void schedule(const std::shared_ptr<State>& self) {
        std::weak_ptr<State> weak = self;
        callbackId = scheduler.scheduleFrameCallback([weak](Duration stamp) {
            // The callback may run after its ticker is gone: the weak reference then finds nothing.
            auto me = weak.lock();
            if (!me || !me->active) return;
            me->callbackId = 0;
            if (!me->startTime) me->startTime = stamp;
            if (!me->muted) me->onTick(stamp - *me->startTime);
            if (me->active && me->callbackId == 0) me->schedule(me);
        });
    }
};

Ticker::Ticker(Scheduler& scheduler, TickerCallback onTick)
    : state_(std::make_shared<State>(State{scheduler, std::move(onTick)})) {}

Ticker::~Ticker() {
    stop();
}

void Ticker::start() {
    if (state_->active) return;
    state_->active = true;
    state_->startTime.reset();
    state_->schedule(state_);
}

void Ticker::stop() {
    if (!state_->active) return;
    state_->active = false;
    if (state_->callbackId) state_->scheduler.cancelFrameCallback(state_->callbackId);
    state_->callbackId = 0;
}

bool Ticker::isActive() const {
    return state_->active;
}

void Ticker::setMuted(bool muted) {
    state_->muted = muted;
}

bool Ticker::muted() const {
    return state_->muted;
}

} // namespace kit
