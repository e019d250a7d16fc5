#pragma once

#include "kit/scroll/ScrollPhysics.h"

namespace kit {

// How much of its velocity a fling keeps per second.
inline constexpr double kScrollDrag = 0.135;

// A motion over time (seconds): position, velocity, and when it has come to rest.
class Simulation {
public:
    explicit Simulation(Tolerance tolerance = {})
        : tolerance(tolerance) {}
    virtual ~Simulation() = default;
    virtual double x(double time) const = 0;
    virtual double dx(double time) const = 0;
    virtual bool isDone(double time) const = 0;
    Tolerance tolerance{};
};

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

struct SpringDescription {
    double mass = 1;
    double stiffness = 100;
    double damping = 20;
    static SpringDescription withDampingRatio(double mass, double stiffness, double ratio = 1);
};

// A damped spring from `start` towards `end`, starting with `velocity`.
class SpringSimulation : public Simulation {
public:
    SpringSimulation(SpringDescription spring, double start, double end, double velocity, Tolerance tolerance = {});
    double x(double time) const override;
    double dx(double time) const override;
    bool isDone(double time) const override;

private:
    double end_;
    // The solution of the damped oscillator for the offset from `end_`.
    enum class Kind { critical, over, under } kind_;
    double r1_ = 0;
    double r2_ = 0;
    double c1_ = 0;
    double c2_ = 0;
    double w_ = 0;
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
