/*
 * Describes the sizes a box may take as a range per axis, and derives narrower, wider or turned
 * ranges and fitting sizes from it. The deriving methods return a new value and leave the original
 * unchanged. Constructors accept bounds in any order: isNormalized() reports whether they are in
 * order and normalize() repairs them. An infinite maximum means that the axis is unbounded.
 */
#pragma once

#include "kit/painting/Geometry.h"

#include <QtCore/QString>

namespace kit {

// Constraints of every render object family; boxes use BoxConstraints, slivers bring their own.
class Constraints {
public:
    virtual ~Constraints() = default;
    virtual bool isTight() const = 0;
    virtual bool isNormalized() const = 0;
};

// Min/max width and height a box may take; constraints go down, sizes come up.
class BoxConstraints final : public Constraints {
public:
    double minWidth = 0;
    double maxWidth = kInfinity;
    double minHeight = 0;
    double maxHeight = kInfinity;

    constexpr BoxConstraints() = default;
    constexpr BoxConstraints(double minW, double maxW, double minH, double maxH)
        : minWidth(minW)
        , maxWidth(maxW)
        , minHeight(minH)
        , maxHeight(maxH) {}

    static constexpr BoxConstraints tight(Size s) { return {s.width, s.width, s.height, s.height}; }
    static constexpr BoxConstraints tightFor(std::optional<double> width = {}, std::optional<double> height = {}) {
        return {width.value_or(0), width.value_or(kInfinity), height.value_or(0), height.value_or(kInfinity)};
    }
    // Infinity stands for "not given" here: a width of 100 alone yields 100<=w<=100 and leaves the
    // height at 0 to infinity.
    static constexpr BoxConstraints tightForFinite(double width = kInfinity, double height = kInfinity) {
        const bool w = width != kInfinity, h = height != kInfinity;
        return {w ? width : 0, w ? width : kInfinity, h ? height : 0, h ? height : kInfinity};
    }
    static constexpr BoxConstraints loose(Size s) { return {0, s.width, 0, s.height}; }
    // A side left out is forced to infinity, minimum included, so it has no finite size until
    // enforce() cuts it down: within 0 to 300 it becomes exactly 300.
    static constexpr BoxConstraints expand(std::optional<double> width = {}, std::optional<double> height = {}) {
        return {width.value_or(kInfinity), width.value_or(kInfinity), height.value_or(kInfinity),
                height.value_or(kInfinity)};
    }

    // Comparing with >= makes a minimum above its maximum count as tight too, which agrees with
    // constrainWidth(), where the minimum then wins.
    bool hasTightWidth() const { return minWidth >= maxWidth; }
    bool hasTightHeight() const { return minHeight >= maxHeight; }
    bool isTight() const override { return hasTightWidth() && hasTightHeight(); }
    bool hasBoundedWidth() const { return maxWidth < kInfinity; }
    bool hasBoundedHeight() const { return maxHeight < kInfinity; }
    bool hasInfiniteWidth() const { return minWidth >= kInfinity; }
    bool hasInfiniteHeight() const { return minHeight >= kInfinity; }
    bool isNormalized() const override {
        return minWidth >= 0 && minWidth <= maxWidth && minHeight >= 0 && minHeight <= maxHeight;
    }

    // std::clamp is undefined when its low bound exceeds its high one, so the upper bound is
    // raised to at least the minimum. Without an argument the result is the largest width allowed.
    double constrainWidth(double w = kInfinity) const { return std::clamp(w, minWidth, std::max(minWidth, maxWidth)); }
    double constrainHeight(double h = kInfinity) const {
        return std::clamp(h, minHeight, std::max(minHeight, maxHeight));
    }
    Size constrain(Size s) const { return {constrainWidth(s.width), constrainHeight(s.height)}; }
    // The size closest to `s` that keeps its aspect ratio within these constraints.
    Size constrainSizeAndAttemptToPreserveAspectRatio(Size s) const;
    Size biggest() const { return constrain(Size::infinite()); }
    Size smallest() const { return constrain(Size::zero()); }

    BoxConstraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
    // These constraints clamped into `other`.
    BoxConstraints enforce(const BoxConstraints& o) const {
        // Both ends are clamped, so a range wholly outside the other collapses onto its nearest
        // edge: 0 to 50 within 100 to 200 becomes 100 to 100. The bounds of `o` must be in order,
        // as std::clamp requires.
        return {std::clamp(minWidth, o.minWidth, o.maxWidth), std::clamp(maxWidth, o.minWidth, o.maxWidth),
                std::clamp(minHeight, o.minHeight, o.maxHeight), std::clamp(maxHeight, o.minHeight, o.maxHeight)};
    }
    BoxConstraints tighten(std::optional<double> width = {}, std::optional<double> height = {}) const {
        // A given side pins both ends to one value, kept within the current range: 500 within 0 to
        // 300 gives 300 to 300. A side left out keeps its range. The current bounds must be in
        // order for the clamp.
        return {width ? std::clamp(*width, minWidth, maxWidth) : minWidth,
                width ? std::clamp(*width, minWidth, maxWidth) : maxWidth,
                height ? std::clamp(*height, minHeight, maxHeight) : minHeight,
                height ? std::clamp(*height, minHeight, maxHeight) : maxHeight};
    }
    BoxConstraints deflate(const EdgeInsets& e) const {
        const double h = e.horizontal(), v = e.vertical();
        // Minimums stop at zero, and each maximum stops at the new minimum, so insets larger than
        // the box leave an empty range, not a negative one: 0 to 10 less 16 gives 0 to 0.
        const double dMinW = std::max(0.0, minWidth - h), dMinH = std::max(0.0, minHeight - v);
        return {dMinW, std::max(dMinW, maxWidth - h), dMinH, std::max(dMinH, maxHeight - v)};
    }
    BoxConstraints widthConstraints() const { return {minWidth, maxWidth, 0, kInfinity}; }
    BoxConstraints heightConstraints() const { return {0, kInfinity, minHeight, maxHeight}; }
    BoxConstraints flipped() const { return {minHeight, maxHeight, minWidth, maxWidth}; }
    BoxConstraints normalize() const {
        // The minimum is lifted to zero first because the maximum is then raised to meet it: 50 to
        // 20 becomes 50 to 50.
        const double mw = std::max(0.0, minWidth), mh = std::max(0.0, minHeight);
        return {mw, std::max(mw, maxWidth), mh, std::max(mh, maxHeight)};
    }
    // Both ends are inclusive and compared without tolerance, so a rounding error just past a
    // bound fails.
    bool isSatisfiedBy(Size s) const {
        return s.width >= minWidth && s.width <= maxWidth && s.height >= minHeight && s.height <= maxHeight;
    }
    QString toString() const;
    bool operator==(const BoxConstraints& o) const {
        return minWidth == o.minWidth && maxWidth == o.maxWidth && minHeight == o.minHeight && maxHeight == o.maxHeight;
    }
};

} // namespace kit
