#include "kit/painting/Canvas.h"
#include "kit/painting/StrokeRaster.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kit;

namespace {

QPainterPath polyline(int n, const std::function<QPointF(int)>& at) {
    QPainterPath path;
    path.moveTo(at(0));
    for (int i = 1; i < n; ++i)
        path.lineTo(at(i));
    return path;
}

// The largest channel difference between two images of one size, and how many pixels differ by more than 2.
std::pair<int, int> difference(const QImage& a, const QImage& b) {
    int most = 0, count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            most = std::max(most, d);
            count += d > 2;
        }
    return {most, count};
}

QImage blank() {
    QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

struct StrokeCase {
    const char* name;
    QPainterPath path;
    QPen pen;
    QTransform transform{};
    std::optional<QRectF> clip{};
};

QPen penOf(double width, QColor color, Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin) {
    QPen pen(color, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(4);
    return pen;
}

// The coverage stroke draws what Qt's own stroke draws, up to rounding at the edges: on zigzags whose pieces
// overlap, on paths that leave the image, under clips and transforms, with translucent colours and round joins.
TEST(StrokeRaster, drawsWhatQtDraws) {
    const QColor blue(0x4B, 0x87, 0xB9), translucent(200, 30, 30, 120);
    const auto zigzag = polyline(120, [](int i) { return QPointF(2.0 * i, 150 - ((i * 37) % 101) * 1.4); });
    const auto wave = polyline(200, [](int i) { return QPointF(1.2 * i, 80 + 60 * std::sin(i * 0.2)); });
    const auto beyond = polyline(100, [](int i) { return QPointF(-60 + 4.0 * i, 40 + (i % 7) * 20.0); });
    // Many points to a pixel column: long, nearly upright pieces that cross column borders partway down.
    const auto dense = polyline(900, [](int i) { return QPointF(10 + 0.23 * i, 150 - ((i * 37) % 101) * 1.4); });
    const auto leaning = polyline(40, [](int i) { return QPointF(20 + 5.3 * i + (i % 2) * 2.7, i % 2 ? 5 : 155); });
    const StrokeCase cases[] = {
        {"zigzag", zigzag, penOf(2, blue)},
        {"wave, round", wave, penOf(3, blue, Qt::RoundCap, Qt::RoundJoin)},
        {"beyond the edges", beyond, penOf(2, blue, Qt::SquareCap, Qt::BevelJoin)},
        {"dense", dense, penOf(2, blue)},
        {"leaning", leaning, penOf(1.5, blue)},
        {"translucent", zigzag, penOf(2.5, translucent)},
        {"clipped", wave, penOf(2, blue), {}, QRectF(30.5, 20, 100, 90)},
        {"scaled and moved", wave, penOf(2, blue), QTransform::fromTranslate(10, -20).scale(0.8, 0.8)},
    };
    for (const StrokeCase& c : cases) {
        QImage qt = blank(), ours = blank();
        for (QImage* image : {&qt, &ours}) {
            QPainter p(image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.transform);
            if (c.clip) p.setClipRect(*c.clip);
            if (image == &qt)
                p.strokePath(c.path, c.pen);
            else
                EXPECT_TRUE(strokeByCoverage(p, c.path, c.pen, c.pen.color())) << c.name;
        }
        // Round joins are flattened a little finer than Qt does: a few edge pixels differ by more.
        const auto [most, count] = difference(qt, ours);
        EXPECT_LE(most, 24) << c.name;
        EXPECT_LE(count, qt.width() * qt.height() / 100) << c.name;
    }
}

TEST(StrokeRaster, leavesToQtWhatItDoesNotDraw) {
    const auto path = polyline(80, [](int i) { return QPointF(i, i % 2 ? 10 : 50); });
    QImage image = blank();
    QPainter p(&image);
    EXPECT_FALSE(strokeByCoverage(p, path, penOf(2, Qt::red), Qt::red)) << "not antialiased";
    p.setRenderHint(QPainter::Antialiasing);
    EXPECT_FALSE(strokeByCoverage(p, path, penOf(0, Qt::red), Qt::red)) << "cosmetic";
    QPen dashed = penOf(2, Qt::red);
    dashed.setStyle(Qt::DashLine);
    EXPECT_FALSE(strokeByCoverage(p, path, dashed, Qt::red)) << "dashed";
    p.setCompositionMode(QPainter::CompositionMode_Source);
    EXPECT_FALSE(strokeByCoverage(p, path, penOf(2, Qt::red), Qt::red)) << "another blend";
    p.end();
    EXPECT_EQ(image, blank()) << "nothing drawn";
}

// The canvas strokes a long path of its own through the coverage stroke and a short one through Qt; both look
// as Qt's stroke does.
TEST(StrokeRaster, canvasStrokesLongPaths) {
    for (const int n : {8, 400}) {
        Path path;
        path.moveTo(0, 80);
        for (int i = 1; i < n; ++i)
            path.lineTo(240.0 * i / n, i % 2 ? 20 : 140);
        QImage qt = blank(), ours = blank();
        {
            QPainter p(&qt);
            p.setRenderHint(QPainter::Antialiasing);
            p.strokePath(path.qpath(), penOf(2, QColor(0xFF4B87B9)));
        }
        {
            QPainter p(&ours);
            Canvas canvas(&p);
            canvas.drawPath(path, Paint{.color = Color(0xFF4B87B9), .style = PaintingStyle::stroke, .strokeWidth = 2});
        }
        const auto [most, count] = difference(qt, ours);
        EXPECT_LE(most, 8) << n;
        if (n == 8) EXPECT_EQ(most, 0) << "a short path is Qt's own stroke";
    }
}

} // namespace
