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

// Adds the signed area that the edge p0-p1 covers to the cells of each row it crosses (the cell right of it gets
// the rest of the row's cover); x lies within [0, width], rows outside [0, rows) are skipped.
void accumulateEdge(float* cells, int stride, int rows, QPointF p0, QPointF p1) {
    if (p0.y() == p1.y()) return;
    float dir = 1;
    if (p0.y() > p1.y()) {
        std::swap(p0, p1);
        dir = -1;
    }
    const double dxdy = (p1.x() - p0.x()) / (p1.y() - p0.y());
    double y = std::max(0.0, p0.y());
    const double yEnd = std::min(double(rows), p1.y());
    if (y >= yEnd) return;
    double x = p0.x() + (y - p0.y()) * dxdy;
    for (int row = int(y); row < rows && row < yEnd; ++row) {
        const double next = std::min(double(row + 1), yEnd);
        const double dy = next - y;
        const double xNext = x + dxdy * dy;
        y = next;
        const double d = dy * dir;
        float* line = cells + size_t(row) * size_t(stride);
        const double x0 = std::min(x, xNext), x1 = std::max(x, xNext);
        const double x0Floor = std::floor(x0), x1Ceil = std::ceil(x1);
        const int x0i = int(x0Floor), x1i = int(x1Ceil);
        if (x1i <= x0i + 1) {
            const double mid = 0.5 * (x + xNext) - x0Floor;
            line[x0i] += float(d - d * mid);
            line[x0i + 1] += float(d * mid);
        } else {
            const double s = 1 / (x1 - x0);
            const double x0f = x0 - x0Floor;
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
    }
}

// The edge a-b cut where it crosses x = 0 and x = width, each piece with x clamped into [0, width]: a piece left of
// the area still adds its cover to the row, one right of it adds nothing that is read.
void addEdge(float* cells, int stride, int width, int rows, QPointF a, QPointF b) {
    double cuts[4] = {0, 1, 1, 1};
    int n = 1;
    if (const double dx = b.x() - a.x(); dx != 0)
        for (const double edge : {0.0, double(width)})
            if (const double t = (edge - a.x()) / dx; t > 0 && t < 1) cuts[n++] = t;
    std::sort(cuts + 1, cuts + n);
    cuts[n] = 1;
    const auto clamped = [&](QPointF p) { return QPointF(std::clamp(p.x(), 0.0, double(width)), p.y()); };
    for (int i = 0; i < n; ++i)
        accumulateEdge(cells, stride, rows, clamped(a + (b - a) * cuts[i]), clamped(a + (b - a) * cuts[i + 1]));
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
            // Wang's bound: enough pieces to stay within a twentieth of a pixel of the curve.
            const QPointF bend1 = a - 2 * b + c, bend2 = b - 2 * c + d;
            const double bend = std::max(std::hypot(bend1.x(), bend1.y()), std::hypot(bend2.x(), bend2.y()));
            const int pieces = std::clamp(int(std::ceil(std::sqrt(0.75 * bend / 0.05))), 1, 256);
            for (int k = 1; k <= pieces; ++k) {
                const double t = double(k) / pieces, u = 1 - t;
                contours.back() << a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
            }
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
    QRect area = bounds.toAlignedRect() & QRect(0, 0, int(std::ceil(device->width() * dpr)),
                                                 int(std::ceil(device->height() * dpr)));
    if (painter.hasClipping()) {
        const QRectF clip = painter.clipBoundingRect();
        area &= clip.isEmpty() ? QRect() : toDevice.mapRect(clip).toAlignedRect();
    }
    if (area.isEmpty()) return true;
    const int width = area.width(), rows = area.height(), stride = width + 2;
    // Kept between strokes: a frame of long strokes reuses one buffer.
    thread_local std::vector<float> cells;
    cells.assign(size_t(stride) * size_t(rows), 0.0f);
    const QPointF origin = area.topLeft();
    for (const QPolygonF& contour : contours)
        for (qsizetype i = 0, n = contour.size(); i < n; ++i)
            addEdge(cells.data(), stride, width, rows, contour[i] - origin, contour[(i + 1) % n] - origin);
    QImage image(width, rows, QImage::Format_ARGB32_Premultiplied);
    const QRgb rgba = color.rgba();
    const float alpha = float(qAlpha(rgba)), red = qRed(rgba) * alpha / 255, green = qGreen(rgba) * alpha / 255,
                blue = qBlue(rgba) * alpha / 255;
    for (int y = 0; y < rows; ++y) {
        const float* line = cells.data() + size_t(y) * size_t(stride);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        float winding = 0;
        for (int x = 0; x < width; ++x) {
            winding += line[x];
            const float c = std::min(1.0f, std::abs(winding));
            out[x] = c <= 0 ? 0
                            : qRgba(int(red * c + 0.5f), int(green * c + 0.5f), int(blue * c + 0.5f),
                                    int(alpha * c + 0.5f));
        }
    }
    image.setDevicePixelRatio(dpr);
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(origin) / dpr, image);
    painter.restore();
    return true;
}

} // namespace kit
