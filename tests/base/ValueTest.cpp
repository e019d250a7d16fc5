#include "base/Value.h"
#include "base/IntMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using base::Value;

TEST(Value, StaysSmall) {
    static_assert(sizeof(Value) == 16);
    EXPECT_TRUE(Value().isNull());
}
