#pragma once
// Console output of the benchmarks, keeping each one's time per iteration so that ratios between them can be
// printed after the table. With repetitions the median stands for the benchmark.
#include "TimeUnit.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times_[run.run_name.function_name] = run.GetAdjustedRealTime() * secondsPerUnit(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "label: N.NNx" for the time of `numerator` over that of `denominator`, when both ran.
    void printRatio(const char* label, const std::string& numerator, const std::string& denominator) const {
        const auto n = times_.find(numerator), d = times_.find(denominator);
        if (n != times_.end() && d != times_.end() && d->second > 0)
            std::printf("%s: %.2fx\n", label, n->second / d->second);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace benchsupport
