#include "MapGenerator.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace bench {

namespace {
void WriteBrush(std::ostream& out, std::mt19937& rng, int n) {
    std::uniform_int_distribution<int> coord(-4096, 4096);
    std::uniform_real_distribution<double> frac(0, 1);
    const int x = coord(rng), y = coord(rng), z = coord(rng) / 4;
    const int s = 16 + (n % 7) * 16;
    out << "// brush " << n << "\r\n{\r\n";
    const int pts[6][9] = {
        {x, y, z, x, y + s, z, x, y, z + s},         {x + s, y, z, x + s, y, z + s, x + s, y + s, z},
        {x, y, z, x, y, z + s, x + s, y, z},         {x, y + s, z, x + s, y + s, z, x, y + s, z + s},
        {x, y, z, x + s, y, z, x, y + s, z},         {x, y, z + s, x, y + s, z + s, x + s, y, z + s}};
    for (const auto& p : pts) {
        out << "( " << p[0] << ' ' << p[1] << ' ' << p[2] << " ) ( " << p[3] << ' ' << p[4] << ' ' << p[5] << " ) ( "
            << p[6] << ' ' << p[7] << ' ' << p[8] << " ) gothic_wall/iron01_ntech4 " << static_cast<int>(frac(rng) * 64)
            << ".25 " << -static_cast<int>(frac(rng) * 64) << ".5 " << (n % 4) * 15 << ".125 0.5 0.33333333 0 0 0\r\n";
    }
    out << "}\r\n";
}

void WritePatch(std::ostream& out, int n) {
    out << "// brush " << n << "\r\n {\r\n  patchDef2\r\n  {\r\n   base_trim/pewter_shiney\r\n   ( 3 3 0 0 0 )\r\n(\r\n";
    for (int r = 0; r < 3; ++r) {
        out << "( ";
        for (int c = 0; c < 3; ++c)
            out << "( " << r * 64 + n % 512 << ' ' << c * 64 << ' ' << (r * c) * 8 << ' ' << r * 0.5 << ' '
                << c * -0.25 << " ) ";
        out << ")\r\n";
    }
    out << ")\r\n  }\r\n }\r\n";
}
}  // namespace

std::string GeneratedMap(std::size_t targetBytes) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("velkor-bench-" + std::to_string(targetBytes / (1024 * 1024)) + "mb.map");
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) >= targetBytes) return path.string();
    std::ofstream out(path, std::ios::binary);
    std::mt19937 rng(12345);
    out << "// entity 0\r\n{\r\n\"classname\" \"worldspawn\"\r\n\"message\" \"generated\"\r\n";
    int n = 0;
    std::size_t written = 0;
    while (written < targetBytes * 97 / 100) {
        if (n % 60 == 59)
            WritePatch(out, n);
        else
            WriteBrush(out, rng, n);
        ++n;
        if (n % 256 == 0) written = static_cast<std::size_t>(out.tellp());
    }
    out << "}\r\n";
    for (int e = 1; written < targetBytes; ++e) {
        out << "// entity " << e << "\r\n{\r\n\"classname\" \"" << (e % 3 ? "info_notnull" : "target_relay")
            << "\"\r\n\"origin\" \"" << e % 1000 << " 8.5 -16\"\r\n\"targetname\" \"t" << e << "\"\r\n\"target\" \"t"
            << e + 1 << "\"\r\n}\r\n";
        if (e % 256 == 0) written = static_cast<std::size_t>(out.tellp());
    }
    return path.string();
}

}  // namespace bench
