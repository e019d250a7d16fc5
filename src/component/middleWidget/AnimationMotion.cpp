/*
 * Computes, without any state, how a child looks at one moment of an animation. animationFrame()
 * picks a formula by type and passes the moving entrances and exits to enterFrom(), leaveTo() or
 * elasticFrom(), which combine a side, a distance and a curve. Fields that a type does not set
 * keep the neutral values of AnimationFrame, so they leave the child as laid out.
 */
#include "component/middleWidget/AnimationMotion.h"

#include "kit/animation/Curves.h"

#include <algorithm>
#include <cmath>

namespace {

// Rises evenly to 1 within the first `share` of the run and stays there: with a share of 0.65, t =
// 0.325 gives 0.5. The share must not be 0.
double rampOver(double t, double share) {
    return std::clamp(t / share, 0.0, 1.0);
}

// Only the input is clamped. An elastic curve may still return more than 1, which makes the child
// swing past its place.
double curveAt(const kit::CurveRef& curve, double t) {
    return curve->transform(std::clamp(t, 0.0, 1.0));
}

// Directions of the four sides: where the child comes from (or goes to).
struct MotionSide {
    // A unit vector from the resting place towards the side, with y downwards; times a distance it
    // gives the shift.
    double x, y;
};
constexpr MotionSide kFromBelow{0, 1}, kFromAbove{0, -1}, kFromLeft{-1, 0}, kFromRight{1, 0};

// The shift shrinks from `distance` to 0 as the curve rises: from below with 100 to go, a curve
// value of 0.8 leaves dy = 20. A `rampShare` of 0 means opaque from the start and also avoids the
// division in rampOver().
AnimationFrame enterFrom(MotionSide side, double distance, const kit::CurveRef& curve, double t, double rampShare) {
    const double left = distance * (1 - curveAt(curve, t));
    return {.opacity = rampShare > 0 ? rampOver(t, rampShare) : 1.0, .dx = side.x * left, .dy = side.y * left};
}

// Opacity reaches 0 at 65% of the run, so the last part of the way is covered unseen.
AnimationFrame leaveTo(MotionSide side, double t) {
    const double gone = 100 * curveAt(kit::Curves::easeOut, t);
    return {.opacity = 1 - rampOver(t, 0.65), .dx = side.x * gone, .dy = side.y * gone};
}

// An even run over the first 30% from `from` to `via` along the side's axis, then an elastic settle into place
// from 100 out.
AnimationFrame elasticFrom(MotionSide axis, double from, double via, double t) {
    // Both parts meet at `via` when t = 0.3, as the elastic curve starts from 0. With 200 and
    // -100, t = 0.15 gives 50, and the child passes its place before it settles.
    double at;
    if (t < 0.3)
        at = from + (via - from) * (t / 0.3);
    else
        at = via * (1 - curveAt(kit::Curves::elasticOut, (t - 0.3) / 0.7));
    return {.opacity = rampOver(t, 0.45), .dx = axis.x * at, .dy = axis.y * at};
}

} // namespace

AnimationFrame animationFrame(AnimationType type, double t) {
    using enum AnimationType;
    const double fade = rampOver(t, 0.65);
    switch (type) {
    case FadeIn:
        return {.opacity = curveAt(kit::Curves::easeOut, t)};
    case FadeInUp:
        return enterFrom(kFromBelow, 100, kit::Curves::easeOut, t, 0.65);
    case FadeInDown:
        return enterFrom(kFromAbove, 100, kit::Curves::easeOut, t, 0.65);
    case FadeInLeft:
        return enterFrom(kFromLeft, 100, kit::Curves::easeOut, t, 0.65);
    case FadeInRight:
        return enterFrom(kFromRight, 100, kit::Curves::easeOut, t, 0.65);
    case FadeOut:
        return {.opacity = 1 - curveAt(kit::Curves::easeOut, t)};
    // Exits use the same side vectors as entrances, here as the direction to leave in: the one for
    // above moves the child up.
    case FadeOutUp:
        return leaveTo(kFromAbove, t);
    case FadeOutDown:
        return leaveTo(kFromBelow, t);
    case FadeOutLeft:
        return leaveTo(kFromLeft, t);
    case FadeOutRight:
        return leaveTo(kFromRight, t);
    case BounceInUp:
        return enterFrom(kFromBelow, 75, kit::Curves::bounceOut, t, 0.65);
    case BounceInDown:
        return enterFrom(kFromAbove, 75, kit::Curves::bounceOut, t, 0.65);
    case BounceInLeft:
        return enterFrom(kFromLeft, 75, kit::Curves::bounceOut, t, 0.65);
    case BounceInRight:
        return enterFrom(kFromRight, 75, kit::Curves::bounceOut, t, 0.65);
    case ElasticIn:
        return {.opacity = rampOver(t, 0.45), .scale = curveAt(kit::Curves::elasticOut, t)};
    case ElasticInUp:
        return elasticFrom(kFromBelow, 200, -100, t);
    case ElasticInDown:
        return elasticFrom(kFromAbove, 200, 100, t);
    case ElasticInLeft:
        return elasticFrom(kFromLeft, 200, 100, t);
    case ElasticInRight:
        return elasticFrom(kFromRight, 200, 100, t);
    case SlideInUp:
        return enterFrom(kFromBelow, 100, kit::Curves::easeOut, t, 0);
    case SlideInDown:
        return enterFrom(kFromAbove, 100, kit::Curves::easeOut, t, 0);
    case SlideInLeft:
        return enterFrom(kFromLeft, 100, kit::Curves::easeOut, t, 0);
    case SlideInRight:
        return enterFrom(kFromRight, 100, kit::Curves::easeOut, t, 0);
    // The angle runs from 1.5 down to 0. Being less than a quarter turn, it keeps the cosine
    // positive: the child starts almost flat, at about 0.07 of its height, and is never mirrored.
    case FlipInX:
        return {.opacity = fade, .scaleY = std::cos(1.5 * (1 - curveAt(kit::Curves::bounceOut, t)))};
    case FlipInY:
        return {.opacity = fade, .scaleX = std::cos(1.5 * (1 - curveAt(kit::Curves::bounceOut, t)))};
    case ZoomIn:
        return {.opacity = fade, .scale = curveAt(kit::Curves::easeOut, t)};
    case ZoomOut:
        return {.opacity = 1 - fade, .scale = 1 - curveAt(kit::Curves::easeOut, t)};
    case JelloIn: {
        // The same angle also widens the child, from 2.5 times its width at the start to its
        // normal width at the end.
        const double r = 1.5 * (1 - curveAt(kit::Curves::bounceOut, t));
        return {.opacity = fade, .scaleX = 1 + r, .scaleY = std::cos(r)};
    }
    }
    // A value that matches no case shows the child unchanged.
    return {};
}
