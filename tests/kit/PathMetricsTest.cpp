/*
 * Checks how outlines are measured, cut and dashed, and that paint outside a repaint boundary's
 * box still shows. The measuring tests use paths whose lengths can be worked out by hand, and
 * judge dashPath and extractPath by measuring what they return. The repaint tests centre a 20 x 20
 * painter in a 200 x 200 offscreen host and read single pixels inside the box and up and left of
 * it.
 */
#include "kit/painting/PathMetrics.h"
#include "KitPrinters.h"
#include "kit/foundation/Listenable.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace kit;

namespace {

Path linePath(Offset a, Offset b) {
    Path p;
    p.moveTo(a.dx, a.dy);
    p.lineTo(b.dx, b.dy);
    return p;
}

// Adds up the contours one by one, so the jumps between dashes or separate pieces count for
// nothing.
double totalLength(const Path& p) {
    double sum = 0;
    for (const PathMetric& m : PathMetrics(p))
        sum += m.length();
    return sum;
}

TEST(PathMetrics, LengthsContoursAndTangents) {
    Path rect;
    rect.addRect(Rect::fromLTWH(0, 0, 100, 50));
    Path circle;
    circle.addOval(Rect::fromCircle({50, 50}, 40));
    Path two = linePath({0, 0}, {30, 40});
    two.addPath(linePath({100, 0}, {100, 10}));
    struct Case {
        const char* name;
        Path path;
        std::vector<double> lengths;
        std::vector<bool> closed;
    };
    const Case cases[] = {
        {"line", linePath({0, 0}, {30, 40}), {50}, {false}},
        {"rectangle", rect, {300}, {true}},
        {"two contours", two, {50, 10}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathMetrics metrics(c.path);
        // Stops the test on a mismatch, because the loop below uses the same index into the
        // expected vectors and would read past their end.
        ASSERT_EQ(metrics.size(), c.lengths.size());
        for (size_t i = 0; i < metrics.size(); ++i) {
            EXPECT_NEAR(metrics.contours()[i].length(), c.lengths[i], 1e-9);
            EXPECT_EQ(metrics.contours()[i].isClosed(), c.closed[i]);
            EXPECT_EQ(metrics.contours()[i].contourIndex(), int(i));
        }
    }
    EXPECT_NEAR(PathMetrics(circle).contours()[0].length(), 2 * std::numbers::pi * 40, 0.5);
    // Halfway along the rectangle's outline is its far corner, heading left.
    const PathMetrics rectMetrics(rect);
    const PathMetric& outline = rectMetrics.contours()[0];
    // The outline runs along the top first: 100 to the top right corner, then 50 down the side,
    // which puts 150 at 100,50.
    const auto t = outline.getTangentForOffset(150);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->position.dx, 100, 1e-9);
    EXPECT_NEAR(t->position.dy, 50, 1e-9);
    EXPECT_FALSE(outline.getTangentForOffset(301));
    // A piece around a corner keeps the corner.
    const Path piece = outline.extractPath(90, 120);
    // 10 along the top plus 20 down the right side. A straight cut from 90,0 to 100,20 would have
    // the same bounds but measure only about 22.4.
    EXPECT_NEAR(totalLength(piece), 30, 1e-9);
    EXPECT_EQ(piece.getBounds(), Rect::fromLTRB(90, 0, 100, 20));
    // A range that ends before it starts gives an empty path, not a reversed piece.
    EXPECT_TRUE(outline.extractPath(120, 90).getBounds().isEmpty());
}

TEST(PathMetrics, DashesFollowTheIntervals) {
    struct Case {
        const char* name;
        std::vector<double> intervals;
        double phase;
        size_t dashes;
        double drawn;
    };
    // One period is 15 on a line of 100. Phase 0 starts dashes at 0, 15 and so on to 90, seven of
    // 10. Phase 5 leaves 5 of the first dash, then six full ones starting at 10 to 85. Phase 12
    // leaves 3 of the gap, then six full dashes starting at 3 to 78 and one cut to 7 at 93.
    const Case cases[] = {
        {"10 on, 5 off", {10, 5}, 0, 7, 70},
        {"started halfway into a dash", {10, 5}, 5, 7, 65},
        {"started in a gap", {10, 5}, 12, 7, 67},
        {"no pattern draws the whole line", {}, 0, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Path dashed = dashPath(linePath({0, 0}, {100, 0}), c.intervals, c.phase);
        EXPECT_EQ(PathMetrics(dashed).size(), c.dashes);
        EXPECT_NEAR(totalLength(dashed), c.drawn, 1e-9);
    }
}

// Draws a red dot 30 up and left of its 20 x 20 box, and fills the box green.
class OverflowPainter : public CustomPainter {
public:
    using CustomPainter::CustomPainter;
    Color dot = Color(0xFFFF0000);
    void paint(Canvas& canvas, Size size) const override {
        canvas.drawRect(Rect::fromOffsetSize({}, size), Paint{.color = Color(0xFF00FF00)});
        canvas.drawCircle({-30, -30}, 8, Paint{.color = dot});
    }
    bool shouldRepaint(const CustomPainter&) const override { return true; }
};

TEST(RepaintBoundary, PainterDrawingOutsideItsBoxStaysVisible) {
    OffscreenHost host({200, 200});
    auto tick = std::make_shared<ChangeNotifier>();
    auto painter = std::make_shared<OverflowPainter>(tick);
    host.setRoot(make<Align>(
        {.child = make<RepaintBoundary>({.child = make<CustomPaint>({.size = {20, 20}, .painter = painter})})}));
    EXPECT_EQ(host.pixel(100, 100), QColor(0, 255, 0));
    EXPECT_EQ(host.pixel(60, 60), QColor(255, 0, 0));
    // A repaint of the boundary alone redraws the outside part too.
    painter->dot = Color(0xFF0000FF);
    // The colour was written straight into the painter, which tells nobody. Notifying tick, which
    // the painter was constructed with, asks for the repaint, and pump runs it before the pixel is
    // read.
    tick->notifyListeners();
    host.pump();
    EXPECT_EQ(host.pixel(60, 60), QColor(0, 0, 255));
}

// Fills its box green and draws a rounded box, filled or as a ring, 40 up and left of it.
class RoundedOverflowPainter : public CustomPainter {
public:
    explicit RoundedOverflowPainter(bool ring)
        : ring_(ring) {}
    void paint(Canvas& canvas, Size size) const override {
        canvas.drawRect(Rect::fromOffsetSize({}, size), Paint{.color = Color(0xFF00FF00)});
        const RRect outer = RRect::fromRectAndRadius(Rect::fromLTWH(-40, -40, 20, 20), Radius::circular(4));
        const Paint red{.color = Color(0xFFFF0000)};
        // The ring and the filled box go through different draw calls, so each must have its area
        // outside the box accounted for.
        if (ring_)
            canvas.drawDRRect(outer, RRect::fromRectAndRadius(Rect::fromLTWH(-36, -36, 12, 12), Radius::circular(1)),
                              red);
        else
            canvas.drawRRect(outer, red);
    }
    bool shouldRepaint(const CustomPainter&) const override { return false; }

private:
    bool ring_;
};

TEST(RepaintBoundary, RoundedBoxesOutsideItsBoxStayVisible) {
    for (const bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring" : "filled");
        OffscreenHost host({200, 200});
        host.setRoot(
            make<Align>({.child = make<RepaintBoundary>(
                             {.child = make<CustomPaint>(
                                  {.size = {20, 20}, .painter = std::make_shared<RoundedOverflowPainter>(ring)})})}));
        // The box sits at 90..110; the rounded one at 50..70, its ring 4 wide.
        EXPECT_EQ(host.pixel(100, 100), QColor(0, 255, 0));
        EXPECT_EQ(host.pixel(52, 60), QColor(255, 0, 0));
        // The ring's hole spans 54..66, so 52,60 above lies in its left band while 60,60 is red
        // only when the box is filled.
        EXPECT_EQ(host.pixel(60, 60) == QColor(255, 0, 0), !ring);
    }
}

} // namespace
