#pragma once

#include <memory>

namespace kit {

// How close to its end, in distance and in speed, a motion counts as come to rest.
struct Tolerance {
    double distance = 1e-3;
    double time = 1e-3;
    double velocity = 1e-3;
};

// A motion in time (seconds): position, velocity, and when it has come to rest.
class Simulation {
public:
    explicit Simulation(Tolerance tolerance = {})
        : tolerance(tolerance) {}
    virtual ~Simulation() = default;
    virtual double x(double seconds) const = 0;
    virtual double dx(double seconds) const = 0;
    virtual bool isDone(double seconds) const = 0;
    Tolerance tolerance{};
};

struct SpringDescription {
    double mass = 1;
    double stiffness = 100;
    double damping = 10;

    // The damping that gives `ratio` times the critical damping (1: critically damped).
    static SpringDescription withDampingRatio(double mass, double stiffness, double ratio = 1.0);
};

// A damped spring pulling from `start` (moving at `velocity`) towards `end`; it is done once within the
// tolerance's distance of the end and moving slower than its velocity.
class SpringSimulation final : public Simulation {
public:
    SpringSimulation(SpringDescription spring, double start, double end, double velocity, Tolerance tolerance = {});
    double x(double seconds) const override;
    double dx(double seconds) const override;
    bool isDone(double seconds) const override;

private:
    enum class Kind { critical, over, under };
    double end_;
    Kind kind_ = Kind::critical;
    // Critical: (c1 + c2 t) e^(r t); over: c1 e^(r1 t) + c2 e^(r2 t); under: e^(r t)(c1 cos wt + c2 sin wt).
    double r1_ = 0, r2_ = 0, w_ = 0, c1_ = 0, c2_ = 0;
};

using SimulationRef = std::shared_ptr<const Simulation>;

} // namespace kit
