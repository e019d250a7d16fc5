/*
 * Maps animation progress to values. The lerpValue overloads blend one type each, and Tween picks
 * the overload for its type, so a new type becomes animatable by adding one. CurveTween,
 * ChainedTween and TweenSequence reshape or divide the progress before it reaches a tween.
 * Progress normally runs from 0 to 1, but a curve may overshoot, and a plain Tween then
 * extrapolates.
 */
#pragma once

#include "kit/animation/Animation.h"
#include "kit/animation/Lerp.h"
#include "kit/painting/Decoration.h"
#include "kit/painting/Geometry.h"
#include "kit/text/TextStyle.h"

#include <cmath>
#include <vector>

namespace kit {

// Linear interpolation of the value types animations move between.
inline double lerpValue(double a, double b, double t) {
    // Not clamped: from 10 to 20, t = 1.2 gives 22.
    return a + (b - a) * t;
}
inline int lerpValue(int a, int b, double t) {
    // Rounds to the nearest whole number, halves away from zero: from 0 to 5 at 0.5 gives 2.5,
    // hence 3.
    return int(std::lround(a + (b - a) * t));
}
inline Offset lerpValue(Offset a, Offset b, double t) {
    return {lerpValue(a.dx, b.dx, t), lerpValue(a.dy, b.dy, t)};
}
inline Size lerpValue(Size a, Size b, double t) {
    return {lerpValue(a.width, b.width, t), lerpValue(a.height, b.height, t)};
}
inline Rect lerpValue(const Rect& a, const Rect& b, double t) {
    return {lerpValue(a.left, b.left, t), lerpValue(a.top, b.top, t), lerpValue(a.right, b.right, t),
            lerpValue(a.bottom, b.bottom, t)};
}
inline Color lerpValue(Color a, Color b, double t) {
    return Color::lerp(a, b, t);
}
inline Alignment lerpValue(Alignment a, Alignment b, double t) {
    return {lerpValue(a.x, b.x, t), lerpValue(a.y, b.y, t)};
}
inline EdgeInsets lerpValue(const EdgeInsets& a, const EdgeInsets& b, double t) {
    return {lerpValue(a.left, b.left, t), lerpValue(a.top, b.top, t), lerpValue(a.right, b.right, t),
            lerpValue(a.bottom, b.bottom, t)};
}
inline Radius lerpValue(Radius a, Radius b, double t) {
    return {lerpValue(a.x, b.x, t), lerpValue(a.y, b.y, t)};
}
inline BorderRadius lerpValue(const BorderRadius& a, const BorderRadius& b, double t) {
    return {lerpValue(a.topLeft, b.topLeft, t), lerpValue(a.topRight, b.topRight, t),
            lerpValue(a.bottomLeft, b.bottomLeft, t), lerpValue(a.bottomRight, b.bottomRight, t)};
}
inline Decoration lerpValue(const Decoration& a, const Decoration& b, double t) {
    return lerpDecoration(a, b, t);
}
inline Matrix4 lerpValue(const Matrix4& a, const Matrix4& b, double t) {
    return lerpMatrix(a, b, t);
}
inline TextStyle lerpValue(const TextStyle& a, const TextStyle& b, double t) {
    return lerpTextStyle(a, b, t);
}
inline BoxConstraints lerpValue(const BoxConstraints& a, const BoxConstraints& b, double t) {
    // An unbounded side stays unbounded rather than turning into NaN.
    const auto side = [t](double x, double y) {
        // Infinity minus infinity, or infinity times 0, would be NaN. A maximum going from 300 to
        // infinity stays 300 below t = 0.5 and is infinite from there on.
        return std::isinf(x) || std::isinf(y) ? (t < 0.5 ? x : y) : x + (y - x) * t;
    };
    return BoxConstraints(side(a.minWidth, b.minWidth), side(a.maxWidth, b.maxWidth), side(a.minHeight, b.minHeight),
                          side(a.maxHeight, b.maxHeight));
}
// A value that appears or vanishes does so at once: only two present values blend.
template <class T> std::optional<T> lerpValue(const std::optional<T>& a, const std::optional<T>& b, double t) {
    if (a && b) return lerpValue(*a, *b, t);
    return b;
}
// Being no template, this overload wins over the one above for optional decorations and sends them
// to lerpDecoration.
inline std::optional<Decoration> lerpValue(const std::optional<Decoration>& a, const std::optional<Decoration>& b,
                                           double t) {
    return lerpDecoration(a, b, t);
}

// Interpolates from `begin` to `end`; exact at both ends, even for values that do not interpolate exactly.
template <class T> class Tween : public Animatable<T> {
public:
    Tween(T begin, T end)
        : begin(std::move(begin))
        , end(std::move(end)) {}
    T begin;
    T end;

    // Derived tweens change the blend here; transform() still returns the stored ends at exactly 0
    // and 1 without calling it.
    virtual T lerp(double t) const { return lerpValue(begin, end, t); }
    T transform(double t) const override {
        if (t == 0.0) return begin;
        if (t == 1.0) return end;
        return lerp(t);
    }

protected:
    // Copies the Tween part only, so a derived class that overrides lerp() must override clone()
    // as well, as ConstantTween does, or its copy blends like a plain tween.
    std::shared_ptr<const Animatable<T>> clone() const override { return std::make_shared<Tween<T>>(*this); }
};

// A tween that holds one value throughout.
template <class T> class ConstantTween final : public Tween<T> {
public:
    explicit ConstantTween(T value)
        : Tween<T>(value, value) {}
    T lerp(double) const override { return this->begin; }

protected:
    std::shared_ptr<const Animatable<T>> clone() const override { return std::make_shared<ConstantTween<T>>(*this); }
};

// Progress through a curve, to chain in front of a tween.
class CurveTween final : public Animatable<double> {
public:
    explicit CurveTween(CurveRef curve)
        : curve_(std::move(curve)) {}
    // The curve must not be null, as it is called without a check.
    double transform(double t) const override { return curve_->transform(t); }

protected:
    std::shared_ptr<const Animatable<double>> clone() const override { return std::make_shared<CurveTween>(*this); }

private:
    CurveRef curve_;
};

// `outer` applied to what `inner` makes of the progress.
template <class T> class ChainedTween final : public Animatable<T> {
public:
    ChainedTween(std::shared_ptr<const Animatable<T>> outer, std::shared_ptr<const Animatable<double>> inner)
        : outer_(std::move(outer))
        , inner_(std::move(inner)) {}
    // The inner result is the outer's progress: if the curve gives 0.25 at t = 0.5, a tween from 0
    // to 100 yields 25.
    T transform(double t) const override { return outer_->transform(inner_->transform(t)); }

protected:
    // The copy shares both parts with the original; they are held as const.
    std::shared_ptr<const Animatable<T>> clone() const override { return std::make_shared<ChainedTween<T>>(*this); }

private:
    std::shared_ptr<const Animatable<T>> outer_;
    std::shared_ptr<const Animatable<double>> inner_;
};

// Takes the tween by value as a plain Tween<T>, so a derived tween's own lerp() is not carried
// over; for such a tween, build a ChainedTween from a shared pointer instead.
template <class T> std::shared_ptr<const Animatable<T>> chain(Tween<T> outer, CurveRef curve) {
    return std::make_shared<ChainedTween<T>>(std::make_shared<Tween<T>>(std::move(outer)),
                                             std::make_shared<CurveTween>(std::move(curve)));
}

template <class T> struct TweenSequenceItem {
    std::shared_ptr<const Animatable<T>> tween;
    // Only the ratio to the other weights counts: 1 and 3 act like 10 and 30.
    double weight = 1.0;
};

// Several animatables one after another, each over a share of the progress proportional to its weight.
template <class T> class TweenSequence final : public Animatable<T> {
public:
    // Needs at least one item and a total weight above zero. Weights 1 and 3 give the spans 0 to
    // 0.25 and 0.25 to 1.
    explicit TweenSequence(std::vector<TweenSequenceItem<T>> items)
        : items_(std::move(items)) {
        double total = 0;
        for (const auto& item : items_)
            total += item.weight;
        double start = 0;
        for (const auto& item : items_) {
            const double end = start + item.weight / total;
            spans_.push_back({start, end});
            start = end;
        }
    }

    T transform(double t) const override {
        // Handled first because the spans exclude their end, so none contains 1. Overshooting
        // progress is held at the last item's end.
        if (t >= 1.0) return items_.back().tween->transform(1.0);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const auto [start, end] = spans_[i];
            // A boundary belongs to the later item, and an item of zero weight has an empty span
            // that never matches, which also keeps the division from dividing by zero. With spans
            // 0 to 0.25 and 0.25 to 1, t = 0.5 reaches the second item as 0.25 / 0.75, about 0.33.
            if (t >= start && t < end) return items_[i].tween->transform((t - start) / (end - start));
        }
        return items_.front().tween->transform(0.0);
    }

protected:
    std::shared_ptr<const Animatable<T>> clone() const override { return std::make_shared<TweenSequence<T>>(*this); }

private:
    std::vector<TweenSequenceItem<T>> items_;
    // Start and end of each item's share, index for index with items_.
    std::vector<std::pair<double, double>> spans_{};
};

} // namespace kit
