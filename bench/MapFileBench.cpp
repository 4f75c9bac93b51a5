// Load and save throughput on generated maps (50 MB, and 200 MB for the scaling of the load) and on the real
// maps when present, each beside its limit pass over the same bytes, and the peak memory of a load measured in
// a fresh process.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "Bars.h"
#include "BenchMain.h"
#include "MapGenerator.h"
#include "MapPasses.h"
#include "velkor/io/MapFile.h"

namespace {

constexpr std::size_t kMB = 1024 * 1024;

const std::string& MapPath(std::int64_t megabytes) {
    static std::map<std::int64_t, std::string> paths;
    auto& path = paths[megabytes];
    if (path.empty()) path = bench::GeneratedMap(static_cast<std::size_t>(megabytes) * kMB);
    return path;
}

void SetBytes(benchmark::State& state, std::int64_t bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
    // Seconds per megabyte of file, to compare loads of different sizes.
    state.counters["s_per_MB"] = benchmark::Counter(static_cast<double>(bytes) / kMB,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

std::string SavePath() { return (std::filesystem::temp_directory_path() / "velkor-bench-save.map").string(); }

// The floor: read the file in the same block size and count its line breaks.
void BM_CountLines(benchmark::State& state) {
    const auto& path = MapPath(state.range(0));
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::size_t lines = 0, n;
        while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) {
            const char* p = block.data();
            const char* end = p + n;
            while ((p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p))))) {
                ++lines;
                ++p;
            }
        }
        std::fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    SetBytes(state, bench::FileBytes(path));
}
BENCHMARK(BM_CountLines)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit pass for loading.
void BM_BareParse(benchmark::State& state) {
    const auto& path = MapPath(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(bench::BareParse(path));
    SetBytes(state, bench::FileBytes(path));
}
BENCHMARK(BM_BareParse)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadFile(benchmark::State& state) {
    const auto& path = MapPath(state.range(0));
    for (auto _ : state) {
        auto map = velkor::CreateMapFile();
        map->LoadFile(path);
        benchmark::DoNotOptimize(map->TotalBrushCount());
    }
    SetBytes(state, bench::FileBytes(path));
}
// Warmed up: the first loads in a process also pay for faulting in fresh memory (at 200 MB the first two),
// which BM_PeakMemory's fresh processes show separately.
BENCHMARK(BM_LoadFile)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4)->MinWarmUpTime(4);

// As the Python module loads: with a control whose check hook runs at the check points (here it only counts).
void BM_LoadFileChecked(benchmark::State& state) {
    const auto& path = MapPath(state.range(0));
    std::int64_t calls = 0;
    for (auto _ : state) {
        auto map = velkor::CreateMapFile();
        auto control = velkor::CreateOperationControl();
        control->SetCheckHook([&calls] { ++calls; });
        map->Control(control);
        map->LoadFile(path);
        benchmark::DoNotOptimize(map->TotalBrushCount());
    }
    SetBytes(state, bench::FileBytes(path));
    state.counters["hook_calls"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadFileChecked)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(4)
    ->MinWarmUpTime(4);

// The limit pass for saving.
void BM_BareFormat(benchmark::State& state) {
    const auto& path = MapPath(state.range(0));
    auto& map = bench::Loaded(path);
    for (auto _ : state) benchmark::DoNotOptimize(bench::BareFormat(map, SavePath()));
    SetBytes(state, bench::FileBytes(path));
}
BENCHMARK(BM_BareFormat)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveFile(benchmark::State& state) {
    const auto& path = MapPath(state.range(0));
    auto& map = bench::Loaded(path);
    for (auto _ : state) map.SaveFile(SavePath());
    SetBytes(state, bench::FileBytes(path));
}
BENCHMARK(BM_SaveFile)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for saving: the saved bytes written in the same block size, synced, and renamed into place.
void BM_PlainWrite(benchmark::State& state) {
    bench::Loaded(MapPath(state.range(0))).SaveFile(SavePath());
    std::ifstream in(SavePath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string temp = SavePath() + ".plain";
    for (auto _ : state) {
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (std::size_t off = 0; off < bytes.size(); off += 1 << 20)
            benchmark::DoNotOptimize(::write(fd, bytes.data() + off, std::min<std::size_t>(1 << 20, bytes.size() - off)));
        ::fsync(fd);
        ::close(fd);
        std::filesystem::rename(temp, SavePath() + ".copy");
    }
    SetBytes(state, static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainWrite)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- peak memory, in a fresh process

const bool loadTask = bench::AddChildTask("load", [](const std::vector<std::string>& paths) {
    auto maps = std::make_shared<std::vector<std::shared_ptr<velkor::MapFile>>>();
    for (const auto& path : paths) {
        maps->push_back(velkor::CreateMapFile());
        maps->back()->LoadFile(path);
    }
    return std::static_pointer_cast<void>(maps);
});

// The resident set of the program doing nothing, taken off every peak below.
std::int64_t IdlePeak() {
    static const std::int64_t peak = bench::RunChild("idle").peakBytes;
    return peak;
}

void PeakOfLoading(benchmark::State& state, const std::vector<std::string>& paths) {
    std::int64_t bytes = 0;
    for (const auto& path : paths) bytes += bench::FileBytes(path);
    bench::ChildFigures figures;
    for (auto _ : state) figures = bench::RunChild("load", paths);
    const double net = static_cast<double>(figures.peakBytes - IdlePeak());
    state.counters["peak_per_file_byte"] = net / static_cast<double>(bytes);
    state.counters["peak_MB"] = net / kMB;
    state.counters["idle_MB"] = static_cast<double>(IdlePeak()) / kMB;
    // The first load in a fresh process pays for faulting in every page it touches.
    state.counters["fresh_load_s"] = figures.seconds;
    state.counters["fresh_load_s_per_MB"] = figures.seconds / (static_cast<double>(bytes) / kMB);
}

void BM_PeakMemory(benchmark::State& state) { PeakOfLoading(state, {MapPath(state.range(0))}); }
BENCHMARK(BM_PeakMemory)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// ---------------------------------------------------------------- the real maps, all of them per iteration

bool SkipWithoutRealMaps(benchmark::State& state) {
    if (!bench::RealMaps().empty()) return false;
    state.SkipWithError("no real maps");
    return true;
}

void BM_RealBareParse(benchmark::State& state) {
    if (SkipWithoutRealMaps(state)) return;
    for (auto _ : state)
        for (const auto& path : bench::RealMaps()) benchmark::DoNotOptimize(bench::BareParse(path));
    SetBytes(state, bench::RealMapBytes());
}
BENCHMARK(BM_RealBareParse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RealLoad(benchmark::State& state) {
    if (SkipWithoutRealMaps(state)) return;
    for (auto _ : state) {
        for (const auto& path : bench::RealMaps()) {
            auto map = velkor::CreateMapFile();
            map->LoadFile(path);
            benchmark::DoNotOptimize(map->TotalBrushCount());
        }
    }
    SetBytes(state, bench::RealMapBytes());
}
BENCHMARK(BM_RealLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loaded before the clock runs.
void PreloadRealMaps() {
    for (const auto& path : bench::RealMaps()) bench::Loaded(path);
}

void BM_RealBareFormat(benchmark::State& state) {
    if (SkipWithoutRealMaps(state)) return;
    PreloadRealMaps();
    for (auto _ : state)
        for (const auto& path : bench::RealMaps())
            benchmark::DoNotOptimize(bench::BareFormat(bench::Loaded(path), SavePath()));
    SetBytes(state, bench::RealMapBytes());
}
BENCHMARK(BM_RealBareFormat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RealSave(benchmark::State& state) {
    if (SkipWithoutRealMaps(state)) return;
    PreloadRealMaps();
    for (auto _ : state)
        for (const auto& path : bench::RealMaps()) bench::Loaded(path).SaveFile(SavePath());
    SetBytes(state, bench::RealMapBytes());
}
BENCHMARK(BM_RealSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// All real maps loaded and held together.
void BM_RealPeakMemory(benchmark::State& state) {
    if (SkipWithoutRealMaps(state)) return;
    PeakOfLoading(state, bench::RealMaps());
}
BENCHMARK(BM_RealPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// ---------------------------------------------------------------- bars

using bench::Bar;
const bool bars[] = {
    bench::AddBar({"Load throughput / bare parse, 50 MB", {"BM_BareParse/50"}, {"BM_LoadFile/50"}, 0.4}),
    // A check hook costs a load next to nothing.
    bench::AddBar({"Load with a check hook / load, 50 MB", {"BM_LoadFileChecked/50"}, {"BM_LoadFile/50"}, 1.05,
                   Bar::AtMost}),
    bench::AddBar({"Save throughput / bare format, 50 MB", {"BM_BareFormat/50"}, {"BM_SaveFile/50"}, 0.4}),
    bench::AddBar({"Load throughput / bare parse, real maps", {"BM_RealBareParse"}, {"BM_RealLoad"}, 0.4}),
    bench::AddBar({"Save throughput / bare format, real maps", {"BM_RealBareFormat"}, {"BM_RealSave"}, 0.4}),
    bench::AddBar({"Peak memory per file byte, load 50 MB", {"BM_PeakMemory/50", "peak_per_file_byte"}, {}, 3,
                   Bar::AtMost}),
    bench::AddBar({"Peak memory per file byte, real maps held together",
                   {"BM_RealPeakMemory", "peak_per_file_byte"}, {}, 3, Bar::AtMost}),
    bench::AddBar({"Load s/MB, 200 MB against 50 MB", {"BM_LoadFile/200", "s_per_MB"},
                   {"BM_LoadFile/50", "s_per_MB"}, 0.2, Bar::WithinOf}),
    bench::AddBar({"Load s/MB in a fresh process, 200 MB against 50 MB", {"BM_PeakMemory/200", "fresh_load_s_per_MB"},
                   {"BM_PeakMemory/50", "fresh_load_s_per_MB"}, 0.2, Bar::WithinOf}),
};

}  // namespace
