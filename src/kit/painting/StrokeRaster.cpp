#include "kit/painting/StrokeRaster.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {

namespace {

// The cells of a stroke's area: `cells` takes the signed area edges cover per pixel, `ramps` the second
// differences down each column of what near-vertical edges add over runs of whole rows, so that such a run costs
// the same whatever its length.
struct Cells {
    float* cells;
    float* ramps;
    int stride, width, rows;

    // Adds a + b * (row - r0) to cell `x` of every row in [r0, r1).
    void addRun(int x, int r0, int r1, double a, double b) const {
        const double last = a + b * (r1 - 1 - r0);
        float* column = ramps + x;
        column[size_t(r0) * size_t(stride)] += float(a);
        column[size_t(r0 + 1) * size_t(stride)] += float(b - a);
        column[size_t(r1) * size_t(stride)] -= float(last + b);
        column[size_t(r1 + 1) * size_t(stride)] += float(last);
    }
};

// Adds the signed area that the edge p0-p1 covers to the cells of each row it crosses (the cell right of it gets
// the rest of the row's cover); x lies within [0, width], rows outside [0, rows) are skipped.
void accumulateEdge(const Cells& g, QPointF p0, QPointF p1) {
    if (p0.y() == p1.y()) return;
    float dir = 1;
    if (p0.y() > p1.y()) {
        std::swap(p0, p1);
        dir = -1;
    }
    const double dxdy = (p1.x() - p0.x()) / (p1.y() - p0.y());
    double y = std::max(0.0, p0.y());
    const double yEnd = std::min(double(g.rows), p1.y());
    if (y >= yEnd) return;
    double x = p0.x() + (y - p0.y()) * dxdy;
    for (int row = int(y); row < g.rows && row < yEnd;) {
        const double next = std::min(double(row + 1), yEnd);
        const double dy = next - y;
        const double xNext = x + dxdy * dy;
        const double x0 = std::min(x, xNext), x1 = std::max(x, xNext);
        const int x0i = int(x0);
        if (y == row && dy == 1 && x1 <= x0i + 1) {
            // Whole rows whose pieces stay within one pixel column: one run, the cover split between the column
            // and the one right of it moving linearly from row to row.
            int end = std::min(int(yEnd), g.rows);
            if (dxdy != 0) {
                const double fits = std::floor(((dxdy > 0 ? x0i + 1 : x0i) - x) / dxdy);
                if (fits < end - row) end = row + std::max(1, int(fits));
            }
            const double mid = 0.5 * (x + xNext) - x0i;
            g.addRun(x0i, row, end, dir * (1 - mid), -dir * dxdy);
            g.addRun(x0i + 1, row, end, dir * mid, dir * dxdy);
            x += dxdy * (end - row);
            y = row = end;
            continue;
        }
        const double d = dy * dir;
        float* line = g.cells + size_t(row) * size_t(g.stride);
        const double x1Ceil = std::ceil(x1);
        const int x1i = int(x1Ceil);
        if (x1i <= x0i + 1) {
            const double mid = 0.5 * (x + xNext) - x0i;
            line[x0i] += float(d - d * mid);
            line[x0i + 1] += float(d * mid);
        } else {
            const double s = 1 / (x1 - x0);
            const double x0f = x0 - x0i;
            const double a0 = 0.5 * s * (1 - x0f) * (1 - x0f);
            const double x1f = x1 - x1Ceil + 1;
            const double am = 0.5 * s * x1f * x1f;
            line[x0i] += float(d * a0);
            if (x1i == x0i + 2) {
                line[x0i + 1] += float(d * (1 - a0 - am));
            } else {
                const double a1 = s * (1.5 - x0f);
                line[x0i + 1] += float(d * (a1 - a0));
                for (int xi = x0i + 2; xi < x1i - 1; ++xi)
                    line[xi] += float(d * s);
                const double a2 = a1 + (x1i - x0i - 3) * s;
                line[x1i - 1] += float(d * (1 - a2 - am));
            }
            line[x1i] += float(d * am);
        }
        x = xNext;
        y = next;
        ++row;
    }
}

// The edge a-b cut where it crosses x = 0 and x = width, each piece with x clamped into [0, width]: a piece left of
// the area still adds its cover to the row, one right of it adds nothing that is read.
void addEdge(const Cells& g, QPointF a, QPointF b) {
    double cuts[4] = {0, 1, 1, 1};
    int n = 1;
    if (const double dx = b.x() - a.x(); dx != 0)
        for (const double edge : {0.0, double(g.width)})
            if (const double t = (edge - a.x()) / dx; t > 0 && t < 1) cuts[n++] = t;
    std::sort(cuts + 1, cuts + n);
    cuts[n] = 1;
    const auto clamped = [&](QPointF p) { return QPointF(std::clamp(p.x(), 0.0, double(g.width)), p.y()); };
    for (int i = 0; i < n; ++i)
        accumulateEdge(g, clamped(a + (b - a) * cuts[i]), clamped(a + (b - a) * cuts[i + 1]));
}

// How many straight pieces keep within a twentieth of a device pixel of the cubic a-b-c-d (Wang's bound).
int piecesOf(const QTransform& toDevice, QPointF a, QPointF b, QPointF c, QPointF d) {
    const QPointF bend1 = toDevice.map(a) - 2 * toDevice.map(b) + toDevice.map(c);
    const QPointF bend2 = toDevice.map(b) - 2 * toDevice.map(c) + toDevice.map(d);
    const double bend = std::max(std::hypot(bend1.x(), bend1.y()), std::hypot(bend2.x(), bend2.y()));
    return std::clamp(int(std::ceil(std::sqrt(0.75 * bend / 0.05))), 1, 256);
}

QPointF cubicAt(QPointF a, QPointF b, QPointF c, QPointF d, double t) {
    const double u = 1 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

// The outline's contours in device pixels, curves cut into pieces that stay within a twentieth of a pixel of them:
// round joins and caps come out as Qt's rasteriser draws them.
std::vector<QPolygonF> flatten(const QPainterPath& outline, const QTransform& toDevice) {
    std::vector<QPolygonF> contours;
    for (int i = 0, n = outline.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        const QPointF p = toDevice.map(QPointF(e.x, e.y));
        if (e.isMoveTo() || contours.empty()) {
            contours.emplace_back();
            contours.back() << p;
        } else if (e.isLineTo()) {
            contours.back() << p;
        } else if (e.isCurveTo() && i + 2 < n) {
            const QPointF a = contours.back().constLast(), b = p;
            const QPointF c = toDevice.map(QPointF(outline.elementAt(i + 1).x, outline.elementAt(i + 1).y));
            const QPointF d = toDevice.map(QPointF(outline.elementAt(i + 2).x, outline.elementAt(i + 2).y));
            const int pieces = piecesOf(QTransform(), a, b, c, d);
            for (int k = 1; k <= pieces; ++k)
                contours.back() << cubicAt(a, b, c, d, double(k) / pieces);
            i += 2;
        }
    }
    return contours;
}

} // namespace

bool strokeByCoverage(QPainter& painter, const QPainterPath& path, const QPen& pen, QColor color) {
    if (pen.isCosmetic() || pen.style() != Qt::SolidLine || !painter.testRenderHint(QPainter::Antialiasing) ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QPainterPathStroker stroker(pen);
    const QTransform toDevice = painter.deviceTransform();
    const std::vector<QPolygonF> contours = flatten(stroker.createStroke(path), toDevice);
    QRectF bounds;
    for (const QPolygonF& contour : contours)
        bounds |= contour.boundingRect();
    const QPaintDevice* device = painter.device();
    const qreal dpr = device->devicePixelRatio();
    QRect area = bounds.toAlignedRect() &
                 QRect(0, 0, int(std::ceil(device->width() * dpr)), int(std::ceil(device->height() * dpr)));
    if (painter.hasClipping()) {
        const QRectF clip = painter.clipBoundingRect();
        area &= clip.isEmpty() ? QRect() : toDevice.mapRect(clip).toAlignedRect();
    }
    if (area.isEmpty()) return true;
    const int width = area.width(), rows = area.height(), stride = width + 2;
    // Kept between strokes, all zero between them: a frame of long strokes reuses its buffers and clears each row
    // as it reads it.
    thread_local std::vector<float> cells, ramps, slope, ramped;
    const size_t used = size_t(stride) * size_t(rows + 2);
    if (ramps.size() < used) cells.resize(used), ramps.resize(used);
    slope.assign(size_t(stride), 0.0f);
    ramped.assign(size_t(stride), 0.0f);
    const Cells grid{cells.data(), ramps.data(), stride, width, rows};
    const QPointF origin = area.topLeft();
    for (const QPolygonF& contour : contours)
        for (qsizetype i = 0, n = contour.size(); i < n; ++i)
            addEdge(grid, contour[i] - origin, contour[(i + 1) % n] - origin);
    QImage image(width, rows, QImage::Format_ARGB32_Premultiplied);
    // The colour at each of 256 levels of cover.
    QRgb shades[256];
    const QRgb rgba = color.rgba();
    const auto level = [&](int channel, int k) { return (channel * qAlpha(rgba) * k + 32512) / 65025; };
    for (int k = 0; k < 256; ++k)
        shades[k] = qRgba(level(qRed(rgba), k), level(qGreen(rgba), k), level(qBlue(rgba), k), level(255, k));
    float* __restrict up = slope.data();
    float* __restrict across = ramped.data();
    for (int y = 0; y < rows; ++y) {
        float* __restrict line = cells.data() + size_t(y) * size_t(stride);
        float* __restrict ramp = ramps.data() + size_t(y) * size_t(stride);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        float winding = 0;
        for (int x = 0; x < stride; ++x) {
            up[x] += ramp[x];
            across[x] += up[x];
            line[x] += across[x];
            ramp[x] = 0;
        }
        for (int x = 0; x < width; ++x) {
            winding += line[x];
            out[x] = shades[int(std::min(1.0f, std::abs(winding)) * 255 + 0.5f)];
        }
        std::fill(line, line + stride, 0.0f);
    }
    std::fill(ramps.begin() + std::ptrdiff_t(size_t(stride) * size_t(rows)), ramps.begin() + std::ptrdiff_t(used),
              0.0f);
    image.setDevicePixelRatio(dpr);
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(origin) / dpr, image);
    painter.restore();
    return true;
}

} // namespace kit
