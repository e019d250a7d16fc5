#pragma once

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

namespace kit {

// Maps animation progress t in [0, 1] to a curved progress; every curve maps 0 to 0 and 1 to 1.
class Curve {
public:
    virtual ~Curve() = default;
    double transform(double t) const;

protected:
    virtual double transformInternal(double t) const = 0;
};

using CurveRef = std::shared_ptr<const Curve>;

class Linear final : public Curve {
protected:
    double transformInternal(double t) const override { return t; }
};

// The curve of a cubic Bézier from (0, 0) to (1, 1) with control points (a, b) and (c, d), as in CSS timing.
class Cubic final : public Curve {
public:
    Cubic(double a, double b, double c, double d)
        : a_(a)
        , b_(b)
        , c_(c)
        , d_(d) {}

protected:
    double transformInternal(double t) const override;

private:
    double a_, b_, c_, d_;
};

// 0 before `begin`, 1 after `end`, the inner curve stretched over the span between.
class Interval final : public Curve {
public:
    Interval(double begin, double end, CurveRef curve = {});

protected:
    double transformInternal(double t) const override;

private:
    double begin_, end_;
    CurveRef curve_;
};

// 0 until the threshold, then 1.
class Threshold final : public Curve {
public:
    explicit Threshold(double threshold)
        : threshold_(threshold) {}

protected:
    double transformInternal(double t) const override { return t < threshold_ ? 0.0 : 1.0; }

private:
    double threshold_;
};

// The curve run backwards: 1 - curve(1 - t); an ease-in becomes an ease-out.
class FlippedCurve final : public Curve {
public:
    explicit FlippedCurve(CurveRef curve)
        : curve_(std::move(curve)) {}

protected:
    double transformInternal(double t) const override { return 1.0 - curve_->transform(1.0 - t); }

private:
    CurveRef curve_;
};

class DecelerateCurve final : public Curve {
protected:
    double transformInternal(double t) const override { return 1.0 - (1.0 - t) * (1.0 - t); }
};

enum class CurveEnds { in, out, inOut };

class BounceCurve final : public Curve {
public:
    explicit BounceCurve(CurveEnds ends)
        : ends_(ends) {}

protected:
    double transformInternal(double t) const override;

private:
    CurveEnds ends_;
};

class ElasticCurve final : public Curve {
public:
    explicit ElasticCurve(CurveEnds ends, double period = 0.4)
        : ends_(ends)
        , period_(period) {}

protected:
    double transformInternal(double t) const override;

private:
    CurveEnds ends_;
    double period_;
};

// The shared named curves. Curves compare by identity, so only these instances have names.
struct Curves {
    static const CurveRef linear, decelerate, fastLinearToSlowEaseIn, ease, easeIn, easeInToLinear;
    static const CurveRef easeInSine, easeInQuad, easeInCubic, easeInQuart, easeInQuint, easeInExpo, easeInCirc,
        easeInBack;
    static const CurveRef easeOut, linearToEaseOut;
    static const CurveRef easeOutSine, easeOutQuad, easeOutCubic, easeOutQuart, easeOutQuint, easeOutExpo, easeOutCirc,
        easeOutBack;
    static const CurveRef easeInOut;
    static const CurveRef easeInOutSine, easeInOutQuad, easeInOutCubic, easeInOutQuart, easeInOutQuint, easeInOutExpo,
        easeInOutCirc, easeInOutBack;
    static const CurveRef fastOutSlowIn, slowMiddle, bounceIn, bounceOut, bounceInOut, elasticIn, elasticOut,
        elasticInOut;

    struct Named {
        QString name;
        CurveRef curve;
    };
    // The 41 named curves in their fixed order.
    static const std::vector<Named>& named();
    // Null for an unknown name.
    static CurveRef byName(const QString& name);
    // The name of that very instance; a curve made elsewhere has none, whatever its shape.
    static std::optional<QString> nameOf(const CurveRef& curve);
};

} // namespace kit
