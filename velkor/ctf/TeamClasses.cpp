#include "velkor/ctf/TeamClasses.h"

#include <array>

namespace velkor {

namespace {
// From the game modules' spawn tables (g_spawn.c) and item lists (bg_misc.c).
constexpr std::array<TeamClassPair, 7> kTeamClassPairs{{
    {"team_redobelisk", "team_blueobelisk"},
    {"team_CTF_redflag", "team_CTF_blueflag"},
    {"team_CTF_redplayer", "team_CTF_blueplayer"},
    {"team_CTF_redspawn", "team_CTF_bluespawn"},
    {"item_redcube", "item_bluecube"},
    {"info_player_dd_red", "info_player_dd_blue"},
    {"info_player_dom_red", "info_player_dom_blue"},
}};
}  // namespace

std::span<const TeamClassPair> TeamClassPairs() noexcept { return kTeamClassPairs; }

}  // namespace velkor
