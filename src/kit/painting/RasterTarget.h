#pragma once
// Drawing straight into the pixels of the image a painter paints on, where that draws what the painter would.

#include <QtCore/QRect>
#include <QtGui/QRgb>

#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// blendOver() of four pixels at once: src[i] over dst[i], rounded alike.
inline void blendOverFour(const QRgb* src, QRgb* dst) {
#if defined(__SSE2__)
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(0x80);
    // 255 - alpha in both halves of each pixel's lane, then in all four channels' lanes of the pixel.
    __m128i keep = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
    const auto times = [&](__m128i channels, __m128i a) {
        const __m128i t = _mm_mullo_epi16(channels, a);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), round), 8);
    };
    const __m128i low = times(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(keep, keep));
    const __m128i high = times(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(keep, keep));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_add_epi32(s, _mm_packus_epi16(low, high)));
#else
    for (int i = 0; i < 4; ++i)
        dst[i] = blendOver(src[i], dst[i]);
#endif
}

#if defined(__x86_64__) || defined(__i386__)
// blendOverFour() of eight pixels, each half as four: for code that runs where the processor has AVX2.
__attribute__((target("avx2"))) inline __m256i blendedOverEight(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256(), round = _mm256_set1_epi16(0x80);
    __m256i keep = _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(s, 24));
    keep = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
    const auto times = [&](__m256i channels, __m256i a) __attribute__((target("avx2"))) {
        const __m256i t = _mm256_mullo_epi16(channels, a);
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), round), 8);
    };
    const __m256i low = times(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi32(keep, keep));
    const __m256i high = times(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi32(keep, keep));
    return _mm256_add_epi32(s, _mm256_packus_epi16(low, high));
}

__attribute__((target("avx2"))) inline void blendOverEight(__m256i s, QRgb* dst) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), blendedOverEight(s, d));
}

__attribute__((target("avx2"))) inline void blendOverEight(const QRgb* src, QRgb* dst) {
    blendOverEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), dst);
}
#endif

// Whether the processor runs AVX2 code: the eight-pixel paths are taken only where it does.
bool hasAvx2();

// blendOver() of each of n pixels of src over dst, eight or four at a time where it can; runs of clear or opaque
// pixels are skipped or copied, which is what blending them gives.
void blendRowOver(const QRgb* src, QRgb* dst, int n);

// `color` (premultiplied) over each of n pixels of dst, as blendOver() blends it, eight or four at a time where it
// can; an opaque colour is written.
void blendColorOver(QRgb color, QRgb* dst, int n);

// Draws the pixels of `source` (whole pixels of the premultiplied `image`) onto the device rectangle `target` of the
// painter, blended straight into the image it paints on, where that draws what the raster engine draws: as many
// whole device pixels as it has, under a shift or a scale, source-over at full opacity on an image `rasterImageOf`
// accepts. False, drawing nothing, where it does not apply.
bool blendImageInPlace(QPainter& painter, const QImage& image, const QRectF& source, const QRectF& target);

// The device pixels the painter's clip keeps where it is a rectangle: the raster engine keeps a rectangle in whole
// pixels, each edge rounded to the nearest (its clip path is whole pixels too, but its width rounded apart from its
// left edge). None where the clip is another shape, or where an edge lies half way between two pixels.
std::optional<QRect> pixelsOfClip(QPainter& painter);

// The raster image of 32-bit pixels the painter draws on at full opacity, clipped to nothing or to a rectangle (see
// `pixelsOfClip`): blending into its pixels there is what the raster engine's source-over does. Null otherwise.
QImage* rasterImageOf(QPainter& painter);

// rasterImageOf(), and the device pixels of it that may be drawn on: the image, or the part of it its clip keeps.
QImage* rasterImageOf(QPainter& painter, QRect& drawable);

// Fills rectangles of one solid colour straight into the pixels of the image a painter paints on, as its antialiased
// fillRect(QRectF, QColor) fills them: the cover the raster engine gives each pixel of an axis-aligned rectangle,
// rounded as it rounds, blended source-over as it blends. Applies where the painter antialiases and draws under a
// translation at most onto an image rasterImageOf() accepts; elsewhere each rectangle goes to the painter. The
// painter's transform and clip are read at the start: they must stand while the rectangles are filled.
class RectFiller {
public:
    explicit RectFiller(QPainter& painter);
    bool inPlace() const { return target_ != nullptr; }
    void fill(const QRectF& rect, QRgb color);

private:
    void fillInPlace(const QRectF& rect, QRgb premultiplied);
    void blendRow(int y, int x, int length, QRgb premultiplied, int cover);

    QPainter& painter_;
    QImage* target_ = nullptr;
    QRect drawable_{};
    double dx_ = 0, dy_ = 0;
    QRgb* pixels_ = nullptr;
    qsizetype stride_ = 0;
    // The last colour filled and what the engine makes of it.
    QRgb color_ = 0, premultiplied_ = 0;
};

} // namespace kit
