/*
 * Implements the easing curves and the table that links the shared instances to names. Callers use
 * Curve::transform(), which fixes both ends and passes only inner progress to a subclass's
 * transformInternal(). Cubic solves a Bézier numerically, Interval wraps another curve, and the
 * bounce and elastic curves use closed formulas. The shared curves are immutable objects behind
 * shared pointers, and name lookup in either direction scans one table, with instances matched by
 * pointer.
 */
#include "kit/animation/Curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace kit {

// Pinning the ends here lets subclasses be inexact there. The raw elastic-in formula with period
// 0.4, for example, gives about -0.001 at t = 0.
double Curve::transform(double t) const {
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    return transformInternal(t);
}

namespace {

// One coordinate of a cubic Bézier whose end points are 0 and 1, so the first term vanishes and
// the last has no factor. It serves for x and y alike.
double bezier(double p1, double p2, double u) {
    const double v = 1.0 - u;
    return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
}

// The derivative of bezier() with respect to u. Control values 1/3 and 2/3 give a slope of 1
// throughout, the straight line.
double bezierSlope(double p1, double p2, double u) {
    const double v = 1.0 - u;
    return 3 * v * v * p1 + 6 * v * u * (p2 - p1) + 3 * u * u * (1.0 - p2);
}

// Four parabolic arcs that meet at 1. Since k is 2.75 squared, the first arc reaches 1 at t = 1 /
// 2.75. The second is centred on 1.5 / 2.75 and dips to 0.75; at its edges, 0.5 / 2.75 away, it
// adds 0.25 and is back at 1. Shift and offset of an arc must therefore change together.
double bounce(double t) {
    constexpr double k = 7.5625;
    if (t < 1 / 2.75) return k * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return k * t * t + 0.984375;
}

} // namespace

// Finds the u where x(u) equals t, then returns y(u). For easeIn, u = 0.5 gives x = 0.6575 and y =
// 0.5, so transform(0.6575) is 0.5. Only x must be monotonic; y may leave 0 to 1, which is how the
// back curves overshoot.
double Cubic::transformInternal(double t) const {
    // x(u) is monotonic for control x in [0, 1]: Newton steps, falling back to bisection when the slope is flat.
    double lo = 0.0, hi = 1.0, u = t;
    for (int i = 0; i < 64; ++i) {
        const double x = bezier(a_, c_, u) - t;
        if (std::abs(x) < 1e-12) break;
        // The sign of the error tells on which side the root lies, so lo and hi enclose it
        // throughout.
        if (x < 0)
            lo = u;
        else
            hi = u;
        // easeInOutExpo has an x slope of exactly 0 at u = 0.5, and dividing by a slope near that
        // would throw the step far away.
        const double slope = bezierSlope(a_, c_, u);
        double next = slope > 1e-9 ? u - x / slope : (lo + hi) / 2;
        // A Newton step that leaves the bracket is replaced by the midpoint, so the search cannot
        // run off or cycle outside it.
        if (next <= lo || next >= hi) next = (lo + hi) / 2;
        u = next;
    }
    return bezier(b_, d_, u);
}

Interval::Interval(double begin, double end, CurveRef curve)
    : begin_(begin)
    , end_(end)
    , curve_(curve ? std::move(curve) : Curves::linear) {}

double Interval::transformInternal(double t) const {
    // An empty or inverted span becomes a step at begin_, which also avoids dividing by zero.
    // Otherwise, with a span of 0.5 to 1, t = 0.75 asks the inner curve for 0.5.
    if (end_ <= begin_) return t < begin_ ? 0.0 : 1.0;
    return curve_->transform(std::clamp((t - begin_) / (end_ - begin_), 0.0, 1.0));
}

// The in form is the out form turned round in both axes, and inOut joins half-size copies of the
// two at 0.5. At t = 0.25, bounce(0.5) is 0.765625, so inOut yields (1 - 0.765625) * 0.5 =
// 0.1171875.
double BounceCurve::transformInternal(double t) const {
    switch (ends_) {
    case CurveEnds::in:
        return 1.0 - bounce(1.0 - t);
    case CurveEnds::out:
        return bounce(t);
    case CurveEnds::inOut:
        return t < 0.5 ? (1.0 - bounce(1.0 - 2 * t)) * 0.5 : bounce(2 * t - 1) * 0.5 + 0.5;
    }
    return t;
}

// A sine wave under an exponential envelope, so results go below 0 or above 1 on the way. The
// period must not be zero, as it is a divisor.
double ElasticCurve::transformInternal(double t) const {
    // A quarter-period shift makes the sine -1 where the envelope is 1. That brings the in form to
    // 1 at its end, the out form to 0 at its start, and both halves of inOut to 0.5 at the middle.
    const double s = period_ / 4.0;
    const double w = 2.0 * std::numbers::pi / period_;
    switch (ends_) {
    case CurveEnds::in: {
        const double u = t - 1.0;
        return -std::pow(2.0, 10 * u) * std::sin((u - s) * w);
    }
    case CurveEnds::out:
        return std::pow(2.0, -10 * t) * std::sin((t - s) * w) + 1.0;
    case CurveEnds::inOut: {
        const double u = 2 * t - 1.0;
        if (u < 0) return -0.5 * std::pow(2.0, 10 * u) * std::sin((u - s) * w);
        return std::pow(2.0, -10 * u) * std::sin((u - s) * w) * 0.5 + 1.0;
    }
    }
    return t;
}

namespace {
// Each call makes a new object, so two curves with equal numbers still differ for nameOf().
CurveRef cubic(double a, double b, double c, double d) {
    return std::make_shared<Cubic>(a, b, c, d);
}
} // namespace

const CurveRef Curves::linear = std::make_shared<Linear>();
const CurveRef Curves::decelerate = std::make_shared<DecelerateCurve>();
const CurveRef Curves::fastLinearToSlowEaseIn = cubic(0.18, 1.0, 0.04, 1.0);
const CurveRef Curves::ease = cubic(0.25, 0.1, 0.25, 1.0);
const CurveRef Curves::easeIn = cubic(0.42, 0.0, 1.0, 1.0);
const CurveRef Curves::easeInToLinear = cubic(0.67, 0.03, 0.65, 0.09);
const CurveRef Curves::easeInSine = cubic(0.47, 0.0, 0.745, 0.715);
const CurveRef Curves::easeInQuad = cubic(0.55, 0.085, 0.68, 0.53);
const CurveRef Curves::easeInCubic = cubic(0.55, 0.055, 0.675, 0.19);
const CurveRef Curves::easeInQuart = cubic(0.895, 0.03, 0.685, 0.22);
const CurveRef Curves::easeInQuint = cubic(0.755, 0.05, 0.855, 0.06);
const CurveRef Curves::easeInExpo = cubic(0.95, 0.05, 0.795, 0.035);
const CurveRef Curves::easeInCirc = cubic(0.6, 0.04, 0.98, 0.335);
// The negative y control value pulls the curve below 0 at first; easeOutBack goes above 1 by the
// same means.
const CurveRef Curves::easeInBack = cubic(0.6, -0.28, 0.735, 0.045);
const CurveRef Curves::easeOut = cubic(0.0, 0.0, 0.58, 1.0);
const CurveRef Curves::linearToEaseOut = cubic(0.35, 0.91, 0.33, 0.97);
const CurveRef Curves::easeOutSine = cubic(0.39, 0.575, 0.565, 1.0);
const CurveRef Curves::easeOutQuad = cubic(0.25, 0.46, 0.45, 0.94);
const CurveRef Curves::easeOutCubic = cubic(0.215, 0.61, 0.355, 1.0);
const CurveRef Curves::easeOutQuart = cubic(0.165, 0.84, 0.44, 1.0);
const CurveRef Curves::easeOutQuint = cubic(0.23, 1.0, 0.32, 1.0);
const CurveRef Curves::easeOutExpo = cubic(0.19, 1.0, 0.22, 1.0);
const CurveRef Curves::easeOutCirc = cubic(0.075, 0.82, 0.165, 1.0);
const CurveRef Curves::easeOutBack = cubic(0.175, 0.885, 0.32, 1.275);
const CurveRef Curves::easeInOut = cubic(0.42, 0.0, 0.58, 1.0);
const CurveRef Curves::easeInOutSine = cubic(0.445, 0.05, 0.55, 0.95);
const CurveRef Curves::easeInOutQuad = cubic(0.455, 0.03, 0.515, 0.955);
const CurveRef Curves::easeInOutCubic = cubic(0.645, 0.045, 0.355, 1.0);
const CurveRef Curves::easeInOutQuart = cubic(0.77, 0.0, 0.175, 1.0);
const CurveRef Curves::easeInOutQuint = cubic(0.86, 0.0, 0.07, 1.0);
const CurveRef Curves::easeInOutExpo = cubic(1.0, 0.0, 0.0, 1.0);
const CurveRef Curves::easeInOutCirc = cubic(0.785, 0.135, 0.15, 0.86);
const CurveRef Curves::easeInOutBack = cubic(0.68, -0.55, 0.265, 1.55);
const CurveRef Curves::fastOutSlowIn = cubic(0.4, 0.0, 0.2, 1.0);
// Steep at both ends and flat between: at u = 0.5, y grows by 0.225 while x grows by 1.275, a
// speed of about 0.18.
const CurveRef Curves::slowMiddle = cubic(0.15, 0.85, 0.85, 0.15);
const CurveRef Curves::bounceIn = std::make_shared<BounceCurve>(CurveEnds::in);
const CurveRef Curves::bounceOut = std::make_shared<BounceCurve>(CurveEnds::out);
const CurveRef Curves::bounceInOut = std::make_shared<BounceCurve>(CurveEnds::inOut);
const CurveRef Curves::elasticIn = std::make_shared<ElasticCurve>(CurveEnds::in);
const CurveRef Curves::elasticOut = std::make_shared<ElasticCurve>(CurveEnds::out);
const CurveRef Curves::elasticInOut = std::make_shared<ElasticCurve>(CurveEnds::inOut);

// Built on the first call from copies of the pointers above, so that call must come after those
// constants are initialised. A new shared curve needs a row here too, or neither lookup will find
// it.
const std::vector<Curves::Named>& Curves::named() {
    static const std::vector<Named> table{
        {u"linear"_s, linear},
        {u"decelerate"_s, decelerate},
        {u"fastLinearToSlowEaseIn"_s, fastLinearToSlowEaseIn},
        {u"ease"_s, ease},
        {u"easeIn"_s, easeIn},
        {u"easeInToLinear"_s, easeInToLinear},
        {u"easeInSine"_s, easeInSine},
        {u"easeInQuad"_s, easeInQuad},
        {u"easeInCubic"_s, easeInCubic},
        {u"easeInQuart"_s, easeInQuart},
        {u"easeInQuint"_s, easeInQuint},
        {u"easeInExpo"_s, easeInExpo},
        {u"easeInCirc"_s, easeInCirc},
        {u"easeInBack"_s, easeInBack},
        {u"easeOut"_s, easeOut},
        {u"linearToEaseOut"_s, linearToEaseOut},
        {u"easeOutSine"_s, easeOutSine},
        {u"easeOutQuad"_s, easeOutQuad},
        {u"easeOutCubic"_s, easeOutCubic},
        {u"easeOutQuart"_s, easeOutQuart},
        {u"easeOutQuint"_s, easeOutQuint},
        {u"easeOutExpo"_s, easeOutExpo},
        {u"easeOutCirc"_s, easeOutCirc},
        {u"easeOutBack"_s, easeOutBack},
        {u"easeInOut"_s, easeInOut},
        {u"easeInOutSine"_s, easeInOutSine},
        {u"easeInOutQuad"_s, easeInOutQuad},
        {u"easeInOutCubic"_s, easeInOutCubic},
        {u"easeInOutQuart"_s, easeInOutQuart},
        {u"easeInOutQuint"_s, easeInOutQuint},
        {u"easeInOutExpo"_s, easeInOutExpo},
        {u"easeInOutCirc"_s, easeInOutCirc},
        {u"easeInOutBack"_s, easeInOutBack},
        {u"fastOutSlowIn"_s, fastOutSlowIn},
        {u"slowMiddle"_s, slowMiddle},
        {u"bounceIn"_s, bounceIn},
        {u"bounceOut"_s, bounceOut},
        {u"bounceInOut"_s, bounceInOut},
        {u"elasticIn"_s, elasticIn},
        {u"elasticOut"_s, elasticOut},
        {u"elasticInOut"_s, elasticInOut},
    };
    return table;
}

// The match is exact and case-sensitive.
CurveRef Curves::byName(const QString& name) {
    for (const auto& row : named())
        if (row.name == name) return row.curve;
    return {};
}

std::optional<QString> Curves::nameOf(const CurveRef& curve) {
    if (!curve) return std::nullopt;
    // Compares pointers, not shapes, so a Cubic built with the numbers of ease is not reported as
    // ease.
    for (const auto& row : named())
        if (row.curve == curve) return row.name;
    return std::nullopt;
}

} // namespace kit
