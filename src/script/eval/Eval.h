#pragma once
// The coroutine type of evaluation steps. A step starts at once and runs on the caller's stack until it really
// waits; a step that finishes without waiting costs no suspension and no event-loop turn. Frames come from a
// free list, since every node of a script costs one.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

namespace script_eval {

// Recycles coroutine frames by size class (64-byte steps); the UI thread is the only user.
class FramePool {
public:
    static void* allocate(std::size_t n);
    static void release(void* p, std::size_t n) noexcept;
};

template <typename T> class Eval {
public:
    using value_type = T;
    struct promise_type {
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> continuation;

        static void* operator new(std::size_t n) { return FramePool::allocate(n); }
        static void operator delete(void* p, std::size_t n) noexcept { FramePool::release(p, n); }

        Eval get_return_object() noexcept { return Eval(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() const noexcept { return {}; }
        auto final_suspend() const noexcept {
            struct Final {
                bool await_ready() const noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) const noexcept {
                    auto c = h.promise().continuation;
                    return c ? c : std::noop_coroutine();
                }
                void await_resume() const noexcept {}
            };
            return Final{};
        }
        template <typename U> void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    // A step whose value is known at once: no frame at all.
    static Eval ready(T value) { return Eval(std::move(value)); }

    Eval(Eval&& o) noexcept
        : h_(std::exchange(o.h_, {}))
        , ready_(std::move(o.ready_)) {}
    Eval(const Eval&) = delete;
    Eval& operator=(const Eval&) = delete;
    Eval& operator=(Eval&&) = delete;
    ~Eval() {
        if (h_) h_.destroy();
    }

    bool await_ready() const noexcept { return !h_ || h_.done(); }
    // Finished, with a value or a failure that await_resume raises.
    bool done() const noexcept { return await_ready(); }
    void await_suspend(std::coroutine_handle<> c) const noexcept { h_.promise().continuation = c; }
    T await_resume() {
        if (!h_) return std::move(*ready_);
        auto& p = h_.promise();
        if (p.error) std::rethrow_exception(p.error);
        return std::move(*p.value);
    }

private:
    explicit Eval(std::coroutine_handle<promise_type> h) noexcept
        : h_(h) {}
    explicit Eval(T value)
        : ready_(std::move(value)) {}
    std::coroutine_handle<promise_type> h_;
    std::optional<T> ready_;
};

template <typename R, typename T, typename F> Eval<R> thenEval(Eval<T> step, F next) {
    T value = co_await std::move(step);
    co_return co_await next(std::move(value));
}

// Goes on with `next` at once when `step` finished without waiting, else after it; `next` yields the following
// step. Captures of `next` outlive the call when the step waits: take values, never references to locals.
template <typename T, typename F> auto bind(Eval<T> step, F next) -> std::invoke_result_t<F, T> {
    using R = typename std::invoke_result_t<F, T>::value_type;
    if (step.done()) return next(step.await_resume());
    return thenEval<R>(std::move(step), std::move(next));
}

} // namespace script_eval
