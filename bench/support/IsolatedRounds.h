#pragma once
// Runs each benchmark of a comparison in a process of its own, forked from one parent that holds the shared input,
// so that every contestant starts from the same heap: in one process a contestant that runs after another lands
// its allocations in the memory the other one freed, scattered over a large heap, and runs up to 2x slower for it.
// Each child also fixes the allocator's thresholds: by default glibc hands large blocks back to the kernel on
// free and moves its mmap threshold as it goes, so a contestant that grows a big buffer pays page faults in some
// iterations and not in others, and their cost in this virtual machine swings widely.
// The contestants take turns over several rounds (each round in a fresh process, in rotated order), so that a
// change of load on the machine falls on all of them alike; the median of the rounds stands for each. Each round's
// processor time is kept beside its wall time: on a loaded machine a process also waits for a processor, which the
// wall time counts and the processor time does not.
//
// --benchmark_repetitions=N sets the number of rounds (default 5); --benchmark_filter picks contestants;
// --benchmark_min_time defaults to 1 second a round.
#include "TimeUnit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace benchsupport {

class IsolatedRounds {
public:
    // Takes --benchmark_repetitions out of the arguments (each round runs once) and gives the library the rest.
    IsolatedRounds(int& argc, char** argv, std::vector<std::string> contestants)
        : contestants_(std::move(contestants)) {
        args_.assign(argv, argv + argc);
        bool minTime = false;
        for (auto it = args_.begin() + 1; it != args_.end();) {
            constexpr std::string_view reps = "--benchmark_repetitions=";
            if (it->starts_with(reps)) {
                rounds_ = std::max(1, std::atoi(it->c_str() + reps.size()));
                it = args_.erase(it);
                continue;
            }
            minTime = minTime || it->starts_with("--benchmark_min_time=");
            ++it;
        }
        if (!minTime) args_.push_back("--benchmark_min_time=1");
        for (std::string& a : args_)
            argv_.push_back(a.data());
        argv_.push_back(nullptr);
        int n = static_cast<int>(argv_.size()) - 1;
        benchmark::Initialize(&n, argv_.data());
        const std::string filter = benchmark::GetBenchmarkFilter();
        if (!filter.empty() && filter != "all") {
            const std::regex re(filter);
            std::erase_if(contestants_, [&](const std::string& c) { return !std::regex_search(c, re); });
        }
    }

    // Runs the rounds and prints each contestant's times; returns false when a round failed.
    bool run() {
        std::printf("%d rounds, each contestant in a fresh process; freed memory stays with the allocator\n", rounds_);
        for (int round = 0; round < rounds_; ++round) {
            std::printf("round %d:", round + 1);
            for (std::size_t i = 0; i < contestants_.size(); ++i) {
                const std::string& name = contestants_[(i + static_cast<std::size_t>(round)) % contestants_.size()];
                const Seconds t = runIsolated(name);
                if (t.wall < 0) return false;
                times_[name].push_back(t.wall);
                cpuTimes_[name].push_back(t.cpu);
                std::printf("  %s %.1f", name.c_str(), t.wall * 1e3);
            }
            std::printf(" ms\n");
            std::fflush(stdout);
        }
        std::printf("%-28s %10s %10s %10s %12s\n", "benchmark (ms/iteration)", "median", "min", "max", "CPU median");
        for (const std::string& name : contestants_) {
            const auto& t = times_[name];
            std::printf("%-28s %10.1f %10.1f %10.1f %12.1f\n", name.c_str(), median(name) * 1e3,
                        *std::min_element(t.begin(), t.end()) * 1e3, *std::max_element(t.begin(), t.end()) * 1e3,
                        median(name, cpuTimes_) * 1e3);
        }
        return true;
    }

    // Seconds per iteration: the median over the rounds, or the best round; negative when it did not run.
    double median(const std::string& name) const { return median(name, times_); }
    double best(const std::string& name) const {
        const auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) return -1;
        return *std::min_element(it->second.begin(), it->second.end());
    }

    // Prints the median of `numerator` over the median of `denominator`, and over its best round, then the same
    // ratio of their processor times.
    void printRatio(const char* label, const std::string& numerator, const std::string& denominator) const {
        const double n = median(numerator), d = median(denominator), b = best(denominator);
        const double cn = median(numerator, cpuTimes_), cd = median(denominator, cpuTimes_);
        if (n > 0 && d > 0)
            std::printf("%s: %.2fx (%.2fx of its best round; processor time %.2fx)\n", label, n / d, n / b,
                        cd > 0 ? cn / cd : 0.0);
    }

private:
    struct Seconds {
        double wall = -1;
        double cpu = -1;
    };

    static double median(const std::string& name, const std::map<std::string, std::vector<double>>& times) {
        const auto it = times.find(name);
        if (it == times.end() || it->second.empty()) return -1;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }

    // Collects the time per iteration of the one run in the child.
    class Collector : public benchmark::BenchmarkReporter {
    public:
        bool ReportContext(const Context&) override { return true; }
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& r : runs)
                if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                    seconds = {r.GetAdjustedRealTime() * secondsPerUnit(r.time_unit),
                               r.GetAdjustedCPUTime() * secondsPerUnit(r.time_unit)};
        }
        Seconds seconds;
    };

    static Seconds runIsolated(const std::string& name) {
        int fds[2];
        if (pipe(fds) != 0) return {};
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            mallopt(M_MMAP_THRESHOLD, 32 << 20);
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
            Collector collector;
            benchmark::RunSpecifiedBenchmarks(&collector, "^" + name + "$");
            const ssize_t written = write(fds[1], &collector.seconds, sizeof collector.seconds);
            _exit(written == sizeof collector.seconds ? 0 : 1);
        }
        close(fds[1]);
        Seconds seconds;
        if (pid < 0 || read(fds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = {};
        close(fds[0]);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        if (seconds.wall < 0) std::fprintf(stderr, "%s did not report a time\n", name.c_str());
        return seconds;
    }

    std::vector<std::string> contestants_;
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    int rounds_ = 5;
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, std::vector<double>> cpuTimes_;
};

} // namespace benchsupport
