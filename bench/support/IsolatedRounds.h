#pragma once
// Runs each benchmark of a comparison in a process of its own, forked from one parent that holds the shared input,
// so that every contestant starts from the same heap: in one process a contestant that runs after another lands
// its allocations in the memory the other one freed, scattered over a large heap, and runs up to 2x slower for it.
// Each child also fixes the allocator's thresholds: by default glibc hands large blocks back to the kernel on
// free and moves its mmap threshold as it goes, so a contestant that grows a big buffer pays page faults in some
// iterations and not in others, and their cost in this virtual machine swings widely.
// The contestants take turns over several rounds (each round in a fresh process, in rotated order), so that a
// change of load on the machine falls on all of them alike; the median of the rounds stands for each.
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
                const double t = runIsolated(name);
                if (t < 0) return false;
                times_[name].push_back(t);
                std::printf("  %s %.1f", name.c_str(), t * 1e3);
            }
            std::printf(" ms\n");
            std::fflush(stdout);
        }
        std::printf("%-28s %10s %10s %10s\n", "benchmark (ms/iteration)", "median", "min", "max");
        for (const std::string& name : contestants_) {
            const auto& t = times_[name];
            std::printf("%-28s %10.1f %10.1f %10.1f\n", name.c_str(), median(name) * 1e3,
                        *std::min_element(t.begin(), t.end()) * 1e3, *std::max_element(t.begin(), t.end()) * 1e3);
        }
        return true;
    }

    // Seconds per iteration: the median over the rounds, or the best round; negative when it did not run.
    double median(const std::string& name) const {
        const auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) return -1;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
    double best(const std::string& name) const {
        const auto it = times_.find(name);
        if (it == times_.end() || it->second.empty()) return -1;
        return *std::min_element(it->second.begin(), it->second.end());
    }

    // Prints the median of `numerator` over the median of `denominator`, and over its best round.
    void printRatio(const char* label, const std::string& numerator, const std::string& denominator) const {
        const double n = median(numerator), d = median(denominator), b = best(denominator);
        if (n > 0 && d > 0) std::printf("%s: %.2fx (%.2fx of its best round)\n", label, n / d, n / b);
    }

private:
    // Collects the time per iteration of the one run in the child.
    class Collector : public benchmark::BenchmarkReporter {
    public:
        bool ReportContext(const Context&) override { return true; }
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& r : runs)
                if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                    seconds = r.GetAdjustedRealTime() * secondsPerUnit(r.time_unit);
        }
        double seconds = -1;
    };

    static double runIsolated(const std::string& name) {
        int fds[2];
        if (pipe(fds) != 0) return -1;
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
        double seconds = -1;
        if (pid < 0 || read(fds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
        close(fds[0]);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        if (seconds < 0) std::fprintf(stderr, "%s did not report a time\n", name.c_str());
        return seconds;
    }

    std::vector<std::string> contestants_;
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    int rounds_ = 5;
    std::map<std::string, std::vector<double>> times_;
};

} // namespace benchsupport
