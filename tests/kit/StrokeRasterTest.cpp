#include "kit/painting/StrokeRaster.h"
#include "kit/painting/Canvas.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>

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

// Qt's own stroke drawn eight times as large and averaged down: the cover each pixel has, without the extra cover
// Qt's rasteriser gives edge pixels where its outline runs over itself.
QImage supersampled(const QPainterPath& path, const QPen& pen, QSize size, const QTransform& transform = {}) {
    constexpr int k = 8;
    QImage big(size * k, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::white);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(k, k);
        p.setTransform(transform, true);
        p.strokePath(path, pen);
    }
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            int sum[4] = {};
            for (int j = 0; j < k; ++j) {
                const auto* line = reinterpret_cast<const QRgb*>(big.constScanLine(y * k + j)) + x * k;
                for (int i = 0; i < k; ++i) {
                    sum[0] += qRed(line[i]);
                    sum[1] += qGreen(line[i]);
                    sum[2] += qBlue(line[i]);
                    sum[3] += qAlpha(line[i]);
                }
            }
            const auto mean = [](int v) { return (v + k * k / 2) / (k * k); };
            out.setPixel(x, y, qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3])));
        }
    return out;
}

// The largest channel difference of `ours` from whichever of `a` and `b` is nearer at each pixel.
int nearerOf(const QImage& ours, const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const auto off = [&](const QImage& image) {
                const QRgb p = image.pixel(x, y), q = ours.pixel(x, y);
                return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            };
            worst = std::max(worst, std::min(off(a), off(b)));
        }
    return worst;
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
    // Rows whose cover runs on past long stretches of cells no edge reached.
    const auto across = polyline(3, [](int i) { return QPointF(-50 + 170.0 * i, 70 + (i % 2) * 12.0); });
    const StrokeCase cases[] = {
        {"zigzag", zigzag, penOf(2, blue)},
        {"wide, across", across, penOf(40, blue)},
        {"wide, across, clipped", across, penOf(40, translucent), {}, QRectF(20.5, 10, 180, 140)},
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
        // Round joins are flattened a little finer than Qt does: a few edge pixels differ by more. Where Qt's round
        // joins cover edge pixels twice (see below), the real cover of those pixels is the reference.
        const auto [most, count] = difference(qt, ours);
        if (c.pen.joinStyle() == Qt::RoundJoin)
            EXPECT_LE(nearerOf(ours, qt, supersampled(c.path, c.pen, qt.size(), c.transform)), 24) << c.name;
        else
            EXPECT_LE(most, 24) << c.name;
        EXPECT_LE(count, qt.width() * qt.height() / 100) << c.name;
    }
}

// Every point repeated now and then, exactly or all but exactly.
QPainterPath withRepeats(const QPainterPath& path) {
    QPainterPath out;
    out.moveTo(path.elementAt(0).x, path.elementAt(0).y);
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPointF p(path.elementAt(i).x, path.elementAt(i).y);
        out.lineTo(p);
        if (i % 3 == 0) out.lineTo(p);
        if (i % 4 == 0) out.lineTo(p + QPointF(1e-7, 5e-8));
        if (i % 5 == 0) out.lineTo(p + QPointF(1e-3, -2e-3));
    }
    return out;
}

// The coverage stroke makes the joins and caps of straight paths itself. Mitred, bevelled and square ones come out
// as Qt's outline of the same path fills, up to rounding (5 levels at most). Qt's round joins sometimes go the long
// way round the vertex, so that its outline covers edge pixels there twice and fills them darker than the stroke
// has them: every pixel of a round join is within 24 levels of Qt's fill or of the stroke's real cover (Qt's
// stroke drawn large and averaged down); where strokes overlap themselves both fill their edges alike.
TEST(StrokeRaster, makesTheJoinsAndCapsQtMakes) {
    const QColor blue(0x4B, 0x87, 0xB9);
    QPainterPath reversals;
    reversals.moveTo(20, 40);
    for (const QPointF p : {QPointF(110, 40), QPointF(60, 40), QPointF(140, 40), QPointF(140, 80), QPointF(140, 60),
                            QPointF(30, 90), QPointF(30, 90.0001)})
        reversals.lineTo(p);
    const std::pair<const char*, QPainterPath> paths[] = {
        {"sharp turns", polyline(40, [](int i) { return QPointF(10 + 3.5 * i, i % 2 ? 12 : 88 - (i % 5) * 9); })},
        {"back and forth", polyline(60, [](int i) { return QPointF(15 + (i * 53) % 130, 10 + i * 1.3); })},
        {"straight back", reversals},
        {"near repeats",
         withRepeats(polyline(30, [](int i) { return QPointF(10 + 5 * i, 50 + ((i * 7) % 11) * 3.0); }))},
    };
    struct Style {
        const char* name;
        Qt::PenCapStyle cap;
        Qt::PenJoinStyle join;
        double miterLimit;
    };
    const Style styles[] = {{"flat, miter 2", Qt::FlatCap, Qt::MiterJoin, 2},
                            {"flat, miter 4", Qt::FlatCap, Qt::MiterJoin, 4},
                            {"square, bevel", Qt::SquareCap, Qt::BevelJoin, 2},
                            {"round", Qt::RoundCap, Qt::RoundJoin, 2}};
    const QSize size(160, 100);
    for (const auto& [name, path] : paths)
        for (const double width : {1.0, 2.0, 3.5})
            for (const Style& style : styles) {
                const std::string label = std::string(name) + ", " + style.name + ", width " + std::to_string(width);
                QPen pen = penOf(width, blue, style.cap, style.join);
                pen.setMiterLimit(style.miterLimit);
                QImage qt(size, QImage::Format_ARGB32_Premultiplied);
                qt.fill(Qt::white);
                QImage ours = qt;
                {
                    QPainter p(&qt);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.fillPath(QPainterPathStroker(pen).createStroke(path), blue);
                }
                {
                    QPainter p(&ours);
                    p.setRenderHint(QPainter::Antialiasing);
                    EXPECT_TRUE(strokeByCoverage(p, path, pen, blue)) << label;
                }
                if (style.join == Qt::RoundJoin)
                    EXPECT_LE(nearerOf(ours, qt, supersampled(path, pen, size)), 24) << label;
                else
                    EXPECT_LE(difference(qt, ours).first, 5) << label;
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

// The pixels of `box` as a path with one point more than a rectangle has: as a clip, Qt keeps it a path.
QPainterPath pathAround(const QRect& box) {
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.center().x(), box.top());
    for (const QPoint corner :
         {box.topRight() + QPoint(1, 0), box.bottomRight() + QPoint(1, 1), box.bottomLeft() + QPoint(0, 1)})
        path.lineTo(corner);
    path.closeSubpath();
    return path;
}

// A clip over the whole of blank()'s image that is a path, not a rectangle: the cover is then drawn as an image.
QPainterPath wholeImageClip() {
    QPainterPath whole;
    whole.addPolygon(QPolygonF(
        {QPointF(0, 0), QPointF(120, 0), QPointF(240, 0), QPointF(240, 160), QPointF(0, 160), QPointF(0, 0)}));
    return whole;
}

// Blending the cover straight into the painter's image (no clip, or a clip of whole pixels) draws exactly what
// drawing the cover as an image does (a clip that is a path), translucent colours over coloured pixels among them.
TEST(StrokeRaster, blendsInPlaceAsTheImageWould) {
    const auto path = polyline(300, [](int i) { return QPointF(-10 + 0.85 * i, 80 + 70 * std::sin(i * 0.37)); });
    const QRect box(20, 10, 200, 140);
    const QPainterPath boxPath = pathAround(box);
    const QPainterPath whole = wholeImageClip();
    for (const QColor colour : {QColor(0x4B, 0x87, 0xB9), QColor(200, 30, 30, 120), QColor(10, 220, 90, 7)}) {
        QImage inPlace(240, 160, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < inPlace.height(); ++y)
            for (int x = 0; x < inPlace.width(); ++x)
                inPlace.setPixel(x, y, qPremultiply(qRgba(x, y, (x * y) % 256, 128 + (x + y) % 128)));
        const QImage background = inPlace;
        QImage asImage = inPlace, unclipped = inPlace, unclippedAsImage = inPlace;
        for (QImage* image : {&inPlace, &asImage, &unclipped, &unclippedAsImage}) {
            QPainter p(image);
            p.setRenderHint(QPainter::Antialiasing);
            if (image == &inPlace) p.setClipRect(box);
            if (image == &asImage) p.setClipPath(boxPath);
            // A clip over the whole image that is a path: the cover is drawn as an image.
            if (image == &unclippedAsImage) p.setClipPath(whole);
            EXPECT_TRUE(strokeByCoverage(p, path, penOf(2.5, colour), colour));
        }
        EXPECT_EQ(inPlace, asImage) << colour.name(QColor::HexArgb).toStdString();
        EXPECT_EQ(unclipped, unclippedAsImage) << colour.name(QColor::HexArgb).toStdString();
        // A clip rectangle with fractions keeps the pixels Qt's own clip keeps: the cover drawn on a clear image
        // and put over the background by Qt under the same clip draws the same, up to a level of rounding where
        // the cover's area starts elsewhere.
        const QRectF fractions(19.6, 9.3, 150.8, 120.45);
        QImage fractional = background, byQt = background;
        QImage cover(240, 160, QImage::Format_ARGB32_Premultiplied);
        cover.fill(Qt::transparent);
        for (QImage* image : {&fractional, &cover}) {
            QPainter p(image);
            p.setRenderHint(QPainter::Antialiasing);
            if (image == &fractional) p.setClipRect(fractions);
            EXPECT_TRUE(strokeByCoverage(p, path, penOf(2.5, colour), colour));
        }
        {
            QPainter p(&byQt);
            p.setClipRect(fractions);
            p.drawImage(0, 0, cover);
        }
        EXPECT_LE(difference(fractional, byQt).first, 1) << colour.name(QColor::HexArgb).toStdString();
    }
}

// Where a stroke's area starts and how wide it is leave its pixels as they are: a zigzag moved across by whole
// pixels, under clips that end at other columns, draws the same pixels moved and cut, blended in place (a clip of
// whole pixels) and drawn as an image (the same clip as a path).
TEST(StrokeRaster, drawsTheSamePixelsWhereverItsAreaLies) {
    const auto zigzag = [](int shift) {
        return polyline(60, [=](int i) { return QPointF(shift + 5 + 3.3 * i, i % 2 ? 30 : 120 + 0.25 * i); });
    };
    for (const QColor colour : {QColor(0x4B, 0x87, 0xB9), QColor(200, 30, 30, 120)})
        for (const bool asImage : {false, true}) {
            QImage whole;
            for (const int cut : {121, 117, 118, 119, 120})
                for (int shift = 0; shift < 8; ++shift) {
                    const QRect clip(shift + 4, 0, cut, 160);
                    QImage image = blank();
                    {
                        QPainter p(&image);
                        p.setRenderHint(QPainter::Antialiasing);
                        if (asImage)
                            p.setClipPath(pathAround(clip));
                        else
                            p.setClipRect(clip);
                        EXPECT_TRUE(strokeByCoverage(p, zigzag(shift), penOf(2.5, colour), colour));
                    }
                    const QImage moved = image.copy(shift, 0, 200, 160);
                    if (whole.isNull()) whole = moved;
                    const QRect kept(0, 0, clip.right() + 1 - shift, 160);
                    EXPECT_LE(difference(whole.copy(kept), moved.copy(kept)).first, 1)
                        << colour.alpha() << (asImage ? " as an image, " : " in place, ") << cut << " wide, " << shift
                        << " px across";
                }
        }
}

// A path that leaves the area to the right, turns out there and comes back draws inside the area what it draws
// where the whole of it lies inside: whatever caps and joins end or turn its pieces beyond the area's side.
TEST(StrokeRaster, drawsTheSamePixelsWherePartOfThePathLiesBeyondTheArea) {
    // Out past x = 200 in twos, three segments each time, with a turn beyond the cut; back in on the fourth.
    const QPainterPath path = polyline(25, [](int i) {
        static constexpr double xs[] = {30, 205, 215, 210, 60};
        return QPointF(xs[i % 5] + (i % 5 == 4 ? i : 0), 8 + 6 * i + (i % 5 == 2 ? 3 : 0));
    });
    const QColor colour(200, 30, 30, 120);
    for (const Qt::PenCapStyle cap : {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap})
        for (const Qt::PenJoinStyle join : {Qt::MiterJoin, Qt::RoundJoin, Qt::BevelJoin})
            for (const int cut : {100, 170}) {
                QImage whole = blank(), clipped = blank();
                for (QImage* image : {&whole, &clipped}) {
                    QPainter p(image);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setClipRect(QRect(0, 0, image == &whole ? 240 : cut, 160));
                    EXPECT_TRUE(strokeByCoverage(p, path, penOf(3, colour, cap, join), colour));
                }
                const QRect kept(0, 0, cut, 160);
                EXPECT_LE(difference(whole.copy(kept), clipped.copy(kept)).first, 1)
                    << "cap " << cap << ", join " << join << ", cut at " << cut;
            }
}

// A stroke of more edges than it gathers to add by bands of rows (a hundred thousand and more) adds the rest as
// they come: a zigzag drawn after sixty thousand pieces left of the image looks as it does alone.
TEST(StrokeRaster, drawsWhatComesAfterManyEdgesAsItDrawsItAlone) {
    const QPainterPath alone = polyline(100, [](int i) { return QPointF(10 + 2.2 * i, i % 2 ? 20 : 140); });
    QPainterPath after = polyline(60000, [](int i) { return QPointF(-300 + 0.003 * i, i % 2 ? 10 : 150); });
    after.addPath(alone);
    const QColor colour(0x4B, 0x87, 0xB9);
    QImage images[2] = {blank(), blank()};
    for (int k = 0; k < 2; ++k) {
        QPainter p(&images[k]);
        p.setRenderHint(QPainter::Antialiasing);
        EXPECT_TRUE(strokeByCoverage(p, k == 0 ? alone : after, penOf(2, colour), colour));
    }
    EXPECT_LE(difference(images[0], images[1]).first, 1);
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

// FNV-1a over an image's pixels: the exact pixels of a stroke, kept short.
uint64_t hashOf(const QImage& image) {
    uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int i = 0; i < image.width() * 4; ++i)
            h = (h ^ line[i]) * 1099511628211ull;
    }
    return h;
}

struct ExactCase {
    const char* name;
    QPainterPath path;
    QPen pen;
    uint64_t hash;
    std::optional<QRectF> clip{};
    bool clipAsPath = false;
    QSize size{240, 160};
};

// The stroke's exact pixels on awkward cases: long edges across many rows, near upright and near level ones, edges
// within a few rows, paths leaving the image, clips with fractions, many overlapping pieces, images one pixel wide
// or a few rows tall, more edges than are gathered. The other tests allow for rounding; this one holds every bit, so
// that a change to how the cover is added up or blended that should draw the same pixels does.
TEST(StrokeRaster, drawsTheSamePixelsBitForBit) {
    const QColor blue(0x4B, 0x87, 0xB9), translucent(200, 30, 30, 120);
    const auto zigzag = polyline(120, [](int i) { return QPointF(2.0 * i, 150 - ((i * 37) % 101) * 1.4); });
    const auto dense = polyline(3000, [](int i) { return QPointF(3 + 0.078 * i, 157 - ((i * 37) % 101) * 1.55); });
    const auto upright = polyline(6, [](int i) { return QPointF(40 + 0.07 * i + (i % 2) * 0.31, i % 2 ? -3 : 159.6); });
    const auto level = polyline(5, [](int i) { return QPointF(-20 + 70.0 * i, 30 + 13.7 * i + (i % 2) * 0.4); });
    const auto within = polyline(80, [](int i) { return QPointF(5 + 2.9 * i, 17.2 + (i % 3) * 0.9); });
    const auto beyond = polyline(100, [](int i) { return QPointF(-60 + 4.0 * i, -40 + (i % 7) * 40.0); });
    const auto wave = polyline(200, [](int i) { return QPointF(1.2 * i, 80 + 75 * std::sin(i * 0.2)); });
    const auto thin = polyline(40, [](int i) { return QPointF(0.2 + (i % 3) * 0.3, 4.0 * i - 2); });
    const auto shallow = polyline(30, [](int i) { return QPointF(8.0 * i, i % 2 ? 2 : 6.5); });
    // More edges than are gathered by rows.
    const auto many = polyline(70000, [](int i) { return QPointF(5 + 0.0033 * i, i % 2 ? 8 : 152 - (i % 5)); });
    const QPen two = penOf(2, blue), round = penOf(2, translucent, Qt::RoundCap, Qt::RoundJoin);
    const QPen faint = penOf(1.3, translucent);
    const ExactCase cases[] = {
        {"zigzag", zigzag, two, 0xd8dbb20e2f892a95},
        {"dense", dense, two, 0x875210fb00ffe464},
        {"dense, round, translucent", dense, round, 0xd49defc18a8cf445, {}, false, {240, 157}},
        {"upright", upright, penOf(1.5, blue), 0x2b43b1c45fe25d95},
        {"level", level, penOf(3, blue, Qt::SquareCap, Qt::BevelJoin), 0xf1c06730e7e43a7d},
        {"within a few rows", within, penOf(1, blue), 0x9ba75420664b28a4},
        {"beyond the edges", beyond, penOf(2.5, blue, Qt::SquareCap, Qt::MiterJoin), 0xb629e4bff7c6b82f},
        {"wave, clip with fractions", wave, penOf(3, translucent, Qt::RoundCap, Qt::RoundJoin), 0x166fc495976c8f5c,
         QRectF(19.6, 9.3, 150.8, 120.45)},
        {"wave, clipped as an image", wave, two, 0x51fd8b77b80a336f, QRectF(20, 10, 200, 139), true},
        {"dense, clipped as an image", dense, penOf(2, translucent), 0x74e284dcf98b3ef9, QRectF(3, 7, 190, 141), true},
        {"one pixel wide", thin, penOf(1.3, blue), 0xeafaecc4c791fa7d, {}, false, {1, 160}},
        {"one pixel wide, as an image", thin, faint, 0x4926257583b5f38e, QRectF(0, 0, 1, 160), true, {1, 160}},
        {"more edges than gathered", many, penOf(2, translucent), 0x9610f3b97d90e245},
        {"a few rows", shallow, penOf(2, blue, Qt::RoundCap, Qt::RoundJoin), 0x974667f1bca4e9d4, {}, false, {240, 9}},
    };
    // Read four pixels at a time and, where the processor can, eight: both ways draw every bit alike.
    for (const bool wide : {false, true}) {
        if (readCoverWide(wide) != wide) continue;
        for (const ExactCase& c : cases) {
            QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(250, 240, 200));
            const QImage background = image;
            {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                if (c.clip && c.clipAsPath)
                    p.setClipPath(pathAround(c.clip->toRect()));
                else if (c.clip)
                    p.setClipRect(*c.clip);
                EXPECT_TRUE(strokeByCoverage(p, c.path, c.pen, c.pen.color())) << c.name;
            }
            EXPECT_NE(image, background) << c.name;
            EXPECT_EQ(hashOf(image), c.hash) << c.name << (wide ? ", eight at a time" : ", four at a time");
        }
    }
    readCoverWide(true);
}

} // namespace
