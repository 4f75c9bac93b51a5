// The forms of today's editors on a generated 50 MB map of each form: load, save, and flip and rotate with
// texture lock; and a classic map read with the extended reading switched on, against the classic reading.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

#include "Bars.h"
#include "MapGenerator.h"
#include "MapPasses.h"
#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

namespace {

constexpr std::size_t kMB = 1024 * 1024;

bench::MapForm FormOf(const benchmark::State& state) { return static_cast<bench::MapForm>(state.range(0)); }

const std::string& FormPath(bench::MapForm form) {
    static std::map<bench::MapForm, std::string> paths;
    auto& path = paths[form];
    if (path.empty()) path = bench::GeneratedMap(50 * kMB, form);
    return path;
}

// One loaded map per form, shared by the save and transform runs (each leaves it in an equivalent state).
velkor::MapFile& LoadedForm(bench::MapForm form) {
    static std::map<bench::MapForm, std::shared_ptr<velkor::MapFile>> maps;
    auto& map = maps[form];
    if (!map) {
        map = velkor::CreateMapFile();
        map->ExtendedReading(true);
        map->LoadFile(FormPath(form));
    }
    return *map;
}

void SetBytes(benchmark::State& state, const std::string& path) {
    state.SetBytesProcessed(state.iterations() * bench::FileBytes(path));
}

std::string SavePath() { return (std::filesystem::temp_directory_path() / "velkor-bench-forms-save.map").string(); }

// Form 0 is a classic map: read with the extended reading, to set beside BM_LoadFile/50.
void BM_LoadForm(benchmark::State& state) {
    const auto& path = FormPath(FormOf(state));
    for (auto _ : state) {
        auto map = velkor::CreateMapFile();
        map->ExtendedReading(true);
        map->LoadFile(path);
        benchmark::DoNotOptimize(map->TotalBrushCount());
    }
    SetBytes(state, path);
}
BENCHMARK(BM_LoadForm)->ArgName("form")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->MinTime(4)->MinWarmUpTime(4);

void BM_SaveForm(benchmark::State& state) {
    auto& map = LoadedForm(FormOf(state));
    for (auto _ : state) map.SaveFile(SavePath());
    SetBytes(state, FormPath(FormOf(state)));
}
BENCHMARK(BM_SaveForm)->ArgName("form")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlipForm(benchmark::State& state) {
    auto& map = LoadedForm(FormOf(state));
    auto tools = velkor::CreateMirrorTools();
    for (auto _ : state) tools->FlipMap(map, velkor::xAxis, true, {8, -16, 24});
    state.counters["brush items"] = map.TotalBrushCount();
}
BENCHMARK(BM_FlipForm)->ArgName("form")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RotateForm(benchmark::State& state) {
    auto& map = LoadedForm(FormOf(state));
    auto tools = velkor::CreateMirrorTools();
    for (auto _ : state) tools->RotateMap(map, velkor::zAxis, 90, true, {8, -16, 24});
    state.counters["brush items"] = map.TotalBrushCount();
}
BENCHMARK(BM_RotateForm)->ArgName("form")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {
using bench::Bar;
const bool bars[] = {
    // The extended reading costs a classic map at most a few per cent.
    bench::AddBar({"Load of a classic map, extended / classic reading, 50 MB", {"BM_LoadForm/form:0"},
                   {"BM_LoadFile/50"}, 1.05, Bar::AtMost}),
    bench::AddBar({"Flip with texture lock / load, Valve 220 50 MB", {"BM_FlipForm/form:1"}, {"BM_LoadForm/form:1"}, 1,
                   Bar::AtMost}),
    bench::AddBar({"Rotate with texture lock / load, Valve 220 50 MB", {"BM_RotateForm/form:1"},
                   {"BM_LoadForm/form:1"}, 1, Bar::AtMost}),
    bench::AddBar({"Flip with texture lock / load, brushDef 50 MB", {"BM_FlipForm/form:2"}, {"BM_LoadForm/form:2"}, 1,
                   Bar::AtMost}),
    bench::AddBar({"Rotate with texture lock / load, brushDef 50 MB", {"BM_RotateForm/form:2"},
                   {"BM_LoadForm/form:2"}, 1, Bar::AtMost}),
};
}  // namespace
