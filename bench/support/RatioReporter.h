#pragma once
// Console output of the benchmarks, keeping each one's time per iteration so that ratios between them can be
// printed after the table. With repetitions the median stands for the benchmark; the CPU ratio takes each one's
// least CPU time over its repetitions instead, which a loaded machine moves far less than the wall clock.
#include "TimeUnit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times_[run.run_name.function_name] = run.GetAdjustedRealTime() * secondsPerUnit(run.time_unit);
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double cpu = run.GetAdjustedCPUTime() * secondsPerUnit(run.time_unit);
                const auto [it, first] = leastCpu_.try_emplace(run.run_name.function_name, cpu);
                if (!first) it->second = std::min(it->second, cpu);
                ++rounds_[run.run_name.function_name];
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "label: N.NNx" for the time of `numerator` over that of `denominator`, when both ran.
    void printRatio(const char* label, const std::string& numerator, const std::string& denominator) const {
        const auto n = times_.find(numerator), d = times_.find(denominator);
        if (n != times_.end() && d != times_.end() && d->second > 0)
            std::printf("%s: %.2fx\n", label, n->second / d->second);
    }

    // Prints "label, by CPU time (least of N rounds): N.NNx" for the least CPU time of `numerator` over that of
    // `denominator`, when both ran. The CPU time is the process's (all its threads) for benchmarks that measure it so.
    void printCpuRatio(const char* label, const std::string& numerator, const std::string& denominator) const {
        const auto n = leastCpu_.find(numerator), d = leastCpu_.find(denominator);
        if (n == leastCpu_.end() || d == leastCpu_.end() || d->second <= 0) return;
        const int rounds = std::min(rounds_.at(numerator), rounds_.at(denominator));
        std::printf("%s, by CPU time (least of %d round%s): %.2fx\n", label, rounds, rounds == 1 ? "" : "s",
                    n->second / d->second);
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> leastCpu_;
    std::map<std::string, int> rounds_;
};

} // namespace benchsupport
