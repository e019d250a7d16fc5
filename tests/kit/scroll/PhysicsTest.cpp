/*
 * Checks the scroll physics on plain numbers, with no widgets or frames. A test describes a
 * position with metrics(), asks a physics object for the motion that follows a release, and lets
 * settle() step that motion until it rests. Other tests call the boundary, drag and chaining rules
 * directly. A null simulation is a valid answer and means that the position is already at rest, so
 * it has to be ruled out before settle() is used.
 */
#include "kit/scroll/ScrollPhysics.h"
#include "kit/scroll/Simulation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;

namespace {

// By default the content can scroll from 0 to 1000 in a viewport of 300, which also makes a page
// 300 long.
ScrollMetrics metrics(double pixels, double max = 1000, double viewport = 300) {
    return {.minScrollExtent = 0, .maxScrollExtent = max, .pixels = pixels, .viewportDimension = viewport};
}

// Runs a simulation to rest and gives where it stopped; also the furthest point it passed.
struct Settled {
    double end = 0;
    double furthest = 0;
    double nearest = 0;
};
// Samples 120 times per simulated second. The position is recorded before isDone is asked, so
// `end` includes the final sample. A motion that never finishes is cut off at 20 seconds and gives
// its position there instead of hanging the test.
Settled settle(const Simulation& s) {
    Settled r{s.x(0), s.x(0), s.x(0)};
    for (double t = 0; t < 20; t += 1.0 / 120) {
        const double x = s.x(t);
        r.furthest = std::max(r.furthest, x);
        r.nearest = std::min(r.nearest, x);
        r.end = x;
        if (s.isDone(t)) break;
    }
    return r;
}

TEST(ScrollPhysics, BallisticEndPositions) {
    struct Case {
        const char* name;
        ScrollPhysicsKind kind;
        double pixels;
        double velocity;
        double end;
    };
    // Speed that decays as v * kScrollDrag^t covers -v / ln(kScrollDrag) in total. The logarithm
    // of a drag between 0 and 1 is negative, hence the minus sign.
    const double glide = -1 / std::log(kScrollDrag); // distance per unit of velocity
    // The page cases count in pages of 300. A fling from 310, on page 1, goes to 600 and one back
    // from 590 goes to 300, whichever page is nearer. Without speed the nearest page wins: 460 /
    // 300 = 1.53 rounds to page 2 at 600, and 420 / 300 = 1.4 to page 1 at 300.
    const Case cases[] = {
        {"clamping fling glides with friction", ScrollPhysicsKind::clamping, 100, 1000, 100 + 1000 * glide},
        {"clamping fling stops at the end", ScrollPhysicsKind::clamping, 900, 2000, 1000},
        {"clamping fling back stops at the start", ScrollPhysicsKind::clamping, 100, -2000, 0},
        {"clamping overscroll springs back", ScrollPhysicsKind::clamping, -50, 0, 0},
        {"bouncing past the end comes back", ScrollPhysicsKind::bouncing, 900, 3000, 1000},
        {"bouncing overscroll at the start springs back", ScrollPhysicsKind::bouncing, -80, 0, 0},
        {"page fling forward takes the next page", ScrollPhysicsKind::page, 310, 400, 600},
        {"page fling back takes the page before", ScrollPhysicsKind::page, 590, -400, 300},
        {"page release snaps to the nearest page", ScrollPhysicsKind::page, 460, 0, 600},
        {"page slow release stays on the page", ScrollPhysicsKind::page, 420, 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each kind gets clamping physics as its parent, so that questions it does not answer
        // itself have somewhere to go.
        auto physics = ScrollPhysics::make(c.kind)->applyTo(ScrollPhysics::make(ScrollPhysicsKind::clamping));
        auto sim = physics->createBallisticSimulation(metrics(c.pixels), c.velocity);
        ASSERT_NE(sim, nullptr);
        EXPECT_NEAR(settle(*sim).end, c.end, 0.5);
    }
}

TEST(ScrollPhysics, BouncingOvershootsThenReturns) {
    BouncingScrollPhysics physics;
    // Only 100 is left before the end, so this speed carries the motion beyond 1000 and the spring
    // has to bring it back.
    auto sim = physics.createBallisticSimulation(metrics(900), 3000);
    const Settled r = settle(*sim);
    EXPECT_GT(r.furthest, 1000);
    EXPECT_NEAR(r.end, 1000, 0.5);
}

TEST(ScrollPhysics, RestingPositionsNeedNoMotion) {
    // Null is expected within range without speed, and also at the very end when the speed points
    // outwards, since neither leaves anywhere to go.
    EXPECT_EQ(ClampingScrollPhysics().createBallisticSimulation(metrics(500), 0), nullptr);
    EXPECT_EQ(ClampingScrollPhysics().createBallisticSimulation(metrics(1000), 500), nullptr);
    EXPECT_EQ(BouncingScrollPhysics().createBallisticSimulation(metrics(500), 0), nullptr);
    // 600 is exactly page 2, so there is nothing to snap to.
    EXPECT_EQ(PageScrollPhysics()
                  .applyTo(std::make_shared<ClampingScrollPhysics>())
                  ->createBallisticSimulation(metrics(600), 0),
              nullptr);
}

TEST(ScrollPhysics, FixedExtentSnapsToItems) {
    // With items of 40, 130 / 40 = 3.25 rounds to item 3, which starts at 120.
    FixedExtentScrollPhysics physics({}, 40.0);
    auto sim = physics.createBallisticSimulation(metrics(130), 0);
    ASSERT_NE(sim, nullptr);
    EXPECT_NEAR(settle(*sim).end, 120, 0.5);
}

TEST(ScrollPhysics, BoundaryConditionsAndUserOffsets) {
    ClampingScrollPhysics clamping;
    // The result is the part of the move that is refused, with its sign: 1010 is 10 past the end,
    // -5 is 5 before the start, and a target within range gives 0. Bouncing physics refuses
    // nothing, even 100 past the end.
    EXPECT_EQ(clamping.applyBoundaryConditions(metrics(990), 1010), 10);
    EXPECT_EQ(clamping.applyBoundaryConditions(metrics(10), -5), -5);
    EXPECT_EQ(clamping.applyBoundaryConditions(metrics(500), 600), 0);
    EXPECT_EQ(BouncingScrollPhysics().applyBoundaryConditions(metrics(990), 1100), 0);
    // Overscrolled further, a drag meets resistance; back towards the content it does not.
    BouncingScrollPhysics bouncing;
    // The offset has the sign of the scroll position here. From -30, -10 leads further out and is
    // cut down, while +10 leads back and passes unchanged.
    EXPECT_LT(std::abs(bouncing.applyPhysicsToUserOffset(metrics(-30), -10)), 10);
    EXPECT_EQ(bouncing.applyPhysicsToUserOffset(metrics(-30), 10), 10);
    // Short content: only always-scrollable answers drags; never-scrollable answers none.
    const ScrollMetrics fits = metrics(0, 0);
    // A maximum extent of 0 means the content fits. The never-scrollable check below uses metrics
    // with room to move, so the refusal comes from the physics and not from a lack of content.
    EXPECT_FALSE(ClampingScrollPhysics().shouldAcceptUserOffset(fits));
    EXPECT_TRUE(AlwaysScrollableScrollPhysics().shouldAcceptUserOffset(fits));
    EXPECT_FALSE(NeverScrollableScrollPhysics().shouldAcceptUserOffset(metrics(10)));
}

TEST(ScrollPhysics, ChainsKeepTheirKinds) {
    auto chain = ScrollPhysics::make(ScrollPhysicsKind::bouncing, ScrollPhysics::make(ScrollPhysicsKind::always));
    // applyTo adds the new physics at the far end of the chain, behind the existing parents, and
    // returns a new chain. The last check confirms that the original was not changed.
    auto applied = chain->applyTo(ScrollPhysics::make(ScrollPhysicsKind::clamping));
    EXPECT_EQ(applied->kind(), ScrollPhysicsKind::bouncing);
    EXPECT_EQ(applied->parent()->kind(), ScrollPhysicsKind::always);
    EXPECT_EQ(applied->parent()->parent()->kind(), ScrollPhysicsKind::clamping);
    EXPECT_TRUE(applied->has(ScrollPhysicsKind::always));
    EXPECT_FALSE(chain->has(ScrollPhysicsKind::clamping));
}

} // namespace
