// Feeds arbitrary bytes to the map reader, then saves and reloads what it read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "velkor/io/MapFile.h"
#include "velkor/model/Error.h"

namespace {
// In memory where the system offers it: a save syncs its file, which on a disk would bound the run rate.
std::string ScratchPath(const char* what) {
    const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/velkor-fuzz-" + std::to_string(::getpid()) + "-" + what + ".map";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string in = ScratchPath("in");
    static const std::string out = ScratchPath("out");
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    auto map = velkor::CreateMapFile();
    map->ProgressInterval(0);
    try {
        map->LoadFile(in);
    } catch (const velkor::Error&) {
    }
    try {
        map->SaveFile(out);
        auto again = velkor::CreateMapFile();
        again->LoadFile(out);
    } catch (const velkor::Error&) {
    }
    return 0;
}
