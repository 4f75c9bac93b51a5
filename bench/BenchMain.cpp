// The benchmark programs' main: a child task when started as one, otherwise the benchmarks and then the bars.
#include <benchmark/benchmark.h>

#include "Bars.h"
#include "BenchMain.h"
#include "ChildProcess.h"

namespace bench {

std::map<std::string, ChildTask>& ChildTasks() {
    static std::map<std::string, ChildTask> tasks;
    return tasks;
}

bool AddChildTask(const std::string& name, ChildTask task) {
    ChildTasks()[name] = std::move(task);
    return true;
}

}  // namespace bench

int main(int argc, char** argv) {
    if (const int rc = bench::ChildMain(argc, argv, bench::ChildTasks()); rc >= 0) return rc;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::BarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
