#include "kit/painting/RasterTarget.h"

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void blendRowOverWide(const QRgb* src, QRgb* dst, int n) {
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_testz_si256(s, s)) continue;
        if (_mm256_testc_si256(s, opaque)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        blendOverEight(s, dst + i);
    }
    for (; i < n; ++i)
        dst[i] = blendOver(src[i], dst[i]);
}
#endif

} // namespace

bool hasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return avx2;
#else
    return false;
#endif
}

void blendRowOver(const QRgb* src, QRgb* dst, int n) {
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2()) return blendRowOverWide(src, dst, n);
#endif
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        if ((src[i] | src[i + 1] | src[i + 2] | src[i + 3]) == 0) continue;
        blendOverFour(src + i, dst + i);
    }
    for (; i < n; ++i)
        dst[i] = blendOver(src[i], dst[i]);
}

bool blendImageInPlace(QPainter& painter, const QImage& image, const QRectF& source, const QRectF& target) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0) return false;
    const QRectF device = toDevice.mapRect(target);
    const auto whole = [](const QRectF& r) {
        return r.x() == std::floor(r.x()) && r.y() == std::floor(r.y()) && r.width() == std::floor(r.width()) &&
               r.height() == std::floor(r.height());
    };
    if (!whole(device) || !whole(source) || device.size() != source.size() || !QRectF(image.rect()).contains(source))
        return false;
    QRect drawable;
    QImage* out = rasterImageOf(painter, drawable);
    if (!out) return false;
    const QRect to = device.toRect();
    const QRect area = to & drawable;
    if (area.isEmpty()) return true;
    const QPoint from = source.toRect().topLeft() + (area.topLeft() - to.topLeft());
    const auto stride = qsizetype(out->bytesPerLine() / 4), sourceStride = qsizetype(image.bytesPerLine() / 4);
    // Not scanLine(): that would detach an image the painter is drawing on.
    auto* pixels = reinterpret_cast<QRgb*>(const_cast<uchar*>(out->constBits()));
    const auto* bits = reinterpret_cast<const QRgb*>(image.constBits());
    for (int y = 0; y < area.height(); ++y)
        blendRowOver(bits + qsizetype(from.y() + y) * sourceStride + from.x(),
                     pixels + qsizetype(area.top() + y) * stride + area.left(), area.width());
    return true;
}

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
    QRect drawable;
    return rasterImageOf(painter, drawable);
}

QImage* rasterImageOf(QPainter& painter, QRect& drawable) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image || painter.opacity() != 1 || !painter.paintEngine() ||
        painter.paintEngine()->type() != QPaintEngine::Raster)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return nullptr;
    drawable = image->rect();
    if (painter.hasClipping()) {
        const std::optional<QRect> kept = pixelsOfClip(painter);
        if (!kept) return nullptr;
        drawable &= *kept;
    }
    return image;
}

} // namespace kit
