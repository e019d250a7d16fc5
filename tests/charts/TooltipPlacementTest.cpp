/*
 * Checks where a tooltip bubble and its nose go, against coordinates worked out by hand. Two table
 * tests call the placement and nose-path functions directly, so no chart or painter is involved.
 * The third renders through a real canvas, because the bubble's width depends on measured text,
 * and reads the placement that renderTooltip leaves in the painter.
 */
#include "charts/chart/user_interaction/TooltipPainter.h"
#include "kit/painting/Canvas.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace charts;

namespace {

TEST(TooltipPlacement, besideEachEdge) {
    const kit::Rect boundary = kit::Rect::fromLTWH(0, 0, 400, 300);
    const kit::Size size{60, 30};
    // The bubble is expected 5 px from the tip, and the tip itself tipGap from the anchor. isTop
    // means the bubble stands above the anchor; left and right tell whether the nose leaves from
    // that side of the bubble instead of its middle.
    struct Case {
        const char* name;
        kit::Offset anchor;
        double tipGap;
        kit::Rect bubble;
        kit::Offset tip;
        bool isTop, left, right;
    };
    // In the first case the left edge is 200 - 60 / 2 = 170 and the top 150 - 5 - 30 = 115. A gap
    // of 5 moves tip and bubble up to 145 and 110. At x = 10 centring would give -20, so the
    // bubble is pushed in to 5; at x = 395 it stops at 400 - 5 - 60 = 335. With the anchor at y =
    // 40 the top would be just 5, which is not enough room, so the bubble goes below, to 45. An
    // anchor above the boundary has its tip moved to y = 0.
    const Case cases[] = {
        {"centred above", {200, 150}, 0, kit::Rect::fromLTWH(170, 115, 60, 30), {200, 150}, true, false, false},
        {"gap above", {200, 150}, 5, kit::Rect::fromLTWH(170, 110, 60, 30), {200, 145}, true, false, false},
        {"left edge band", {10, 150}, 0, kit::Rect::fromLTWH(5, 115, 60, 30), {10, 150}, true, true, false},
        {"right edge band", {395, 150}, 0, kit::Rect::fromLTWH(335, 115, 60, 30), {395, 150}, true, false, true},
        {"band ends before 20", {20, 150}, 0, kit::Rect::fromLTWH(5, 115, 60, 30), {20, 150}, true, false, false},
        {"no room above", {200, 40}, 0, kit::Rect::fromLTWH(170, 45, 60, 30), {200, 40}, false, false, false},
        {"above the boundary", {200, -10}, 0, kit::Rect::fromLTWH(170, 5, 60, 30), {200, 0}, false, false, false},
        {"left band, no room above", {0, 20}, 0, kit::Rect::fromLTWH(5, 25, 60, 30), {0, 20}, false, true, false},
        {"right band, no room above",
         {400, 20},
         0,
         kit::Rect::fromLTWH(335, 25, 60, 30),
         {400, 20},
         false,
         false,
         true},
        {"right band ends 5 past", {405, 20}, 0, kit::Rect::fromLTWH(335, 25, 60, 30), {405, 20}, false, false, false},
        {"band reaches 20 below", {10, 319}, 0, kit::Rect::fromLTWH(5, 284, 60, 30), {10, 319}, true, true, false},
        {"and no further", {10, 320}, 0, kit::Rect::fromLTWH(5, 285, 60, 30), {10, 320}, true, false, false},
    };
    for (const Case& c : cases) {
        const TooltipPlacement p = calculateTooltipPlacement(c.anchor, size, c.tipGap, boundary);
        EXPECT_EQ(p.bubble, c.bubble) << c.name << ": " << p.bubble.left << "," << p.bubble.top;
        EXPECT_EQ(p.tip, c.tip) << c.name;
        EXPECT_EQ(p.isTop, c.isTop) << c.name;
        EXPECT_EQ(p.noseAtLeft, c.left) << c.name;
        EXPECT_EQ(p.noseAtRight, c.right) << c.name;
    }
}

TEST(TooltipPlacement, noseShapes) {
    // A middle nose has a base 15 wide under (or over) the anchor; a side nose runs from the bubble's lower (or
    // upper) edge, 20 in from its side, to the tip and back to the bubble's vertical middle.
    const kit::Rect d = kit::Rect::fromLTWH(100, 100, 60, 30);
    struct Case {
        const char* name;
        kit::Offset tip;
        bool isTop, left, right;
        kit::Rect bounds;
    };
    // For the middle nose the base is 130 - 7.5 to 130 + 7.5, between the bubble's bottom at 130
    // and the tip at 135. For the right edge it starts at 160 - 20 = 140 and ends at the bubble's
    // vertical middle, 100 + 15 = 115.
    const Case cases[] = {
        {"middle, above the anchor", {130, 135}, true, false, false, kit::Rect::fromLTRB(122.5, 130, 137.5, 135)},
        {"middle, below the anchor", {130, 95}, false, false, false, kit::Rect::fromLTRB(122.5, 95, 137.5, 100)},
        {"right edge, above", {170, 135}, true, false, true, kit::Rect::fromLTRB(140, 115, 170, 135)},
        {"right edge, below", {170, 95}, false, false, true, kit::Rect::fromLTRB(140, 95, 170, 115)},
        {"left edge, above", {90, 135}, true, true, false, kit::Rect::fromLTRB(90, 115, 120, 135)},
        {"left edge, below", {90, 95}, false, true, false, kit::Rect::fromLTRB(90, 95, 120, 115)},
    };
    for (const Case& c : cases) {
        // The placement is filled in by hand, so a mistake in calculateTooltipPlacement cannot
        // show up as a wrong nose.
        const TooltipPlacement p{
            .bubble = d, .tip = c.tip, .isTop = c.isTop, .noseAtLeft = c.left, .noseAtRight = c.right};
        // Only the path's bounding box is compared, not the order or shape of its parts.
        EXPECT_EQ(tooltipNosePath(p, d, c.tip.dx).getBounds(), c.bounds) << c.name;
    }
}

TEST(TooltipPlacement, narrowBodiesKeepAMinimumWidth) {
    TooltipPainter painter;
    painter.anchorX = 200;
    painter.anchorY = 150;
    painter.boundaryRect = kit::Rect::fromLTWH(0, 0, 400, 300);
    painter.text = QStringLiteral(".");
    // The canvas needs a painter that is active on some device; the pixels are never looked at.
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter qp(&image);
    kit::Canvas canvas(&qp);
    painter.renderTooltip(canvas, {kit::Color(0xBF000816), kit::Color(0xFFFFFFFF)}, 1);
    // The text is a single dot, narrower than the minimum, so the expected 25 comes from the
    // minimum alone; with a marker it grows to 37.
    EXPECT_DOUBLE_EQ(painter.placement.bubble.width(), 10 + 15);
    painter.withMarker = true;
    painter.renderTooltip(canvas, {kit::Color(0xBF000816), kit::Color(0xFFFFFFFF)}, 1);
    EXPECT_DOUBLE_EQ(painter.placement.bubble.width(), 10 + 10 + 17) << "a marker widens it";
    painter.text = QString();
    // Without this reset the width of 37 from the previous rendering would remain, and the check
    // below could not tell whether anything was drawn.
    painter.placement = {};
    painter.renderTooltip(canvas, {kit::Color(0xBF000816), kit::Color(0xFFFFFFFF)}, 1);
    EXPECT_EQ(painter.placement.bubble.width(), 0) << "empty texts draw nothing";
}

} // namespace
