/*
 * Draws widget trees and single canvas calls into images and checks them by pixel, by the ink in a
 * column or by comparing two whole images. Trees are drawn through an OffscreenHost, while the
 * canvas tests put a Canvas on a QPainter over a QImage, so that only the drawing call is
 * involved. The comparison tests produce one scene in two ways, such as in layers and in one
 * piece, or repainted over an old frame and afresh, and expect the same picture. Some also read
 * layer bounds and repaint counters, because a picture can be right although too much was painted.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/painting/Canvas.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include "support/NamedCase.h"
#include <functional>

using namespace kit;

namespace {

using testing_support::PrintTo;

// True when two colours differ by at most `tolerance` in every channel.
testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 2) {
    // The largest channel distance decides, so one channel that is off fails however well the
    // other three match. With the default tolerance 126 passes for 128 and 125 does not.
    const int d = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                            std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha())});
    if (d <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got (" << actual.red() << "," << actual.green() << "," << actual.blue()
                                       << "," << actual.alpha() << ") want (" << expected.red() << ","
                                       << expected.green() << "," << expected.blue() << "," << expected.alpha() << ")";
}

// These are QColor values, the type that pixels are read in; the kit's own Color needs toQColor
// before it can be compared.
const QColor white(255, 255, 255), red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0);

// The pixel positions in the tests rely on this centring: a child 60 wide in a view 100 wide
// covers 20 to 80.
WidgetRef onWhite(WidgetRef child) {
    return make<ColoredBox>({.color = Colors::white, .child = make<Center>({.child = child})});
}

struct PixelCase {
    const char* name;
    Offset at;
    QColor expected;
};

TEST(Painting, roundedBorderedBox) {
    OffscreenHost host({100, 100});
    host.setRoot(onWhite(make<Container>({.width = 60,
                                          .height = 60,
                                          .decoration = BoxDecoration{.color = Color(0xFFFF0000),
                                                                      .border = Border::all(Color(0xFF0000FF), 4),
                                                                      .borderRadius = BorderRadius::circular(10)}})));
    // The box covers 20 to 80 and its border reaches 4 inwards, so 21.5 and 78.5 fall within a
    // side. The top left corner's arc is centred at (30, 30); (20.5, 20.5) is about 13.4 away from
    // there, beyond the radius of 10, so the white ground shows.
    const PixelCase cases[] = {
        {"inside", {50, 50}, red},         {"top side", {50, 21.5}, blue},          {"left side", {21.5, 50}, blue},
        {"bottom side", {50, 78.5}, blue}, {"cut-off corner", {20.5, 20.5}, white}, {"outside", {10, 10}, white},
    };
    for (const PixelCase& c : cases)
        EXPECT_TRUE(near(host.pixel(c.at.dx, c.at.dy), c.expected)) << c.name;
}

// A fill and an even rounded border drawn as one outline give the pixels of the fill and the ring drawn one by one;
// rings that are no one stroke are declined and leave the image alone.
struct FilledRingCase {
    const char* name;
    RRect outer;
    double width;
    bool antiAlias;
    // The expected return value of drawFilledRing: true when it drew fill and ring, false when it
    // declined the shape.
    bool drawnAsOne;
};

class FilledRing : public testing::TestWithParam<FilledRingCase> {};

TEST_P(FilledRing, matchesFillAndRingDrawnApart) {
    const FilledRingCase& c = GetParam();
    // The inner outline lies the border's width further in and its radii shrink by as much, but
    // not below zero. A radius of 8 with a width of 2.5 leaves 5.5; a radius of 1 with a width of
    // 3 would give -2 and becomes 0.
    const RRect inner{c.outer.rect.deflate(c.width), Radius::circular(std::max(0.0, c.outer.tl.x - c.width)),
                      Radius::circular(std::max(0.0, c.outer.tr.x - c.width)),
                      Radius::circular(std::max(0.0, c.outer.br.x - c.width)),
                      Radius::circular(std::max(0.0, c.outer.bl.x - c.width))};
    const Paint fill{.color = Color(0xFF20A040), .isAntiAlias = c.antiAlias};
    const Paint ring{.color = Color(0xFF303030), .isAntiAlias = c.antiAlias};
    // Runs one drawing on a transparent image with a painter and canvas of its own, so the images
    // compared below share no painter state.
    auto paint = [](const std::function<void(Canvas&)>& draw) {
        QImage image(48, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Canvas canvas(&painter);
        draw(canvas);
        return image;
    };
    bool drawn = false;
    const QImage one = paint([&](Canvas& canvas) { drawn = canvas.drawFilledRing(c.outer, inner, fill, ring); });
    EXPECT_EQ(drawn, c.drawnAsOne);
    if (!drawn) {
        // The reference is an image on which nothing was drawn: a return value of false has to
        // mean that no pixel changed, which leaves the caller free to draw the two parts itself.
        EXPECT_EQ(one, paint([](Canvas&) {})) << "declined, yet drew";
        return;
    }
    // The fill goes first, within the outline that ringAsStroke returns, and the ring is painted
    // over it. The result is dereferenced without a check, which relies on ringAsStroke having a
    // value for each ring that drawFilledRing accepts.
    const QImage apart = paint([&](Canvas& canvas) {
        canvas.drawRRect(Canvas::ringAsStroke(c.outer, inner)->middle, fill);
        canvas.drawDRRect(c.outer, inner, ring);
    });
    // Compared for exact equality, without the tolerance of near.
    EXPECT_EQ(one, apart);
}

// The last two shapes are the ones to be declined: corners without a radius, and a corner radius
// of 1 under a border of 3. The first three vary what must not matter to the result, namely edges
// between pixels and antialiasing switched off.
INSTANTIATE_TEST_SUITE_P(
    Canvas, FilledRing,
    testing::Values(
        FilledRingCase{"thinBorder", RRect::fromRectAndRadius(Rect::fromLTWH(4, 4, 36, 28), Radius::circular(2)), 1,
                       true, true},
        FilledRingCase{"offPixelEdges",
                       RRect::fromRectAndRadius(Rect::fromLTWH(3.25, 2.75, 30.5, 21.5), Radius::circular(8)), 2.5, true,
                       true},
        FilledRingCase{"aliased", RRect::fromRectAndRadius(Rect::fromLTWH(4, 4, 36, 28), Radius::circular(10)), 4,
                       false, true},
        FilledRingCase{"squareCorners", RRect::fromRectAndRadius(Rect::fromLTWH(4, 4, 36, 28), Radius{}), 2, true,
                       false},
        FilledRingCase{"radiusBelowWidth", RRect::fromRectAndRadius(Rect::fromLTWH(4, 4, 36, 28), Radius::circular(1)),
                       3, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The top side covers rows 20 to 30 and the left side columns 20 to 22. The decoration has no
// fill, so row 32, just under the top side, shows the white ground again, and so does column 78,
// where a right side would be.
TEST(Painting, unevenBorderSides) {
    OffscreenHost host({100, 100});
    host.setRoot(
        onWhite(make<Container>({.width = 60,
                                 .height = 60,
                                 .decoration = BoxDecoration{.border = Border{.top = {Color(0xFFFF0000), 10},
                                                                              .left = {Color(0xFF0000FF), 2}}}})));
    EXPECT_TRUE(near(host.pixel(50, 25), red));
    EXPECT_TRUE(near(host.pixel(21, 50), blue));
    EXPECT_TRUE(near(host.pixel(78, 50), white)) << "no right side";
    EXPECT_TRUE(near(host.pixel(50, 32), white));
}

namespace {

// How much of one pixel's worth of black the column at `x` holds between `top` and `bottom` on white.
double inkOf(const QImage& image, int x, int top, int bottom) {
    // Only the red channel is read: white adds 0, black adds 1 and a grey of 102 adds 0.6. A line
    // spread over two rows therefore sums up to its thickness. The row at `bottom` is not
    // included.
    double ink = 0;
    for (int y = top; y < bottom; ++y)
        ink += (255 - qRed(image.pixel(x, y))) / 255.0;
    return ink;
}

} // namespace

// A line thinner than a pixel is drawn with its coverage wherever it falls: it neither vanishes between two pixel
// centres nor fills a whole pixel row. Each kind of line lies at offsets that put it across a centre, short of one
// and beyond one.
TEST(Painting, aLineThinnerThanAPixelKeepsItsInkWhereverItFalls) {
    struct Kind {
        const char* name;
        std::function<WidgetRef()> box; // 20 wide, 10 high, its line of 0.6 ending at its bottom edge
    };
    const BorderSide line{Colors::black, 0.6};
    const std::vector<Kind> kinds{
        {"bottom side",
         [&] {
             return make<Container>(
                 {.width = 20, .height = 10, .decoration = BoxDecoration{.border = Border{.bottom = line}}});
         }},
        {"bottom and right sides of two colours",
         [&] {
             // The green of the right side has no red in it and would count as ink, but the column
             // measured is 20, the middle of a box that covers 10 to 30.
             return make<Container>(
                 {.width = 20,
                  .height = 10,
                  .decoration = BoxDecoration{.border = Border{.right = {Color(0xFF00FF00), 0.6}, .bottom = line}}});
         }},
        {"even border",
         [&] {
             return make<Container>(
                 {.width = 20, .height = 10, .decoration = BoxDecoration{.border = Border::all(Colors::black, 0.6)}});
         }},
        {"coloured box",
         [] {
             return make<SizedBox>(
                 {.width = 20,
                  .height = 10,
                  .child = make<Align>(
                      {.alignment = Alignment::bottomCenter(),
                       .child = make<SizedBox>(
                           {.width = 20, .height = 0.6, .child = make<ColoredBox>({.color = Colors::black})})})});
         }},
    };
    // Measured from the slot's top, the line spans 9.4 to 10 at offset 0 and covers the centre of
    // row 9. At 0.45 it spans 9.85 to 10.45 and covers no centre, leaving 0.15 of ink in row 9 and
    // 0.45 in row 10. At 0.7 it covers the centre of row 10.
    const double offsets[] = {0, 0.2, 0.45, 0.7, 0.9};
    for (const Kind& k : kinds) {
        // The boxes stand 20 apart and are 10 high, so one frame holds all five offsets and the
        // rows summed for one box never touch the next.
        WidgetList placed;
        for (std::size_t i = 0; i < std::size(offsets); ++i)
            placed.push_back(make<Positioned>({.left = 10.0, .top = 20.0 * i + offsets[i], .child = k.box()}));
        OffscreenHost host({40, 110});
        host.setRoot(make<ColoredBox>({.color = Colors::white, .child = make<Stack>({.children = std::move(placed)})}));
        const QImage image = host.image();
        for (std::size_t i = 0; i < std::size(offsets); ++i) {
            SCOPED_TRACE(testing::Message() << k.name << " at +" << offsets[i]);
            // Down the middle of the box, over its bottom edge and the pixel rows on either side of it.
            const double ink = inkOf(image, 20, int(20 * i) + 8, int(20 * i) + 13);
            // The tolerance admits 0.35 to 0.85, which shuts out both a vanished line (0) and a
            // full row (1).
            EXPECT_NEAR(ink, 0.6, 0.25) << "neither gone nor a whole pixel row";
        }
    }
}

// A plain rectangle thinner than a pixel is antialiased whatever was drawn before it; a paint that asks for no
// antialiasing gets none.
TEST(Canvas, aPlainRectangleFollowsItsPaintsAntialiasing) {
    struct Case {
        const char* name;
        std::function<void(Canvas&, const Rect&)> draw;
        bool antiAlias;
    };
    const Case cases[] = {
        {"filled after an aliased shape", [](Canvas& c, const Rect& r) { c.fillRect(r, Colors::black); }, true},
        {"antialiased paint", [](Canvas& c, const Rect& r) { c.drawRect(r, Paint{.color = Colors::black}); }, true},
        {"aliased paint",
         [](Canvas& c, const Rect& r) { c.drawRect(r, Paint{.color = Colors::black, .isAntiAlias = false}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            Canvas canvas(&painter);
            // An aliased shape goes first, so a fillRect that merely kept the painter's last
            // antialiasing setting would be caught. It is white on white and adds no ink of its
            // own.
            Path dot;
            dot.addRect(Rect::fromLTWH(0, 0, 1, 1));
            canvas.drawPath(dot, Paint{.color = Colors::white, .isAntiAlias = false});
            // Between the centres of rows 10 and 11.
            c.draw(canvas, Rect::fromLTWH(2, 10.6, 16, 0.6));
        }
        // The rectangle spans 10.6 to 11.2. Antialiased, it leaves 0.4 in row 10 and 0.2 in row
        // 11, 0.6 in all. Without antialiasing a row is either black or untouched, so the sum is a
        // whole number, and the test does not care which one.
        const double ink = inkOf(image, 10, 8, 13);
        if (c.antiAlias)
            EXPECT_NEAR(ink, 0.6, 0.25) << "neither gone nor a whole pixel row";
        else
            EXPECT_NEAR(ink, std::round(ink), 0.02) << "whole pixels or none";
    }
}

// The radius of 30 is half the box, so both clips leave a circle of radius 30 about (50, 50). The
// points (22, 22) and (25, 25) are inside the box but roughly 39 and 35 away from the centre,
// hence white. (50, 22) is within the circle and shows that the oval reaches up to the box's top
// edge.
TEST(Painting, clipsChild) {
    OffscreenHost host({100, 100});
    host.setRoot(onWhite(
        make<ClipRRect>({.borderRadius = BorderRadius::circular(30),
                         .child = make<ColoredBox>({.color = Color(0xFF00FF00), .child = SizedBox::square(60)})})));
    EXPECT_TRUE(near(host.pixel(50, 50), green));
    EXPECT_TRUE(near(host.pixel(22, 22), white)) << "outside the rounded corner";
    host.setRoot(onWhite(
        make<ClipOval>({.child = make<ColoredBox>({.color = Color(0xFF00FF00), .child = SizedBox::square(60)})})));
    EXPECT_TRUE(near(host.pixel(50, 50), green));
    EXPECT_TRUE(near(host.pixel(25, 25), white));
    EXPECT_TRUE(near(host.pixel(50, 22), green));
}

TEST(Painting, opacityLayer) {
    OffscreenHost host({100, 100});
    host.setRoot(onWhite(make<Opacity>(
        {.opacity = 0.5, .child = make<ColoredBox>({.color = Colors::black, .child = SizedBox::square(40)})})));
    // Half of black over white is 127.5, and the tolerance takes either rounding. The box covers
    // 30 to 70, so (10, 10) is plain ground.
    EXPECT_TRUE(near(host.pixel(50, 50), QColor(128, 128, 128)));
    EXPECT_TRUE(near(host.pixel(10, 10), white));
}

struct BlendCase {
    const char* name;
    BlendMode mode;
    Color src, dst;
    QColor expected;
};

// gtest finds this overload through the argument's namespace and uses it to show a failing
// parameter by name instead of as raw bytes.
void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << c.name;
}

class Blend : public testing::TestWithParam<BlendCase> {};

// Paints dst, then a rectangle of src with the mode, and reads the middle.
TEST_P(Blend, composites) {
    const BlendCase& c = GetParam();
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Canvas canvas(&painter);
        canvas.drawRect(Rect::fromLTWH(0, 0, 20, 20), Paint{.color = c.dst});
        // The source covers only 5 to 15, which leaves (2, 2) to show that a mode does not change
        // the destination beyond the rectangle drawn.
        canvas.drawRect(Rect::fromLTWH(5, 5, 10, 10), Paint{.color = c.src, .blendMode = c.mode});
    }
    // The image stores colours multiplied by their alpha: in the "source" case red is held as
    // about 128 with an alpha of 128. qUnpremultiply brings it back to 255 before the comparison.
    EXPECT_TRUE(near(QColor::fromRgba(qUnpremultiply(image.pixel(10, 10))), c.expected));
    EXPECT_TRUE(near(QColor::fromRgba(qUnpremultiply(image.pixel(2, 2))), c.dst.toQColor())) << "outside is untouched";
}

// In multiply red is 128 * 255 / 255 = 128; in screen green is 255 - 127 * 255 / 255 = 128. Hue
// gives blue the luminosity of red, 0.3: blue is lifted by 0.19 to (0.19, 0.19, 1.19) and pulled
// back into range, which leaves about (0.21, 0.21, 1), or 54, 54, 255. In the "source" case the
// destination is replaced, alpha included, so half transparent red stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Canvas, Blend,
    testing::Values(
        BlendCase{"multiply", BlendMode::multiply, Color(0xFF808080), Color(0xFFFF0000), QColor(128, 0, 0)},
        BlendCase{"screen", BlendMode::screen, Color(0xFF808080), Color(0xFFFF0000), QColor(255, 128, 128)},
        BlendCase{"modulate", BlendMode::modulate, Color(0xFF808080), Color(0xFFFF0000), QColor(128, 0, 0)},
        BlendCase{"hue", BlendMode::hue, Color(0xFF0000FF), Color(0xFFFF0000), QColor(54, 54, 255)},
        BlendCase{"luminosity", BlendMode::luminosity, Color(0xFF808080), Color(0xFFFF0000), QColor(255, 74, 74)},
        BlendCase{"difference", BlendMode::difference, Color(0xFFFFFFFF), Color(0xFFFF0000), QColor(0, 255, 255)},
        BlendCase{"source", BlendMode::src, Color(0x80FF0000), Color(0xFF0000FF), QColor(255, 0, 0, 128)}));

// A boundary's layer covers what its boxes paint: just past the box for a box that paints only itself, as far as
// the shadow for one that casts a shadow below it.
TEST(Painting, layerReachesAsFarAsItsBoxesPaint) {
    struct Case {
        const char* name;
        BoxDecoration decoration;
        double bottom; // the least bottom edge of the layer
        bool shadowShows;
    };
    // The boxes cover 40 x 30 from the origin. One pixel of margin puts the bottom at 31; the
    // shadow is the box moved down by 8 and so ends at 38.
    const Case cases[] = {
        {"rounded box with an even border",
         BoxDecoration{.color = Color(0xFF0000FF),
                       .border = Border::all(Color(0xFF333333), 1),
                       .borderRadius = BorderRadius::circular(4)},
         31, false},
        {"rounded box with a translucent border",
         BoxDecoration{.color = Color(0xFF0000FF),
                       .border = Border::all(Color(0x80333333), 2),
                       .borderRadius = BorderRadius::circular(4)},
         31, false},
        {"rounded box casting a shadow",
         BoxDecoration{.color = Color(0xFF0000FF),
                       .border = Border::all(Color(0xFF333333), 1),
                       .borderRadius = BorderRadius::circular(4),
                       .boxShadow = {BoxShadow{.color = Color(0xFFFF0000), .offset = {0, 8}}}},
         38, true},
    };
    for (const Case& c : cases) {
        const KeyRef key = valueKey(1);
        OffscreenHost host({100, 100});
        host.setRoot(onWhite(make<Align>(
            {.alignment = Alignment::topLeft(),
             .child = make<RepaintBoundary>(
                 {.key = key, .child = make<Container>({.width = 40, .height = 30, .decoration = c.decoration})})})));
        auto* boundary = host.findRenderBox(key);
        ASSERT_NE(boundary, nullptr);
        // A fatal check, because the bounds are read through this pointer next.
        ASSERT_NE(boundary->layer(), nullptr);
        const Rect bounds = boundary->layer()->bounds;
        EXPECT_LE(bounds.left, -1) << c.name;
        EXPECT_LE(bounds.top, -1) << c.name;
        EXPECT_GE(bounds.right, 41) << c.name;
        EXPECT_GE(bounds.bottom, c.bottom) << c.name;
        // Without a shadow the bounds are checked exactly, so a layer larger than needed fails as
        // well. The shadow case sets only the limits it must at least reach.
        if (!c.shadowShows) EXPECT_EQ(bounds, Rect::fromLTRB(-1, -1, 41, 31)) << c.name;
        // Row 35 lies below the box, which ends at 30, so only the shadow can make it red.
        EXPECT_EQ(near(host.pixel(20, 35), red), c.shadowShows) << c.name;
    }
}

// A boundary of boxes that paint only inside themselves is painted at its box without measuring it first; where a
// box lies past its parent, or a layer inside reaches past its box, the boundary's layer still holds all of it.
TEST(Painting, layerReachesBoxesPlacedPastTheirParents) {
    const auto redBox = [](double w, double h) {
        return make<ColoredBox>({.color = Colors::red, .child = make<SizedBox>({.width = w, .height = h})});
    };
    // The empty 30 and the red 30 need 60 in a boundary 40 wide, so the red box runs from 30 to
    // 60, half of it inside and 20 of it past the end.
    const auto overflowingRow = [&redBox] {
        return make<Row>({.children = {make<SizedBox>({.width = 30}), redBox(30, 30)}});
    };
    struct Case {
        const char* name;
        WidgetRef content; // in a boundary of 40 x 30 at the top left of the view
        Offset red;        // a point that shows red
        double right;      // the least right edge of the layer
    };
    // In the padding case the red box starts at 5 and is 70 wide, so it ends at 75 although the
    // boundary ends at 40. The first case stays inside and expects only the boundary's own width
    // and one pixel of margin, 41.
    const Case cases[] = {
        {"boxes inside the box", make<Padding>({.padding = EdgeInsets::all(5), .child = redBox(30, 20)}), {20, 15}, 41},
        {"a row's child past the row's end", overflowingRow(), {55, 15}, 60},
        {"a padding's child past the padding",
         make<Padding>({.padding = EdgeInsets::all(5),
                        .child = make<OverflowBox>(
                            {.maxWidth = 80, .alignment = Alignment::centerLeft(), .child = redBox(70, 20)})}),
         {70, 15},
         75},
        {"a boundary inside whose layer reaches past its box",
         make<RepaintBoundary>({.child = overflowingRow()}),
         {55, 15},
         60},
    };
    for (const Case& c : cases) {
        const KeyRef key = valueKey(1);
        OffscreenHost host({100, 100});
        host.setRoot(make<ColoredBox>(
            {.color = Colors::white,
             .child = make<Align>(
                 {.alignment = Alignment::topLeft(),
                  .child = make<RepaintBoundary>(
                      {.key = key, .child = make<SizedBox>({.width = 40, .height = 30, .child = c.content})})})}));
        // The pixel shows that the overhang reaches the frame, and the bounds below show that the
        // boundary's own layer holds it. (90, 15) lies past the widest box and has to stay white.
        EXPECT_TRUE(near(host.pixel(c.red.dx, c.red.dy), Colors::red.toQColor())) << c.name;
        EXPECT_TRUE(near(host.pixel(90, 15), white)) << c.name;
        const Rect bounds = host.findRenderBox(key)->layer()->bounds;
        EXPECT_GE(bounds.right, c.right) << c.name;
    }
}

TEST(Painting, repaintBoundaryCapturesAtAPixelRatio) {
    const KeyRef key = valueKey(1);
    OffscreenHost host({100, 100});
    host.setRoot(onWhite(make<RepaintBoundary>(
        {.key = key,
         .child = make<Container>({.width = 30,
                                   .height = 20,
                                   .decoration = BoxDecoration{.color = Color(0xFF0000FF),
                                                               .border = Border::all(Color(0xFFFF0000), 2)}})})));
    // toImage is called on the boundary's own render class, hence the cast; a key that found some
    // other box would give null and stop the test at the next line.
    auto* boundary = dynamic_cast<RenderRepaintBoundary*>(host.findRenderBox(key));
    ASSERT_NE(boundary, nullptr);
    // At a ratio of 2 the 30 x 20 box becomes 60 x 40 pixels, and the positions below count in
    // those: (30, 20) is the middle, and (1, 1) lies in the border, which is now 4 pixels wide.
    const QImage shot = boundary->toImage(2);
    EXPECT_EQ(shot.size(), QSize(60, 40));
    EXPECT_TRUE(near(QColor::fromRgba(shot.pixel(30, 20)), blue));
    EXPECT_TRUE(near(QColor::fromRgba(shot.pixel(1, 1)), red));
}

TEST(Painting, devicePixelRatioScalesTheFrame) {
    OffscreenHost host({50, 40}, 2);
    host.setRoot(onWhite(make<ColoredBox>({.color = Color(0xFFFF0000), .child = SizedBox::square(10)})));
    // The image is twice the view's size each way, while host.pixel goes on taking view
    // coordinates: the square covers 20 to 30 by 15 to 25, and (25, 20) is its centre.
    EXPECT_EQ(host.image().size(), QSize(100, 80));
    EXPECT_TRUE(near(host.pixel(25, 20), red));
    EXPECT_TRUE(near(host.pixel(5, 5), white));
}

TEST(Painting, gradientAndShadow) {
    OffscreenHost host({100, 100});
    host.setRoot(onWhite(make<Container>(
        {.width = 60,
         .height = 40,
         .decoration = BoxDecoration{
             .boxShadow = {BoxShadow{.color = Color(0xFF000000), .offset = {0, 10}}},
             .gradient = makeGradient<LinearGradient>({.colors = {Color(0xFFFF0000), Color(0xFF0000FF)}})}})));
    // The box covers 20 to 80, so the centre of column 21 is 1.5 / 60, or 2.5%, along the
    // gradient. That is a shift of about 6 in red and blue, which the wider tolerance of 12 allows
    // for; column 79 is near the other end.
    EXPECT_TRUE(near(host.pixel(21, 50), red, 12));
    EXPECT_TRUE(near(host.pixel(79, 50), blue, 12));
    // The box ends at row 70 and its shadow, moved down by 10, at row 80. Row 75 is thus shadow
    // alone, fully black because no blur is set.
    EXPECT_TRUE(near(host.pixel(50, 75), QColor(0, 0, 0))) << "the shadow below the box";
}

TEST(Painting, colorFilterAndOffstage) {
    OffscreenHost host({100, 100});
    // srcIn keeps the filter's colour wherever the child has coverage and drops the child's own,
    // so a red box comes out green.
    host.setRoot(onWhite(
        make<ColorFiltered>({.colorFilter = ColorFilter::modeFilter(Color(0xFF00FF00), BlendMode::srcIn),
                             .child = make<ColoredBox>({.color = Color(0xFFFF0000), .child = SizedBox::square(40)})})));
    EXPECT_TRUE(near(host.pixel(50, 50), green));
    host.setRoot(onWhite(
        make<Offstage>({.child = make<ColoredBox>({.color = Color(0xFFFF0000), .child = SizedBox::square(40)})})));
    EXPECT_TRUE(near(host.pixel(50, 50), white));
}

TEST(Painting, backdropBlurSoftensAnEdge) {
    OffscreenHost host({100, 100});
    host.setRoot(make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                            .children = {make<Expanded>({.child = make<ColoredBox>({.color = Colors::black})}),
                                         make<Expanded>({.child = make<ColoredBox>({.color = Colors::white})})}}));
    // First the edge without a filter: column 49 is the last black one, so any grey found there
    // later comes from the blur.
    EXPECT_TRUE(near(host.pixel(49, 50), QColor(0, 0, 0)));
    host.setRoot(make<Stack>(
        {.children = {make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                                 .children = {make<Expanded>({.child = make<ColoredBox>({.color = Colors::black})}),
                                              make<Expanded>({.child = make<ColoredBox>({.color = Colors::white})})}}),
                      Positioned::fill(make<BackdropFilter>({.sigmaX = 5, .sigmaY = 5}))}}));
    // So close to the edge, a blur with a sigma of 5 takes in nearly as much white as black. The
    // wide limits only rule out a pixel that stayed black or turned white, without fixing the
    // exact blur.
    const QColor edge = host.pixel(49, 50);
    EXPECT_GT(edge.red(), 40);
    EXPECT_LT(edge.red(), 215);
}

// How many pixels of two frames of one size differ by more than rounding; all of them where the sizes differ.
int differingPixels(const QImage& a, const QImage& b) {
    // Returns before the loop, which reads `b` at the coordinates of `a` and needs both to be of
    // one size.
    if (a.size() != b.size()) return a.width() * a.height();
    // The comparison below allows 3 per channel, since blending through a layer can round once
    // more than painting directly.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!near(QColor::fromRgba(a.pixel(x, y)), QColor::fromRgba(b.pixel(x, y)), 3)) ++differing;
    return differing;
}

// Rows of bordered boxes, each row in a layer of its own or all in the view's one layer. One row holds text, which
// paints on the UI thread, and one fades.
WidgetRef rowsOfBoxes(bool layered, int shade) {
    WidgetList rows;
    for (int r = 0; r < 8; ++r) {
        WidgetList cells;
        for (int c = 0; c < 6; ++c) {
            // Row and column set red and green, so a box drawn in the wrong place changes the
            // picture, and `shade` gives frames that differ in red. The largest red used here is 7
            // * 30 + 13 = 223, so the masks do not wrap.
            const Color fill = Color::fromARGB(255, (r * 30 + shade) & 0xff, (c * 40) & 0xff, 160);
            WidgetRef cell = make<Container>({.margin = EdgeInsets::all(2),
                                              .decoration = BoxDecoration{.color = fill,
                                                                          .border = Border::all(Color(0xFF333333), 1),
                                                                          .borderRadius = BorderRadius::circular(4)}});
            // Glyphs blend differently onto a transparent layer: the text sits on its own opaque ground.
            if (r == 3 && c == 2)
                cell = make<ColoredBox>({.color = Colors::white, .child = make<Text>({.data = QStringLiteral("Ab")})});
            cells.push_back(make<Expanded>({.child = cell}));
        }
        WidgetRef row = make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = cells});
        // The fade is put inside the boundary added below, so this row's layer has a group opacity
        // to blend within it.
        if (r == 5) row = make<Opacity>({.opacity = 0.5, .child = row});
        // In the 240 x 160 view used below, eight rows are 20 high each and six cells 40 wide, so
        // the layers' edges fall on whole pixels.
        rows.push_back(make<Expanded>({.child = layered ? make<RepaintBoundary>({.child = row}) : row}));
    }
    return make<ColoredBox>(
        {.color = Colors::white,
         .child = make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = rows})});
}

// Layers of one depth paint side by side; the frame shows what one layer painted in order shows.
TEST(Painting, layersPaintedSideBySideMatchOneLayer) {
    OffscreenHost flat({240, 160});
    flat.setRoot(rowsOfBoxes(false, 0));
    for (int shade : {0, 7, 13}) {
        flat.setRoot(rowsOfBoxes(false, shade));
        // A new host for each shade, so its repaint count covers this one tree: eight row layers
        // and the view's own make 9. The flat host is kept and repaints over its last frame.
        OffscreenHost layered({240, 160});
        auto& stats = layered.binding().pipelineOwner().stats();
        layered.setRoot(rowsOfBoxes(true, shade));
        EXPECT_EQ(stats.layerRepaints, 9) << "each row and the view";
        EXPECT_EQ(differingPixels(flat.image(), layered.image()), 0) << "shade " << shade;
    }
}

// Fills one box of a layer-sized canvas, or none.
class OneBoxPainter : public CustomPainter {
public:
    explicit OneBoxPainter(std::optional<Rect> box)
        : box_(box) {}
    void paint(Canvas& canvas, Size) const override {
        // Without a box the painter makes no canvas call at all, which is how a step comes to draw
        // nothing.
        if (box_) canvas.drawRect(*box_, Paint{.color = Color(0xFF2080C0)});
    }
    // Each step comes with a new painter, and answering true has it painted without comparing the
    // boxes.
    bool shouldRepaint(const CustomPainter&) const override { return true; }

private:
    std::optional<Rect> box_;
};

// A layer composited over the pixels its paints drew, or not at all when it drew nothing, shows what the same
// paints on the view's own layer show, step after step of one layer: at a pixel ratio, and at a place off the
// pixel grid, where the whole image is drawn.
TEST(Painting, aLayerCompositedWhereItDrewShowsWhatItPainted) {
    // Each step draws differently from the one before, so pixels wrongly kept would show: the box
    // moves, vanishes, returns over the whole 100 x 70 canvas and shrinks to a strip.
    const std::optional<Rect> steps[] = {Rect::fromLTWH(5, 6, 20, 10), Rect::fromLTWH(60, 40, 30, 20), std::nullopt,
                                         Rect::fromLTWH(0, 0, 100, 70), Rect::fromLTWH(40, 10, 3, 50)};
    for (const double dpr : {1.0, 2.0}) {
        // At a ratio of 1, a shift of 0.5 puts the layer half a pixel off the grid; at a ratio of
        // 2 the same shift is one whole device pixel, and the layer stays on the grid.
        for (const double shift : {0.0, 0.5}) {
            // One notifier feeds both trees, so a single setValue takes both hosts to the same
            // step before they are pumped.
            auto box = std::make_shared<ValueNotifier<int>>(0);
            const auto tree = [&](bool layered) {
                return make<ColoredBox>(
                    {.color = Color(0xFF808080),
                     .child = make<Padding>(
                         {.padding = EdgeInsets::only(10 + shift, 7),
                          .child = make<Align>(
                              {.alignment = Alignment::topLeft(),
                               .child = make<ValueListenableBuilder<int>>(
                                   {.valueListenable = box,
                                    .builder = [&steps, layered](BuildContext&, const int& v, const WidgetRef&) {
                                        // The builder runs after `tree` has returned, so it holds
                                        // its own copy of `layered`. `steps` is held by reference
                                        // and outlives both hosts.
                                        WidgetRef paint = make<CustomPaint>(
                                            {.size = {100, 70},
                                             .painter = std::make_shared<const OneBoxPainter>(steps[v])});
                                        return layered ? make<RepaintBoundary>({.child = paint}) : paint;
                                    }})})})});
            };
            OffscreenHost flat({130, 90}, dpr), layered({130, 90}, dpr);
            flat.setRoot(tree(false));
            layered.setRoot(tree(true));
            for (int v = 0; v < int(std::size(steps)); ++v) {
                box->setValue(v);
                flat.pump();
                layered.pump();
                EXPECT_EQ(differingPixels(flat.image(), layered.image()), 0)
                    << "ratio " << dpr << ", shift " << shift << ", step " << v;
            }
        }
    }
}

// A grid of bordered boxes in row layers, one of them coloured from `color`.
WidgetRef gridWithOneLive(const std::shared_ptr<ValueNotifier<uint32_t>>& color, std::optional<uint32_t> fixed) {
    WidgetList rows;
    for (int r = 0; r < 7; ++r) {
        WidgetList cells;
        for (int c = 0; c < 9; ++c) {
            auto box = [r, c](uint32_t fill) {
                return make<Container>(
                    {.margin = EdgeInsets::all(1),
                     .decoration = BoxDecoration{.color = Color(fill),
                                                 .border = Border::all(Color(0xFF333333), 1),
                                                 .borderRadius = BorderRadius::circular(r == c ? 0 : 3)}});
            };
            // A colour of its own for each cell. For the last row and column the sum is 0x1422200
            // and spills into the alpha byte, but all bits there are set already, so the cell
            // stays opaque.
            const uint32_t own = 0xFF000000 | uint32_t(r * 0x203040 + c * 0x102010);
            WidgetRef cell = box(own);
            // The one live cell. With `fixed` set it is a plain box and `color` is not listened
            // to, which is how the reference frame is built.
            if (r == 3 && c == 4)
                cell = fixed ? box(*fixed)
                             : make<ValueListenableBuilder<uint32_t>>(
                                   {.valueListenable = color,
                                    .builder = [box](BuildContext&, const uint32_t& v, const WidgetRef&) {
                                        return box(v);
                                    }});
            cells.push_back(make<Expanded>({.child = cell}));
        }
        rows.push_back(make<Expanded>(
            {.child = make<RepaintBoundary>(
                 {.child = make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = cells})})}));
    }
    return make<ColoredBox>(
        {.color = Colors::white,
         .child = make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = rows})});
}

// A box whose colour changes is repainted in place, in its row's layer and in the view's: the frame matches one
// painted afresh, at whole and fractional pixel ratios.
TEST(Painting, boxRepaintedInPlaceMatchesAFreshFrame) {
    for (double dpr : {1.0, 2.0, 1.5}) {
        auto color = std::make_shared<ValueNotifier<uint32_t>>(0xFFFF0000);
        // The 9 columns and 7 rows do not divide 203 x 117 evenly: a cell is about 22.56 by 16.71.
        // Edges therefore fall between pixels, and a repaint in place has to get the partly
        // covered ones right too.
        OffscreenHost host({203, 117}, dpr);
        host.setRoot(gridWithOneLive(color, std::nullopt));
        // The second colour is half transparent: unless the old fill is cleared first, the green
        // from the step before shows through it.
        for (uint32_t next : {0xFF00FF00u, 0x8000FFFFu, 0xFFFFFFFFu}) {
            auto& stats = host.binding().pipelineOwner().stats();
            // Resets the owner's counters through the reference, so that they cover only the pump
            // below and not the first painting or the last colour.
            stats = {};
            color->setValue(next);
            host.pump();
            // No layer may be painted as a whole: a right picture got by repainting everything
            // would fail here.
            EXPECT_EQ(stats.layerRepaints, 0) << dpr;
            EXPECT_EQ(stats.damagedRepaints, 2) << "the row and the view, in part";
            OffscreenHost fresh({203, 117}, dpr);
            fresh.setRoot(gridWithOneLive(color, next));
            const QImage a = host.image(), b = fresh.image();
            ASSERT_EQ(a.size(), b.size());
            // Counted here rather than with differingPixels, as the tolerance is 1 instead of 3.
            int differing = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (!near(QColor::fromRgba(a.pixel(x, y)), QColor::fromRgba(b.pixel(x, y)), 1)) ++differing;
            EXPECT_EQ(differing, 0) << "ratio " << dpr << ", colour " << std::hex << next;
        }
    }
}

} // namespace

namespace {

// A frame repainted over the last one clears what that one drew (only that, where it is known): it matches a
// fresh frame of the same tree.
TEST(Painting, frameOverTheLastMatchesAFreshFrame) {
    const auto square = [](double side, Color color) {
        return make<Container>({.width = side, .height = side, .color = color});
    };
    const auto at = [](double left, double top, WidgetRef child) {
        return make<Positioned>({.left = left, .top = top, .child = std::move(child)});
    };
    const auto box = [&](double left, double top, double side, Color color) {
        return at(left, top, square(side, color));
    };
    const auto stack = [](WidgetList children) { return make<Stack>({.children = std::move(children)}); };
    const auto text = [] { return make<Text>({.data = QStringLiteral("Wide words here")}); };
    struct Case {
        const char* name;
        // Functions rather than widgets, so that each setRoot below gets a newly built tree,
        // although both states are shown twice.
        std::function<WidgetRef()> before, after;
    };
    // Fractional places and sizes leave partly covered pixels to clear: a side of 50.6 from 10
    // ends at 60.6. At a ratio of 1.5 even a whole position such as 5 lands between device pixels,
    // at 7.5. An empty stack covers a frame that draws nothing over one that did.
    const Case cases[] = {
        {"a box moves", [&] { return stack({box(3.5, 4.25, 20, Color(0xFFFF0000))}); },
         [&] { return stack({box(60, 30, 20, Color(0xFFFF0000))}); }},
        {"a box shrinks", [&] { return stack({box(10, 10, 50.6, Color(0x8000FF00))}); },
         [&] { return stack({box(10, 10, 12.2, Color(0x8000FF00))}); }},
        {"text goes, a box stays", [&] { return stack({box(0, 0, 8, Color(0xFF0000FF)), at(20, 40, text())}); },
         [&] { return stack({box(0, 0, 8, Color(0xFF0000FF))}); }},
        {"everything goes", [&] { return stack({box(30, 30, 40, Color(0xFF000000))}); }, [&] { return stack({}); }},
        {"a layer of its own moves",
         [&] { return stack({at(5, 5, make<RepaintBoundary>({.child = square(30, Color(0xFF00FFFF))}))}); },
         [&] { return stack({at(70, 50.5, make<RepaintBoundary>({.child = square(30, Color(0xFF00FFFF))}))}); }},
    };
    for (double dpr : {1.0, 1.5})
        for (const auto& c : cases) {
            OffscreenHost host({120, 90}, dpr);
            host.setRoot(c.before());
            host.pump();
            // Twice over: the second frame clears what the first frame over the last one drew.
            host.setRoot(c.after());
            host.pump();
            host.setRoot(c.before());
            host.pump();
            host.setRoot(c.after());
            host.pump();
            OffscreenHost fresh({120, 90}, dpr);
            fresh.setRoot(c.after());
            fresh.pump();
            // Exact equality, with no tolerance: even a faint remainder of the old frame along an
            // edge counts as a failure.
            EXPECT_EQ(host.image(), fresh.image()) << c.name << " at ratio " << dpr;
        }
}

} // namespace
