#pragma once
// Drawing straight into the pixels of the image a painter paints on, where that draws what the painter would.

#include <QtCore/QRect>
#include <QtGui/QRgb>

#include <optional>

class QImage;
class QPainter;

namespace kit {

// Each channel of a premultiplied pixel times a / 255, rounded as the raster engine's source-over blend rounds.
inline QRgb byteMul(QRgb x, uint a) {
    uint t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// `src` over `dst`, both premultiplied; exact where src is opaque or clear.
inline QRgb blendOver(QRgb src, QRgb dst) {
    return src + byteMul(dst, 255 - qAlpha(src));
}

// The device pixels the painter's clip keeps where it is a rectangle: the raster engine keeps a rectangle in whole
// pixels, each edge rounded to the nearest (its clip path is whole pixels too, but its width rounded apart from its
// left edge). None where the clip is another shape, or where an edge lies half way between two pixels.
std::optional<QRect> pixelsOfClip(QPainter& painter);

// The raster image of 32-bit pixels the painter draws on at full opacity, clipped to nothing or to a rectangle (see
// `pixelsOfClip`): blending into its pixels there is what the raster engine's source-over does. Null otherwise.
QImage* rasterImageOf(QPainter& painter);

} // namespace kit
