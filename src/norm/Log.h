#pragma once
// One entry of the in-app log.
#include "base/Value.h"

#include <cstdint>

// ARGB colours of log entries.
namespace logColor {
inline constexpr std::uint32_t blue = 0xFF2196F3;
inline constexpr std::uint32_t red = 0xFFF44336;
inline constexpr std::uint32_t black = 0xFF000000;
} // namespace logColor

struct Log {
    std::uint32_t color = logColor::blue;
    base::Value log;
    std::int64_t num = 1;
    // Microseconds since the Unix epoch of the last time this line was logged.
    std::int64_t time = 0;

    // {"color", "log", "num", "time" (milliseconds)}.
    base::Value toJson() const;
    void updateTime();
};
