// Load and save throughput on a generated 50 MB map, each beside a plain pass over the same bytes, and the
// heap a loaded map holds per byte of its file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>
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

std::size_t FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<std::size_t>(in.tellg());
}

// The floor: read the file in the same block size and count its line breaks.
void BM_CountLines(benchmark::State& state) {
    const auto& path = MapPath();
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(FileBytes(path)));
}
BENCHMARK(BM_CountLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit pass for loading: the same bytes split into lines, every number of every face and patch line
// converted with from_chars, nothing built.
void BM_BareParse(benchmark::State& state) {
    const auto& path = MapPath();
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::string carry;
        double sum = 0;
        auto parseLine = [&sum](const char* p, const char* end) {
            while (p < end && *p == ' ') ++p;
            if (p == end || *p != '(') return;
            while (p < end) {
                while (p < end && (*p == ' ' || *p == '(' || *p == ')')) ++p;
                const char* tokenEnd = p;
                while (tokenEnd < end && *tokenEnd != ' ') ++tokenEnd;
                double v;
                if (std::from_chars(p, tokenEnd, v).ec == std::errc{}) sum += v;
                p = tokenEnd;
            }
        };
        std::size_t n;
        while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) {
            const char* p = block.data();
            const char* end = p + n;
            if (!carry.empty()) {
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', n));
                if (!nl) {
                    carry.append(p, n);
                    continue;
                }
                carry.append(p, nl);
                parseLine(carry.data(), carry.data() + carry.size());
                carry.clear();
                p = nl + 1;
            }
            while (p < end) {
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
                if (!nl) {
                    carry.assign(p, end);
                    break;
                }
                parseLine(p, nl > p && nl[-1] == '\r' ? nl - 1 : nl);
                p = nl + 1;
            }
        }
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(FileBytes(path)));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadFile(benchmark::State& state) {
    const auto& path = MapPath();
    for (auto _ : state) {
        auto map = velkor::CreateMapFile();
        map->LoadFile(path);
        benchmark::DoNotOptimize(map->TotalBrushCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(FileBytes(path)));
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

std::shared_ptr<velkor::MapFile> LoadedMap() {
    static const auto map = [] {
        auto m = velkor::CreateMapFile();
        m->LoadFile(MapPath());
        return m;
    }();
    return map;
}

std::string SavePath() { return (std::filesystem::temp_directory_path() / "velkor-bench-save.map").string(); }

void BM_SaveFile(benchmark::State& state) {
    auto map = LoadedMap();
    for (auto _ : state) map->SaveFile(SavePath());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * map->FileSize());
}
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for saving: the same bytes written in the same block size, synced, and renamed into place.
void BM_PlainWrite(benchmark::State& state) {
    LoadedMap()->SaveFile(SavePath());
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(bytes.size())));
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap held by a loaded map, per byte of its file.
void BM_LoadedMapMemory(benchmark::State& state) {
    const auto& path = MapPath();
    double perByte = 0;
    for (auto _ : state) {
        const auto before = ::mallinfo2().uordblks;
        auto map = velkor::CreateMapFile();
        map->LoadFile(path);
        const auto after = ::mallinfo2().uordblks;
        perByte = static_cast<double>(after - before) / static_cast<double>(FileBytes(path));
    }
    state.counters["heap_bytes_per_file_byte"] = perByte;
}
BENCHMARK(BM_LoadedMapMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
