#pragma once

#include "kit/rendering/Events.h"

namespace base {
class Clock;
}

#include <functional>
#include <memory>
#include <vector>

namespace kit {

// Where frame time stamps come from; tests drive a manual one.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual Duration now() const = 0;
};

class SteadyTimeSource : public TimeSource {
public:
    Duration now() const override;
};

// Reads a clock of the base clock service; without one, whichever clock is current at each reading.
class ClockTimeSource : public TimeSource {
public:
    explicit ClockTimeSource(const base::Clock* clock = nullptr)
        : clock_(clock) {}
    Duration now() const override;

private:
    const base::Clock* clock_;
};

class ManualTimeSource : public TimeSource {
public:
    Duration now() const override { return now_; }
    void advance(Duration d) { now_ += d; }
    void set(Duration d) { now_ = d; }

private:
    Duration now_{0};
};

enum class SchedulerPhase { idle, transientCallbacks, midFrameMicrotasks, persistentCallbacks, postFrameCallbacks };

using FrameCallback = std::function<void(Duration)>;

// Frames: transient callbacks (animation tickers) get the frame time, then the persistent ones (build, layout,
// paint), then the one-shot post-frame callbacks.
class Scheduler {
public:
    explicit Scheduler(std::shared_ptr<TimeSource> time = {});

    TimeSource& time() const { return *time_; }
    const std::shared_ptr<TimeSource>& timeSource() const { return time_; }
    // Called once per scheduled frame; the host pumps the frame when it is ready to draw.
    void setFrameRequester(std::function<void()> requester) { requester_ = std::move(requester); }

    void scheduleFrame();
    bool hasScheduledFrame() const { return scheduled_; }
    SchedulerPhase phase() const { return phase_; }
    Duration currentFrameTimeStamp() const { return frameTime_; }

    int scheduleFrameCallback(FrameCallback cb);
    void cancelFrameCallback(int id);
    bool hasTransientCallbacks() const { return liveTransient_ > 0; }
    void addPersistentFrameCallback(FrameCallback cb);
    void addPostFrameCallback(FrameCallback cb);

    // Runs one frame at the time source's current time.
    void handleFrame();
    int frameCount() const { return frames_; }

private:
    std::shared_ptr<TimeSource> time_{};
    std::function<void()> requester_;
    bool scheduled_ = false;
    SchedulerPhase phase_ = SchedulerPhase::idle;
    Duration frameTime_{0};
    // Sorted by id; a cancelled entry stays, emptied, until its frame.
    std::vector<std::pair<int, FrameCallback>> transient_{};
    size_t liveTransient_ = 0;
    // The callbacks of the frame being run, while it runs.
    std::vector<std::pair<int, FrameCallback>>* running_ = nullptr;
    std::vector<FrameCallback> persistent_{};
    std::vector<FrameCallback> postFrame_{};
    int nextId_ = 1;
    int frames_ = 0;
};

} // namespace kit
