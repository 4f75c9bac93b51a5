// Feeds arbitrary bytes to the reader of the editors' forms, turns and mirrors what it read with texture lock,
// then saves and reloads it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzScratch.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Error.h"
#include "velkor/operations/MirrorTools.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string in = fuzzing::ScratchPath("velkor-fuzz-ext", "in");
    static const std::string out = fuzzing::ScratchPath("velkor-fuzz-ext", "out");
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    auto map = velkor::CreateMapFile();
    map->ProgressInterval(0);
    // The editors' forms are read both here and when the saved map is reloaded, since the saved
    // file may hold them.
    map->ExtendedReading(true);
    try {
        map->LoadFile(in);
    } catch (const velkor::Error&) {
    }
    velkor::MirrorTools tools;
    tools.ProgressInterval(0);
    // Each transformation has its own try, so a rotation that throws still lets the flip run on
    // the same map. The 30° turn is about z around {8, -16, 4}, and the flip is across y through
    // {0, 8, 0}.
    try {
        tools.RotateMap(*map, velkor::zAxis, 30, true, {8, -16, 4});
    } catch (const velkor::Error&) {
    }
    try {
        tools.FlipMap(*map, velkor::yAxis, true, {0, 8, 0});
    } catch (const velkor::Error&) {
    }
    // Saving and reloading share one try, so a failed save skips the reload.
    try {
        map->SaveFile(out);
        auto again = velkor::CreateMapFile();
        again->ExtendedReading(true);
        again->LoadFile(out);
    } catch (const velkor::Error&) {
    }
    return 0;
}
