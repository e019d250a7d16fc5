/*
 * Checks how chart text is counted in lines, measured, rotated, drawn and styled. Measuring is
 * judged by the sizes returned; drawing goes through a canvas and painter onto a white image whose
 * pixels are read back, their bounding box giving the position and the darkest one the colour. The
 * last two tests depend on call order, since a layout kept from one call can be met by the next.
 */
#include "charts/common/utils/ChartText.h"
#include "kit/painting/Canvas.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace charts;
using namespace Qt::Literals::StringLiterals;

namespace {

const kit::TextStyle kStyle{.fontSize = 14, .fontFamily = u"Noto Sans"_s};

TEST(ChartText, lineCounts) {
    // The count is the newlines plus one: null and empty texts still count as one line, and "a\n"
    // counts two because the trailing newline opens an empty second line.
    struct Case {
        std::optional<QString> text;
        int lines;
    } cases[] = {
        {std::nullopt, 1}, {u""_s, 1}, {u"abc"_s, 1}, {u"a\nb"_s, 2}, {u"\n"_s, 2}, {u"a\n"_s, 2}, {u"a\nb\nc"_s, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getMaxLinesContent(c.text), c.lines) << (c.text ? c.text->toStdString() : "null");
}

TEST(ChartText, twoLinesAreAsHighAsBothAndAsWideAsTheWider) {
    const kit::Size one = measureText(u"Wide line"_s, kStyle);
    const kit::Size other = measureText(u"x"_s, kStyle);
    const kit::Size both = measureText(u"Wide line\nx"_s, kStyle);
    EXPECT_NEAR(both.width, one.width, 0.5);
    EXPECT_NEAR(both.height, one.height + other.height, 1.0);
}

TEST(ChartText, rotatedSizes) {
    const kit::Size plain = measureText(u"Label 123"_s, kStyle);
    ASSERT_GT(plain.width, plain.height);
    const float w = static_cast<float>(plain.width), h = static_cast<float>(plain.height);
    // The size is that of the upright box around the turned text. At 45 degrees both sides are (w
    // + h) / √2, so 60 by 20 would give about 56.6 each way; quarter turns swap the sides.
    struct Case {
        int angle;
        double width, height;
    } cases[] = {
        {0, w, h}, {90, h, w}, {45, (w + h) / std::sqrt(2.0), (w + h) / std::sqrt(2.0)}, {-90, h, w}, {180, w, h},
    };
    for (const Case& c : cases) {
        const kit::Size s = measureText(u"Label 123"_s, kStyle, c.angle);
        EXPECT_NEAR(s.width, c.width, 1e-3) << c.angle;
        EXPECT_NEAR(s.height, c.height, 1e-3) << c.angle;
    }
}

TEST(ChartText, rotationWorksInSinglePrecision) {
    const kit::Offset p = transform(Matrix2::rotation(0.1), {1.0 / 3, 2.0 / 3});
    // 1/3 and 2/3 have no exact binary form, so a result computed in double would hardly survive
    // this round trip through float unchanged.
    EXPECT_EQ(p.dx, static_cast<double>(static_cast<float>(p.dx)));
    const kit::Rect r = rotatedTextSize({40, 10}, 90);
    // The rect is centred on the origin: 40 by 10 turned by 90 degrees is 10 wide and 40 high,
    // hence -5 and -20.
    EXPECT_NEAR(r.left, -5, 1e-5);
    EXPECT_NEAR(r.top, -20, 1e-5);
}

// The bounding box of the non-white pixels.
QRect inkBox(const QImage& image) {
    // A null rect united with another gives the other, so the first dark pixel sets the box and an
    // image without one returns an empty box. Pixels of gray 160 or lighter, such as faint
    // antialiased edges, do not count.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) box = box.united(QRect(x, y, 1, 1));
    return box;
}

QImage drawn(const QString& text, kit::Offset at, std::optional<int> angle) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    kit::Canvas canvas(&painter);
    drawText(canvas, text, at, kit::TextStyle{.color = kit::Color(0xFF000000), .fontSize = 16}, angle);
    painter.end();
    return image;
}

TEST(ChartText, drawingAnchors) {
    const QRect centred = inkBox(drawn(u"HHHHHH"_s, {100, 100}, 315));
    ASSERT_FALSE(centred.isEmpty());
    EXPECT_NEAR(centred.center().x(), 100, 3);
    EXPECT_NEAR(centred.center().y(), 100, 3);
    EXPECT_GT(centred.height(), 25) << "rotated, the text rises across its height";

    // Although -45 and 315 name the same direction, only 315 turns the text about its centre;
    // null, zero and this negative angle leave it level with the point at its top left. In
    // messages 999 stands for null.
    for (std::optional<int> angle : {std::optional<int>(), std::optional<int>(-45), std::optional<int>(0)}) {
        const QRect topLeft = inkBox(drawn(u"HHHHHH"_s, {100, 100}, angle));
        EXPECT_GE(topLeft.left(), 99) << angle.value_or(999);
        EXPECT_LE(topLeft.left(), 104) << angle.value_or(999);
        EXPECT_GE(topLeft.top(), 100) << angle.value_or(999);
        EXPECT_LT(topLeft.height(), 20) << "not rotated";
    }
}

TEST(ChartText, styleColourPrecedence) {
    const kit::Color red(0xFFFF0000), blue(0xFF0000FF);
    const kit::TextStyle redStyle{.color = red, .fontSize = 10};
    const kit::TextStyle plain{.fontSize = 10};
    struct Case {
        const char* name;
        std::optional<kit::TextStyle> style;
        // Blue, the font colour, fills in for a missing style colour, but replaces the style's own
        // red only when this is true.
        std::optional<bool> take;
        std::optional<kit::Color> expected;
    } cases[] = {
        {"own colour wins", redStyle, std::nullopt, red}, {"taken font colour", redStyle, true, blue},
        {"no own colour", plain, std::nullopt, blue},     {"no own colour, taken", plain, true, blue},
        {"no style", std::nullopt, std::nullopt, blue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getTextStyle(c.style, {.fontColor = blue, .takeFontColorValue = c.take}).color, c.expected) << c.name;
    const kit::TextStyle filled =
        getTextStyle(plain, {.fontFamily = u"Roboto"_s, .fontSize = 20, .fontWeight = kit::FontWeight::bold()});
    EXPECT_EQ(filled.fontSize, 10) << "the style's own size stays";
    EXPECT_EQ(filled.fontFamily, u"Roboto"_s);
    EXPECT_EQ(filled.fontWeight, kit::FontWeight::bold());
    EXPECT_FALSE(getTextStyle(redStyle, {.takeFontColorValue = true}).color.has_value())
        << "an absent font colour replaces the style's";
}

// The darkest pixel of the text drawn in 16 pixels and `color` on white.
QRgb darkestInk(const QString& text, kit::Color color) {
    QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    kit::Canvas canvas(&painter);
    drawText(canvas, text, {5, 5}, kit::TextStyle{.color = color, .fontSize = 16}, std::nullopt);
    painter.end();
    // A fully covered red pixel has gray 87 and a half covered one about 171, so the darkest pixel
    // shows the text colour least mixed with white. If nothing is drawn, white is returned.
    QRgb darkest = qRgb(255, 255, 255);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < qGray(darkest)) darkest = image.pixel(x, y);
    return darkest;
}

// Layouts are kept between frames: the same text in another size, colour or line limit is laid out for that one.
TEST(ChartText, keptLayoutsFollowTheStyle) {
    const QString text = u"Kept 12"_s;
    const kit::Size small = measureText(text, kit::TextStyle{.fontSize = 10});
    const kit::Size large = measureText(text, kit::TextStyle{.fontSize = 20});
    EXPECT_GT(large.width, small.width * 1.5);
    EXPECT_EQ(measureText(text, kit::TextStyle{.fontSize = 10}), small);
    EXPECT_GT(measureText(u"Kept\n12"_s, kit::TextStyle{.fontSize = 10}).height, small.height * 1.5);

    auto inkOf = [&text](kit::Color color) { return darkestInk(text, color); };
    const QRgb red = inkOf(kit::Color(0xFFFF0000)), blue = inkOf(kit::Color(0xFF0000FF));
    EXPECT_GT(qRed(red), qBlue(red));
    EXPECT_GT(qBlue(blue), qRed(blue)) << "the same text drawn in another colour";
}

// A text is measured alike in any colour or none, and drawn in its own colour after it was measured in another:
// measuring leaves the colour out of the kept layout, drawing does not.
TEST(ChartText, aMeasuredColourIsLeftOutAndADrawnOneKept) {
    const kit::Color red(0xFFFF0000), blue(0xFF0000FF);
    for (const QString& text : {u"1523"_s, u"Two\nlines"_s, u"店铺 7"_s}) {
        const kit::Size plain = measureText(text, kit::TextStyle{.fontSize = 13});
        EXPECT_EQ(measureText(text, kit::TextStyle{.color = red, .fontSize = 13}), plain) << qPrintable(text);
        EXPECT_EQ(measureText(text, kit::TextStyle{.color = blue, .fontSize = 13}, 0), plain) << qPrintable(text);
        EXPECT_NE(measureText(text, kit::TextStyle{.color = red, .fontSize = 20}), plain) << qPrintable(text);
    }
    // The returned size is not used: the call leaves a layout behind, for the same text and the
    // same font size of 16 that darkestInk then draws.
    measureText(u"Ink 42"_s, kit::TextStyle{.color = blue, .fontSize = 16});
    const QRgb drawn = darkestInk(u"Ink 42"_s, red);
    EXPECT_GT(qRed(drawn), qBlue(drawn)) << "drawn red after being measured blue";
}

} // namespace
