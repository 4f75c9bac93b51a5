// The bars the benchmarks are held to, as ratios of figures measured in the same run. Each benchmark file
// registers its bars; after the run the reporter prints every ratio it could compute with PASS or FAIL.
// A figure is the median over repetitions (--benchmark_repetitions) of a run's real time per iteration or of
// one of its counters; beside a ratio of times the same ratio of CPU times is shown, as a check on noise from a
// shared machine. Runs are named by function and arguments, e.g. "BM_LoadFile/50" or "BM_FlipMap/lock:1".
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

struct Figure {
    Figure() = default;
    Figure(const char* runName, const char* counterName = "") : run(runName), counter(counterName) {}
    std::string run;
    std::string counter;  // empty: real time per iteration in seconds
};

struct Bar {
    enum Kind { AtLeast, AtMost, WithinOf };  // WithinOf: max/min of the two at most 1 + limit
    Bar(std::string text, Figure num, Figure den, double lim, Kind k = AtLeast)
        : label(std::move(text)), numerator(std::move(num)), denominator(std::move(den)), limit(lim), kind(k) {}
    std::string label;
    Figure numerator;
    Figure denominator;  // run empty: the numerator's value itself is held to the limit
    double limit;
    Kind kind;
};

// Registers a bar; returns true so that it can initialize a namespace-scope constant.
bool AddBar(Bar bar);

class BarReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Samples {
        std::vector<double> seconds;
        std::vector<double> cpuSeconds;
        bool manualTime = false;  // the CPU time then covers more than the time measured
        std::map<std::string, std::vector<double>> counters;
    };
    bool Value(const Figure& figure, double& value, bool cpu = false) const;
    std::map<std::string, Samples> runs_;
};

}  // namespace bench
