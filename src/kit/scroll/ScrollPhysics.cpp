/*
 * Decides how a scroll offset answers drags, edges and flings through a chain of const objects, in
 * which a kind overrides what concerns it and the base class forwards other questions to its
 * parent. Where the chain ends the base supplies defaults: drags pass unchanged, no move is
 * refused and no motion follows. Callers hand in a snapshot of the metrics and get back a number,
 * a yes or no, or a simulation to run, so nothing here moves the position itself. The outermost
 * kind is asked first, which makes the order of the chain matter.
 */
#include "kit/scroll/ScrollPhysics.h"

#include "kit/gestures/Recognizers.h"
#include "kit/scroll/Simulation.h"

#include <algorithm>
#include <cmath>

namespace kit {

Axis axisDirectionToAxis(AxisDirection d) {
    return (d == AxisDirection::up || d == AxisDirection::down) ? Axis::vertical : Axis::horizontal;
}

AxisDirection flipAxisDirection(AxisDirection d) {
    switch (d) {
    case AxisDirection::up:
        return AxisDirection::down;
    case AxisDirection::down:
        return AxisDirection::up;
    case AxisDirection::left:
        return AxisDirection::right;
    case AxisDirection::right:
        return AxisDirection::left;
    }
    // Reached only for a value outside the four enumerators, which comes back unchanged.
    return d;
}

bool axisDirectionIsReversed(AxisDirection d) {
    return d == AxisDirection::up || d == AxisDirection::left;
}

// The text direction counts only on the horizontal axis, and the flip comes last, so a reversed
// horizontal view in right-to-left text goes from left back to right.
AxisDirection axisDirectionOf(Axis axis, bool reverse, TextDirection text) {
    AxisDirection d = AxisDirection::down;
    if (axis == Axis::horizontal) d = text == TextDirection::rtl ? AxisDirection::left : AxisDirection::right;
    return reverse ? flipAxisDirection(d) : d;
}

double ScrollMetrics::extentBefore() const {
    return std::max(pixels - minScrollExtent, 0.0);
}

// Takes away the part of the viewport that shows space beyond either edge: with a viewport of 400,
// a minimum of 0 and an offset of -50, 350 remains. The viewport must not be negative, since
// std::clamp needs ordered bounds.
double ScrollMetrics::extentInside() const {
    return viewportDimension - std::clamp(minScrollExtent - pixels, 0.0, viewportDimension) -
           std::clamp(pixels - maxScrollExtent, 0.0, viewportDimension);
}

double ScrollMetrics::extentAfter() const {
    return std::max(maxScrollExtent - pixels, 0.0);
}

// Rebuilds the chain from its far end, because the links are const and may be shared. For page
// over bouncing and an always-scrollable ancestor, the recursion first yields a new bouncing over
// the ancestor, then withParent puts a new page above that; the old links stay as they were.
ScrollPhysicsRef ScrollPhysics::applyTo(ScrollPhysicsRef ancestor) const {
    return withParent(parent_ ? parent_->applyTo(std::move(ancestor)) : std::move(ancestor));
}

ScrollPhysicsRef ScrollPhysics::make(ScrollPhysicsKind kind, ScrollPhysicsRef parent) {
    switch (kind) {
    case ScrollPhysicsKind::clamping:
        return std::make_shared<const ClampingScrollPhysics>(std::move(parent));
    case ScrollPhysicsKind::bouncing:
        return std::make_shared<const BouncingScrollPhysics>(std::move(parent));
    case ScrollPhysicsKind::never:
        return std::make_shared<const NeverScrollableScrollPhysics>(std::move(parent));
    case ScrollPhysicsKind::always:
        return std::make_shared<const AlwaysScrollableScrollPhysics>(std::move(parent));
    case ScrollPhysicsKind::page:
        return std::make_shared<const PageScrollPhysics>(std::move(parent));
    case ScrollPhysicsKind::fixedExtent:
        return std::make_shared<const FixedExtentScrollPhysics>(std::move(parent));
    }
    // Only a value outside the enumerators gets here; the ScrollPosition constructor replaces such
    // a null reference with clamping physics.
    return {};
}

bool ScrollPhysics::has(ScrollPhysicsKind k) const {
    return kind() == k || (parent_ && parent_->has(k));
}

double ScrollPhysics::applyPhysicsToUserOffset(const ScrollMetrics& position, double offset) const {
    return parent_ ? parent_->applyPhysicsToUserOffset(position, offset) : offset;
}

// Without a kind in the chain that overrides this, content that fits (equal extents) and rests at
// 0 refuses drags, while a nonzero offset still accepts them so that the user can move it back.
bool ScrollPhysics::shouldAcceptUserOffset(const ScrollMetrics& position) const {
    if (parent_) return parent_->shouldAcceptUserOffset(position);
    return position.pixels != 0 || position.minScrollExtent != position.maxScrollExtent;
}

double ScrollPhysics::applyBoundaryConditions(const ScrollMetrics& position, double value) const {
    return parent_ ? parent_->applyBoundaryConditions(position, value) : 0;
}

std::unique_ptr<Simulation> ScrollPhysics::createBallisticSimulation(const ScrollMetrics& position,
                                                                     double velocity) const {
    return parent_ ? parent_->createBallisticSimulation(position, velocity) : nullptr;
}

// Not forwarded to the parent, unlike the other defaults, so only the outermost kind decides.
bool ScrollPhysics::allowImplicitScrolling() const {
    return true;
}

double ScrollPhysics::minFlingDistance() const {
    return parent_ ? parent_->minFlingDistance() : kTouchSlop;
}

double ScrollPhysics::minFlingVelocity() const {
    return parent_ ? parent_->minFlingVelocity() : 50;
}

double ScrollPhysics::maxFlingVelocity() const {
    return parent_ ? parent_->maxFlingVelocity() : 8000;
}

// ---- clamping ----

double ClampingScrollPhysics::applyBoundaryConditions(const ScrollMetrics& p, double value) const {
    // The first two cases refuse the whole move because the offset is already at or past the edge
    // and would go further out: at 110 with a maximum of 100, a move to 120 returns 10 and the
    // offset stays at 110. Moves back inwards match no case and pass in full.
    if (value < p.pixels && p.pixels <= p.minScrollExtent) return value - p.pixels;
    if (p.maxScrollExtent <= p.pixels && p.pixels < value) return value - p.pixels;
    // These two cases cross an edge from inside and refuse only the excess: from 90 with a maximum
    // of 100, a move to 120 returns 20, so the offset lands on 100.
    if (value < p.minScrollExtent && p.minScrollExtent < p.pixels) return value - p.minScrollExtent;
    if (p.pixels < p.maxScrollExtent && p.maxScrollExtent < value) return value - p.maxScrollExtent;
    return 0;
}

std::unique_ptr<Simulation> ClampingScrollPhysics::createBallisticSimulation(const ScrollMetrics& p,
                                                                             double velocity) const {
    const Tolerance tol = tolerance();
    // An offset can be outside although moves are clamped, for instance when the extents shrink
    // during a drag, so a spring takes it back to the edge it passed.
    if (p.outOfRange()) {
        const double edge = p.pixels > p.maxScrollExtent ? p.maxScrollExtent : p.minScrollExtent;
        return std::make_unique<SpringSimulation>(scrollSpring(), p.pixels, edge, std::min(0.0, velocity), tol);
    }
    // minFlingVelocity() goes through the chain, so a bouncing parent raises this threshold from
    // 50 to 100.
    if (std::abs(velocity) < tol.velocity || std::abs(velocity) < minFlingVelocity()) return nullptr;
    // At an edge a fling outwards has nowhere to go; returning null lets the position go idle at
    // once.
    if (velocity > 0 && p.pixels >= p.maxScrollExtent) return nullptr;
    if (velocity < 0 && p.pixels <= p.minScrollExtent) return nullptr;
    return std::make_unique<ClampingScrollSimulation>(p.pixels, velocity, p.minScrollExtent, p.maxScrollExtent, tol);
}

ScrollPhysicsRef ClampingScrollPhysics::withParent(ScrollPhysicsRef parent) const {
    return std::make_shared<const ClampingScrollPhysics>(std::move(parent));
}

// ---- bouncing ----

double BouncingScrollPhysics::applyPhysicsToUserOffset(const ScrollMetrics& p, double offset) const {
    // Inside the extents, or exactly on an edge, the content follows the drag one to one.
    if (!p.outOfRange()) return offset;
    const double overscrollPast =
        std::max(p.minScrollExtent - p.pixels, 0.0) + std::max(p.pixels - p.maxScrollExtent, 0.0);
    const double overscrollPastStart = std::max(p.minScrollExtent - p.pixels, 0.0);
    const double overscrollPastEnd = std::max(p.pixels - p.maxScrollExtent, 0.0);
    // Moving further out meets growing resistance; moving back in does not.
    const bool easing = (overscrollPastStart > 0 && offset > 0) || (overscrollPastEnd > 0 && offset < 0);
    if (easing) return offset;
    // An empty viewport counts as fully overscrolled, which avoids a division by zero and makes
    // the friction 0.
    const double fraction = p.viewportDimension > 0 ? std::min(overscrollPast / p.viewportDimension, 1.0) : 1.0;
    // With 100 of overscroll in a viewport of 400 the fraction is 0.25 and the friction 0.52 *
    // 0.5625 = 0.2925, so a drag of 10 moves about 2.9. At a whole viewport of overscroll the drag
    // has no effect.
    const double friction = 0.52 * std::pow(1 - fraction, 2);
    return offset * friction;
}

// Refuses nothing and does not ask the parent, so clamping placed below bouncing cannot stop the
// overscroll.
double BouncingScrollPhysics::applyBoundaryConditions(const ScrollMetrics&, double) const {
    return 0;
}

std::unique_ptr<Simulation> BouncingScrollPhysics::createBallisticSimulation(const ScrollMetrics& p,
                                                                             double velocity) const {
    const Tolerance tol = tolerance();
    // Out of range, even a release at zero velocity needs a simulation, or the content would stay
    // past its edge.
    if (std::abs(velocity) < tol.velocity && !p.outOfRange()) return nullptr;
    return std::make_unique<BouncingScrollSimulation>(p.pixels, velocity, p.minScrollExtent, p.maxScrollExtent,
                                                      scrollSpring(), tol);
}

// Twice the base default. The simulation above does not read it, but page and fixed-extent physics
// over bouncing get it through the chain as their snapping threshold.
double BouncingScrollPhysics::minFlingVelocity() const {
    return 50 * 2;
}

ScrollPhysicsRef BouncingScrollPhysics::withParent(ScrollPhysicsRef parent) const {
    return std::make_shared<const BouncingScrollPhysics>(std::move(parent));
}

// ---- never, always ----

bool NeverScrollableScrollPhysics::shouldAcceptUserOffset(const ScrollMetrics&) const {
    return false;
}

bool NeverScrollableScrollPhysics::allowImplicitScrolling() const {
    return false;
}

ScrollPhysicsRef NeverScrollableScrollPhysics::withParent(ScrollPhysicsRef parent) const {
    return std::make_shared<const NeverScrollableScrollPhysics>(std::move(parent));
}

bool AlwaysScrollableScrollPhysics::shouldAcceptUserOffset(const ScrollMetrics&) const {
    return true;
}

ScrollPhysicsRef AlwaysScrollableScrollPhysics::withParent(ScrollPhysicsRef parent) const {
    return std::make_shared<const AlwaysScrollableScrollPhysics>(std::move(parent));
}

// ---- snapping ----

namespace {

// A spring to `target` (kept in range); null when the position is there already.
std::unique_ptr<Simulation> snapTo(const ScrollPhysics& physics, const ScrollMetrics& p, double velocity,
                                   double target) {
    const Tolerance tol = physics.tolerance();
    // The last boundary may lie past the end: with pages of 400 and a maximum of 1000, a target of
    // 1200 becomes 1000.
    target = std::clamp(target, p.minScrollExtent, p.maxScrollExtent);
    // Returning null here ends the snapping, since a spring that has already arrived would only
    // start another motion.
    if (std::abs(target - p.pixels) < tol.distance) return nullptr;
    return std::make_unique<SpringSimulation>(scrollSpring(), p.pixels, target, velocity, tol);
}

} // namespace

std::unique_ptr<Simulation> PageScrollPhysics::createBallisticSimulation(const ScrollMetrics& p,
                                                                         double velocity) const {
    // Includes resting exactly on an edge. Here the parent decides, so a bouncing parent can
    // spring the content back; with no parent the position stays.
    const bool pastEdge =
        (velocity <= 0 && p.pixels <= p.minScrollExtent) || (velocity >= 0 && p.pixels >= p.maxScrollExtent);
    if (pastEdge) return ScrollPhysics::createBallisticSimulation(p, velocity);
    const double unit = p.viewportDimension * p.viewportFraction;
    // Before layout the viewport is 0, and the division below needs a positive unit.
    if (unit <= 0) return nullptr;
    double page = p.pixels / unit;
    // A fling shifts the page by half before rounding, so it turns the page even after a short
    // drag. With pages of 400, offset 440 is page 1.1: a slow release rounds to 1 and returns to
    // 400, while a forward fling gives 1.6 and goes to 800.
    if (velocity < -tolerance().velocity && std::abs(velocity) >= minFlingVelocity())
        page -= 0.5;
    else if (velocity > tolerance().velocity && std::abs(velocity) >= minFlingVelocity())
        page += 0.5;
    return snapTo(*this, p, velocity, std::round(page) * unit);
}

ScrollPhysicsRef PageScrollPhysics::withParent(ScrollPhysicsRef parent) const {
    return std::make_shared<const PageScrollPhysics>(std::move(parent));
}

std::unique_ptr<Simulation> FixedExtentScrollPhysics::createBallisticSimulation(const ScrollMetrics& p,
                                                                                double velocity) const {
    // Returning from overscroll is left to the parent, as is scrolling without a usable item
    // extent below.
    if (p.outOfRange()) return ScrollPhysics::createBallisticSimulation(p, velocity);
    // This physics' own extent wins over the one in the metrics.
    const double unit = itemExtent_.value_or(p.itemExtent.value_or(0));
    if (unit <= 0) return ScrollPhysics::createBallisticSimulation(p, velocity);
    // Where a free fling would stop, rounded to the nearest item.
    double end = p.pixels;
    // Below the fling threshold the nearest item to the current offset is taken: with items of 50,
    // offset 120 is 2.4 items and settles at 100. If a fling would run out at 180, that is 3.6
    // items and the target is 200.
    if (std::abs(velocity) >= minFlingVelocity()) end = FrictionSimulation(kScrollDrag, p.pixels, velocity).finalX();
    return snapTo(*this, p, velocity, std::round(end / unit) * unit);
}

// Carries the item extent along, or applyTo would lose it when it rebuilds the chain.
ScrollPhysicsRef FixedExtentScrollPhysics::withParent(ScrollPhysicsRef parent) const {
    return std::make_shared<const FixedExtentScrollPhysics>(std::move(parent), itemExtent_);
}

} // namespace kit
