// One redraw of the desktop window's plan pane while the user types an angle: the cached geometry of a real
// level placed by the entry's options (turned about z, mirrored in y, team-converted), projected from above
// and painted into an 800 x 600 picture. Run for the largest committed real map, for every real map of the
// shared set when it is present, and for the merged view of the twin project (the level twice, the second
// turned). Must stay well under 50 ms, so that the plan follows the typing. BM_PlanPlace is the share of
// placing alone. BM_MergeReportPlan is what a window's conversion spends on the merge report's plan of the
// generated 50 MB map merged with itself (about 105 MB of output), on the job's thread before the save.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MapGenerator.h"
#include "duvra/project/File.h"
#include "duvra/plan/MergeWarnings.h"
#include "duvra/plan/MapGeometry.h"
#include "duvra/plan/PlanDrawing.h"
#include "velkor/io/MapFile.h"

namespace {

namespace fs = std::filesystem;

std::shared_ptr<const duvra::plan::MapGeometry> Geometry(const fs::path& path) {
    auto map = velkor::CreateMapFile();
    map->ExtendedReading(true);
    map->LoadFile(path.string());
    return std::make_shared<const duvra::plan::MapGeometry>(duvra::plan::GeometryOf(*map->Entities()));
}

duvra::File Turned(double degrees) {
    duvra::File entry;
    entry.RotateMap(true);
    entry.RotateAxis(2);
    entry.RotateDegrees(degrees);
    entry.RotateOrigin({1024, 0, 0});
    entry.FlipMap(true);
    entry.FlipAxis(1);
    entry.AdjustTeamItems(true);
    return entry;
}

void BM_MergeReportPlan(benchmark::State& state) {
    const std::string path = bench::GeneratedMap(50u << 20);
    std::vector<std::shared_ptr<velkor::MapFile>> maps;
    for (int i = 0; i < 2; ++i) {
        maps.push_back(velkor::CreateMapFile());
        maps.back()->LoadFile(path);
    }
    const velkor::MergeResult merged = velkor::MergeMaps(maps, {});
    for (auto _ : state) benchmark::DoNotOptimize(duvra::plan::DrawMergedPlan(merged, 1200).picture.bits());
}
BENCHMARK(BM_MergeReportPlan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What the pane's threads do for one key typed on the generated 50 MB level with every entry shown (the level, and
// its copy turned): one convex outline per brush placed (range 0), and the picture of them drawn at the pane's
// size (range 1), or both (range 2).
void BM_PaneRedraw50MB(benchmark::State& state) {
    const auto geometry = Geometry(bench::GeneratedMap(50u << 20));
    const QSize size(400, 380);
    double degrees = 0;
    std::vector<duvra::plan::PlanShapes> maps;
    const auto place = [&] {
        degrees = degrees >= 359 ? 0 : degrees + 7;
        maps.clear();
        maps.push_back(duvra::plan::PlacedOutlines(*geometry, duvra::File(), duvra::plan::View::top, 0));
        maps.push_back(duvra::plan::PlacedOutlines(*geometry, Turned(degrees), duvra::plan::View::top, 1));
    };
    const auto draw = [&] {
        const auto shown = duvra::plan::ExtentToShow(maps).value_or(QRectF(0, 0, 1, 1));
        const double scale = std::min(size.width() / shown.width(), size.height() / shown.height());
        const QTransform toPixels(scale, 0, 0, -scale, size.width() / 2.0 - shown.center().x() * scale,
                                  size.height() / 2.0 + shown.center().y() * scale);
        return duvra::plan::DrawPicture(maps, toPixels, size, 10);
    };
    place();
    for (auto _ : state) {
        if (state.range(0) != 1) place();
        if (state.range(0) != 0) benchmark::DoNotOptimize(draw().constBits());
    }
    state.counters["outlines per map"] = static_cast<double>(maps.back().brushFaces.size());
    state.counters["marks per map"] = static_cast<double>(maps.back().marks.size());
}
BENCHMARK(BM_PaneRedraw50MB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Each iteration types another angle, so nothing is drawn twice the same.
void Redraw(benchmark::State& state, const fs::path& path, bool merged) {
    const auto geometry = Geometry(path);
    QImage image(800, 600, QImage::Format_RGB32);
    double degrees = 0;
    std::size_t faces = 0;
    for (auto _ : state) {
        degrees = degrees >= 359 ? 0 : degrees + 7;
        std::vector<duvra::plan::PlanShapes> maps;
        if (merged)
            maps.push_back(duvra::plan::PlacedShapes(*geometry, duvra::File(), duvra::plan::View::top, 0));
        maps.push_back(duvra::plan::PlacedShapes(*geometry, Turned(degrees), duvra::plan::View::top, 1));
        const duvra::plan::PlanFrame frame(maps, 800);
        image.fill(duvra::plan::Background());
        QPainter painter(&image);
        duvra::plan::PaintPlan(painter, maps, frame.Transform(), image.rect(), frame.MarkRadius());
        painter.end();
        faces = maps.back().brushFaces.size();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["faces drawn per map"] = static_cast<double>(faces);
    state.counters["brush items"] = static_cast<double>(geometry->brushCount);
}

// The placing and projecting alone, for the share of the redraw that is not painting.
void Place(benchmark::State& state, const fs::path& path) {
    const auto geometry = Geometry(path);
    double degrees = 0;
    for (auto _ : state) {
        degrees = degrees >= 359 ? 0 : degrees + 7;
        const auto shapes = duvra::plan::PlacedShapes(*geometry, Turned(degrees), duvra::plan::View::top, 1);
        benchmark::DoNotOptimize(shapes.brushFaces.data());
    }
}

const bool registered = [] {
    std::vector<fs::path> maps;
    const fs::path committed = fs::path(TEST_MAPS_DIR) / "real";
    fs::path largest;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(committed, error)) {
        if (file.path().extension() != ".map") continue;
        if (largest.empty() || fs::file_size(file.path()) > fs::file_size(largest)) largest = file.path();
    }
    if (!largest.empty()) maps.push_back(largest);
    std::vector<fs::path> shared;
    for (const auto& file : fs::directory_iterator(fs::path(SHARED_MAPS_DIR) / "real", error))
        if (file.path().extension() == ".map" && fs::file_size(file.path()) > 100000)
            shared.push_back(file.path());
    std::sort(shared.begin(), shared.end());
    maps.insert(maps.end(), shared.begin(), shared.end());
    for (const fs::path& path : maps) {
        const std::string name = path.filename().string();
        benchmark::RegisterBenchmark(("BM_PlanRedraw/" + name).c_str(), [path](benchmark::State& s) {
            Redraw(s, path, false);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PlanRedrawMerged/" + name).c_str(), [path](benchmark::State& s) {
            Redraw(s, path, true);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PlanPlace/" + name).c_str(), [path](benchmark::State& s) {
            Place(s, path);
        })->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
