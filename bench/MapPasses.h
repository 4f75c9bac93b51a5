// The limit passes the reader and writer are measured against, and the maps they run on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "velkor/io/MapFile.h"

namespace bench {

// Reads the file in 1 MB blocks, splits it into lines and converts every number of every face and patch line
// with std::from_chars, building nothing. Returns the sum of the numbers.
double BareParse(const std::string& path);

// Formats every number of every face and patch row of the map with the writer's number rule into a buffer,
// writes it in 1 MB blocks to a file beside path, syncs it and renames it to path, as a save does. Returns the
// bytes written.
std::int64_t BareFormat(velkor::MapFile& map, const std::string& path);

std::int64_t FileBytes(const std::string& path);

// The real maps of the shared folder that load, largest first; empty when the folder is absent.
const std::vector<std::string>& RealMaps();
std::int64_t RealMapBytes();

// A loaded map kept for the life of the process, one per path.
velkor::MapFile& Loaded(const std::string& path);

}  // namespace bench
