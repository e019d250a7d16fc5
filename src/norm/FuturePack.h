#pragma once
// Pairs requests sent over a one-way channel with answers that come back later, matched by id; a request with no
// answer fails after the time-out.
#include "base/Async.h"
#include "base/Clock.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

// The failure of a request that got no answer in time; what() is "异步调用超时".
struct FuturePackTimeout : std::runtime_error {
    FuturePackTimeout()
        : std::runtime_error("异步调用超时") {}
};

template <typename T> struct FuturePackData {
    base::Completer<T> completer;
};

template <typename T> class FuturePack {
public:
    struct Options {
        int timeOutSecond = 10;
    };

    explicit FuturePack(Options options = {})
        : timeOutSecond(options.timeOutSecond) {}
    FuturePack(const FuturePack&) = delete;
    FuturePack& operator=(const FuturePack&) = delete;

    const int timeOutSecond;

    // Gives `send` the new id synchronously, then waits for the answer of that id or the time-out.
    QCoro::Task<T> request(const std::function<void(std::int64_t id)>& send) {
        const std::int64_t id = ++state_->lastId;
        FuturePackData<T> data;
        state_->pending.emplace(id, data);
        send(id);
        std::weak_ptr<State> weak = state_;
        base::currentClock().singleShot(std::chrono::seconds(timeOutSecond), [weak, id] {
            auto state = weak.lock();
            if (!state) return;
            auto it = state->pending.find(id);
            if (it == state->pending.end()) return;
            auto completer = it->second.completer;
            state->pending.erase(it);
            completer.fail(std::make_exception_ptr(FuturePackTimeout()));
        });
        co_return co_await data.completer;
    }

    // Completes the pending request of `id`; false when there is none or it is already answered.
    bool answer(std::int64_t id, T value) {
        auto it = state_->pending.find(id);
        if (it == state_->pending.end()) return false;
        auto completer = it->second.completer;
        return completer.complete(std::move(value));
    }

    bool isPending(std::int64_t id) const { return state_->pending.count(id) != 0; }
    std::int64_t lastId() const { return state_->lastId; }

private:
    struct State {
        std::map<std::int64_t, FuturePackData<T>> pending;
        std::int64_t lastId = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
