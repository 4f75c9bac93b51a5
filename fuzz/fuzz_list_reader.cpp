// Feeds arbitrary bytes to the substitution list reader, then writes what it read and reads that back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "duvra/project/SubstitutionListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string base = "/tmp/duvra-fuzz-list-" + std::to_string(::getpid());
    if (std::FILE* f = std::fopen((base + ".txt").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    velkor::SubstitutionTable table;
    duvra::ReadTabFile(base + ".txt", table);
    if (!table.IsInitialized() || table.Rows() == 0) std::abort();  // always at least one row
    if (duvra::WriteTabFile(base + "-out.txt", table)) {
        velkor::SubstitutionTable again;
        if (!duvra::ReadTabFile(base + "-out.txt", again) || again.Rows() == 0) std::abort();
    }
    return 0;
}
