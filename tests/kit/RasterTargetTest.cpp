#include "kit/painting/RasterTarget.h"

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace
