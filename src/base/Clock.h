#pragma once
// The one clock and timer service. Code reads time and starts timers through currentClock(); tests install a
// ManualClock and advance it, so long timers are tested without waiting.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace base {

namespace detail {
struct TimerState {
    virtual ~TimerState() = default;
    virtual void cancel() = 0;
    bool active = true;
    bool periodic = false;
    std::int64_t tick = 0;
};
} // namespace detail

// Refers to a started timer; copies refer to the same timer. Dropping a handle does not stop the timer.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<detail::TimerState> state)
        : state_(std::move(state)) {}

    void cancel() const;
    // A one-shot timer is inactive once it has fired; a periodic one until cancelled.
    bool isActive() const noexcept { return state_ && state_->active; }
    // How many times the timer has fired.
    std::int64_t tick() const noexcept { return state_ ? state_->tick : 0; }

private:
    std::shared_ptr<detail::TimerState> state_;
};

// Cancels its timer when it goes: for timers that must not outlive their owner.
class ScopedTimer {
public:
    ScopedTimer() = default;
    ScopedTimer(TimerHandle handle)
        : handle_(std::move(handle)) {}
    ScopedTimer(ScopedTimer&&) noexcept = default;
    ScopedTimer& operator=(ScopedTimer&& o) noexcept {
        if (this != &o) {
            handle_.cancel();
            handle_ = std::move(o.handle_);
            o.handle_ = {};
        }
        return *this;
    }
    ~ScopedTimer() { handle_.cancel(); }

    void cancel() const { handle_.cancel(); }
    bool isActive() const noexcept { return handle_.isActive(); }
    const TimerHandle& handle() const noexcept { return handle_; }

private:
    TimerHandle handle_;
};

class Clock {
public:
    using Task = std::function<void()>;
    using PeriodicTask = std::function<void(const TimerHandle&)>;

    virtual ~Clock() = default;
    // Wall-clock time since the Unix epoch.
    virtual std::int64_t nowMs() const = 0;
    virtual std::int64_t nowUs() const = 0;
    // Monotonic microseconds from an arbitrary start, for measuring spans: never jumps when the wall clock is set.
    virtual std::int64_t steadyUs() const = 0;
    // Processor time the calling thread has used, in microseconds: what a computation itself cost, whatever else
    // the machine ran meanwhile. Reading it costs a system call, so it is read once a frame's time, not per step.
    virtual std::int64_t threadCpuUs() const = 0;

    // Runs the task once after the delay (a negative delay counts as 0).
    virtual TimerHandle singleShot(std::chrono::milliseconds delay, Task task) = 0;
    // Runs the task every interval (at least 1 ms) until cancelled; the task gets the timer's handle.
    virtual TimerHandle periodic(std::chrono::milliseconds interval, PeriodicTask task) = 0;
    // Runs the task in a later turn of the event loop.
    TimerHandle post(Task task) { return singleShot(std::chrono::milliseconds(0), std::move(task)); }
};

// Qt timers and the system clock.
class QtClock final : public Clock {
public:
    std::int64_t nowMs() const override;
    std::int64_t nowUs() const override;
    std::int64_t steadyUs() const override;
    std::int64_t threadCpuUs() const override;
    TimerHandle singleShot(std::chrono::milliseconds delay, Task task) override;
    TimerHandle periodic(std::chrono::milliseconds interval, PeriodicTask task) override;
};

// Time stands still until advanced; advancing fires the due timers in order of due time, then of start. Timers
// started by a firing timer fire within the same advance when they fall due inside it.
class ManualClock final : public Clock {
public:
    // 2023-11-14 22:13:20 UTC.
    static constexpr std::int64_t kDefaultStartMs = 1'700'000'000'000;

    explicit ManualClock(std::int64_t startMs = kDefaultStartMs);
    ~ManualClock() override;

    std::int64_t nowMs() const override;
    std::int64_t nowUs() const override;
    std::int64_t steadyUs() const override { return nowUs(); }
    // Held as time is: a computation costs nothing until the clock is advanced.
    std::int64_t threadCpuUs() const override { return nowUs(); }
    TimerHandle singleShot(std::chrono::milliseconds delay, Task task) override;
    TimerHandle periodic(std::chrono::milliseconds interval, PeriodicTask task) override;

    void advance(std::chrono::microseconds by);
    // Fires what is due now (zero-delay tasks and timers), without moving time.
    void runPending() { advance(std::chrono::microseconds(0)); }
    // Active timers not yet fired (periodic ones count once).
    int pendingCount() const;
    // Time until the next timer falls due (zero when one is due now); none when no timer is active.
    std::optional<std::chrono::microseconds> untilNextDue() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Time and timers of a manual clock, spans and processor time of the machine: a headless run whose frames a manual
// clock drives still lets a long script turn the loop and stops one that never ends, as a window does.
class MachineSpanClock final : public Clock {
public:
    explicit MachineSpanClock(ManualClock& manual)
        : manual_(manual) {}
    std::int64_t nowMs() const override { return manual_.nowMs(); }
    std::int64_t nowUs() const override { return manual_.nowUs(); }
    std::int64_t steadyUs() const override { return machine_.steadyUs(); }
    std::int64_t threadCpuUs() const override { return machine_.threadCpuUs(); }
    TimerHandle singleShot(std::chrono::milliseconds delay, Task task) override {
        return manual_.singleShot(delay, std::move(task));
    }
    TimerHandle periodic(std::chrono::milliseconds interval, PeriodicTask task) override {
        return manual_.periodic(interval, std::move(task));
    }

private:
    ManualClock& manual_;
    QtClock machine_;
};

// The process-wide clock; a QtClock unless replaced.
Clock& currentClock();

// Installs a clock for its lifetime and puts the previous one back afterwards.
class ClockOverride {
public:
    explicit ClockOverride(Clock& clock);
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;
    ~ClockOverride();

private:
    Clock* previous_;
};

} // namespace base
