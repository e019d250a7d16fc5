#pragma once
// A work queue that collapses bursts: only the newest job runs, at most once per 600 ms.
#include "base/Async.h"
#include "base/Clock.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>

namespace pollingDetail {
// A failing job is logged and the poller goes on.
void reportFailure(std::exception_ptr error);
} // namespace pollingDetail

template <typename Job> class Polling {
public:
    // Given the newest job and how many jobs were collected with it.
    using Work = std::function<QCoro::Task<void>(Job job, std::int64_t count)>;

    static constexpr int interval = 600;

    explicit Polling(Work work)
        : state_(std::make_shared<State>()) {
        state_->work = std::move(work);
        loop(state_);
    }
    ~Polling() {
        state_->alive = false;
        state_->wakeUp.complete(false);
        state_->pause.complete(false);
    }
    Polling(const Polling&) = delete;
    Polling& operator=(const Polling&) = delete;

    bool add(Job job) {
        state_->queue.push_front(std::move(job));
        if (!state_->wakeUp.isCompleted()) state_->wakeUp.complete(true);
        return true;
    }

private:
    struct State {
        Work work;
        std::deque<Job> queue;
        base::Completer<bool> wakeUp;
        // The pause under way: the clock ends it, or the poller's end does, so that a loop never waits on a clock
        // that may go first.
        base::Completer<bool> pause;
        bool alive = true;
    };

    static base::Completer<bool> pauseFor(const std::shared_ptr<State>& state, std::chrono::milliseconds length) {
        state->pause = base::Completer<bool>();
        base::currentClock().singleShot(length, [pause = state->pause] { pause.complete(true); });
        return state->pause;
    }

    static QCoro::Task<void> loop(std::shared_ptr<State> state) {
        using std::chrono::milliseconds;
        std::int64_t last = 0;
        while (true) {
            const bool woken = co_await state->wakeUp;
            if (!woken || !state->alive) co_return;
            // Also lets the jobs of the waking event arrive before the pick.
            const std::int64_t since = base::currentClock().nowMs() - last;
            const milliseconds settle(since < interval ? interval - since : 0);
            const base::Completer<bool> settled = pauseFor(state, settle);
            co_await settled;
            if (!state->alive) co_return;
            bool first = true;
            while (state->alive && !state->queue.empty()) {
                Job job = std::move(state->queue.front());
                const auto count = static_cast<std::int64_t>(state->queue.size());
                state->queue.clear();
                const milliseconds gap(first ? 0 : interval);
                const base::Completer<bool> paused = pauseFor(state, gap);
                co_await paused;
                if (!state->alive) co_return;
                first = false;
                try {
                    co_await state->work(std::move(job), count);
                } catch (...) {
                    pollingDetail::reportFailure(std::current_exception());
                }
            }
            if (!state->alive) co_return;
            last = base::currentClock().nowMs();
            state->wakeUp = base::Completer<bool>();
        }
    }

    std::shared_ptr<State> state_;
};
