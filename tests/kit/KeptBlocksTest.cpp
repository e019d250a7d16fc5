// Widgets, elements, states and render objects take their blocks from a per-thread store; under the address checker
// a read of an object whose block went back is reported like any freed memory.
#include "base/Sanitizer.h"

#if VARN_ASAN
#include "kit/foundation/Blocks.h"
#include "kit/widgets/Basic.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct KeptObject : kit::KeptBlocks {
    virtual ~KeptObject() = default;
    int value = 1;
};

struct DroppedCase {
    const char* name;
    // Makes an object, drops it, and answers where it was.
    std::function<const void*()> dropped;
};

TEST(KeptBlocksDeathTest, AReadOfAnObjectWhoseBlockWentBackIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const DroppedCase cases[] = {
        {"widget",
         [] {
             kit::WidgetRef widget = kit::make<kit::SizedBox>({.width = 1});
             return static_cast<const void*>(widget.get());
         }},
        {"object of a kept class",
         [] {
             const auto* object = new KeptObject;
             delete object;
             return static_cast<const void*>(object);
         }},
    };
    for (const DroppedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                const volatile char first = *static_cast<const volatile char*>(c.dropped());
                (void)first;
            },
            "heap-use-after-free");
    }
}

} // namespace
#endif
