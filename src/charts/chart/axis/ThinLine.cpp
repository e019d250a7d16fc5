#include "charts/chart/axis/ThinLine.h"

#include "charts/chart/utils/RasterPixels.h"
#include "kit/painting/RasterTarget.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <array>
#include <cmath>

namespace charts {

namespace {

// Qt draws an antialiased stroke under a pixel wide with its thin-line drawer, which blends one pixel at a time
// (~380 k instructions for a grid line across a chart). Its pixels depend only on where the line's ends and middle
// fall within their pixels, so a short line with the same fractions, drawn once in white on a small transparent
// image, gives the cover of every pixel of the long one: its ends as they are, its middle repeated.
constexpr int kAcross = 6; // scratch rows across the line, which covers two of them at most
constexpr int kAlong = 20; // scratch columns along it
constexpr int kMiddle = 6; // a scratch column in the even middle of a shortened line
constexpr double kShortenFrom = 12;

struct Pattern {
    // The key: the line in the scratch image's pixels and how it is drawn.
    bool horizontal = false;
    double start = 0, end = 0, across = 0, width = 0;
    QRgb color = 0;
    bool used = false;
    // What the engine draws: the colour, premultiplied, and the cover per scratch pixel, row by row across.
    QRgb premultiplied = 0;
    int along = 0;
    int firstRow = kAcross, lastRow = -1;
    std::array<uchar, size_t(kAcross) * kAlong> cover{};
};

void strokeLine(QPainter& painter, QPointF a, QPointF b, double width, const QColor& color) {
    QPen pen(QBrush(color), width);
    pen.setCapStyle(Qt::FlatCap);
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    painter.strokePath(path, pen);
}

const Pattern& patternOf(bool horizontal, double start, double end, double across, double width, QRgb color) {
    thread_local std::array<Pattern, 32> kept;
    thread_local size_t next = 0;
    for (const Pattern& p : kept)
        if (p.used && p.horizontal == horizontal && p.start == start && p.end == end && p.across == across &&
            p.width == width && p.color == color)
            return p;
    Pattern& p = kept[next];
    next = (next + 1) % kept.size();
    p = Pattern{.horizontal = horizontal,
                .start = start,
                .end = end,
                .across = across,
                .width = width,
                .color = color,
                .used = true};
    p.along = int(std::ceil(std::max(start, end))) + 3;
    QImage scratch(horizontal ? p.along : kAcross, horizontal ? kAcross : p.along, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(0);
    {
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto at = [&](double a) { return horizontal ? QPointF(a, across) : QPointF(across, a); };
        strokeLine(painter, at(start), at(end), width, Qt::white);
        // Pixel (0, 0) lies two pixels before the line and off its rows: it keeps the colour as the engine has it.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRect(0, 0, 1, 1), QColor::fromRgba(color));
    }
    p.premultiplied = scratch.pixel(0, 0);
    for (int v = 0; v < kAcross; ++v)
        for (int u = 0; u < p.along; ++u) {
            const uchar k =
                u == 0 && v == 0 ? 0 : uchar(qAlpha(horizontal ? scratch.pixel(u, v) : scratch.pixel(v, u)));
            p.cover[size_t(v) * kAlong + size_t(u)] = k;
            if (k) p.firstRow = std::min(p.firstRow, v), p.lastRow = std::max(p.lastRow, v);
        }
    return p;
}

} // namespace

bool drawThinStraightLine(kit::Canvas& canvas, kit::Color color, double width, kit::Offset start, kit::Offset end) {
    if (!(width > 0 && width < 1) || canvas.boundsOnly()) return false;
    const bool horizontal = start.dy == end.dy && start.dx != end.dx;
    if (!horizontal && !(start.dx == end.dx && start.dy != end.dy)) return false;
    QPainter& painter = *canvas.painter();
    const QTransform& toDevice = painter.deviceTransform();
    QRect drawable;
    QImage* target = toDevice.type() <= QTransform::TxTranslate ? rasterTarget(painter, drawable, true) : nullptr;
    if (!target) return false;
    const QPointF a = toDevice.map(QPointF(start.dx, start.dy)), b = toDevice.map(QPointF(end.dx, end.dy));
    const double from = horizontal ? a.x() : a.y(), to = horizontal ? b.x() : b.y();
    const double across = horizontal ? a.y() : a.x();
    // The scratch frame: whole pixels moved so the line starts two pixels in; a long line pulled back at its far
    // end by whole pixels, which only takes pixels out of its even middle.
    const int alongOrigin = int(std::floor(std::min(from, to))) - 2, acrossOrigin = int(std::floor(across)) - 2;
    const double length = std::abs(to - from);
    const int cut = length > kShortenFrom ? int(std::floor(length)) - 8 : 0;
    double s = from - alongOrigin, e = to - alongOrigin;
    (e > s ? e : s) -= cut;
    const Pattern& p = patternOf(horizontal, s, e, across - acrossOrigin, width, color.value);
    const int along = p.along + cut;
    const QRect reach = horizontal ? QRect(alongOrigin, acrossOrigin, along, kAcross)
                                   : QRect(acrossOrigin, alongOrigin, kAcross, along);
    if (!drawable.contains(reach)) return false;
    const auto stride = qsizetype(target->bytesPerLine() / 4);
    // Not scanLine(): that would detach an image the painter is drawing on.
    auto* pixels = reinterpret_cast<QRgb*>(const_cast<uchar*>(target->constBits()));
    const qsizetype step = horizontal ? 1 : stride;
    const auto blend = [&](QRgb* out, int count, uint k) {
        if (k == 0) return;
        const QRgb src = k == 255 ? p.premultiplied : kit::byteMul(p.premultiplied, k);
        // Along a row the pixels lie side by side: several at a time, rounded as one at a time.
        if (step == 1) return kit::blendColorOver(src, out, count);
        const uint keep = 255 - qAlpha(src);
        for (int i = 0; i < count; ++i, out += step)
            *out = keep == 0 ? src : src + kit::byteMul(*out, keep);
    };
    for (int v = p.firstRow; v <= p.lastRow; ++v) {
        const uchar* cover = p.cover.data() + size_t(v) * kAlong;
        QRgb* row = pixels + (horizontal ? qsizetype(acrossOrigin + v) * stride + alongOrigin
                                         : qsizetype(alongOrigin) * stride + acrossOrigin + v);
        // The scratch's first columns, its middle column as often as the line was shortened, then the rest.
        const int head = std::min(p.along, kMiddle);
        for (int u = 0; u < head; ++u)
            blend(row + u * step, 1, cover[u]);
        if (p.along > kMiddle) blend(row + kMiddle * step, cut + 1, cover[kMiddle]);
        for (int u = kMiddle + 1; u < p.along; ++u)
            blend(row + (u + cut) * step, 1, cover[u]);
    }
    return true;
}

} // namespace charts
