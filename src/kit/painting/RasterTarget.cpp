#include "kit/painting/RasterTarget.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRgba64>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kit {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Whether all eight lanes of a equal those of b.
__attribute__((target("avx2"))) bool sameEight(__m256i a, __m256i b) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1;
}

// The first k lanes of eight, for the pixels past the last whole eight of a row: loaded, blended and stored
// together, as the others, without reaching past the row.
__attribute__((target("avx2"))) __m256i firstLanes(int k) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

__attribute__((target("avx2"))) __m256i loadLanes(const QRgb* p, __m256i lanes) {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), lanes);
}

// The rows of boxes, bars and layers repeat their pixels along their runs: eight pixels blended over the same eight
// as the last give what those gave, without working it out again.
__attribute__((target("avx2"))) void blendRowOverWide(const QRgb* src, QRgb* dst, int n) {
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000));
    // A clear source never gets past the first test, so nothing is taken as seen before the first blend.
    __m256i lastSource = _mm256_setzero_si256(), lastTarget = lastSource, lastOut = lastSource;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_testz_si256(s, s)) continue;
        if (_mm256_testc_si256(s, opaque)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        if (!sameEight(s, lastSource) || !sameEight(d, lastTarget)) {
            lastSource = s;
            lastTarget = d;
            lastOut = blendedOverEight(s, d);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), lastOut);
    }
    if (i < n) {
        const __m256i lanes = firstLanes(n - i);
        const __m256i s = loadLanes(src + i, lanes);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), lanes, blendedOverEight(s, loadLanes(dst + i, lanes)));
    }
}

__attribute__((target("avx2"))) void blendColorOverWide(QRgb color, QRgb* dst, int n) {
    const __m256i s = _mm256_set1_epi32(int(color));
    int i = 0;
    if (n >= 8) {
        __m256i lastTarget = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
        __m256i lastOut = blendedOverEight(s, lastTarget);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), lastOut);
        for (i = 8; i + 8 <= n; i += 8) {
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
            if (!sameEight(d, lastTarget)) {
                lastTarget = d;
                lastOut = blendedOverEight(s, d);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), lastOut);
        }
    }
    if (i < n) {
        const __m256i lanes = firstLanes(n - i);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), lanes, blendedOverEight(s, loadLanes(dst + i, lanes)));
    }
}
#endif

// The raster engine's fixed point for the cover of antialiased rectangles: 16 bits of fraction.
using Fixed = std::int64_t;
constexpr Fixed kFixedOne = 65536;

// A coordinate in fixed point, cut toward zero and held within range as the engine holds it.
Fixed toFixed(double v) {
    const double scaled = v * double(kFixedOne);
    if (scaled > double(std::numeric_limits<Fixed>::max())) return std::numeric_limits<Fixed>::max();
    if (scaled < double(std::numeric_limits<Fixed>::min())) return std::numeric_limits<Fixed>::min();
    return Fixed(scaled);
}

// Whether two coordinates lie less than a 64th of a pixel apart, as the engine tells it.
bool within64th(double a, double b) {
    return int((b - a) * 64.) == 0;
}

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

void blendColorOver(QRgb color, QRgb* dst, int n) {
    if (qAlpha(color) == 255) {
        std::fill_n(dst, n, color);
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2()) return blendColorOverWide(color, dst, n);
#endif
    const QRgb four[4] = {color, color, color, color};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        blendOverFour(four, dst + i);
    for (; i < n; ++i)
        dst[i] = blendOver(color, dst[i]);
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

RectFiller::RectFiller(QPainter& painter)
    : painter_(painter) {
    const QTransform& toDevice = painter.deviceTransform();
    if (!painter.testRenderHint(QPainter::Antialiasing) || toDevice.type() > QTransform::TxTranslate ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    target_ = rasterImageOf(painter, drawable_);
    if (!target_ || drawable_.isEmpty()) {
        target_ = nullptr;
        return;
    }
    dx_ = toDevice.dx();
    dy_ = toDevice.dy();
    stride_ = qsizetype(target_->bytesPerLine() / 4);
    // Not bits(): that would detach an image the painter is drawing on.
    pixels_ = reinterpret_cast<QRgb*>(const_cast<uchar*>(target_->constBits()));
}

void RectFiller::fill(const QRectF& rect, QRgb color) {
    if (!target_) return painter_.fillRect(rect, QColor::fromRgba(color));
    if (color != color_ || premultiplied_ == 0) {
        // The engine premultiplies at 16 bits a channel and rounds back to 8.
        color_ = color;
        premultiplied_ = qPremultiply(QColor::fromRgba(color).rgba64()).toArgb32();
    }
    // A clear colour blended over leaves every pixel as it is.
    if (qAlpha(premultiplied_) == 0) return;
    fillInPlace(rect, premultiplied_);
}

void RectFiller::blendRow(int y, int x, int length, QRgb premultiplied, int cover) {
    if (cover == 0 || length == 0) return;
    blendColorOver(cover == 255 ? premultiplied : byteMul(premultiplied, uint(cover)),
                   pixels_ + qsizetype(y) * stride_ + x, length);
}

void RectFiller::fillInPlace(const QRectF& rect, QRgb premultiplied) {
    const QRectF r = rect.normalized();
    if (r.isEmpty()) return;
    // The engine fills an antialiased rectangle as a line along its middle, from its left to its right edge, its
    // width the rectangle's height as a share of that length; it cuts the line at the clip, widened by the
    // line's half width across it.
    const QPointF shift(dx_, dy_);
    const QPointF a = (r.topLeft() + r.bottomLeft()) * 0.5f + shift,
                  b = (r.topRight() + r.bottomRight()) * 0.5f + shift;
    double width = r.height() / r.width();
    if (a == b || !(width > 0.0)) return;
    QPointF pa = a, pb = b;
    const QPointF reach = QPointF(qAbs(b.y() - a.y()), qAbs(b.x() - a.x())) * width * 0.5;
    const QRectF bounds(QPointF(drawable_.topLeft()) - reach, QPointF(drawable_.bottomRight() + QPoint(1, 1)) + reach);
    // Cut at the bounds: the line runs along x, so its ends only move along it; one outside them draws nothing.
    if (!std::isfinite(pa.x()) || !std::isfinite(pa.y()) || !std::isfinite(pb.x()) || !std::isfinite(pb.y())) return;
    if (pa.x() < bounds.left()) {
        if (pb.x() <= bounds.left()) return;
        pa.rx() = bounds.left();
    } else if (pa.x() > bounds.right()) {
        if (pb.x() >= bounds.right()) return;
        pa.rx() = bounds.right();
    }
    if (pb.x() < bounds.left())
        pb.rx() = bounds.left();
    else if (pb.x() > bounds.right())
        pb.rx() = bounds.right();
    if (pa.y() < bounds.top() || pa.y() > bounds.bottom()) return;
    {
        // The width is a share of the line's length, which the cut changed.
        const QPointF before = a - b, after = pa - pb;
        const double lengthBefore = before.x() * before.x() + before.y() * before.y();
        const double lengthAfter = after.x() * after.x() + after.y() * after.y();
        if (lengthAfter == 0) return;
        width *= std::sqrt(lengthBefore / lengthAfter);
    }
    // Turned upright: the line along x becomes one along y as long as the rectangle is high.
    {
        const double x = (pa.x() + pb.x()) * 0.5f, half = qAbs(pb.x() - pa.x()) * 0.5f;
        const double y = pa.y(), up = width * half;
        pa = QPointF(x, y - up);
        pb = QPointF(x, y + up);
        width = 1 / width;
    }
    if (pa.y() > pb.y()) std::swap(pa, pb);
    const double halfWidth = 0.5f * width * (pb.y() - pa.y());
    const double leftmost = drawable_.left(), rightmost = drawable_.right() + 1;
    const double left = qBound(leftmost, pa.x() - halfWidth, rightmost);
    const double right = qBound(leftmost, pa.x() + halfWidth, rightmost);
    const double top = qBound(double(drawable_.top()), pa.y(), double(drawable_.bottom() + 1));
    const double bottom = qBound(double(drawable_.top()), pb.y(), double(drawable_.bottom() + 1));
    if (within64th(left, right) || within64th(top, bottom)) return;
    // The cover of the columns, at most three runs: the first column, the whole ones between, the last one.
    struct Run {
        int x = 0, length = 0;
        Fixed cover = 0;
    };
    Run runs[3];
    int count = 1;
    const int firstColumn = int(left), lastColumn = int(right);
    const Fixed leftPart = Fixed(firstColumn + 1) * kFixedOne - toFixed(left);
    const Fixed rightPart = toFixed(right) - Fixed(lastColumn) * kFixedOne;
    if (firstColumn == lastColumn) {
        runs[0] = {firstColumn, 1, (leftPart == kFixedOne ? rightPart : rightPart + leftPart - kFixedOne) * 255};
    } else {
        runs[0] = {firstColumn, 1, leftPart * 255};
        if (leftPart == kFixedOne)
            runs[0].length = lastColumn - firstColumn;
        else if (lastColumn - firstColumn > 1)
            runs[count++] = {firstColumn + 1, lastColumn - firstColumn - 1, 255 * kFixedOne};
        if (rightPart) runs[count++] = {lastColumn, 1, rightPart * 255};
    }
    // Each row's cover is its share of the rows' height times the column's.
    const Fixed topFixed = toFixed(top), bottomFixed = toFixed(bottom);
    const Fixed lastRow = Fixed(int(bottom)) * kFixedOne;
    for (Fixed row = Fixed(int(top)) * kFixedOne; row <= lastRow; row += kFixedOne) {
        const Fixed height = std::min(row + kFixedOne, bottomFixed) - std::max(row, topFixed);
        const int y = int(row >> 16);
        if (y > drawable_.bottom()) break;
        for (int i = 0; i < count; ++i)
            blendRow(y, runs[i].x, runs[i].length, premultiplied, int(((height * runs[i].cover) >> 16) >> 16));
    }
}

} // namespace kit
