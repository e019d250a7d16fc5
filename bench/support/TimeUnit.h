#pragma once
// Seconds in one of the benchmark library's time units.
#include <benchmark/benchmark.h>

namespace benchsupport {

inline double secondsPerUnit(benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond:
        return 1e-9;
    case benchmark::kMicrosecond:
        return 1e-6;
    case benchmark::kMillisecond:
        return 1e-3;
    default:
        return 1;
    }
}

} // namespace benchsupport
