#include "kit/painting/RasterTarget.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace kit;

namespace {

// Four pixels blended at once come out as each blended alone, bit for bit: every source alpha over destinations
// of every kind, premultiplied or not, clear and opaque among them.
TEST(RasterTarget, blendsFourPixelsAsItBlendsEach) {
    uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (uint32_t alpha = 0; alpha < 256; ++alpha)
        for (int round = 0; round < 64; ++round) {
            QRgb src[4], dst[4], each[4];
            for (int i = 0; i < 4; ++i) {
                const uint32_t a = (alpha + 67 * i) & 0xff;
                // A premultiplied source: each channel at most its alpha.
                const auto channel = [&] { return a == 0 ? 0 : next() % (a + 1); };
                src[i] = qRgba(channel(), channel(), channel(), a);
                dst[i] = round == 0 ? 0u : round == 1 ? 0xffffffffu : round == 2 ? 0xff000000u : next();
                each[i] = blendOver(src[i], dst[i]);
            }
            blendOverFour(src, dst);
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(dst[i], each[i]) << "alpha " << ((alpha + 67 * i) & 0xff) << ", round " << round;
        }
}

} // namespace
