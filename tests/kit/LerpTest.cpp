/*
 * Checks the values halfway, or part of the way, between two colours, decorations, matrices, text
 * styles and optional values. The tests call the lerp functions directly and in places go through
 * Tween, which must give the same results. Numbers blend, while parts that cannot be mixed change
 * over at t = 0.5. An absent end is treated differently by type, so the tests pin it down case by
 * case.
 */
#include "KitPrinters.h"
#include "kit/animation/Tween.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

// An absent end counts as the other colour with no alpha, so red, green and blue hold still. At
// 0.25 a colour fading in has alpha 255 * 0.25 = 63.75, rounded to 64 or 0x40; one fading out has
// 191.25, rounded to 0xBF. Two absent ends stay absent.
TEST(Lerp, ColoursFadeInAndOutWhenOneEndIsAbsent) {
    struct Case {
        std::optional<Color> a, b;
        double t;
        std::optional<Color> expected;
    };
    const Case cases[] = {
        {Color(0xFF000000), Color(0xFFFFFFFF), 0.5, Color(0xFF808080)},
        {std::nullopt, Color(0xFFFF0000), 0.25, Color(0x40FF0000)},
        {Color(0xFF00FF00), std::nullopt, 0.25, Color(0xBF00FF00)},
        {std::nullopt, std::nullopt, 0.5, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lerpColor(c.a, c.b, c.t), c.expected) << c.t;
}

TEST(Lerp, ColourChannelsRoundHalvesAwayFromZeroEvenPastTheEnds) {
    // Channels 0 -> 255 (blue), 255 -> 0 (red) and 10 -> 11 (green): exact halves come at t = 0.5 and, for green,
    // at every t = k + 0.5; curves that overshoot take t below 0 and above 1, where channels wrap as bytes do.
    const Color a(0xFFFF0A00), b(0xFF000BFF);
    // Counting in whole steps and dividing keeps rounding errors from adding up and hits t = -0.5,
    // 0.5 and 1.5 exactly, where the halves occur.
    for (int step = -600; step <= 1600; ++step) {
        const double t = step / 1000.0;
        // lround takes halves away from zero, and the mask wraps the result into a byte. For 0 to
        // 255 at t = -0.5 that is -127.5, then -128, then 128; adding 0.5 and rounding down would
        // give 129.
        const auto rounded = [t](int x, int y) { return int(std::lround(x + (y - x) * t)) & 0xff; };
        const Color expected = Color::fromARGB(255, rounded(255, 0), rounded(10, 11), rounded(0, 255));
        ASSERT_EQ(Color::lerp(a, b, t), expected) << t;
    }
}

TEST(Lerp, BoxDecorationsBlendTheirPartsAndSwitchTheRestHalfway) {
    const BoxDecoration a{.color = Color(0xFF000000),
                          .border = Border::all(Color(0xFF000000), 2),
                          .borderRadius = BorderRadius::circular(4),
                          .boxShadow = {BoxShadow{.offset = {2, 2}, .blurRadius = 4}},
                          .shape = BoxShape::rectangle};
    const BoxDecoration b{
        .color = Color(0xFFFFFFFF),
        .borderRadius = BorderRadius::circular(12),
        .boxShadow = {BoxShadow{.offset = {4, 6}, .blurRadius = 8}, BoxShadow{.offset = {10, 10}, .blurRadius = 10}},
        .shape = BoxShape::circle};
    // A quarter of the way: the fill is 255 * 0.25 = 63.75, so 0x40, and the radius is 4 + 8 *
    // 0.25 = 6.
    const BoxDecoration mid = lerpBoxDecoration(a, b, 0.25);
    EXPECT_EQ(mid.color, Color(0xFF404040));
    EXPECT_EQ(mid.borderRadius, BorderRadius::circular(6));
    // The side that goes away thins out and fades.
    ASSERT_TRUE(mid.border);
    // Only the first decoration has a border, so it is scaled by the 0.75 that remains: width 2 *
    // 0.75 = 1.5, alpha 255 * 0.75 = 191.
    EXPECT_DOUBLE_EQ(mid.border->top.width, 1.5);
    EXPECT_EQ(mid.border->top.color.alpha(), 191);
    // Shadows pair up by position and the longer list sets the count. The size is asserted first
    // because the lines below index into it.
    ASSERT_EQ(mid.boxShadow.size(), 2u);
    EXPECT_EQ(mid.boxShadow[0].offset, (Offset{2.5, 3}));
    EXPECT_DOUBLE_EQ(mid.boxShadow[0].blurRadius, 5);
    // The shadow without a partner grows from nothing.
    EXPECT_EQ(mid.boxShadow[1].offset, (Offset{2.5, 2.5}));
    EXPECT_EQ(mid.shape, BoxShape::rectangle);
    // Exactly 0.5 already belongs to the second end.
    EXPECT_EQ(lerpBoxDecoration(a, b, 0.5).shape, BoxShape::circle);
}

// A box and a shape decoration have no common parts to mix, so the whole value changes over. Two
// shape decorations do blend: radius 10 to 0 gives 5 at the middle.
TEST(Lerp, DecorationsOfDifferentKindsSwitchHalfway) {
    const Decoration box = BoxDecoration{.color = Color(0xFF000000)};
    const Decoration shape = ShapeDecoration{.color = Color(0xFFFFFFFF), .shape = ShapeBorder::circle()};
    EXPECT_EQ(lerpDecoration(box, shape, 0.49), box);
    EXPECT_EQ(lerpDecoration(box, shape, 0.5), shape);
    const Decoration rounded = ShapeDecoration{.shape = ShapeBorder::rounded(BorderRadius::circular(10))};
    const Decoration square = ShapeDecoration{.shape = ShapeBorder::rounded(BorderRadius::zero())};
    EXPECT_EQ(std::get<ShapeDecoration>(lerpDecoration(rounded, square, 0.5)).shape.borderRadius,
              BorderRadius::circular(5));
    EXPECT_EQ(Tween<Decoration>(box, BoxDecoration{.color = Color(0xFFFFFFFF)}).transform(0.5),
              Decoration(BoxDecoration{.color = Color(0xFF808080)}));
}

// Averaging the elements of a 0 and a 90 degree turn would shorten the axes to about 0.71. The
// expected matrix instead blends move, turn and scale separately: 50 and 10, 45 degrees, and scale
// 2 between 1 and 3.
TEST(Lerp, MatricesTurnWithoutShrinking) {
    const Matrix4 a = Matrix4::identity();
    const Matrix4 b =
        Matrix4::translationValues(100, 20) * Matrix4::rotationZ(std::numbers::pi / 2) * Matrix4::diagonal3Values(3, 3);
    const Matrix4 mid = lerpMatrix(a, b, 0.5);
    const Matrix4 expected =
        Matrix4::translationValues(50, 10) * Matrix4::rotationZ(std::numbers::pi / 4) * Matrix4::diagonal3Values(2, 2);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(mid.m[i], expected.m[i], 1e-9) << i;
    // A mirrored end keeps its mirroring.
    const Matrix4 flipped = lerpMatrix(Matrix4::diagonal3Values(-1, 1), Matrix4::diagonal3Values(-3, 1), 0.5);
    // The x scale runs from -1 to -3 and is -2 at the middle, without passing through a turn.
    EXPECT_NEAR(flipped.transformPoint({1, 1}).dx, -2, 1e-9);
    EXPECT_NEAR(flipped.transformPoint({1, 1}).dy, 1, 1e-9);
    // The turn from -170 to 170 degrees goes the short way, through 180.
    const Matrix4 across = lerpMatrix(Matrix4::rotationZ(-170 * std::numbers::pi / 180),
                                      Matrix4::rotationZ(170 * std::numbers::pi / 180), 0.5);
    // The plain mean of the two angles is 0 and would give 1 here; a turn of 180 degrees gives -1.
    EXPECT_NEAR(across.transformPoint({1, 0}).dx, -1, 1e-9);
}

TEST(Lerp, TextStylesBlendSizesAndWeightsAndSwitchFamilies) {
    const TextStyle a{
        .color = Color(0xFF000000), .fontSize = 10, .fontWeight = FontWeight::w100(), .fontFamily = u"A"_s};
    const TextStyle b{.color = Color(0xFFFFFFFF),
                      .fontSize = 20,
                      .fontWeight = FontWeight::w900(),
                      .letterSpacing = 2,
                      .fontFamily = u"B"_s};
    // Size is 10 + 10 * 0.25 = 12.5 and weight 100 + 800 * 0.25 = 300. The family is a name, so
    // the first one holds until halfway.
    const TextStyle quarter = lerpTextStyle(a, b, 0.25);
    EXPECT_EQ(quarter.color, Color(0xFF404040));
    EXPECT_EQ(quarter.fontSize, 12.5);
    EXPECT_EQ(quarter.fontWeight, FontWeight::w300());
    EXPECT_EQ(quarter.fontFamily, u"A"_s);
    // Only one end sets it: it holds throughout.
    EXPECT_EQ(quarter.letterSpacing, 2);
    EXPECT_EQ(lerpTextStyle(a, b, 0.5).fontFamily, u"B"_s);
    EXPECT_EQ(Tween<TextStyle>(a, b).transform(1.0), b);
}

// Unlike lerpColor, lerpValue does not fade: with an absent start the end value is there at t =
// 0.1, and with an absent end it is already gone.
TEST(Lerp, OptionalValuesAppearAndVanishAtOnce) {
    EXPECT_EQ(lerpValue(std::optional<double>(2), std::optional<double>(4), 0.5), 3);
    EXPECT_EQ(lerpValue(std::optional<double>(), std::optional<double>(4), 0.1), 4);
    EXPECT_EQ(lerpValue(std::optional<double>(2), std::optional<double>(), 0.1), std::nullopt);
    const BoxConstraints loose(0, kInfinity, 0, 100), tight = BoxConstraints::tight({50, 50});
    // The minimums go from 0 to 50 and give 25, the maximum height from 100 to 50 gives 75. The
    // maximum width has an infinite end that cannot be averaged, so the finite 50 is used.
    EXPECT_EQ(lerpValue(loose, tight, 0.5), BoxConstraints(25, 50, 25, 75));
    // Decorations: plain fills, fills with more to them, and decorations of two kinds.
    using Deco = std::optional<Decoration>;
    const Deco black = BoxDecoration{.color = Color(0xFF000000), .shape = BoxShape::circle};
    const Deco white = BoxDecoration{.color = Color(0xFFFFFFFF), .backgroundBlendMode = BlendMode::multiply};
    const Deco rounded = BoxDecoration{.color = Color(0xFFFFFFFF), .borderRadius = BorderRadius::circular(8)};
    const Deco shape = ShapeDecoration{.color = Color(0xFFFFFFFF)};
    struct Case {
        const char* name;
        Deco a, b;
        double t;
        Deco expected;
    };
    // In the corner case the missing radius counts as zero, so 8 * 0.25 = 2. The shape and blend
    // mode come from the first end at 0.25 and from the second at 0.5.
    const Case cases[] = {
        {"plain fills blend", black, white, 0.25, BoxDecoration{.color = Color(0xFF404040), .shape = BoxShape::circle}},
        {"and switch the rest halfway", black, white, 0.5,
         BoxDecoration{.color = Color(0xFF808080), .backgroundBlendMode = BlendMode::multiply}},
        {"a fill with corners", black, rounded, 0.25,
         BoxDecoration{
             .color = Color(0xFF404040), .borderRadius = BorderRadius::circular(2), .shape = BoxShape::circle}},
        {"two kinds", black, shape, 0.75, shape},
        {"appears", std::nullopt, white, 0.1, white},
        {"vanishes", black, std::nullopt, 0.1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lerpValue(c.a, c.b, c.t), c.expected) << c.name;
}

} // namespace
