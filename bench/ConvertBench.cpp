// The merge-and-convert job on a project that lists the generated 50 MB map twice, the second copy turned
// 180 degrees about z with texture lock and team-converted with both lists, set beside its parts measured
// alone (two loads and the save of the merged map), and its peak memory beside that of one load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Bars.h"
#include "BenchMain.h"
#include "MapGenerator.h"
#include "MapPasses.h"
#include "duvra/jobs/ConversionJob.h"
#include "velkor/geometry/BrushGeometry.h"
#include "support/RecordingObserver.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kMB = 1024 * 1024;

const std::string& MapPath() {
    static const std::string path = bench::GeneratedMap(50 * kMB);
    return path;
}

const std::string& BigMapPath() {
    static const std::string path = bench::GeneratedMap(200 * kMB);
    return path;
}

fs::path WorkDir() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / "duvra-bench";
        fs::create_directories(d);
        // The lists as a level author keeps them: red/blue pairs, each also read the other way round.
        std::ofstream textures(d / "textures.txt", std::ios::binary);
        for (const char* set : {"ctf", "ctf2", "base_wall", "gothic_trim", "gothic_wall", "base_light"})
            for (const char* part : {"trim01", "wall02", "floor", "pillar_s", "light_1k", "banner"})
                textures << set << "/red_" << part << '\t' << set << "/blue_" << part << "\r\n";
        textures << "base_trim/pewter_shiney\tbase_trim/pewter_blue\r\n";
        std::ofstream models(d / "models.txt", std::ios::binary);
        for (const char* model : {"flag", "banner", "statue", "lamp", "pole", "crate"})
            models << "models/mapobjects/ctf/red_" << model << ".md3\tmodels/mapobjects/ctf/blue_" << model
                   << ".md3\r\n";
        return d;
    }();
    return dir;
}

std::string TargetPath() { return (WorkDir() / "merged.map").string(); }

void RunConversion(const std::string& mapPath) {
    duvra::DuvraFile project;
    project.TargetMapFile(TargetPath());
    project.Files()->Add(mapPath);
    const auto turned = project.Files()->Add(mapPath);
    turned->RotateMap(true);
    turned->RotateAxis(velkor::zAxis);
    turned->RotateDegrees(180);
    turned->RotateLockTextures(true);
    turned->SwapTextures(true);
    turned->SwapModels(true);
    turned->AdjustTeamItems(true);
    turned->AdjustSpawnFlags(true);
    turned->AdjustRedBlueLighting(true);
    turned->AdjustRedBlueMessage(true);
    turned->HonorDuvraKeyValue(true);
    testsupport::RecordingObserver ui;  // the target is replaced each run
    duvra::ConversionJob job(ui, (WorkDir() / "log.html").string(), WorkDir().string());
    if (job.Run(duvra::ConversionRequest::Of(project)) != duvra::JobResult::Completed)
        throw std::runtime_error("conversion failed: " + ui.StatusText());
}

void BM_Convert(benchmark::State& state) {
    for (auto _ : state) RunConversion(MapPath());
    state.SetBytesProcessed(state.iterations() * 2 * bench::FileBytes(MapPath()));
}
// Both warmed up, so that neither pays alone for faulting in fresh memory.
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1);

// The parts alone: two loads, and the save of the two maps merged (the merge itself untimed).
void BM_ConvertParts(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto first = velkor::CreateMapFile();
        first->LoadFile(MapPath());
        auto second = velkor::CreateMapFile();
        second->LoadFile(MapPath());
        const auto t1 = Clock::now();
        const auto world = first->GetWorldspawn();
        const auto secondWorld = second->GetWorldspawn();
        for (const auto& item : *secondWorld->Brushes()) world->Brushes()->AddSilent(item);
        for (const auto& entity : *second->Entities())
            if (entity != secondWorld) first->Entities()->AddSilent(entity);
        second.reset();
        const auto t2 = Clock::now();
        first->SaveFile(TargetPath());
        const auto t3 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
    }
    state.SetBytesProcessed(state.iterations() * 2 * bench::FileBytes(MapPath()));
}
BENCHMARK(BM_ConvertParts)->Unit(benchmark::kMillisecond)->UseManualTime()->MinWarmUpTime(1);

const bool tasks[] = {
    bench::AddChildTask("convert",
                        [](const std::vector<std::string>& args) {
                            RunConversion(args.at(0));
                            return std::shared_ptr<void>();
                        }),
    // What "duvra-cli info" and "duvra-cli resave" of one half do, for the whole conversion to be set beside:
    // info's counts and its bounds lines.
    bench::AddChildTask("info",
                        [](const std::vector<std::string>& args) {
                            auto map = velkor::CreateMapFile();
                            map->LoadFile(args.at(0));
                            benchmark::DoNotOptimize(map->TotalBrushCount() + map->HighestTarget());
                            benchmark::DoNotOptimize(velkor::geometry::BoundsOfMap(*map->Entities()).all);
                            return std::static_pointer_cast<void>(map);
                        }),
    // The limit pass of a load in a fresh process: the same bytes split into lines and every number converted,
    // on one thread.
    bench::AddChildTask("bare",
                        [](const std::vector<std::string>& args) {
                            benchmark::DoNotOptimize(bench::BareParse(args.at(0)));
                            return std::shared_ptr<void>();
                        }),
    bench::AddChildTask("resave",
                        [](const std::vector<std::string>& args) {
                            auto map = velkor::CreateMapFile();
                            map->LoadFile(args.at(0));
                            map->SaveFile((WorkDir() / "resaved.map").string());
                            return std::static_pointer_cast<void>(map);
                        }),
    bench::AddChildTask("load",
                        [](const std::vector<std::string>& args) {
                            auto map = velkor::CreateMapFile();
                            map->LoadFile(args.at(0));
                            return std::static_pointer_cast<void>(map);
                        }),
};

void BM_ConvertPeakMemory(benchmark::State& state) {
    bench::ChildFigures idle, load, convert, info, resave;
    for (auto _ : state) {
        idle = bench::RunChild("idle");
        load = bench::RunChild("load", {MapPath()});
        convert = bench::RunChild("convert", {MapPath()});
        info = bench::RunChild("info", {MapPath()});
        resave = bench::RunChild("resave", {MapPath()});
    }
    // Against what the user gets: the whole process's peak per byte of the merged map written.
    state.counters["convert_peak_per_output_byte"] =
        static_cast<double>(convert.peakBytes) / static_cast<double>(bench::FileBytes(TargetPath()));
    state.counters["fresh_convert_per_info_resave"] = convert.seconds / (info.seconds + resave.seconds);
    const double loadNet = static_cast<double>(load.peakBytes - idle.peakBytes);
    const double convertNet = static_cast<double>(convert.peakBytes - idle.peakBytes);
    state.counters["idle_MB"] = static_cast<double>(idle.peakBytes) / kMB;
    state.counters["load_peak_MB"] = loadNet / kMB;
    state.counters["convert_peak_MB"] = convertNet / kMB;
    state.counters["convert_per_load"] = convertNet / loadNet;
    state.counters["fresh_convert_s"] = convert.seconds;
}
BENCHMARK(BM_ConvertPeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// info in a fresh process (a load, on two threads where two cores are free, and its bounds) beside a
// single-threaded bare parse of the same bytes, run in turn so that both see the same load of the machine; and
// info's peak resident set per byte of the file.
void BM_InfoPerBareParse(benchmark::State& state) {
    const std::string& path = state.range(0) == 200 ? BigMapPath() : MapPath();
    bench::ChildFigures info, bare;
    for (auto _ : state) {
        bare = bench::RunChild("bare", {path});
        info = bench::RunChild("info", {path});
    }
    state.counters["info_s"] = info.seconds;
    state.counters["bare_parse_s"] = bare.seconds;
    state.counters["info_per_bare_parse"] = info.seconds / bare.seconds;
    state.counters["info_peak_per_file_byte"] =
        static_cast<double>(info.peakBytes) / static_cast<double>(bench::FileBytes(path));
}
BENCHMARK(BM_InfoPerBareParse)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

using bench::Bar;
const bool bars[] = {
    bench::AddBar({"Convert / (two loads + save alone)", {"BM_Convert"}, {"BM_ConvertParts"}, 1.5, Bar::AtMost}),
    bench::AddBar({"Convert peak memory / peak of one load", {"BM_ConvertPeakMemory", "convert_per_load"}, {}, 2.2,
                   Bar::AtMost}),
    bench::AddBar({"Convert peak memory / bytes of the merged map", {"BM_ConvertPeakMemory", "convert_peak_per_output_byte"},
                   {}, 2.2, Bar::AtMost}),
    bench::AddBar({"Convert in a fresh process / (info + resave of one half)",
                   {"BM_ConvertPeakMemory", "fresh_convert_per_info_resave"}, {}, 1.3, Bar::AtMost}),
    // The targets of the compact store and the load on two cores.
    bench::AddBar({"Twin convert peak memory / bytes of the merged map, target",
                   {"BM_ConvertPeakMemory", "convert_peak_per_output_byte"}, {}, 2.0, Bar::AtMost}),
    bench::AddBar({"Convert in a fresh process / (info + resave of one half), target",
                   {"BM_ConvertPeakMemory", "fresh_convert_per_info_resave"}, {}, 1.2, Bar::AtMost}),
    bench::AddBar({"info peak memory / bytes of the file, 50 MB",
                   {"BM_InfoPerBareParse/50", "info_peak_per_file_byte"}, {}, 1.6, Bar::AtMost}),
    bench::AddBar({"info with bounds / single-threaded bare parse, 50 MB",
                   {"BM_InfoPerBareParse/50", "info_per_bare_parse"}, {}, 1.0, Bar::AtMost}),
    bench::AddBar({"info on two threads / single-threaded bare parse, 200 MB",
                   {"BM_InfoPerBareParse/200", "info_per_bare_parse"}, {}, 0.8, Bar::AtMost}),
};

}  // namespace
