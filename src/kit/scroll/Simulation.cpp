/*
 * Computes scroll motions in closed form: position, velocity and completion for a given time since
 * the start. Friction decays exponentially; the clamping motion holds it inside a range, and the
 * bouncing one joins it to a spring. That join is fixed in the constructor, from where friction
 * would rest and when it meets the edge, so later calls just pick the phase and shift the time.
 */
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
    // The power term of x dies out for a drag below 1: with 0.135 and a velocity of 1000, rest is
    // about 499 past the start.
    return position_ - velocity_ / logDrag_;
}

double FrictionSimulation::timeAtX(double position) const {
    if (position == position_) return 0;
    if (velocity_ == 0 || (position - position_) / velocity_ < 0) return std::numeric_limits<double>::infinity();
    // Solves x(t) = position for drag to the power t; a base of 0 or less means a point at or past
    // rest, which is never reached.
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
            // The spring starts on the edge with the velocity friction has there, so the speed
            // does not jump. From 0 at velocity 1000 with trailing 250, friction would rest near
            // 499; it meets the edge after about 0.35 s, still at about 499 per second.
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
    // Friction that slows below the tolerance just before the edge must not end the motion ahead
    // of the spring.
    if (second_ && time < switchTime_) return false;
    return at(time).isDone(time - offset(time));
}

} // namespace kit
