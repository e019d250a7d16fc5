#include "kit/painting/RasterTarget.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using namespace kit;

namespace {

// Four pixels blended at once, and eight where the processor has AVX2, come out as each blended alone, bit for bit:
// every source alpha over destinations of every kind, premultiplied or not, clear and opaque among them.
TEST(RasterTarget, blendsFourOrEightPixelsAsItBlendsEach) {
    struct Way {
        int pixels;
        void (*blend)(const QRgb*, QRgb*);
    };
    std::vector<Way> ways = {{4, blendOverFour}};
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2")) ways.push_back({8, blendOverEight});
#endif
    for (const Way& way : ways) {
        uint32_t seed = 12345;
        const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        for (uint32_t alpha = 0; alpha < 256; ++alpha)
            for (int round = 0; round < 64; ++round) {
                QRgb src[8], dst[8], each[8];
                for (int i = 0; i < way.pixels; ++i) {
                    const uint32_t a = (alpha + 67 * i) & 0xff;
                    // A premultiplied source: each channel at most its alpha.
                    const auto channel = [&] { return a == 0 ? 0 : next() % (a + 1); };
                    src[i] = qRgba(channel(), channel(), channel(), a);
                    dst[i] = round == 0 ? 0u : round == 1 ? 0xffffffffu : round == 2 ? 0xff000000u : next();
                    each[i] = blendOver(src[i], dst[i]);
                }
                way.blend(src, dst);
                for (int i = 0; i < way.pixels; ++i)
                    ASSERT_EQ(dst[i], each[i])
                        << way.pixels << " at once, alpha " << ((alpha + 67 * i) & 0xff) << ", round " << round;
            }
    }
}

// Rows blended at once come out as each pixel blended alone: rows of every length, of runs that repeat (what the
// wide blends take from the eight pixels before) and that change within and across groups of eight.
TEST(RasterTarget, blendsRowsAsItBlendsEachPixel) {
    uint32_t seed = 777;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const auto pixel = [&] {
        const uint32_t a = next() % 4 == 0 ? 255 : next() % 256;
        const auto channel = [&] { return a == 0 ? 0 : next() % (a + 1); };
        return qRgba(channel(), channel(), channel(), a);
    };
    // A row of runs: each run one pixel repeated, from one pixel long to longer than three groups of eight.
    const auto runs = [&](int n) {
        std::vector<QRgb> row;
        while (int(row.size()) < n) {
            const QRgb p = pixel();
            const int length = 1 + int(next() % 30);
            for (int i = 0; i < length && int(row.size()) < n; ++i)
                row.push_back(p);
        }
        return row;
    };
    for (int round = 0; round < 200; ++round)
        for (int n = 0; n <= 41; ++n) {
            const std::vector<QRgb> src = runs(n), before = runs(n);
            std::vector<QRgb> rows = before, colour = before;
            blendRowOver(src.data(), rows.data(), n);
            const QRgb c = n > 0 ? src[0] : pixel();
            blendColorOver(c, colour.data(), n);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(rows[size_t(i)], blendOver(src[size_t(i)], before[size_t(i)]))
                    << "row of " << n << " at " << i;
                ASSERT_EQ(colour[size_t(i)], blendOver(c, before[size_t(i)])) << "colour over " << n << " at " << i;
            }
        }
}

// Pixels of every kind: random premultiplied ones, with runs of clear and of opaque ones long enough for whole
// groups of eight.
QImage pixelsOf(QSize size, uint32_t seed, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const uint32_t kind = (x / 9 + y) % 4, a = kind == 0 ? 0 : kind == 1 ? 255 : next() % 256;
            const auto channel = [&] { return a == 0 ? 0 : next() % (a + 1); };
            image.setPixel(x, y, qRgba(channel(), channel(), channel(), a));
        }
    return format == image.format() ? image : image.convertToFormat(format);
}

// An image that covers as many whole device pixels as it has, under a shift or a scale, is blended in place exactly
// as the painter draws it; where the painter would draw it otherwise (moved by a fraction, scaled, turned, faded,
// another blend, a round clip, an image that is not premultiplied), it is left to the painter.
TEST(RasterTarget, blendsAnImageInPlaceAsThePainterDrawsIt) {
    struct Case {
        const char* name;
        QRectF source, target;
        std::function<void(QPainter&)> setUp;
        bool inPlace;
        QImage::Format targetFormat = QImage::Format_ARGB32_Premultiplied;
        QImage::Format imageFormat = QImage::Format_ARGB32_Premultiplied;
    };
    const QRectF whole(0, 0, 37, 23);
    const auto none = [](QPainter&) {};
    const std::vector<Case> cases = {
        {"inside", whole, {5, 4, 37, 23}, none, true},
        {"at the corner", whole, {0, 0, 37, 23}, none, true},
        {"past every edge", whole, {-7, -5, 37, 23}, none, true},
        {"past the far edges", whole, {40, 30, 37, 23}, none, true},
        {"a part of the image", {3, 2, 20, 11}, {9, 8, 20, 11}, none, true},
        {"moved by the painter", whole, {5, 4, 37, 23}, [](QPainter& p) { p.translate(6, -2); }, true},
        {"a clip of whole pixels",
         whole,
         {5, 4, 37, 23},
         [](QPainter& p) { p.setClipRect(QRect(10, 6, 20, 9)); },
         true},
        {"a clip between pixels",
         whole,
         {5, 4, 37, 23},
         [](QPainter& p) { p.setClipRect(QRectF(10.3, 6.7, 20.4, 9.6)); },
         true},
        {"at twice the pixels, its own size on them",
         whole,
         {2.5, 2, 18.5, 11.5},
         [](QPainter& p) { p.scale(2, 2); },
         true},
        {"at one and a half, its own size on them",
         {1, 2, 36, 18},
         {2, 4, 24, 12},
         [](QPainter& p) { p.scale(1.5, 1.5); },
         true},
        {"at twice the pixels, between them", whole, {2.25, 2, 18.5, 11.5}, [](QPainter& p) { p.scale(2, 2); }, false},
        {"onto opaque pixels", whole, {5, 4, 37, 23}, none, true, QImage::Format_RGB32},
        {"a fraction off", whole, {5.5, 4, 37, 23}, none, false},
        {"scaled", whole, {5, 4, 74, 46}, none, false},
        {"turned", whole, {5, 4, 37, 23}, [](QPainter& p) { p.rotate(10); }, false},
        {"faded", whole, {5, 4, 37, 23}, [](QPainter& p) { p.setOpacity(0.5); }, false},
        {"another blend",
         whole,
         {5, 4, 37, 23},
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); },
         false},
        {"a round clip",
         whole,
         {5, 4, 37, 23},
         [](QPainter& p) {
             QPainterPath round;
             round.addEllipse(QRectF(8, 5, 30, 20));
             p.setClipPath(round);
         },
         false},
        {"not premultiplied",
         whole,
         {5, 4, 37, 23},
         none,
         false,
         QImage::Format_ARGB32_Premultiplied,
         QImage::Format_ARGB32},
    };
    for (const Case& c : cases) {
        const QImage image = pixelsOf(whole.size().toSize(), 7, c.imageFormat);
        QImage byPainter = pixelsOf({60, 40}, 99, c.targetFormat), inPlace = byPainter;
        {
            QPainter p(&byPainter);
            c.setUp(p);
            p.drawImage(c.target, image, c.source);
        }
        bool blended = false;
        {
            QPainter p(&inPlace);
            c.setUp(p);
            blended = blendImageInPlace(p, image, c.source, c.target);
            if (!blended) p.drawImage(c.target, image, c.source);
        }
        EXPECT_EQ(blended, c.inPlace) << c.name;
        EXPECT_EQ(inPlace, byPainter) << c.name;
    }
}

} // namespace

// Rectangles filled in place come out as the painter's antialiased fillRect leaves them, bit for bit: thin and wide
// ones, within one pixel column or row, past the image's or the clip's edges, of opaque, translucent and clear
// colours, one over another on pixels of every kind, many over the same rows; where the painter would fill them
// otherwise (scaled, turned, not antialiased, faded, another blend, a round clip), they go to the painter.
TEST(RasterTarget, fillsRectanglesInPlaceAsThePainterFillsThem) {
    struct Case {
        const char* name;
        std::function<void(QPainter&)> setUp;
        bool inPlace;
    };
    const std::vector<Case> cases = {
        {"plain", [](QPainter&) {}, true},
        {"moved by a fraction", [](QPainter& p) { p.translate(3.3, -1.7); }, true},
        {"moved by whole pixels", [](QPainter& p) { p.translate(-4, 6); }, true},
        {"a clip of whole pixels", [](QPainter& p) { p.setClipRect(QRect(7, 5, 31, 22)); }, true},
        {"a clip between pixels", [](QPainter& p) { p.setClipRect(QRectF(6.3, 4.8, 30.6, 21.1)); }, true},
        {"scaled", [](QPainter& p) { p.scale(1.5, 2); }, false},
        {"turned", [](QPainter& p) { p.rotate(7); }, false},
        {"faded", [](QPainter& p) { p.setOpacity(0.6); }, false},
        {"another blend", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }, false},
        {"not antialiased", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, false); }, false},
        {"a round clip",
         [](QPainter& p) {
             QPainterPath round;
             round.addEllipse(QRectF(8, 5, 30, 20));
             p.setClipPath(round);
         },
         false},
    };
    uint32_t seed = 2024;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const auto uniform = [&](double from, double to) { return from + (to - from) * (next() >> 8) / double(1 << 24); };
    // Sizes from a 100th of a pixel to past the image, at fractions of every kind.
    const auto extent = [&] {
        switch (next() % 5) {
        case 0:
            return uniform(0.001, 0.05);
        case 1:
            return uniform(0.05, 1);
        case 2:
            return uniform(1, 4);
        case 3:
            return double(next() % 6);
        default:
            return uniform(4, 70);
        }
    };
    const QRgb colours[] = {0xFF4B87B9, 0xFFC06C84, 0x804B87B9, 0x20FFFFFF, 0x00C06C84, 0xFF000000, 0xFEFFFFFF};
    for (const Case& c : cases) {
        for (int round = 0; round < 40; ++round) {
            QImage byPainter = pixelsOf({48, 32}, 31 + round), inPlace = byPainter;
            std::vector<std::pair<QRectF, QRgb>> rects;
            for (int i = 0; i < 60; ++i) {
                double x = uniform(-12, 52), y = uniform(-12, 40);
                // Some flipped, with a negative width or height.
                double w = extent(), h = extent();
                if (next() % 8 == 0) w = -w;
                if (next() % 8 == 0) h = -h;
                // Runs of rectangles over the same rows, some from the same left edge, as the bars of a dense
                // chart come: they are blended together.
                if (!rects.empty() && next() % 3 != 0) {
                    y = rects.back().first.y();
                    h = rects.back().first.height();
                    if (next() % 2 == 0) x = rects.back().first.x();
                }
                rects.push_back({QRectF(x, y, w, h), colours[next() % std::size(colours)]});
            }
            {
                QPainter p(&byPainter);
                p.setRenderHint(QPainter::Antialiasing);
                c.setUp(p);
                for (const auto& [r, colour] : rects)
                    p.fillRect(r, QColor::fromRgba(colour));
            }
            bool filledInPlace = false;
            {
                QPainter p(&inPlace);
                p.setRenderHint(QPainter::Antialiasing);
                c.setUp(p);
                RectFiller filler(p);
                filledInPlace = filler.inPlace();
                for (const auto& [r, colour] : rects)
                    filler.fill(r, colour);
            }
            EXPECT_EQ(filledInPlace, c.inPlace) << c.name;
            ASSERT_EQ(inPlace, byPainter) << c.name << ", round " << round;
        }
    }
}
