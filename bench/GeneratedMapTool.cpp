// Prints the path of a generated map of about the given size (50 MB by default), writing it once into the
// temp folder as the benchmarks do: for measuring other clients (the Python package) on the same map.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MapGenerator.h"

int main(int argc, char** argv) {
    std::size_t bytes = 50u << 20;
    if (argc > 1) {
        char* end = nullptr;
        bytes = std::strtoull(argv[1], &end, 10);
        if (!end || *end || bytes == 0) {
            std::fprintf(stderr, "usage: generated_map [BYTES]\n");
            return 2;
        }
    }
    std::printf("%s\n", bench::GeneratedMap(bytes).c_str());
    return 0;
}
