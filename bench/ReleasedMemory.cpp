// Whether a released map gives its memory back, in one whole process: the desktop program runs for hours and
// loads big maps only to show their properties. A generated map (200 MB unless a size in MB is given) is
// loaded and released twice, and the resident set is read before, after each load, after each release (the
// library's face blocks go back) and after the C library is asked for the rest, as the desktop program does.
// The second round shows that nothing adds up. Exits 1 when more than a tenth of what a load took stays.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "MapGenerator.h"
#include "duvra/system/FreedMemory.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/FacePool.h"

namespace {

double ResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

double Print(const char* when, double seconds = -1) {
    const double mb = ResidentMB();
    const auto pool = velkor::detail::FacePoolFigures();
    std::printf("%-34s %8.1f MB   face pool: %2zu blocks, %6zu arrays", when, mb, pool.blocks, pool.liveArrays);
    if (seconds >= 0) std::printf("   (%.3f s)", seconds);
    std::printf("\n");
    return mb;
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const std::string path = bench::GeneratedMap(megabytes * 1024 * 1024);
    std::printf("map: %s\n", path.c_str());
    const double before = Print("before load");
    double took = 0, kept = 0;
    for (int round = 1; round <= 2; ++round) {
        auto map = velkor::CreateMapFile();
        auto start = std::chrono::steady_clock::now();
        map->LoadFile(path);
        took = std::max(took, Print(round == 1 ? "after load" : "after second load", Since(start)) - before);
        start = std::chrono::steady_clock::now();
        map.reset();
        Print("after release", Since(start));
        start = std::chrono::steady_clock::now();
        duvra::ReturnFreedMemory();
        kept = std::max(kept, Print("after the C library gave back", Since(start)) - before);
    }
    const double share = took > 0 ? kept / took : 0;
    std::printf("kept: %.1f MB of the %.1f MB a load took (%.1f%%, limit 10%%): %s\n", kept, took, share * 100,
                share <= 0.10 ? "PASS" : "FAIL");
    return share <= 0.10 ? 0 : 1;
}
