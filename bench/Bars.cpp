/*
 * Registers bars into one shared list, collects per-run samples as the benchmark library reports
 * them, and prints each bar's ratio after the last run. AddBar fills the list during static
 * initialization, from namespace-scope constants in other files. ReportRuns keys each run's
 * samples in runs_ by its "function/args" name. Finalize then reads medians through Value and
 * compares each ratio with its limit.
 */
#include "Bars.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {
// A function-local static is built on first call, so AddBar works from another file's static
// initializers whatever their order.
std::vector<Bar>& Registry() {
    static std::vector<Bar> bars;
    return bars;
}

// Takes a copy so the caller's samples stay unsorted: {3,1,2} gives 2, and {4,1,3,2} gives (2+3)/2
// = 2.5.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace

bool AddBar(Bar bar) {
    Registry().push_back(std::move(bar));
    return true;
}

void BarReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Only the per-repetition iteration rows are kept, so the library's own aggregate rows are
        // skipped and the median is taken here.
        if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        Samples& samples = runs_[name];
        // Adjusted times are in run.time_unit, so dividing by its multiplier gives seconds: 12 in
        // milliseconds over 1e3 is 0.012 s.
        samples.seconds.push_back(run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
        samples.manualTime = run.run_name.time_type == "manual_time";
        samples.cpuSeconds.push_back(run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
        for (const auto& [counter, value] : run.counters) samples.counters[counter].push_back(value.value);
    }
}

bool BarReporter::Value(const Figure& figure, double& value, bool cpu) const {
    const auto run = runs_.find(figure.run);
    if (run == runs_.end()) return false;
    if (figure.counter.empty()) {
        // For a manual-time run the CPU time covers more than the timed part, so no CPU figure is
        // given.
        if (cpu && run->second.manualTime) return false;
        value = Median(cpu ? run->second.cpuSeconds : run->second.seconds);
        return true;
    }
    const auto counter = run->second.counters.find(figure.counter);
    if (counter == run->second.counters.end()) return false;
    value = Median(counter->second);
    return true;
}

void BarReporter::Finalize() {
    ConsoleReporter::Finalize();
    bool any = false;
    for (const Bar& bar : Registry()) {
        double n = 0, d = 1;
        // A bar whose runs did not happen, for example when filtered out, is skipped silently; d
        // stays 1 with no denominator, so the ratio is n itself.
        if (!Value(bar.numerator, n)) continue;
        if (!bar.denominator.run.empty() && !Value(bar.denominator, d)) continue;
        if (!any) {
            std::printf("\n%-58s %12s %12s %9s  %-8s %-5s %s\n", "Bar (medians of this run)", "figure", "of", "ratio",
                        "limit", "", "CPU-time ratio");
            any = true;
        }
        double ratio = n / d;
        bool pass = false;
        const char* op = ">=";
        switch (bar.kind) {
            case Bar::AtLeast: pass = ratio >= bar.limit; break;
            case Bar::AtMost: pass = ratio <= bar.limit; op = "<="; break;
            case Bar::WithinOf:
                // The larger over the smaller: n = 10 and d = 12 give 1.2, which fails a limit of
                // 0.1 because 1.2 > 1.1.
                ratio = std::max(n, d) / std::min(n, d);
                pass = ratio <= 1 + bar.limit;
                op = "<=";
                break;
        }
        const double limit = bar.kind == Bar::WithinOf ? 1 + bar.limit : bar.limit;
        std::string cpuText;
        double cn = 0, cd = 0;
        // The CPU ratio is shown only when both figures are times; cd > 0 keeps it from dividing
        // by zero.
        if (bar.numerator.counter.empty() && !bar.denominator.run.empty() && bar.denominator.counter.empty() &&
            Value(bar.numerator, cn, true) && Value(bar.denominator, cd, true) && cd > 0)
            cpuText = std::to_string(bar.kind == Bar::WithinOf ? std::max(cn, cd) / std::min(cn, cd) : cn / cd);
        char of[32] = "";
        if (!bar.denominator.run.empty()) std::snprintf(of, sizeof of, "%12.4g", d);
        std::printf("%-58s %12.4g %12s %9.3f  %s %-5.2f %s  %s\n", bar.label.c_str(), n, of, ratio, op, limit,
                    pass ? "PASS" : "FAIL", cpuText.c_str());
    }
    std::fflush(stdout);
}

}  // namespace bench
