#include "kit/scroll/Simulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

FrictionSimulation::FrictionSimulation(double drag, double position, double velocity, Tolerance tolerance)
    : Simulation(tolerance)
    , drag_(drag)
    , logDrag_(std::log(drag))
    , position_(position)
    , velocity_(velocity) {}

double FrictionSimulation::x(double time) const {
    return position_ + velocity_ * std::pow(drag_, time) / logDrag_ - velocity_ / logDrag_;
}

double FrictionSimulation::dx(double time) const {
    return velocity_ * std::pow(drag_, time);
}

bool FrictionSimulation::isDone(double time) const {
    return std::abs(dx(time)) < tolerance.velocity;
}

double FrictionSimulation::finalX() const {
    return position_ - velocity_ / logDrag_;
}

double FrictionSimulation::timeAtX(double position) const {
    if (position == position_) return 0;
    if (velocity_ == 0 || (position - position_) / velocity_ < 0) return std::numeric_limits<double>::infinity();
    const double base = 1 + (position - position_) * logDrag_ / velocity_;
    if (base <= 0) return std::numeric_limits<double>::infinity();
    return std::log(base) / logDrag_;
}

ClampingScrollSimulation::ClampingScrollSimulation(double position, double velocity, double min, double max,
                                                   Tolerance tolerance)
    : Simulation(tolerance)
    , friction_(kScrollDrag, position, velocity, tolerance)
    , min_(min)
    , max_(max) {}

double ClampingScrollSimulation::x(double time) const {
    return std::clamp(friction_.x(time), min_, max_);
}

double ClampingScrollSimulation::dx(double time) const {
    const double p = friction_.x(time);
    return (p <= min_ || p >= max_) ? 0 : friction_.dx(time);
}

bool ClampingScrollSimulation::isDone(double time) const {
    const double p = friction_.x(time);
    return friction_.isDone(time) || p <= min_ || p >= max_;
}

SpringDescription SpringDescription::withDampingRatio(double mass, double stiffness, double ratio) {
    return {mass, stiffness, ratio * 2 * std::sqrt(mass * stiffness)};
}

SpringSimulation::SpringSimulation(SpringDescription s, double start, double end, double velocity, Tolerance tolerance)
    : Simulation(tolerance)
    , end_(end) {
    const double d0 = start - end;
    const double cmk = s.damping * s.damping - 4 * s.mass * s.stiffness;
    if (std::abs(cmk) < 1e-9) {
        kind_ = Kind::critical;
        r1_ = -s.damping / (2 * s.mass);
        c1_ = d0;
        c2_ = velocity - r1_ * d0;
    } else if (cmk > 0) {
        kind_ = Kind::over;
        r1_ = (-s.damping - std::sqrt(cmk)) / (2 * s.mass);
        r2_ = (-s.damping + std::sqrt(cmk)) / (2 * s.mass);
        c2_ = (velocity - r1_ * d0) / (r2_ - r1_);
        c1_ = d0 - c2_;
    } else {
        kind_ = Kind::under;
        w_ = std::sqrt(4 * s.mass * s.stiffness - s.damping * s.damping) / (2 * s.mass);
        r1_ = -s.damping / (2 * s.mass);
        c1_ = d0;
        c2_ = (velocity - r1_ * d0) / w_;
    }
}

double SpringSimulation::x(double t) const {
    switch (kind_) {
    case Kind::critical:
        return end_ + (c1_ + c2_ * t) * std::exp(r1_ * t);
    case Kind::over:
        return end_ + c1_ * std::exp(r1_ * t) + c2_ * std::exp(r2_ * t);
    case Kind::under:
        return end_ + std::exp(r1_ * t) * (c1_ * std::cos(w_ * t) + c2_ * std::sin(w_ * t));
    }
    return end_;
}

double SpringSimulation::dx(double t) const {
    switch (kind_) {
    case Kind::critical: {
        const double e = std::exp(r1_ * t);
        return r1_ * (c1_ + c2_ * t) * e + c2_ * e;
    }
    case Kind::over:
        return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
    case Kind::under: {
        const double e = std::exp(r1_ * t);
        const double c = std::cos(w_ * t);
        const double s = std::sin(w_ * t);
        return e * (c2_ * w_ * c - c1_ * w_ * s) + r1_ * e * (c2_ * s + c1_ * c);
    }
    }
    return 0;
}

bool SpringSimulation::isDone(double t) const {
    return std::abs(x(t) - end_) < tolerance.distance && std::abs(dx(t)) < tolerance.velocity;
}

SpringDescription scrollSpring() {
    return SpringDescription::withDampingRatio(0.5, 100, 1.1);
}

BouncingScrollSimulation::BouncingScrollSimulation(double position, double velocity, double leading, double trailing,
                                                   SpringDescription spring, Tolerance tolerance)
    : Simulation(tolerance) {
    if (position < leading) {
        first_ = std::make_unique<SpringSimulation>(spring, position, leading, velocity, tolerance);
    } else if (position > trailing) {
        first_ = std::make_unique<SpringSimulation>(spring, position, trailing, velocity, tolerance);
    } else {
        auto friction = std::make_unique<FrictionSimulation>(kScrollDrag, position, velocity, tolerance);
        const double end = friction->finalX();
        if (velocity != 0 && (end > trailing || end < leading)) {
            const double edge = end > trailing ? trailing : leading;
            switchTime_ = friction->timeAtX(edge);
            second_ = std::make_unique<SpringSimulation>(spring, edge, edge, friction->dx(switchTime_), tolerance);
        }
        first_ = std::move(friction);
    }
}

const Simulation& BouncingScrollSimulation::at(double time) const {
    return (second_ && time >= switchTime_) ? *second_ : *first_;
}

double BouncingScrollSimulation::x(double time) const {
    return at(time).x(time - offset(time));
}

double BouncingScrollSimulation::dx(double time) const {
    return at(time).dx(time - offset(time));
}

bool BouncingScrollSimulation::isDone(double time) const {
    if (second_ && time < switchTime_) return false;
    return at(time).isDone(time - offset(time));
}

} // namespace kit
