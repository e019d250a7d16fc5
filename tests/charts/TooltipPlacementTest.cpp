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
    struct Case {
        const char* name;
        kit::Offset anchor;
        double tipGap;
        kit::Rect bubble;
        kit::Offset tip;
        bool isTop, left, right;
    };
    const Case cases[] = {
        {"centred above", {200, 150}, 0, kit::Rect::fromLTWH(170, 115, 60, 30), {200, 150}, true, false, false},
        {"gap above", {200, 150}, 5, kit::Rect::fromLTWH(170, 110, 60, 30), {200, 145}, true, false, false},
        {"left edge band", {10, 150}, 0, kit::Rect::fromLTWH(5, 115, 60, 30), {10, 150}, true, true, false},
        {"right edge band", {395, 150}, 0, kit::Rect::fromLTWH(335, 115, 60, 30), {395, 150}, true, false, true},
        {"band ends before 20", {20, 150}, 0, kit::Rect::fromLTWH(5, 115, 60, 30), {20, 150}, true, false, false},
        {"no room above", {200, 40}, 0, kit::Rect::fromLTWH(170, 45, 60, 30), {200, 40}, false, false, false},
        {"above the boundary", {200, -10}, 0, kit::Rect::fromLTWH(170, 5, 60, 30), {200, 0}, false, false, false},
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
    const kit::Rect d = kit::Rect::fromLTWH(100, 100, 60, 30);
    // A middle nose has a base 15 wide under the anchor; a side nose runs 20 in from the bubble's side.
    TooltipPlacement middle{.bubble = d, .tip = {130, 135}, .isTop = true};
    const kit::Rect m = tooltipNosePath(middle, d, 130).getBounds();
    EXPECT_DOUBLE_EQ(m.left, 122.5);
    EXPECT_DOUBLE_EQ(m.right, 137.5);
    EXPECT_DOUBLE_EQ(m.bottom, 135);
    TooltipPlacement right{.bubble = d, .tip = {170, 135}, .isTop = true, .noseAtRight = true};
    const kit::Rect r = tooltipNosePath(right, d, 170).getBounds();
    EXPECT_DOUBLE_EQ(r.left, 140);
    EXPECT_DOUBLE_EQ(r.top, 115);
    EXPECT_DOUBLE_EQ(r.right, 170);
}

TEST(TooltipPlacement, narrowBodiesKeepAMinimumWidth) {
    TooltipPainter painter;
    painter.anchorX = 200;
    painter.anchorY = 150;
    painter.boundaryRect = kit::Rect::fromLTWH(0, 0, 400, 300);
    painter.text = QStringLiteral(".");
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter qp(&image);
    kit::Canvas canvas(&qp);
    painter.renderTooltip(canvas, {kit::Color(0xBF000816), kit::Color(0xFFFFFFFF)}, 1);
    EXPECT_DOUBLE_EQ(painter.placement.bubble.width(), 10 + 15);
    painter.withMarker = true;
    painter.renderTooltip(canvas, {kit::Color(0xBF000816), kit::Color(0xFFFFFFFF)}, 1);
    EXPECT_DOUBLE_EQ(painter.placement.bubble.width(), 10 + 10 + 17) << "a marker widens it";
    painter.text = QString();
    painter.placement = {};
    painter.renderTooltip(canvas, {kit::Color(0xBF000816), kit::Color(0xFFFFFFFF)}, 1);
    EXPECT_EQ(painter.placement.bubble.width(), 0) << "empty texts draw nothing";
}

} // namespace
