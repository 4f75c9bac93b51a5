// The map compiler's world: 128 * 1024 units from the middle on each axis. A mirror plane or a turning line
// beyond it would put the map where the compiler cannot build it, so an entry's origins are held to it.
#pragma once

#include <cmath>
#include <optional>
#include <string>

#include "duvra/project/File.h"
#include "velkor/model/Records.h"

namespace duvra {

inline constexpr double kWorldBound = 131072;

// False for values beyond the world and for NaN.
inline bool WithinWorld(double value) noexcept { return std::fabs(value) <= kWorldBound; }
inline bool WithinWorld(const velkor::vec3_t& p) noexcept {
    return WithinWorld(p.x) && WithinWorld(p.y) && WithinWorld(p.z);
}

// "rotation" or "mirror" when the entry turns or mirrors about an origin beyond the world.
inline std::optional<std::string> OriginBeyondWorld(const File& entry) {
    if (entry.RotateMap() && !WithinWorld(entry.RotateOrigin())) return "rotation";
    if (entry.FlipMap() && !WithinWorld(entry.FlipOrigin())) return "mirror";
    return std::nullopt;
}

}  // namespace duvra
