// Every winding and patch outline of the generated 50 MB map, to set beside its load: a plan of a level is drawn
// from these, so computing them all must cost a fraction of reading the file.
#include <benchmark/benchmark.h>

#include "Bars.h"
#include "MapGenerator.h"
#include "velkor/geometry/BrushGeometry.h"
#include "velkor/io/MapFile.h"

namespace {

std::int64_t Polygons(const velkor::geometry::BrushShape& shape) {
    std::int64_t count = 0;
    for (std::size_t i = 0; i < shape.FaceCount(); ++i) count += shape.Face(i).empty() ? 0 : 1;
    return count;
}

void BM_AllWindings(benchmark::State& state) {
    auto& map = bench::LoadedGeneratedMap();
    std::int64_t polygons = 0;
    std::int64_t items = 0;
    for (auto _ : state) {
        polygons = 0;
        items = 0;
        for (const auto& entity : *map.Entities()) {
            const auto* brushes = entity->BrushesIfAny();
            if (!brushes) continue;
            for (const auto& item : *brushes) {
                ++items;
                if (auto* brush = dynamic_cast<velkor::Brush*>(item.get())) {
                    polygons += Polygons(velkor::geometry::BrushWindings(*brush));
                } else if (auto* def = dynamic_cast<velkor::BrushDef*>(item.get())) {
                    polygons += Polygons(velkor::geometry::BrushWindings(*def));
                } else if (auto* patch = dynamic_cast<velkor::PatchDef2*>(item.get())) {
                    benchmark::DoNotOptimize(velkor::geometry::PatchOutline(*patch).outline.data());
                }
            }
        }
        benchmark::DoNotOptimize(polygons);
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["brush items"] = static_cast<double>(items);
    state.counters["polygons"] = static_cast<double>(polygons);
}
BENCHMARK(BM_AllWindings)->Unit(benchmark::kMillisecond)->UseRealTime();

using bench::Bar;
const bool bars[] = {
    bench::AddBar({"All windings / load, 50 MB", {"BM_AllWindings"}, {"BM_LoadFile/50"}, 0.333, Bar::AtMost}),
};

}  // namespace
