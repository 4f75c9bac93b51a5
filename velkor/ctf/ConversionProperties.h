// What a team conversion does: the rule switches and the two substitution tables.
#pragma once

#include "velkor/ctf/SubstitutionTable.h"

namespace velkor {

struct ConversionProperties {
    SubstitutionTable Textures;
    SubstitutionTable Models;
    bool SwapModels = false;
    bool SwapTextures = false;
    bool AdjustTeamItems = false;
    bool AdjustSpawnFlags = false;
    bool AdjustRedBlueLighting = false;
    bool Adjust3WAllianceSpawnFlags = false;
    bool AdjustRedBlueMessage = false;
    bool HonorDuvraKeyValue = false;
};

// Declared for clients; no operation uses it.
enum CTFColors { Red = 0, Blue = 1 };

}  // namespace velkor
