/*
 * Writes a synthetic map of roughly a requested size into the temp folder and keeps one loaded 50
 * MB map per process. GeneratedMap writes a worldspawn entity whose items are generated boxes from
 * WriteBrush, with a patch from WritePatch as every twentieth item, and then appends point
 * entities until the target size is reached. The fixed seed makes every run write the same text.
 * The file is written under a ".part" name and renamed, so the final name appears only once
 * writing has finished. LoadedGeneratedMap loads the classic 50 MB file on first use.
 */
#include "MapGenerator.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "velkor/io/MapFile.h"

namespace bench {

namespace {
// Mostly long names (their text needs a heap block of its own in a std::string) and one short one; besides,
// one face in 40 has a team texture, a little more than real team maps have.
constexpr std::array<const char*, 7> kTextures = {
    "gothic_wall/iron01_ntech4", "base_wall/concrete_dark",  "gothic_block/blocks18c_3",    "base_floor/diamond2c",
    "common/caulk",              "gothic_trim/pitted_rust2", "base_wall/metalfloor_wall_10"};
constexpr const char* kTeamTexture = "ctf/red_trim01";
constexpr std::array<const char*, 5> kScales = {"0.5", "0.33333333", "1", "0.25", "1.234375"};

// The texture axes of the six box faces below, as the base axes of their planes give them, and the axes of
// the brush-primitive plane of each (s horizontal, t downwards).
constexpr const char* kValveAxes[6][2] = {{"0 1 0", "0 0 -1"}, {"0 1 0", "0 0 -1"}, {"1 0 0", "0 0 -1"},
                                          {"1 0 0", "0 0 -1"}, {"1 0 0", "0 -1 0"}, {"1 0 0", "0 -1 0"}};

void WriteBrush(std::ostream& out, std::mt19937& rng, int n, MapForm form) {
    std::uniform_int_distribution<int> coord(-4096, 4096);
    std::uniform_real_distribution<double> frac(0, 1);
    const int x = coord(rng), y = coord(rng), z = coord(rng) / 4;
    const int s = 16 + (n % 7) * 16;
    // Every tenth brush sits off the grid by a half unit.
    const char* half = n % 10 == 0 ? ".5" : "";
    // For BrushDef, an inner brushDef block is opened here and closed again before the outer
    // brace.
    out << "// brush " << n << "\r\n{\r\n";
    if (form == MapForm::BrushDef) out << "brushDef\r\n{\r\n";
    const int pts[6][9] = {
        {x, y, z, x, y + s, z, x, y, z + s},         {x + s, y, z, x + s, y, z + s, x + s, y + s, z},
        {x, y, z, x, y, z + s, x + s, y, z},         {x, y + s, z, x + s, y + s, z, x, y + s, z + s},
        {x, y, z, x + s, y, z, x, y + s, z},         {x, y, z + s, x, y + s, z + s, x + s, y, z + s}};
    int face = 0;
    for (const auto& p : pts) {
        // The half suffix is appended only to the text of each x coordinate, so 7 is written as
        // 7.5 and -7 as -7.5.
        out << "( " << p[0] << half << ' ' << p[1] << ' ' << p[2] << " ) ( " << p[3] << half << ' ' << p[4] << ' '
            << p[5] << " ) ( " << p[6] << half << ' ' << p[7] << ' ' << p[8] << " ) ";
        // The team texture goes on every face whose running face index n * 6 + face is a multiple
        // of 40; for example, n = 20 with face 0 gives 120. Other faces cycle through kTextures by
        // n + face * 3.
        const char* texture = (n * 6 + face) % 40 == 0
                                  ? kTeamTexture
                                  : kTextures[static_cast<std::size_t>(n + face * 3) % kTextures.size()];
        // The integer shifts get ".25" and ".5" appended below, so an hShift of 12 is written as
        // 12.25.
        const int hShift = static_cast<int>(frac(rng) * 64);
        const int vShift = -static_cast<int>(frac(rng) * 64);
        const char* hScale = kScales[static_cast<std::size_t>(n + face) % kScales.size()];
        const char* vScale = kScales[static_cast<std::size_t>(n) % kScales.size()];
        switch (form) {
            case MapForm::Classic:
                // The rotation is (n % 24) * 15 followed by ".125"; n = 25 writes 15.125.
                out << texture << ' ' << hShift << ".25 " << vShift << ".5 " << (n % 24) * 15 << ".125 " << hScale
                    << ' ' << vScale << " 0 0 0\r\n";
                break;
            case MapForm::Valve220:
                out << texture << " [ " << kValveAxes[face][0] << ' ' << hShift << ".25 ] [ " << kValveAxes[face][1]
                    << ' ' << vShift << ".5 ] " << (n % 24) * 15 << ".125 " << hScale << ' ' << vScale << " 0 0 0\r\n";
                break;
            case MapForm::BrushDef:
                // The matrix's second row appends "e-2" to the scale text, so "0.5" becomes
                // 0.5e-2.
                out << "( ( 0.0078125 " << (n % 5) * 0.00048828125 << ' ' << hShift << ".25 ) ( 0 " << hScale
                    << "e-2 " << vShift << ".5 ) ) " << texture << " 0 0 0\r\n";
                break;
        }
        ++face;
    }
    if (form == MapForm::BrushDef) out << "}\r\n";
    out << "}\r\n";
}

void WritePatch(std::ostream& out, int n) {
    // Odd n gives a patch 3 rows high and even n gives 5 rows, each row holding three control
    // points of x y z s t.
    const int width = n % 2 ? 3 : 5;
    out << "// brush " << n << "\r\n {\r\n  patchDef2\r\n  {\r\n   base_trim/pewter_shiney\r\n   ( " << width
        << " 3 0 0 0 )\r\n(\r\n";
    for (int r = 0; r < width; ++r) {
        out << "( ";
        for (int c = 0; c < 3; ++c)
            out << "( " << r * 64 + n % 512 << ' ' << c * 64 << ' ' << (r * c) * 8 << ' ' << r * 0.5 << ' '
                << c * -0.25 << " ) ";
        out << ")\r\n";
    }
    out << ")\r\n  }\r\n }\r\n";
}
}  // namespace

std::string GeneratedMap(std::size_t targetBytes, MapForm form) {
    // The name carries the generator's version: a map written by an older one is not reused.
    const char* kind = form == MapForm::Classic ? "" : (form == MapForm::Valve220 ? "valve-" : "brushdef-");
    // The file name holds the size in whole megabytes, so 50 * 1048576 bytes in classic form gives
    // velkor-bench-v4-50mb.map.
    const auto path = std::filesystem::temp_directory_path() /
                      ("velkor-bench-v4-" + std::string(kind) + std::to_string(targetBytes / (1024 * 1024)) + "mb.map");
    // An existing file is reused only if it is at least targetBytes long.
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) >= targetBytes) return path.string();
    const auto temp = path.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        std::mt19937 rng(12345);
        out << "// entity 0\r\n{\r\n\"classname\" \"worldspawn\"\r\n\"message\" \"generated\"\r\n";
        int n = 0;
        std::size_t written = 0;
        // This loop writes brushes up to 97% of the target, leaving the rest for entities. tellp
        // is read only every 256 items, so the loop can run past the mark by up to 255 items.
        while (written < targetBytes * 97 / 100) {
            if (n % 20 == 19)
                WritePatch(out, n);
            else
                WriteBrush(out, rng, n, form);
            ++n;
            if (n % 256 == 0) written = static_cast<std::size_t>(out.tellp());
        }
        // Closes worldspawn; everything written after this line is point entities.
        out << "}\r\n";
        // Each entity e targets t(e+1), so the entities form one chain of links. The size is again
        // checked only every 256 entities.
        for (int e = 1; written < targetBytes; ++e) {
            static constexpr const char* kClasses[] = {"info_notnull", "target_relay", "team_CTF_redflag",
                                                       "info_player_deathmatch", "item_armor_body"};
            out << "// entity " << e << "\r\n{\r\n\"classname\" \"" << kClasses[e % 5] << "\"\r\n\"origin\" \""
                << e % 1000 << " 8.5 -16\"\r\n";
            if (e % 5 == 3) out << "\"angle\" \"" << (e % 8) * 45 << "\"\r\n";  // spawn points face somewhere
            out << "\"targetname\" \"t" << e << "\"\r\n\"target\" \"t" << e + 1 << "\"\r\n}\r\n";
            if (e % 256 == 0) written = static_cast<std::size_t>(out.tellp());
        }
    }
    // Renaming happens after the stream's scope has closed and flushed the file.
    std::filesystem::rename(temp, path);
    return path.string();
}

velkor::MapFile& LoadedGeneratedMap() {
    // The static is initialised once, on the first call, under the language's rules for
    // function-local statics.
    static const std::shared_ptr<velkor::MapFile> map = [] {
        auto m = velkor::CreateMapFile();
        m->LoadFile(GeneratedMap(50u * 1024 * 1024));
        return m;
    }();
    return *map;
}

}  // namespace bench
