// Writes synthetic maps of a given size for the benchmarks: brushes with fractional texture values,
// patches, and point entities linked by target names.
#pragma once

#include <cstddef>
#include <string>

namespace velkor {
class MapFile;
}

namespace bench {

// The brush form of a generated map: classic faces, Valve 220 faces, or "brushDef" items.
enum class MapForm { Classic, Valve220, BrushDef };

// Returns the path of a map of about targetBytes under the system's temp folder, written once and reused.
std::string GeneratedMap(std::size_t targetBytes, MapForm form = MapForm::Classic);

// The 50 MB generated map, loaded once per process and shared by the benchmarks that transform it in place
// (each leaves it as it found it, or in an equivalent state: two flips, four quarter turns, two conversions).
velkor::MapFile& LoadedGeneratedMap();

}  // namespace bench
