// Counts, per transform with texture lock, the brush faces of real maps whose texture coordinates move as
// the game sees them: each map is loaded, transformed, saved and loaded again, and every face's points are
// projected by the compiler's rule before and after. "resave" is a plain load and save.
//
//     texture_drift [--per-map] [--details] [FOLDER]      (FOLDER defaults to the shared real maps)
//
// --per-map gives the counts of every map; --details lists each moved face that is no shear.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "support/TextureDrift.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Error.h"
#include "velkor/operations/MirrorTools.h"

using namespace velkor;

namespace {

// A flip when flip is set; otherwise a turn by degrees about axis. Entries with neither, like
// "resave", only load, save and reload the map, which measures the round trip alone.
struct Transform {
    const char* name;
    bool flip;
    AxisConstants axis;
    double degrees;
};

// Every flip and turn is made about this point. It is also printed in the summary line.
constexpr vec3_t kOrigin{8, -16, 24};

// The order here is the order of totals and of the rows of the final table.
const Transform kTransforms[] = {
    {"resave", false, zAxis, 0},       {"flip x", true, xAxis, 0},        {"flip y", true, yAxis, 0},
    {"flip z", true, zAxis, 0},        {"rotate z 90", false, zAxis, 90}, {"rotate z 180", false, zAxis, 180},
    {"rotate z 270", false, zAxis, 270}, {"rotate z 45", false, zAxis, 45}, {"rotate x 90", false, xAxis, 90},
    {"rotate y 90", false, yAxis, 90},
};

// One per transform, summed over every loadable map. failedMaps counts maps whose transform, save
// or reload raised an Error, and such a map adds nothing to faces or moved.
struct Totals {
    long faces = 0, moved = 0, shears = 0, failedMaps = 0;
    std::vector<double> shearOffsets;  // how far beyond the tolerance each shear face moved
};

}  // namespace

// Any argument that is not one of the two flags is taken as the folder, so a later one replaces an
// earlier one.
int main(int argc, char** argv) {
    bool perMap = false;
    bool details = false;
    std::filesystem::path folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--per-map") == 0)
            perMap = true;
        else if (std::strcmp(argv[i], "--details") == 0)
            details = true;
        else
            folder = argv[i];
    }
    // Exit code 2 when neither a folder nor the shared maps are available.
    if (folder.empty()) {
        const auto shared = testsupport::SharedMapsDir();
        if (!shared) {
            std::fprintf(stderr, "no map folder given and the shared real maps are absent\n");
            return 2;
        }
        folder = *shared / "real";
    }
    // Only ".map" files directly in the folder are read, not its subfolders. They are sorted so
    // that per-map and detail output come in a stable order.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".map") files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    testsupport::TempDir temp;
    const std::string written = (temp.path() / "out.map").string();
    std::vector<Totals> totals(std::size(kTransforms));
    int loadable = 0;
    for (const auto& file : files) {
        std::vector<face_t> original;
        // A map that fails its first load is skipped entirely and not counted as loadable. Its
        // faces are read once here and compared against every transform.
        try {
            auto map = CreateMapFile();
            map->LoadFile(file.string());
            original = testsupport::BrushFaces(*map);
        } catch (const Error&) {
            continue;  // not loadable: the reader's business
        }
        ++loadable;
        for (std::size_t t = 0; t < std::size(kTransforms); ++t) {
            const Transform& tr = kTransforms[t];
            Totals& total = totals[t];
            try {
                // Each transform starts from a fresh load, so transforms never pile up on one
                // another.
                auto map = CreateMapFile();
                map->LoadFile(file.string());
                MirrorTools tools;
                if (tr.flip)
                    tools.FlipMap(*map, tr.axis, true, kOrigin);
                else if (tr.degrees != 0)
                    tools.RotateMap(*map, tr.axis, tr.degrees, true, kOrigin);
                // The result goes through a file on disk and is read back, so the comparison sees
                // what the written text holds. Every transform and map overwrites the same file.
                map->SaveFile(written);
                auto back = CreateMapFile();
                back->LoadFile(written);
                const auto after = testsupport::BrushFaces(*back);
                // Passing flip tells the comparison that point order is reversed. The default
                // tolerance of 0.01 texel is the one the summary line states.
                const auto moved = testsupport::MovedTextures(original, after, tr.flip);
                long shears = 0;
                for (const auto& m : moved) {
                    shears += m.shear ? 1 : 0;
                    if (m.shear) total.shearOffsets.push_back(m.offset);
                    // Shear faces are only summarised in the table; details lists the other moved
                    // faces with their text before and after.
                    if (details && !m.shear) {
                        std::ostringstream os;
                        os << original[m.index] << "\n    became " << after[m.index];
                        std::printf("%s %s: face %zu off by %g texels beyond the tolerance\n    %s\n", file.filename().c_str(), tr.name,
                                    m.index, m.offset, os.str().c_str());
                    }
                }
                // Faces are counted from the original map, so a transform that drops or adds faces
                // still counts the original number.
                total.faces += static_cast<long>(original.size());
                total.moved += static_cast<long>(moved.size());
                total.shears += shears;
                if (perMap && !moved.empty())
                    std::printf("%-28s %-14s moved %5zu (shears %ld)\n", file.filename().c_str(), tr.name,
                                moved.size(), shears);
            } catch (const Error& e) {
                ++total.failedMaps;
                std::printf("%-28s %-14s failed: %d %s\n", file.filename().c_str(), tr.name, e.Number(),
                            e.Description().c_str());
            }
        }
    }
    std::printf("\n%d loadable maps, origin %g %g %g, tolerance 0.01 texel or 2^-23 of the coordinate (modulo 2048)\n", loadable, kOrigin.x,
                kOrigin.y, kOrigin.z);
    std::printf("%-14s %8s %8s %10s %8s %12s %24s\n", "transform", "faces", "moved", "of which", "other",
                "maps failed", "shears off by (texels)");
    std::printf("%-14s %8s %8s %10s %8s %12s %24s\n", "", "", "", "shears", "", "", "median / 90% / max");
    for (std::size_t t = 0; t < std::size(kTransforms); ++t) {
        Totals& x = totals[t];
        std::sort(x.shearOffsets.begin(), x.shearOffsets.end());
        // Nearest rank by truncation: index floor(q × (n − 1)). With 11 offsets, 0.5 gives index
        // 5, 0.9 gives index 9 and 1.0 gives the maximum. With none recorded, 0.0 is printed.
        auto at = [&x](double q) {
            return x.shearOffsets.empty() ? 0.0 : x.shearOffsets[static_cast<std::size_t>(q * static_cast<double>(x.shearOffsets.size() - 1))];
        };
        // The "other" column is moved minus shears: faces that drift without needing a shear.
        std::printf("%-14s %8ld %8ld %10ld %8ld %12ld %10.3g / %5.3g / %5.3g\n", kTransforms[t].name, x.faces, x.moved,
                    x.shears, x.moved - x.shears, x.failedMaps, at(0.5), at(0.9), at(1.0));
    }
    return 0;
}
