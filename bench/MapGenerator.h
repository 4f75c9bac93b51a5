// Writes synthetic maps of a given size for the benchmarks: brushes with fractional texture values,
// patches, and point entities linked by target names.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Returns the path of a map of about targetBytes under the system's temp folder, written once and reused.
std::string GeneratedMap(std::size_t targetBytes);

}  // namespace bench
