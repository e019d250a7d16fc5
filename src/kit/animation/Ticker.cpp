/*
 * Drives a callback from one-shot frame callbacks, each frame asking for the next while the ticker
 * is active and unmuted. The working data sits in a shared State: the Ticker owns it, and the
 * group holds it weakly, so a group can mute or end its tickers without keeping them alive.
 */
#include "kit/animation/Ticker.h"

#include <algorithm>
#include <optional>

namespace kit {

struct Ticker::State : std::enable_shared_from_this<Ticker::State> {
    State(Scheduler& s, TickerCallback tick)
        : scheduler(s)
        , onTick(std::move(tick)) {}
    Scheduler& scheduler;
    TickerCallback onTick;
    bool active = false;
    bool muted = false;
    bool disposed = false;
    int callbackId = 0;
    // Empty until the first frame after start(), so the first tick reports zero elapsed time.
    std::optional<Duration> startTime{};

    void halt() {
        active = false;
        // An id of 0 means no callback is pending.
        if (callbackId) scheduler.cancelFrameCallback(callbackId);
        callbackId = 0;
    }

    void schedule(const std::shared_ptr<State>& self) {
        // A ticker cancels its pending callback before it goes (halt), so the callback always finds it; the
        // callback holds it while it ticks, as a tick may destroy the ticker.
        State* raw = self.get();
        callbackId = scheduler.scheduleFrameCallback([raw](Duration stamp) {
            const std::shared_ptr<State> me = raw->shared_from_this();
            if (!me->active) return;
            // Cleared before the tick, so that a stop() inside it cancels nothing already fired
            // and a restart inside it leaves a new id, which the check below sees and does not
            // schedule twice.
            me->callbackId = 0;
            if (!me->startTime) me->startTime = stamp;
            if (!me->muted) me->onTick(stamp - *me->startTime);
            if (me->active && me->callbackId == 0 && !me->muted) me->schedule(me);
        });
    }

    // A muted ticker asks for no frames: an animation offstage would otherwise redraw the view every frame.
    void setMuted(bool value) {
        if (muted == value) return;
        muted = value;
        // Muting leaves a pending callback in place, so unmuting before it fires must not add a
        // second one. The start time is kept, so the elapsed time jumps over a muted stretch.
        if (!muted && active && callbackId == 0) schedule(shared_from_this());
    }
};

Ticker::Ticker(Scheduler& scheduler, TickerCallback onTick, TickerGroup* group)
    : state_(std::make_shared<State>(scheduler, std::move(onTick))) {
    if (group) group->add(state_);
}

Ticker::~Ticker() {
    stop();
}

void Ticker::start() {
    if (state_->active || state_->disposed) return;
    state_->active = true;
    state_->startTime.reset();
    if (!state_->muted) state_->schedule(state_);
}

void Ticker::stop() {
    if (state_->active) state_->halt();
}

bool Ticker::isActive() const {
    return state_->active;
}

void Ticker::setMuted(bool muted) {
    state_->setMuted(muted);
}

bool Ticker::muted() const {
    return state_->muted;
}

bool Ticker::isDisposed() const {
    return state_->disposed;
}

TickerGroup::~TickerGroup() {
    disposeAll();
}

void TickerGroup::add(const std::shared_ptr<Ticker::State>& state) {
    // Dead entries are dropped here, which keeps the list from growing as tickers come and go.
    std::erase_if(tickers_, [](const auto& weak) { return weak.expired(); });
    state->muted = muted_;
    // A ticker added after disposeAll() is born disposed, and its start() does nothing.
    state->disposed = disposed_;
    tickers_.push_back(state);
}

void TickerGroup::setMuted(bool muted) {
    muted_ = muted;
    for (const auto& weak : tickers_)
        if (auto state = weak.lock()) state->setMuted(muted);
}

void TickerGroup::disposeAll() {
    disposed_ = true;
    for (const auto& weak : tickers_) {
        auto state = weak.lock();
        if (!state) continue;
        state->disposed = true;
        state->halt();
    }
    tickers_.clear();
}

int TickerGroup::liveCount() const {
    return int(std::count_if(tickers_.begin(), tickers_.end(), [](const auto& weak) { return !weak.expired(); }));
}

} // namespace kit
