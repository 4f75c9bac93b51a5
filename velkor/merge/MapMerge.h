// The merge of several loaded maps into one: the world geometry of all becomes one world entity, every other
// entity is appended, and the link names and teams of later maps are renamed where they would clash. The
// objects are shared, not copied: the merged map holds the entities and brush items of the maps given, and
// renaming changes their keys in place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "velkor/Export.h"
#include "velkor/io/MapFile.h"
#include "velkor/merge/BrushForms.h"

namespace velkor {

struct MergeOptions {
    // Image sizes, needed only when brush primitives meet classic or Valve 220 brushes.
    TextureSizeLookup TextureSizes;
    // Each step of the brush-form unification, as it happens.
    std::function<void(const std::string& Text)> Status;
    // Raised before each entity of each map is appended: Percent is the share of that map's entities appended
    // so far, Entry the map's position in the list, from 1.
    std::function<void(std::uint8_t Percent, std::int32_t Entry)> Progress;
    // Asked at every check point (each map, each entity); true stops the merge with the library's error 1003
    // ("Aborted action..."), the maps then partly merged.
    std::function<bool()> AbortRequested;
    // Stops the merge as AbortRequested does (also when cancelled before the merge begins) and is told the
    // progress of the whole merge, 0 to 100; null for none.
    std::shared_ptr<OperationControl> Control;
    // Off for maps already brought to one form by UnifyBrushForms.
    bool UnifyBrushForms = true;
};

// What a merge found in its result: the base of a report for the user. Warnings only; nothing here stops the
// merge.
struct MergeFindings {
    struct TeamCounts {
        std::int32_t Flags = 0;
        std::int32_t SpawnPoints = 0;   // team_CTF_*spawn: where a team respawns
        std::int32_t PlayerStarts = 0;  // team_CTF_*player: where a team starts a match
        friend bool operator==(const TeamCounts&, const TeamCounts&) = default;
    };
    // One name of one map (Entry from 1) and what it became; Keys counts the keys changed.
    struct Renamed {
        std::int32_t Entry = 0;
        std::string From, To;
        std::int32_t Keys = 0;
        friend bool operator==(const Renamed&, const Renamed&) = default;
    };
    // A "target" or "killtarget" whose name no "targetname" of the result carries.
    struct DanglingLink {
        std::int32_t Entry = 0;
        std::string Classname, Key, Name;
        friend bool operator==(const DanglingLink&, const DanglingLink&) = default;
    };
    // Entities of one class at one origin that came from more than one map: usually an item placed on the
    // mirror line, now there twice.
    struct DoubledEntity {
        std::string Classname, Origin;
        std::vector<std::int32_t> Entries;  // one per entity, ascending
        friend bool operator==(const DoubledEntity&, const DoubledEntity&) = default;
    };
    // A limit of the game or the map compiler that the result crosses.
    enum class Limit {
        Locations,     // target_location entities the game names
        GameEntities,  // entity slots the game needs to spawn the level and start it
        Brushes,       // brushes the map compiler takes
        BrushSides,    // brush sides the map compiler takes
    };
    struct LimitCrossed {
        Limit What = Limit::Locations;
        std::int64_t Count = 0;
        std::int64_t Maximum = 0;
        friend bool operator==(const LimitCrossed&, const LimitCrossed&) = default;
    };

    // One red/blue class pair of the game modules other than the flags, spawn points and player starts above,
    // with how many of each side the result holds; only pairs the result holds at all.
    struct TeamClassCount {
        std::string Red, Blue;
        std::int32_t RedCount = 0, BlueCount = 0;
        friend bool operator==(const TeamClassCount&, const TeamClassCount&) = default;
    };
    // A map that holds more than one world entity: the game spawns only the first as the world and prints an
    // error for each other one.
    struct ExtraWorlds {
        std::int32_t Entry = 0;
        std::int32_t Count = 0;  // world entities beyond the first
        friend bool operator==(const ExtraWorlds&, const ExtraWorlds&) = default;
    };

    TeamCounts Red, Blue;
    std::int32_t NeutralFlags = 0;
    std::vector<TeamClassCount> TeamClasses;
    std::vector<ExtraWorlds> ExtraWorldEntities;
    std::vector<Renamed> RenamedLinks;
    std::vector<Renamed> RenamedTeams;
    std::vector<DanglingLink> DanglingLinks;
    std::vector<DoubledEntity> DoubledEntities;
    // Maps (from 1) that hold no entity at all: an empty file, or only comments.
    std::vector<std::int32_t> EmptyEntries;
    std::vector<LimitCrossed> LimitsCrossed;

    friend bool operator==(const MergeFindings&, const MergeFindings&) = default;
};

// The game's and the map compiler's limits that a merged map is held to.
namespace limits {
// The game names locations from 1 in 64 location strings (MAX_LOCATIONS).
inline constexpr std::int64_t kLocations = 64;
// The game's 1,022 entity slots (ENTITYNUM_MAX_NORMAL of its 1,024, GENTITYNUM_BITS 10) less the 64 that clients
// hold (MAX_CLIENTS) and the 8 of the body queue (BODY_QUEUE_SIZE): what the level's entities may take. One more
// and G_Spawn fails with "no free entities", and the level does not load.
inline constexpr std::int64_t kGameEntities = 1022 - 64 - 8;
// The BSP format's MAX_MAP_BRUSHES (0x8000) and MAX_MAP_BRUSHSIDES (0x20000), which the map compiler writes.
inline constexpr std::int64_t kBrushes = 0x8000;
inline constexpr std::int64_t kBrushSides = 0x20000;
}  // namespace limits

// Whether the game frees this entity when it spawns the level, so that it takes no slot while the level runs:
// the world entity; light, info_null, func_group and misc_model, which only the map compiler reads; a
// path_corner without targetname; and what a capture-the-flag match leaves out ("notteam" or "notq3a" set, a
// "gametype" list without "ctf", the neutral flag and the neutral obelisk).
VELKOR_API bool FreedAtSpawn(const Entity& entity);

// The entity slots a capture-the-flag match needs for these entities, in their order, the first being the
// world: each entity takes a slot while it spawns, and keeps it unless it is freed at spawn; a func_plat without
// targetname spawns its trigger at once; and in the first frame the first entity of each door team (or a door
// without team) that has neither targetname nor health spawns a trigger around the team. The game's own
// slots for clients and the body queue are not counted.
VELKOR_API std::int64_t GameEntitySlots(const Entities& entities);

// Counts the merged map against the limits above: team items, links that point nowhere, doubled entities and
// the limits crossed. entries[i] is the map (from 1) that entity i + 1 came from, 0 when unknown.
VELKOR_API void InspectMerged(const Entities& merged, const std::vector<std::int32_t>& entries,
                              MergeFindings& findings);

struct MergeResult {
    // One key renamed, in the order the merge renames them: per map, per entity, "target", "killtarget",
    // "targetname", then "team".
    struct RenamedKey {
        std::int32_t Entry = 0;
        std::string Key, From, To;
        friend bool operator==(const RenamedKey&, const RenamedKey&) = default;
    };

    // The merged map: a new MapFile holding the entities and brush items of the maps given.
    std::shared_ptr<MapFile> Map;
    // The steps the brush-form unification took, as passed to MergeOptions::Status.
    std::vector<std::string> BrushFormSteps;
    std::vector<RenamedKey> RenamedKeys;
    // The map (from 1) each entity of the result came from, in the result's order.
    std::vector<std::int32_t> EntityEntries;
    // The map (from 1) whose world entity became the result's; 0 when no map has one.
    std::int32_t WorldEntry = 0;
    MergeFindings Findings;
};

// Merges the maps in their order. The first world entity found becomes the result's, itself; the brush items of
// later world entities are appended to it, and the keys it lacks are added with their values ("classname"
// excepted). Every other entity follows, map by map, in its order. A later map's link names ("target",
// "killtarget", "targetname") are renumbered "t1", "t2"... above the highest link number merged before it, in
// the order first met (equal names in any letter case get one new name), when a numbered name was merged
// before or one of its names is already taken in any letter case; a name never goes out twice. Its "team"
// values that are already taken, compared exactly, become the value, "_" and the map's position, with "_2",
// "_3"... appended while that too is taken. A map given more than once is merged as a copy of itself
// (MapFile::Clone) after its first place; a null one counts as a map without entities.
VELKOR_API MergeResult MergeMaps(const std::vector<std::shared_ptr<MapFile>>& maps,
                                 const MergeOptions& options = {});

}  // namespace velkor
