// The team conversion switches of a project entry, in the order the window lists them. One row per switch
// drives the project file key, the command line option, the option page's check box and the library's
// conversion property, so that adding a switch is adding a row.
#pragma once

#include <array>
#include <cstddef>

#include "duvra/project/File.h"
#include "velkor/ctf/ConversionProperties.h"

namespace duvra {

struct TeamSwitch {
    const char* ProjectKey;   // key in a project file's entry section
    const char* Option;       // "project add" switch, without "--"; also the word "project show" prints
    const char* Help;         // the option's help text
    const char* ObjectName;   // the option page's check box
    const char* Caption;      // its text
    const char* ToolTip;
    bool (File::*Get)() const noexcept;
    void (File::*Set)(bool) noexcept;
    bool velkor::ConversionProperties::*Property;
    bool TeamRule;  // one of the rules "--team-all" turns on (the two substitutions are not)
};

inline constexpr std::array<TeamSwitch, 8> kTeamSwitches{{
    {"SwapTextures", "swap-textures", "swap textures by the lists folder's textures.txt",
     "swapTexturesCheck", "Swap textures/shaders", "Swap textures using the texture substitutionlist",
     &File::SwapTextures, &File::SwapTextures, &velkor::ConversionProperties::SwapTextures, false},
    {"SwapModels", "swap-models", "swap models by the lists folder's models.txt", "swapModelsCheck",
     "Swap models", "Swap models using the model substitutionlist", &File::SwapModels, &File::SwapModels,
     &velkor::ConversionProperties::SwapModels, false},
    {"AdjustTeamItems", "team-items", "convert team items and entities", "teamItemsCheck", "Adjust team items",
     "Ie: changes team_CTF_blueflag into team_CTF_redflag", &File::AdjustTeamItems, &File::AdjustTeamItems,
     &velkor::ConversionProperties::AdjustTeamItems, true},
    {"AdjustRedBlueLighting", "lighting", "convert red and blue lighting", "lightingCheck",
     "Adjust lighting (colors)", "Ie: adjusts 0,0,1 to 1,0,0", &File::AdjustRedBlueLighting,
     &File::AdjustRedBlueLighting, &velkor::ConversionProperties::AdjustRedBlueLighting, true},
    {"AdjustPowerupSpawnFlags", "spawnflags", "convert team spawn flags", "spawnFlagsCheck",
     "Team item spawnflags", "Ie: changes spawnflag of item_guard from 3 to 5", &File::AdjustSpawnFlags,
     &File::AdjustSpawnFlags, &velkor::ConversionProperties::AdjustSpawnFlags, true},
    {"Adjust3WAllianceSpawnFlags", "3w-alliance", "convert the three-way alliance values", "allianceFlagsCheck",
     "3w/Alliance spawnflags",
     "Ie: changes item_location count-key or spawnflags-key for resp. 3w and Alliance",
     &File::Adjust3WAllianceSpawnFlags, &File::Adjust3WAllianceSpawnFlags,
     &velkor::ConversionProperties::Adjust3WAllianceSpawnFlags, true},
    {"AdjustRedBlueMessage", "messages", "convert team words in messages", "messagesCheck",
     "Adjust Red/Blue message",
     "Automatically replaces any occurance of the text Red/Blue in the message key. Also changes colorcodes "
     "^1<->^4",
     &File::AdjustRedBlueMessage, &File::AdjustRedBlueMessage,
     &velkor::ConversionProperties::AdjustRedBlueMessage, true},
    {"HonorDuvraKeyValue", "honor-duvra-keys", "apply the override keys: KEY takes the value of KEY_duvra",
     "overrideKeysCheck", "Honor \"*_duvra\"-key/value", "Replace key/value with _duvra-key/value.",
     &File::HonorDuvraKeyValue, &File::HonorDuvraKeyValue, &velkor::ConversionProperties::HonorDuvraKeyValue,
     true},
}};

// The order in which the command line lists the switches, in its help and usage lines and in "project show":
// the team rules first, then the substitutions. Positions in kTeamSwitches.
inline constexpr std::array<std::size_t, kTeamSwitches.size()> kCommandLineOrder{2, 4, 3, 5, 6, 7, 0, 1};

static_assert(
    [] {
        std::array<bool, kTeamSwitches.size()> listed{};
        for (std::size_t i : kCommandLineOrder) {
            if (i >= listed.size() || listed[i]) return false;
            listed[i] = true;
        }
        return true;
    }(),
    "kCommandLineOrder lists every switch once");

}  // namespace duvra
