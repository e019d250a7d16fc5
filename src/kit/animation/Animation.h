#pragma once

#include "kit/animation/Curves.h"
#include "kit/foundation/Listenable.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

enum class AnimationStatus { dismissed, forward, reverse, completed };

using AnimationStatusListener = std::function<void(AnimationStatus)>;

// The status listeners of one animation. As with ChangeNotifier, a listener removed while they are told is not
// called, and a listener may destroy their owner: the loop then ends without touching it again.
class StatusListeners {
public:
    StatusListeners() = default;
    StatusListeners(const StatusListeners&) = delete;
    StatusListeners& operator=(const StatusListeners&) = delete;
    ~StatusListeners();
    int add(AnimationStatusListener listener);
    void remove(int id);
    void notify(AnimationStatus status);

private:
    std::vector<std::pair<int, std::shared_ptr<AnimationStatusListener>>> entries_{};
    int nextId_ = 1;
    // Set by the innermost running notify; the destructor raises it.
    bool* destroyed_ = nullptr;
};

// A value that changes over time: listeners hear every change of value, status listeners every change of status.
class AnimationBase : public Listenable {
public:
    virtual AnimationStatus status() const = 0;
    virtual int addStatusListener(AnimationStatusListener listener) = 0;
    virtual void removeStatusListener(int id) = 0;

    bool isDismissed() const { return status() == AnimationStatus::dismissed; }
    bool isCompleted() const { return status() == AnimationStatus::completed; }
    bool isAnimating() const { return status() == AnimationStatus::forward || status() == AnimationStatus::reverse; }
};

template <class T> class Animation : public AnimationBase {
public:
    using ValueType = T;
    virtual T value() const = 0;
};

template <class T> using AnimationRef = std::shared_ptr<Animation<T>>;

// An animation that changes exactly when its parent does; listeners are the parent's.
template <class T> class ProxyOfParent : public Animation<T> {
public:
    explicit ProxyOfParent(std::shared_ptr<AnimationBase> parent)
        : parent_(std::move(parent)) {}
    int addListener(Listenable::Listener listener) override { return parent_->addListener(std::move(listener)); }
    void removeListener(int id) override { parent_->removeListener(id); }
    AnimationStatus status() const override { return parent_->status(); }
    int addStatusListener(AnimationStatusListener l) override { return parent_->addStatusListener(std::move(l)); }
    void removeStatusListener(int id) override { parent_->removeStatusListener(id); }

protected:
    std::shared_ptr<AnimationBase> parent_;
};

// Maps progress in [0, 1] to a value; a Tween, a curve, or a chain of them.
template <class T> class Animatable {
public:
    virtual ~Animatable() = default;
    virtual T transform(double t) const = 0;
    T evaluate(const Animation<double>& animation) const { return transform(animation.value()); }
    AnimationRef<T> animate(AnimationRef<double> parent) const;

protected:
    virtual std::shared_ptr<const Animatable<T>> clone() const = 0;
};

// The parent's value run through an animatable.
template <class T> class AnimatedValue final : public ProxyOfParent<T> {
public:
    AnimatedValue(AnimationRef<double> parent, std::shared_ptr<const Animatable<T>> animatable)
        : ProxyOfParent<T>(parent)
        , source_(std::move(parent))
        , animatable_(std::move(animatable)) {}
    T value() const override { return animatable_->evaluate(*source_); }

private:
    AnimationRef<double> source_;
    std::shared_ptr<const Animatable<T>> animatable_;
};

template <class T> AnimationRef<T> Animatable<T>::animate(AnimationRef<double> parent) const {
    return std::make_shared<AnimatedValue<T>>(std::move(parent), clone());
}

// The parent run backwards: 1 - its value, forward and reverse swapped, completed and dismissed swapped.
class ReverseAnimation final : public Animation<double> {
public:
    explicit ReverseAnimation(AnimationRef<double> parent)
        : parent_(std::move(parent)) {}
    static AnimationStatus reversed(AnimationStatus s);

    double value() const override { return 1.0 - parent_->value(); }
    AnimationStatus status() const override { return reversed(parent_->status()); }
    int addListener(Listenable::Listener listener) override { return parent_->addListener(std::move(listener)); }
    void removeListener(int id) override { parent_->removeListener(id); }
    int addStatusListener(AnimationStatusListener listener) override;
    void removeStatusListener(int id) override { parent_->removeStatusListener(id); }
    const AnimationRef<double>& parent() const { return parent_; }

private:
    AnimationRef<double> parent_;
};

// Follows whichever animation it is given, or stands at 0 (dismissed) without one; its listeners stay when the
// parent changes. A route uses one for the animation of the route above it.
class SwitchableAnimation final : public Animation<double> {
public:
    SwitchableAnimation() = default;
    ~SwitchableAnimation() override;
    SwitchableAnimation(const SwitchableAnimation&) = delete;
    SwitchableAnimation& operator=(const SwitchableAnimation&) = delete;

    void setParent(AnimationRef<double> parent);
    const AnimationRef<double>& parent() const { return parent_; }
    double value() const override { return parent_ ? parent_->value() : 0.0; }
    AnimationStatus status() const override { return parent_ ? parent_->status() : AnimationStatus::dismissed; }
    int addListener(Listenable::Listener listener) override { return listeners_.addListener(std::move(listener)); }
    void removeListener(int id) override { listeners_.removeListener(id); }
    int addStatusListener(AnimationStatusListener listener) override {
        return statusListeners_.add(std::move(listener));
    }
    void removeStatusListener(int id) override { statusListeners_.remove(id); }

private:
    void detach();
    AnimationRef<double> parent_{};
    int valueId_ = 0;
    int statusId_ = 0;
    ChangeNotifier listeners_{};
    StatusListeners statusListeners_{};
};

// A value that never changes.
template <class T> class AlwaysStoppedAnimation final : public Animation<T> {
public:
    explicit AlwaysStoppedAnimation(T value, AnimationStatus status = AnimationStatus::forward)
        : value_(std::move(value))
        , status_(status) {}
    T value() const override { return value_; }
    AnimationStatus status() const override { return status_; }
    int addListener(Listenable::Listener) override { return 0; }
    void removeListener(int) override {}
    int addStatusListener(AnimationStatusListener) override { return 0; }
    void removeStatusListener(int) override {}

private:
    T value_;
    AnimationStatus status_;
};

// The parent's progress through a curve; `reverseCurve`, when given, serves while the parent runs backwards.
// The direction is the one the parent started in, kept until it completes or is dismissed, so a curve does not
// jump when the parent turns around midway.
class CurvedAnimation final : public ProxyOfParent<double> {
public:
    CurvedAnimation(AnimationRef<double> parent, CurveRef curve, CurveRef reverseCurve = {});
    ~CurvedAnimation() override;
    CurvedAnimation(const CurvedAnimation&) = delete;
    CurvedAnimation& operator=(const CurvedAnimation&) = delete;

    double value() const override;
    const CurveRef& curve() const { return curve_; }

private:
    AnimationRef<double> source_;
    CurveRef curve_;
    CurveRef reverseCurve_;
    std::optional<AnimationStatus> direction_{};
    int statusListener_ = 0;
};

} // namespace kit
