/*
 * Checks the arithmetic that places values on a chart, without laying one out. Axes get their
 * visible range by hand, a value becomes a share of that range, and two such shares become a pixel
 * position inside a plot rectangle. The remaining cases cover the value types underneath: ordered
 * ranges, numbers that stay integers where they can, and the text forms of enumerations.
 */
#include "charts/chart/axis/ChartAxis.h"
#include "charts/chart/utils/Geometry.h"
#include "charts/common/ChartEnums.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace charts;
using namespace Qt::Literals::StringLiterals;

namespace {

// The range's constructor orders its ends but leaves delta empty, so delta is filled in here as it
// would be for a laid out axis.
std::shared_ptr<NumericAxis> axisOver(Num a, Num b, bool inversed = false) {
    auto axis = std::make_shared<NumericAxis>(NumericAxisProps{.isInversed = inversed});
    VisibleRange r(a, b);
    r.delta = r.maximum - r.minimum;
    axis->visibleRange = r;
    return axis;
}

// The result is the distance from the minimum divided by the range's width, and an inversed axis
// takes it from 1. It is not clamped: 15 on 0 to 10 gives 1.5 and -5 gives -0.5, so values outside
// the range land outside the plot.
TEST(ValueToCoefficient, positionsOnTheRange) {
    struct Case {
        const char* name;
        std::optional<Num> value;
        bool inversed;
        double expected;
    } cases[] = {
        {"middle", Num(5), false, 0.5},       {"middle inversed", Num(5), true, 0.5}, {"start", Num(0), false, 0},
        {"start inversed", Num(0), true, 1},  {"above", Num(15), false, 1.5},         {"below", Num(-5), false, -0.5},
        {"no value", std::nullopt, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(valueToCoefficient(c.value, axisOver(0, 10, c.inversed).get()), c.expected) << c.name;
}

// An axis without a visible range, or no axis at all, gives 0 rather than failing.
TEST(ValueToCoefficient, withoutRangeOrWidth) {
    NumericAxis noRange;
    EXPECT_EQ(valueToCoefficient(Num(5), &noRange), 0);
    EXPECT_EQ(valueToCoefficient(Num(5), nullptr), 0);
    // A zero zoom makes a range of no width; values must stay finite.
    auto flat = axisOver(3, 3);
    EXPECT_TRUE(std::isfinite(valueToCoefficient(Num(5), flat.get())));
}

// The rectangle is 100 wide and 200 high with its corner at (10, 20), and y grows downwards on
// screen. For (2.5, 7.5), x is 10 + 0.25 * 100 = 35 and y is 20 + (1 - 0.75) * 200 = 70.
// Transposed, the shares change places: x is 10 + 0.75 * 100 = 85 and y is 20 + (1 - 0.25) * 200 =
// 170.
TEST(CalculatePoint, mappingTable) {
    const kit::Rect rect = kit::Rect::fromLTRB(10, 20, 110, 220);
    auto x = axisOver(0, 10), y = axisOver(0, 10);
    struct Case {
        double vx, vy;
        bool transposed;
        ChartLocation expected;
    } cases[] = {
        {5, 5, false, {60, 120}},
        {5, 5, true, {60, 120}},
        {2.5, 7.5, false, {35, 70}},
        {2.5, 7.5, true, {85, 170}},
    };
    for (const Case& c : cases) {
        const ChartLocation l = calculatePoint(Num(c.vx), Num(c.vy), x.get(), y.get(), c.transposed, rect);
        EXPECT_DOUBLE_EQ(l.x, c.expected.x) << c.vx << "," << c.vy << " transposed " << c.transposed;
        EXPECT_DOUBLE_EQ(l.y, c.expected.y) << c.vx << "," << c.vy << " transposed " << c.transposed;
    }
    // Inversed, the share 0.25 becomes 0.75, so x is 10 + 75 = 85.
    auto inversedX = axisOver(0, 10, true);
    EXPECT_DOUBLE_EQ(calculatePoint(Num(2.5), Num(7.5), inversedX.get(), y.get(), false, rect).x, 85);
}

TEST(CalculatePlotOffset, shrinksBothSides) {
    const kit::Rect r = kit::Rect::fromLTRB(10, 20, 110, 220);
    EXPECT_EQ(calculatePlotOffset(r, {0, 0}), r);
    // The offset comes off both sides: the width is 100 - 2 * 5 = 90 and the height 100 - 2 * 10 =
    // 80.
    const kit::Rect shrunk = calculatePlotOffset(kit::Rect::fromLTWH(0, 0, 100, 100), {5, 10});
    EXPECT_EQ(shrunk, kit::Rect::fromLTWH(5, 10, 90, 80));
}

// Ends given in the wrong order are swapped, so code that reads a range may rely on minimum <=
// maximum. Interval and delta stay empty until someone sets them.
TEST(VisibleRangeRecord, ordersItsEnds) {
    const VisibleRange a(Num(8), Num(3)), b(Num(3), Num(3)), c(Num(5), Num(2));
    EXPECT_EQ(a.minimum, Num(3));
    EXPECT_EQ(a.maximum, Num(8));
    EXPECT_EQ(b.minimum, Num(3));
    EXPECT_EQ(b.maximum, Num(3));
    EXPECT_EQ(c.minimum, Num(2));
    EXPECT_FALSE(a.interval.has_value());
    EXPECT_FALSE(a.delta.has_value());
}

TEST(NumValue, staysIntegerUntilAFractionComes) {
    EXPECT_EQ((Num(2) + Num(3)).textForm(), u"5"_s);
    EXPECT_TRUE((Num(2) * Num(3)).isInt());
    // Division gives a fraction type even when it comes out whole, hence "5.0" and not "5".
    EXPECT_EQ((Num(10) / Num(2)).textForm(), u"5.0"_s);
    EXPECT_EQ((Num(2) + Num(0.5)).textForm(), u"2.5"_s);
    // Equality goes by value across integer and fraction, but a text never equals the number it
    // spells.
    EXPECT_EQ(Num(1), Num(1.0));
    EXPECT_EQ(ChartValue(1), ChartValue(1.0));
    EXPECT_FALSE(ChartValue(u"1"_s) == ChartValue(1));
    EXPECT_EQ(ChartValue().textForm(), u"null"_s);
}

TEST(ChartEnumerations, textForms) {
    EXPECT_EQ(enumTextForm(ChartDataLabelAlignment::top), u"ChartDataLabelAlignment.top"_s);
    EXPECT_EQ(enumTextForm(LegendPosition::auto_), u"LegendPosition.auto"_s);
    EXPECT_EQ(enumTextForm(AxisLabelIntersectAction::multipleRows), u"AxisLabelIntersectAction.multipleRows"_s);
    EXPECT_EQ(enumTextForm(ChartDataLabelAlignment::top).split(u'.').last(),
              enumValueName(ChartDataLabelAlignment::top));
    // The underscore that keeps the enumerator apart from the C++ keyword does not show in the
    // text.
    EXPECT_EQ(enumValueName(LegendItemOrientation::auto_), u"auto"_s);
}

} // namespace
