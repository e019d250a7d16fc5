/*
 * Solves the motion of a damped spring in closed form. The constructor picks one of three
 * solutions from the spring's constants and fixes c1 and c2 so that position and velocity at time
 * 0 match the given start. x() and dx() then evaluate that solution directly, so they keep no
 * running state and may be asked for any time in any order.
 */
#include "kit/animation/Simulation.h"

#include <cmath>

namespace kit {

SpringDescription SpringDescription::withDampingRatio(double mass, double stiffness, double ratio) {
    return {mass, stiffness, ratio * 2.0 * std::sqrt(mass * stiffness)};
}

SpringSimulation::SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                                   Tolerance tolerance)
    : Simulation(tolerance)
    , end_(end) {
    const double distance = start - end;
    // Discriminant of mass r² + damping r + stiffness = 0. With mass 1, stiffness 100, damping 10
    // it is 100 - 400 = -300, so the spring oscillates; damping 20 gives exactly 0.
    const double cmk = spring.damping * spring.damping - 4 * spring.mass * spring.stiffness;
    if (cmk == 0) {
        kind_ = Kind::critical;
        r1_ = -spring.damping / (2 * spring.mass);
        c1_ = distance;
        c2_ = velocity - r1_ * distance;
    } else if (cmk > 0) {
        kind_ = Kind::over;
        r1_ = (-spring.damping - std::sqrt(cmk)) / (2 * spring.mass);
        r2_ = (-spring.damping + std::sqrt(cmk)) / (2 * spring.mass);
        // Solves c1 + c2 = distance and c1 r1 + c2 r2 = velocity; the roots differ here because
        // cmk is above 0.
        c2_ = (velocity - r1_ * distance) / (r2_ - r1_);
        c1_ = distance - c2_;
    } else {
        kind_ = Kind::under;
        w_ = std::sqrt(-cmk) / (2 * spring.mass);
        r1_ = -spring.damping / (2 * spring.mass);
        c1_ = distance;
        c2_ = (velocity - r1_ * distance) / w_;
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
    case Kind::critical:
        return (r1_ * (c1_ + c2_ * t) + c2_) * std::exp(r1_ * t);
    case Kind::over:
        return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
    case Kind::under: {
        const double e = std::exp(r1_ * t);
        const double c = std::cos(w_ * t), s = std::sin(w_ * t);
        return e * ((c2_ * w_ + r1_ * c1_) * c + (r1_ * c2_ - c1_ * w_) * s);
    }
    }
    return 0;
}

bool SpringSimulation::isDone(double t) const {
    // Both tests are needed: an oscillating spring crosses the end at speed and stands still at
    // each turning point.
    return std::abs(x(t) - end_) < tolerance.distance && std::abs(dx(t)) < tolerance.velocity;
}

} // namespace kit
