// Team conversion with every rule and both substitution passes on the generated 50 MB map, to set beside its
// load.
#include <benchmark/benchmark.h>

#include <memory>

#include "MapGenerator.h"
#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

namespace {


// A list as a level author keeps it: a few dozen red/blue pairs of base textures and shaders.
velkor::SubstitutionTable TextureTable() {
    velkor::SubstitutionTable table;
    for (const char* set : {"ctf", "ctf2", "base_wall", "gothic_trim", "gothic_wall", "base_light"}) {
        for (const char* part : {"trim01", "wall02", "floor", "pillar_s", "light_1k", "banner"}) {
            const std::string prefix = std::string(set) + "/";
            table.AddRow(prefix + "red_" + part, prefix + "blue_" + part);
        }
    }
    // The generated map's patches use this one: each of them is swapped, with its notice.
    table.AddRow("base_trim/pewter_shiney", "base_trim/pewter_blue");
    return table;
}

velkor::SubstitutionTable ModelTable() {
    velkor::SubstitutionTable table;
    for (const char* model : {"flag", "banner", "statue", "lamp", "pole", "crate"}) {
        table.AddRow(std::string("models/mapobjects/ctf/red_") + model + ".md3",
                     std::string("models/mapobjects/ctf/blue_") + model + ".md3");
    }
    return table;
}

void BM_CTFConversion(benchmark::State& state) {
    auto& map = bench::LoadedGeneratedMap();
    velkor::ConversionProperties cp;
    cp.Textures = TextureTable();
    cp.Models = ModelTable();
    cp.SwapModels = cp.SwapTextures = cp.AdjustTeamItems = cp.AdjustSpawnFlags = cp.AdjustRedBlueLighting =
        cp.Adjust3WAllianceSpawnFlags = cp.AdjustRedBlueMessage = cp.HonorDuvraKeyValue = true;
    velkor::MirrorTools tools;
    std::int64_t notices = 0;
    tools.Notification = [&](const std::string&, std::uint8_t, velkor::NotificationType, bool&) {
        ++notices;
    };
    std::int64_t faces = 0;
    for (const auto& entity : *map.Entities())
        if (const auto* brushes = entity->BrushesIfAny())
            for (const auto& item : *brushes)
                if (const auto* brush = dynamic_cast<const velkor::Brush*>(item.get()))
                    faces += std::ssize(brush->Store());
    for (auto _ : state) tools.CTFConversion(map, cp);  // each run swaps back what the one before swapped
    state.counters["entities"] = map.Entities()->Count();
    state.counters["brush_items"] = map.TotalBrushCount();
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["notices_per_run"] =
        static_cast<double>(notices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CTFConversion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
