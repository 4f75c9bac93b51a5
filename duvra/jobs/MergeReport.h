// What a merge did and what looks wrong in its result, shown after "Conversion complete": the team items of
// the result, the link names and teams renamed to keep the merged maps apart, links that point nowhere and
// entities doubled where copies meet. Warnings only: the merged map is written whatever the report says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velkor {
class Entities;
}

namespace duvra {

struct MergeReport {
    struct TeamCounts {
        std::int32_t Flags = 0;
        std::int32_t SpawnPoints = 0;   // team_CTF_*spawn: where a team respawns
        std::int32_t PlayerStarts = 0;  // team_CTF_*player: where a team starts a match
        friend bool operator==(const TeamCounts&, const TeamCounts&) = default;
    };
    // One name of one project entry (counted from 1) and what it became; Keys counts the keys changed.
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
    // Entities of one class at one origin that came from more than one entry: usually an item placed on the
    // mirror line, now there twice.
    struct DoubledEntity {
        std::string Classname, Origin;
        std::vector<std::int32_t> Entries;  // one per entity, ascending
        friend bool operator==(const DoubledEntity&, const DoubledEntity&) = default;
    };

    TeamCounts Red, Blue;
    std::int32_t NeutralFlags = 0;
    std::vector<Renamed> RenamedLinks;
    std::vector<Renamed> RenamedTeams;
    std::vector<DanglingLink> DanglingLinks;
    std::vector<DoubledEntity> DoubledEntities;
    // Project entries (from 1) whose map holds no entity at all: an empty file, or only comments.
    std::vector<std::int32_t> EmptyEntries;

    // Fills the counts, dangling links and doubled entities from the merged entities; entries[i] is the
    // project entry (from 1) that entity i + 1 came from.
    void Inspect(const velkor::Entities& merged, const std::vector<std::int32_t>& entries);

    // The two teams differ in any count, or a level with flags lacks one flag per team.
    bool TeamsUneven() const noexcept;
    bool HasWarnings() const noexcept;
    // Plain UTF-8 lines, each ending in "\n", for the user to read and copy.
    std::string Text() const;

    friend bool operator==(const MergeReport&, const MergeReport&) = default;
};

}  // namespace duvra
