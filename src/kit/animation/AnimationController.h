#pragma once

#include "kit/animation/Animation.h"
#include "kit/animation/Ticker.h"

#include <vector>

namespace kit {

// Drives a value between two bounds over time, one frame at a time from its scheduler.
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
    ~AnimationController() override;
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;

    static std::shared_ptr<AnimationController> create(Scheduler& scheduler, Options options) {
        return std::make_shared<AnimationController>(scheduler, options);
    }

    double value() const override { return value_; }
    AnimationStatus status() const override { return status_; }
    int addListener(Listener listener) override { return listeners_.addListener(std::move(listener)); }
    void removeListener(int id) override { listeners_.removeListener(id); }
    int addStatusListener(AnimationStatusListener listener) override;
    void removeStatusListener(int id) override;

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
    void forward(std::optional<double> from = {});
    void reverse(std::optional<double> from = {});
    // Runs to `target`; without an explicit duration, the controller's duration scaled by the distance left.
    void animateTo(double target, std::optional<Duration> duration = {}, CurveRef curve = {});
    void animateBack(double target, std::optional<Duration> duration = {}, CurveRef curve = {});
    // Runs from min to max over and over (back and forth when `reverse`), one `period` per pass.
    void repeat(std::optional<double> min = {}, std::optional<double> max = {}, bool reverse = false,
                std::optional<Duration> period = {});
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
    };
    struct Repeat {
        double min = 0, max = 1;
        bool reverse = false;
        Duration period{0};
    };

    void animateInternal(double target, std::optional<Duration> duration, CurveRef curve, bool forwards);
    void startRun(Run run);
    void tick(Duration elapsed);
    void finishRun();
    void setStatus(AnimationStatus s);
    void settleStatus();
    Duration directionDuration(bool forwards) const;

    std::unique_ptr<Ticker> ticker_;
    ChangeNotifier listeners_{};
    std::vector<std::pair<int, std::shared_ptr<AnimationStatusListener>>> statusListeners_{};
    int nextStatusId_ = 1;
    Duration duration_{0};
    std::optional<Duration> reverseDuration_{};
    double lower_ = 0, upper_ = 1;
    double value_ = 0;
    bool forwards_ = true;
    AnimationStatus status_ = AnimationStatus::dismissed;
    AnimationStatus lastReported_ = AnimationStatus::dismissed;
    std::optional<Run> run_{};
    std::optional<Repeat> repeat_{};
    bool disposed_ = false;
};

} // namespace kit
