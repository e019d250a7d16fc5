#pragma once

#include "kit/animation/Simulation.h"

#include "kit/painting/Geometry.h"

#include <memory>
#include <optional>

namespace kit {

class Simulation;

// The direction in which content moves as the scroll offset grows (down: the offset counts from the top).
enum class AxisDirection { up, right, down, left };
// Which way the user last moved the content: forward towards the start of the content, reverse towards its end.
enum class ScrollDirection { idle, forward, reverse };

Axis axisDirectionToAxis(AxisDirection direction);
AxisDirection flipAxisDirection(AxisDirection direction);
// True for up and left: offsets grow against the painting coordinates.
bool axisDirectionIsReversed(AxisDirection direction);
// The direction of a scroll view along `axis`, reversed or not, under a text direction for horizontal axes.
AxisDirection axisDirectionOf(Axis axis, bool reverse, TextDirection text = TextDirection::ltr);

// What scroll physics needs to know of a scroll position.
struct ScrollMetrics {
    double minScrollExtent = 0;
    double maxScrollExtent = 0;
    double pixels = 0;
    double viewportDimension = 0;
    AxisDirection axisDirection = AxisDirection::down;
    // The part of the viewport one page fills (page views).
    double viewportFraction = 1;
    // The extent of each item where all items are alike (fixed-extent snapping).
    std::optional<double> itemExtent{};

    Axis axis() const { return axisDirectionToAxis(axisDirection); }
    bool outOfRange() const { return pixels < minScrollExtent || pixels > maxScrollExtent; }
    bool atEdge() const { return pixels == minScrollExtent || pixels == maxScrollExtent; }
    double extentBefore() const;
    double extentInside() const;
    double extentAfter() const;
};

// How close values must be to count as equal when a simulation settles.
enum class ScrollPhysicsKind { clamping, bouncing, never, always, page, fixedExtent };

class ScrollPhysics;
using ScrollPhysicsRef = std::shared_ptr<const ScrollPhysics>;

// How a scroll position answers drags, flings and its edges. Physics chain: each kind decides what it is about
// and leaves the rest to its parent, so bouncing over always-scrollable both overscrolls and scrolls short content.
class ScrollPhysics {
public:
    explicit ScrollPhysics(ScrollPhysicsRef parent = {})
        : parent_(std::move(parent)) {}
    virtual ~ScrollPhysics() = default;

    virtual ScrollPhysicsKind kind() const = 0;
    const ScrollPhysicsRef& parent() const { return parent_; }
    // This physics with `ancestor` put at the end of its chain.
    ScrollPhysicsRef applyTo(ScrollPhysicsRef ancestor) const;
    // The physics of one kind over `parent`.
    static ScrollPhysicsRef make(ScrollPhysicsKind kind, ScrollPhysicsRef parent = {});
    // Whether this kind or one in its chain is `kind`.
    bool has(ScrollPhysicsKind kind) const;

    // The part of a user drag the position takes (resistance while overscrolled).
    virtual double applyPhysicsToUserOffset(const ScrollMetrics& position, double offset) const;
    // Whether drags move the position at all.
    virtual bool shouldAcceptUserOffset(const ScrollMetrics& position) const;
    // The part of a move to `value` that is refused (overscroll); zero lets it all through.
    virtual double applyBoundaryConditions(const ScrollMetrics& position, double value) const;
    // The motion after a drag ends or an edge is passed; null when the position stays.
    virtual std::unique_ptr<Simulation> createBallisticSimulation(const ScrollMetrics& position, double velocity) const;
    virtual bool allowImplicitScrolling() const;

    virtual double minFlingDistance() const;
    virtual double minFlingVelocity() const;
    virtual double maxFlingVelocity() const;
    Tolerance tolerance() const { return {}; }

protected:
    virtual ScrollPhysicsRef withParent(ScrollPhysicsRef parent) const = 0;

private:
    ScrollPhysicsRef parent_{};
};

// Stops at the edges, with no overscroll.
class ClampingScrollPhysics : public ScrollPhysics {
public:
    using ScrollPhysics::ScrollPhysics;
    ScrollPhysicsKind kind() const override { return ScrollPhysicsKind::clamping; }
    double applyBoundaryConditions(const ScrollMetrics& position, double value) const override;
    std::unique_ptr<Simulation> createBallisticSimulation(const ScrollMetrics& position,
                                                          double velocity) const override;

protected:
    ScrollPhysicsRef withParent(ScrollPhysicsRef parent) const override;
};

// Lets the content go past its edges with growing resistance and springs back.
class BouncingScrollPhysics : public ScrollPhysics {
public:
    using ScrollPhysics::ScrollPhysics;
    ScrollPhysicsKind kind() const override { return ScrollPhysicsKind::bouncing; }
    double applyPhysicsToUserOffset(const ScrollMetrics& position, double offset) const override;
    double applyBoundaryConditions(const ScrollMetrics& position, double value) const override;
    std::unique_ptr<Simulation> createBallisticSimulation(const ScrollMetrics& position,
                                                          double velocity) const override;
    double minFlingVelocity() const override;

protected:
    ScrollPhysicsRef withParent(ScrollPhysicsRef parent) const override;
};

// Does not answer the user; programmatic moves still work.
class NeverScrollableScrollPhysics : public ScrollPhysics {
public:
    using ScrollPhysics::ScrollPhysics;
    ScrollPhysicsKind kind() const override { return ScrollPhysicsKind::never; }
    bool shouldAcceptUserOffset(const ScrollMetrics& position) const override;
    bool allowImplicitScrolling() const override;

protected:
    ScrollPhysicsRef withParent(ScrollPhysicsRef parent) const override;
};

// Answers drags even when the content fits.
class AlwaysScrollableScrollPhysics : public ScrollPhysics {
public:
    using ScrollPhysics::ScrollPhysics;
    ScrollPhysicsKind kind() const override { return ScrollPhysicsKind::always; }
    bool shouldAcceptUserOffset(const ScrollMetrics& position) const override;

protected:
    ScrollPhysicsRef withParent(ScrollPhysicsRef parent) const override;
};

// Comes to rest on page boundaries (a page is the viewport times its viewport fraction).
class PageScrollPhysics : public ScrollPhysics {
public:
    using ScrollPhysics::ScrollPhysics;
    ScrollPhysicsKind kind() const override { return ScrollPhysicsKind::page; }
    std::unique_ptr<Simulation> createBallisticSimulation(const ScrollMetrics& position,
                                                          double velocity) const override;
    bool allowImplicitScrolling() const override { return false; }

protected:
    ScrollPhysicsRef withParent(ScrollPhysicsRef parent) const override;
};

// Comes to rest on item boundaries; the item extent is the position's (or this physics' own when given).
class FixedExtentScrollPhysics : public ScrollPhysics {
public:
    explicit FixedExtentScrollPhysics(ScrollPhysicsRef parent = {}, std::optional<double> itemExtent = {})
        : ScrollPhysics(std::move(parent))
        , itemExtent_(itemExtent) {}
    ScrollPhysicsKind kind() const override { return ScrollPhysicsKind::fixedExtent; }
    std::optional<double> itemExtent() const { return itemExtent_; }
    std::unique_ptr<Simulation> createBallisticSimulation(const ScrollMetrics& position,
                                                          double velocity) const override;

protected:
    ScrollPhysicsRef withParent(ScrollPhysicsRef parent) const override;

private:
    std::optional<double> itemExtent_{};
};

} // namespace kit
