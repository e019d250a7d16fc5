/*
 * Paints through Canvas into in-memory images and judges the resulting pixels. Nested layers are
 * checked for their blended colour and for Qt warnings, which a temporary message handler gathers
 * in a shared list. Bordered boxes are painted once as plain outlines and once as a decoration,
 * then compared pixel by pixel with some allowance at antialiased edges. Blurred shadows are drawn
 * with and without earlier blurs to reuse, and there the images must be identical.
 */
#include "kit/painting/Canvas.h"
#include "kit/painting/Decoration.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

#include <QtCore/QDir>

using namespace kit;
using namespace Qt::StringLiterals;

namespace {

// Lives at file level because Qt's message handler is a plain function pointer and cannot capture
// a local list. It has to be cleared before each run.
QStringList warnings;

// While this is installed, messages of other kinds are dropped.
void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) warnings << message;
}

// Layers inside layers grow the canvas's stack; each layer must keep painting into its own image.
TEST(CanvasLayers, NestedLayersCompositeWithoutLosingTheirImages) {
    for (int depth : {1, 2, 3, 5, 9}) {
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        warnings.clear();
        // The former handler goes back after the inner block has closed, so warnings from
        // destroying the canvas and the painter are collected as well.
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        {
            QPainter painter(&image);
            Canvas canvas(&painter);
            // The outermost layer alone is half transparent and the inner ones are opaque, so the
            // expected grey of about 128 is the same at each depth.
            for (int i = 0; i < depth; ++i)
                canvas.saveLayer(std::nullopt, Paint{.color = Colors::black.withOpacity(i == 0 ? 0.5 : 1.0)});
            canvas.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint{.color = Colors::black});
            // Closes the open layers, which is what composites them down into the image.
            canvas.restoreToCount(1);
        }
        qInstallMessageHandler(previous);
        EXPECT_TRUE(warnings.isEmpty()) << depth << ": " << warnings.join(u"; "_s).toStdString();
        // Black at half opacity over white.
        EXPECT_NEAR(QColor(image.pixel(5, 5)).red(), 128, 2) << depth;
    }
}

// The box, radius and width are in logical units, which dpr turns into pixels. Colours are
// 0xAARRGGBB, so 0x800000FF is a half-transparent blue.
struct BorderCase {
    const char* name;
    Rect box;
    double radius;
    double width;
    double dpr;
    uint32_t fill;
    uint32_t border;
};

// Covers 64 by 48 logical units whatever the ratio; at dpr 2 that is 128 by 96 pixels. A new
// case's box has to fit within this.
QImage blankImage(double dpr) {
    QImage image(int(64 * dpr), int(48 * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    return image;
}

// The box as two even-odd outlines: the fill under the whole box, then the ring between outer and inner edges.
QImage paintedAsOutlines(const BorderCase& c) {
    QImage image = blankImage(c.dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const RRect outer = RRect::fromRectAndRadius(c.box, Radius::circular(c.radius));
    const RRect inner = outer.deflate(c.width);
    // The fill goes under the ring too, so a translucent border shows the fill through it.
    p.fillPath(Canvas::rrectPath(outer), QColor::fromRgba(c.fill));
    QPainterPath ring = Canvas::rrectPath(outer);
    // With the odd-even rule a point inside both outlines is crossed twice and stays empty,
    // leaving just the band between them.
    ring.addPath(Canvas::rrectPath(inner));
    ring.setFillRule(Qt::OddEvenFill);
    p.fillPath(ring, QColor::fromRgba(c.border));
    return image;
}

QImage paintedAsDecoration(const BorderCase& c) {
    QImage image = blankImage(c.dpr);
    QPainter p(&image);
    Canvas canvas(&p);
    BoxDecoration{.color = Color(c.fill),
                  .border = Border::all(Color(c.border), c.width),
                  .borderRadius = BorderRadius::circular(c.radius)}
        .paint(canvas, c.box);
    return image;
}

// The largest gap in red, green or blue; alpha is ignored, as the images start from opaque white.
int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Source-over blending onto an opaque dst. For 0x800000FF over opaque red, a is 128 / 255, giving
// red 127 and blue 128.
QRgb over(QRgb src, QRgb dst) {
    const double a = qAlpha(src) / 255.0;
    auto mix = [a](int s, int d) { return int(std::lround(s * a + d * (1 - a))); };
    return qRgb(mix(qRed(src), qRed(dst)), mix(qGreen(src), qGreen(dst)), mix(qBlue(src), qBlue(dst)));
}

// True where `pixel` is a blend along an antialiased edge rather than one of the box's own colours.
bool onEdge(QRgb pixel, const BorderCase& c) {
    const QRgb white = qRgb(255, 255, 255), fill = over(c.fill, white);
    // Within 2 levels of one of these four flat colours a pixel counts as pure, which absorbs
    // rounding in the blends.
    for (QRgb pure : {white, fill, over(c.border, fill), over(c.border, white)})
        if (channelDifference(pixel, pure) <= 2) return false;
    return true;
}

// A bordered box shows the same pixels however the canvas draws its ring; only antialiased edge pixels may blend
// their colours differently.
TEST(CanvasRings, BorderedBoxesMatchTheirOutlines) {
    const BorderCase cases[] = {
        {"square corners on whole pixels", Rect::fromLTWH(8, 8, 40, 30), 0, 1, 1, 0xFFFF0000, 0xFF0000FF},
        {"round corners on whole pixels", Rect::fromLTWH(8, 8, 40, 30), 6, 1, 1, 0xFFFF0000, 0xFF0000FF},
        {"fractional box", Rect::fromLTWH(8.3, 7.6, 40.4, 29.7), 2, 1, 1, 0xFF20A0A0, 0xFF333333},
        {"thick border", Rect::fromLTWH(6, 5, 50, 36), 10, 4, 1, 0xFFFF0000, 0xFF0000FF},
        {"radius equal to the width", Rect::fromLTWH(6, 5, 50, 36), 3, 3, 1, 0xFFFFFF00, 0xFF000000},
        {"radius under the width", Rect::fromLTWH(6, 5, 50, 36), 2, 4, 1, 0xFFFFFF00, 0xFF000000},
        {"double pixel ratio", Rect::fromLTWH(8.5, 8.25, 40, 30), 4, 1, 2, 0xFFFF0000, 0xFF0000FF},
        {"translucent border", Rect::fromLTWH(8, 8, 40, 30), 6, 2, 1, 0xFFFF0000, 0x800000FF},
        {"radius larger than the box", Rect::fromLTWH(10, 10, 30, 20), 40, 2, 1, 0xFF00FF00, 0xFF000000},
    };
    for (const BorderCase& c : cases) {
        const QImage expected = paintedAsOutlines(c), actual = paintedAsDecoration(c);
        int differing = 0, edges = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                if (channelDifference(actual.pixel(x, y), expected.pixel(x, y)) <= 24) continue;
                // The outline image decides what an edge is. Edge mismatches are merely reported
                // in the message; a mismatch on a flat colour fails the case.
                if (onEdge(expected.pixel(x, y), c))
                    ++edges;
                else
                    ++differing;
            }
        // A debugging aid: with the variable set, both images are written to the temporary
        // directory at eight times the size, for example thick_border_outlines.png.
        if (qEnvironmentVariableIsSet("KIT_RING_IMAGES")) {
            const QString stem = QDir::temp().filePath(QString::fromLatin1(c.name).replace(u' ', u'_'));
            const QSize big = expected.size() * 8;
            expected.scaled(big).save(stem + u"_outlines.png"_s);
            actual.scaled(big).save(stem + u"_decoration.png"_s);
        }
        EXPECT_EQ(differing, 0) << c.name << " (" << edges << " edge pixels differ as well)";
    }
}

} // namespace

namespace {

// A blurred fill (a box's shadow) drawn again the same comes from what the first drawing kept, and matches a fresh
// blur in every case where anything that shapes it differs: colour, size, place within the pixels, scale, clip,
// opacity, what lies under it.
TEST(CanvasKeptBlurs, AShadowDrawnAgainMatchesAFreshBlur) {
    struct Scene {
        const char* name;
        Rect box;
        Color color;
        double scale;
        std::optional<Rect> clip;
        double opacity;
        bool underlay;
    };
    const Scene base{"base", Rect::fromLTWH(12, 10, 30, 20), Color(0x80000000), 1, std::nullopt, 1, false};
    std::vector<Scene> scenes{base};
    // Each scene starts from a copy of the base and changes one property, so a failure names the
    // property that was overlooked when a blur was reused.
    auto with = [&](const char* name, auto change) {
        Scene s = base;
        s.name = name;
        change(s);
        scenes.push_back(s);
    };
    with("colour", [](Scene& s) { s.color = Color(0x80FF0000); });
    with("size", [](Scene& s) { s.box = Rect::fromLTWH(12, 10, 31, 20); });
    with("whole pixels away", [](Scene& s) { s.box = Rect::fromLTWH(15, 13, 30, 20); });
    with("part of a pixel away", [](Scene& s) { s.box = Rect::fromLTWH(12.5, 10.25, 30, 20); });
    with("scale", [](Scene& s) { s.scale = 2; });
    with("clip", [](Scene& s) { s.clip = Rect::fromLTWH(0, 0, 30, 64); });
    with("opacity", [](Scene& s) { s.opacity = 0.5; });
    with("underlay", [](Scene& s) { s.underlay = true; });

    const auto draw = [](const Scene& s) {
        QImage image(96, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        Canvas canvas(&painter);
        // Drawn before the scale is applied, so the underlay spans 40 pixels in any scene, whereas
        // the clip and the box below are scaled.
        if (s.underlay) canvas.drawRect(Rect::fromLTWH(0, 0, 40, 64), Paint{.color = Color(0xFF2196F3)});
        canvas.scale(s.scale, s.scale);
        if (s.clip) canvas.clipRect(*s.clip);
        if (s.opacity < 1) canvas.saveLayer(std::nullopt, Paint{.color = Colors::black.withOpacity(s.opacity)});
        Path shape;
        shape.addRRect(RRect::fromRectAndRadius(s.box, Radius::circular(4)));
        canvas.drawPath(shape, Paint{.color = s.color, .maskFilter = MaskFilter::blur(3)});
        canvas.restoreToCount(1);
        return image;
    };
    for (const Scene& s : scenes) {
        // Emptying the store makes the reference a real first drawing.
        clearKeptBlurs();
        const QImage fresh = draw(s);
        // Every other scene drawn first, so that what is kept is all there is to go by.
        clearKeptBlurs();
        // The scene itself is skipped, so the first comparison catches a blur wrongly borrowed
        // from a near match; the second then draws from what the first one left behind.
        for (const Scene& other : scenes)
            if (&other != &s) draw(other);
        EXPECT_EQ(draw(s), fresh) << s.name << ", after the others";
        EXPECT_EQ(draw(s), fresh) << s.name << ", again";
    }
}

} // namespace
