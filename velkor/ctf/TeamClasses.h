// The red and blue classes of the Quake III and OpenArena game modules: each pair names one thing of each team.
// The team conversion swaps them and the merge report counts them, both from this one table.
#pragma once

#include <span>
#include <string_view>

#include "velkor/Export.h"

namespace velkor {

struct TeamClassPair {
    std::string_view Red;
    std::string_view Blue;
};

// Obelisks, the flags, player starts and spawn points of capture the flag, Harvester cubes, and the spawn
// points of Double Domination and Domination, in that order: the order in which the conversion tries them.
VELKOR_API std::span<const TeamClassPair> TeamClassPairs() noexcept;

}  // namespace velkor
