#include "kit/painting/RasterTarget.h"

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace kit {

std::optional<QRect> pixelsOfClip(QPainter& painter) {
    const QPainterPath clip = painter.deviceTransform().map(painter.clipPath());
    const QRectF path = clip.boundingRect();
    if (clip.elementCount() > 5) return std::nullopt;
    int corners = 0; // a bit for each corner the path visits: all four, and nothing else
    for (int i = 0; i < clip.elementCount(); ++i) {
        const QPainterPath::Element e = clip.elementAt(i);
        if ((e.x != path.left() && e.x != path.right()) || (e.y != path.top() && e.y != path.bottom()))
            return std::nullopt;
        corners |= 1 << ((e.x == path.right() ? 1 : 0) + (e.y == path.bottom() ? 2 : 0));
    }
    if (corners != 0xf) return std::nullopt;
    const QRectF box = painter.deviceTransform().mapRect(painter.clipBoundingRect());
    const double edges[4] = {box.left(), box.top(), box.right(), box.bottom()};
    for (const double edge : edges)
        if (edge - std::floor(edge) == 0.5) return std::nullopt;
    return QRect(QPoint(qRound(edges[0]), qRound(edges[1])), QPoint(qRound(edges[2]) - 1, qRound(edges[3]) - 1));
}

QImage* rasterImageOf(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image || painter.opacity() != 1 || !painter.paintEngine() ||
        painter.paintEngine()->type() != QPaintEngine::Raster)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return nullptr;
    if (painter.hasClipping() && !pixelsOfClip(painter)) return nullptr;
    return image;
}

} // namespace kit
