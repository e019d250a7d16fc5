#pragma once
// Coroutine helpers on QCoro over the clock service, so that waits run on a ManualClock in tests.
#include "base/Clock.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace base {

namespace detail {
// Resumes the awaiting coroutine from a clock timer.
struct DelayAwaiter {
    std::chrono::milliseconds delay;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        currentClock().singleShot(delay, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

struct CompleterStateBase {
    bool done = false;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    void resumeWaiters() {
        auto waiting = std::move(waiters);
        waiters.clear();
        for (auto h : waiting)
            h.resume();
    }
};

template <typename T> struct CompleterState : CompleterStateBase {
    std::optional<T> value;
    T result() const {
        if (error) std::rethrow_exception(error);
        return *value;
    }
};
template <> struct CompleterState<void> : CompleterStateBase {
    void result() const {
        if (error) std::rethrow_exception(error);
    }
};

template <typename T> struct CompleterAwaiter {
    std::shared_ptr<CompleterState<T>> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) const { state->waiters.push_back(h); }
    T await_resume() const { return state->result(); }
};
} // namespace detail

// Waits the delay on the current clock.
inline auto delay(std::chrono::milliseconds d) {
    return detail::DelayAwaiter{d};
}
// Lets the event loop run once (a zero-delay timer) before going on.
inline auto nextTurn() {
    return detail::DelayAwaiter{std::chrono::milliseconds(0)};
}

// A result that a callback provides later. Copies share one state; the first completion wins and wakes every
// waiter at once, later ones are ignored.
template <typename T> class Completer {
public:
    Completer()
        : state_(std::make_shared<detail::CompleterState<T>>()) {}

    template <typename U = T>
        requires(!std::is_void_v<T>)
    bool complete(U&& value) const {
        if (state_->done) return false;
        state_->value.emplace(std::forward<U>(value));
        return finish();
    }
    bool complete() const
        requires std::is_void_v<T>
    {
        if (state_->done) return false;
        return finish();
    }
    bool fail(std::exception_ptr error) const {
        if (state_->done) return false;
        state_->error = std::move(error);
        return finish();
    }
    bool isCompleted() const noexcept { return state_->done; }
    // Copies of one completer share one state; this identifies it.
    bool sameAs(const Completer& other) const noexcept { return state_ == other.state_; }

    // Awaitable for the result; rethrows a failure.
    detail::CompleterAwaiter<T> operator co_await() const { return {state_}; }
    QCoro::Task<T> task() const {
        // A named awaiter: GCC 12 frees a braced temporary inside co_await twice.
        const detail::CompleterAwaiter<T> awaiter{state_};
        co_return co_await awaiter;
    }

private:
    bool finish() const {
        auto keep = state_;
        keep->done = true;
        keep->resumeWaiters();
        return true;
    }
    std::shared_ptr<detail::CompleterState<T>> state_;
};

namespace detail {
template <typename T> QCoro::Task<void> forwardResult(QCoro::Task<T> task, Completer<std::optional<T>> out) {
    try {
        out.complete(std::optional<T>(co_await std::move(task)));
    } catch (...) {
        out.fail(std::current_exception());
    }
}
inline QCoro::Task<void> forwardResult(QCoro::Task<void> task, Completer<bool> out) {
    try {
        co_await std::move(task);
        out.complete(true);
    } catch (...) {
        out.fail(std::current_exception());
    }
}
} // namespace detail

// The task's result, or nothing when the limit passes first. The task is not stopped; its late result is dropped.
template <typename T> QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    Completer<std::optional<T>> result;
    ScopedTimer timer = currentClock().singleShot(limit, [result] { result.complete(std::optional<T>()); });
    detail::forwardResult(std::move(task), result);
    co_return co_await result;
}
// True when the task finished within the limit.
inline QCoro::Task<bool> withTimeout(QCoro::Task<void> task, std::chrono::milliseconds limit) {
    Completer<bool> result;
    ScopedTimer timer = currentClock().singleShot(limit, [result] { result.complete(false); });
    detail::forwardResult(std::move(task), result);
    co_return co_await result;
}

} // namespace base
