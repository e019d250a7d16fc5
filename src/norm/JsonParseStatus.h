#pragma once
// Result of the JSON calls that never throw.
#include "base/Value.h"

#include <optional>

struct JsonParseStatus {
    // True when the operation worked.
    std::optional<bool> success;
    // The decoded value, or the encoded text; null after a failure.
    base::Value data;
};
