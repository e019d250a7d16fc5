#pragma once

#include "kit/animation/Simulation.h"
#include "kit/scroll/ScrollPhysics.h"

namespace kit {

// How much of its velocity a fling keeps per second.
inline constexpr double kScrollDrag = 0.135;

// Slows down by a drag factor: the velocity is multiplied by `drag` each second.
class FrictionSimulation : public Simulation {
public:
    FrictionSimulation(double drag, double position, double velocity, Tolerance tolerance = {});
    double x(double time) const override;
    double dx(double time) const override;
    bool isDone(double time) const override;
    // Where the motion comes to rest.
    double finalX() const;
    // When it passes `position`; infinity when it never does.
    double timeAtX(double position) const;

private:
    double drag_;
    double logDrag_;
    double position_;
    double velocity_;
};

// A friction motion that stops dead at the edges of a range.
class ClampingScrollSimulation : public Simulation {
public:
    ClampingScrollSimulation(double position, double velocity, double min, double max, Tolerance tolerance = {});
    double x(double time) const override;
    double dx(double time) const override;
    bool isDone(double time) const override;

private:
    FrictionSimulation friction_;
    double min_;
    double max_;
};

// The spring scroll views use to settle and to come back from overscroll.
SpringDescription scrollSpring();

// Friction inside the range; past an edge (or starting past it) a spring takes the position back to that edge.
class BouncingScrollSimulation : public Simulation {
public:
    BouncingScrollSimulation(double position, double velocity, double leadingExtent, double trailingExtent,
                             SpringDescription spring, Tolerance tolerance = {});
    double x(double time) const override;
    double dx(double time) const override;
    bool isDone(double time) const override;

private:
    const Simulation& at(double time) const;
    double offset(double time) const { return time >= switchTime_ ? switchTime_ : 0; }

    std::unique_ptr<Simulation> first_{};
    std::unique_ptr<Simulation> second_{};
    double switchTime_ = 0;
};

} // namespace kit
