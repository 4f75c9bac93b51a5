// Load throughput on a generated 50 MB map beside a pass that only splits the same bytes into lines.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "MapGenerator.h"
#include "velkor/io/MapFile.h"

namespace {

constexpr std::size_t kMapBytes = 50u * 1024 * 1024;

const std::string& MapPath() {
    static const std::string path = bench::GeneratedMap(kMapBytes);
    return path;
}

// Opening at the end makes tellg the file size.
std::size_t FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<std::size_t>(in.tellg());
}

// The floor: read the file in the same block size and count its line breaks.
void BM_CountLines(benchmark::State& state) {
    const auto& path = MapPath();
    // 1 MiB per read.
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::size_t lines = 0, n;
        while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) {
            const char* p = block.data();
            const char* end = p + n;
            // Only carriage returns are counted, so lines ending in a bare newline are missed.
            while ((p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p))))) {
                ++lines;
                ++p;
            }
        }
        std::fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    // Bytes per iteration make the throughput comparable with BM_LoadFile.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(FileBytes(path)));
}
BENCHMARK(BM_CountLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadFile(benchmark::State& state) {
    const auto& path = MapPath();
    for (auto _ : state) {
        auto map = velkor::CreateMapFile();
        // A fresh map each iteration, so every load starts empty.
        map->LoadFile(path);
        // Using the result keeps the load from being optimized away.
        benchmark::DoNotOptimize(map->TotalBrushCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(FileBytes(path)));
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
