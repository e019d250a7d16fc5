#pragma once

#include "kit/animation/Animation.h"
#include "kit/animation/Simulation.h"
#include "kit/animation/Ticker.h"

#include <vector>

namespace kit {

// The outcome of one run of a controller: complete when the run reaches its target, cancelled when the controller
// is stopped, set, turned to another run or disposed first. A repetition never completes.
class TickerFuture {
public:
    static TickerFuture complete();
    static TickerFuture canceled();

    bool isCompleted() const { return state_->outcome == Outcome::completed; }
    bool isCanceled() const { return state_->outcome == Outcome::canceled; }
    bool isPending() const { return state_->outcome == Outcome::pending; }
    // Runs `fn` when the run completes (at once when it already has); never for a cancelled run.
    void whenComplete(std::function<void()> fn) const;
    // Runs `fn` when the run ends either way.
    void whenCompleteOrCancel(std::function<void()> fn) const;

private:
    friend class AnimationController;
    enum class Outcome { pending, completed, canceled };
    struct State {
        Outcome outcome = Outcome::pending;
        std::vector<std::pair<bool, std::function<void()>>> waiting{}; // (also on cancel, callback)
    };
    TickerFuture();
    void settle(Outcome outcome) const;

    std::shared_ptr<State> state_;
};

// Drives a value between two bounds over time, one frame at a time from its ticker.
class AnimationController final : public Animation<double> {
public:
    struct Options {
        Duration duration{0};
        // Duration of reverse() and of runs towards the lower bound; `duration` when unset.
        std::optional<Duration> reverseDuration{};
        double lowerBound = 0.0;
        double upperBound = 1.0;
        // Start value; the lower bound when unset.
        std::optional<double> value{};
    };

    AnimationController(Scheduler& scheduler, Options options);
    // Takes its ticker from `vsync`, e.g. a widget state, so it is muted and ended with it.
    AnimationController(TickerProvider& vsync, Options options);
    ~AnimationController() override;
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;

    static std::shared_ptr<AnimationController> create(Scheduler& scheduler, Options options) {
        return std::make_shared<AnimationController>(scheduler, options);
    }
    static std::shared_ptr<AnimationController> create(TickerProvider& vsync, Options options) {
        return std::make_shared<AnimationController>(vsync, options);
    }

    double value() const override { return value_; }
    AnimationStatus status() const override { return status_; }
    int addListener(Listener listener) override { return listeners_.addListener(std::move(listener)); }
    void removeListener(int id) override { listeners_.removeListener(id); }
    int addStatusListener(AnimationStatusListener listener) override {
        return statusListeners_.add(std::move(listener));
    }
    void removeStatusListener(int id) override { statusListeners_.remove(id); }

    double lowerBound() const { return lower_; }
    double upperBound() const { return upper_; }
    Duration duration() const { return duration_; }
    void setDuration(Duration d) { duration_ = d; }
    void setReverseDuration(std::optional<Duration> d) { reverseDuration_ = d; }
    // True while the ticker runs (a stopped controller keeps its forward/reverse status).
    bool isTicking() const;

    // Stops any run and jumps to `v`, clamped to the bounds.
    void setValue(double v);
    void reset() { setValue(lower_); }
    TickerFuture forward(std::optional<double> from = {});
    TickerFuture reverse(std::optional<double> from = {});
    // Runs to `target`; without an explicit duration, the controller's duration scaled by the distance left.
    TickerFuture animateTo(double target, std::optional<Duration> duration = {}, CurveRef curve = {});
    TickerFuture animateBack(double target, std::optional<Duration> duration = {}, CurveRef curve = {});
    // Runs from min to max over and over (back and forth when `reverse`), one `period` per pass.
    TickerFuture repeat(std::optional<double> min = {}, std::optional<double> max = {}, bool reverse = false,
                        std::optional<Duration> period = {});
    // Flings towards the upper bound (velocity > 0) or the lower one on a critically damped spring, starting at
    // `velocity` units per second.
    TickerFuture fling(double velocity = 1.0);
    // Follows a simulation (in seconds) until it is done; the value is kept within the bounds.
    TickerFuture animateWith(SimulationRef simulation);
    // Units per second in the current frame; 0 when not running.
    double velocity() const;
    // Stops where it is; the status stays as it was.
    void stop();
    // Stops for good: no further frame reaches it and every later call is ignored.
    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    struct Run {
        double from = 0, to = 0;
        Duration length{0};
        CurveRef curve;
        Duration startedAt{0};
        SimulationRef simulation{};
    };
    struct Repeat {
        double min = 0, max = 1;
        bool reverse = false;
        Duration period{0};
    };

    AnimationController(std::function<std::unique_ptr<Ticker>(TickerCallback)> makeTicker, Options options);
    TickerFuture animateInternal(double target, std::optional<Duration> duration, CurveRef curve, bool forwards);
    TickerFuture startRun(Run run);
    void cancelPending();
    void tick(Duration elapsed);
    void finishRun();
    void setStatus(AnimationStatus s);
    void settleStatus();
    Duration directionDuration(bool forwards) const;

    std::unique_ptr<Ticker> ticker_;
    ChangeNotifier listeners_{};
    StatusListeners statusListeners_{};
    Duration duration_{0};
    std::optional<Duration> reverseDuration_{};
    double lower_ = 0, upper_ = 1;
    double value_ = 0;
    bool forwards_ = true;
    AnimationStatus status_ = AnimationStatus::dismissed;
    AnimationStatus lastReported_ = AnimationStatus::dismissed;
    std::optional<Run> run_{};
    std::optional<Repeat> repeat_{};
    std::optional<TickerFuture> pending_{};
    double lastElapsedSeconds_ = 0;
    bool disposed_ = false;
};

} // namespace kit
