// Flip and rotate of the whole generated 50 MB map, with and without texture lock, to set beside its load.
#include <benchmark/benchmark.h>

#include "Bars.h"
#include "MapGenerator.h"
#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

namespace {


// Sums the faces of every brush item in every entity; items that are not a Brush and entities
// without brushes add nothing.
std::int64_t FaceCount(velkor::MapFile& map) {
    std::int64_t faces = 0;
    for (const auto& entity : *map.Entities())
        if (const auto* brushes = entity->BrushesIfAny())
            for (const auto& item : *brushes)
                if (const auto* brush = dynamic_cast<const velkor::Brush*>(item.get()))
                    faces += static_cast<std::int64_t>(brush->Store().size());
    return faces;
}

void SetCounters(benchmark::State& state, velkor::MapFile& map) {
    // Items processed are iterations times faces, so the reported rate is faces per second over
    // the whole run.
    state.SetItemsProcessed(state.iterations() * FaceCount(map));
    state.counters["brush items"] = map.TotalBrushCount();
}

// Each iteration mirrors the shared loaded map as the previous iteration left it, about the plane
// through {8, -16, 24}.
void BM_FlipMap(benchmark::State& state) {
    auto& map = bench::LoadedGeneratedMap();
    const bool lock = state.range(0) != 0;
    auto tools = velkor::CreateMirrorTools();
    for (auto _ : state) tools->FlipMap(map, velkor::xAxis, lock, {8, -16, 24});
    SetCounters(state, map);
}
// The two runs are named "BM_FlipMap/lock:0" and "BM_FlipMap/lock:1"; the bars below match the
// second by that name.
BENCHMARK(BM_FlipMap)->ArgName("lock")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Turns the shared map 90 degrees about z each iteration, again starting from where the previous
// turn left it.
void BM_RotateMap(benchmark::State& state) {
    auto& map = bench::LoadedGeneratedMap();
    const bool lock = state.range(0) != 0;
    auto tools = velkor::CreateMirrorTools();
    for (auto _ : state) tools->RotateMap(map, velkor::zAxis, 90, lock, {8, -16, 24});
    SetCounters(state, map);
}
BENCHMARK(BM_RotateMap)->ArgName("lock")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {
using bench::Bar;
// Each with texture lock, against loading the same map.
const bool bars[] = {
    bench::AddBar({"Flip with texture lock / load, 50 MB", {"BM_FlipMap/lock:1"}, {"BM_LoadFile/50"}, 1, Bar::AtMost}),
    bench::AddBar(
        {"Rotate with texture lock / load, 50 MB", {"BM_RotateMap/lock:1"}, {"BM_LoadFile/50"}, 1, Bar::AtMost}),
};
}  // namespace
