// Feeds arbitrary bytes to the map reader, then saves and reloads what it read.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzScratch.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string in = fuzzing::ScratchPath("velkor-fuzz", "in");
    static const std::string out = fuzzing::ScratchPath("velkor-fuzz", "out");
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    auto map = velkor::CreateMapFile();
    // The same setting is given to every reader and tool these targets create.
    map->ProgressInterval(0);
    // A failed load is ignored, and the map is still saved, so whatever the reader kept of bad
    // input goes through the writer too.
    try {
        map->LoadFile(in);
    } catch (const velkor::Error&) {
    }
    // Only crashes and sanitizer reports count as findings here; a saved map that will not load is
    // not checked.
    try {
        map->SaveFile(out);
        auto again = velkor::CreateMapFile();
        again->LoadFile(out);
    } catch (const velkor::Error&) {
    }
    return 0;
}
