#include "velkor/merge/MapMerge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "velkor/control/detail/OperationControl.h"
#include "velkor/ctf/TeamClasses.h"
#include "velkor/text/MapTextRules.h"
#include "velkor/model/KeyedCollection.h"
#include "velkor/model/MessageTable.h"

namespace velkor {

namespace {

using text::EqualsIgnoreCase;
using text::ToLowerAscii;

// The link keys: a kill target names a targetname as a target does, so the three are renamed together.
constexpr std::array<const char*, 3> kLinkKeys{"target", "killtarget", "targetname"};

std::string Value(const Keys* keys, std::string_view name) {
    if (!keys) return {};
    const auto key = keys->Item(name);
    return key ? key->Value() : std::string();
}

// The highest number of any link name, all three keys alike, the first character dropped. The map's own
// HighestTarget counts only "target" where an entity has both, so a later copy could be given a name the merged
// map already uses for a "targetname" and the halves would trigger each other.
std::int32_t HighestLinkNumber(const Entities& entities) {
    std::int32_t highest = 0;
    for (const auto& entity : entities) {
        const Keys* keys = entity->KeysIfAny();
        if (!keys) continue;
        for (const char* name : kLinkKeys) {
            if (const auto key = keys->Item(name))
                highest = std::max(highest, maptext::LinkNameNumber(key->Value()));
        }
    }
    return highest;
}

// The number the game reads from a spawn key: leading blanks, a sign and digits, the rest ignored.
bool NonZeroFlag(const std::string& value) {
    std::size_t i = value.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string::npos) return false;
    if (value[i] == '+' || value[i] == '-') ++i;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        if (value[i] != '0') return true;
    return false;
}

// An origin to a hundredth of a unit: a turn or mirror leaves tiny float errors, and the writer rounds to
// eight places, so two items meant to stand at one spot may differ in the last digits.
bool OriginCell(const std::string& text, std::array<std::int64_t, 3>& cell) {
    std::string_view rest = text;
    for (auto& c : cell) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        const auto end = std::min(rest.find_first_of(" \t"), rest.size());
        double value = 0;
        if (!maptext::TryParseMapNumber(rest.substr(0, end), value) || std::abs(value) > 1e12) return false;
        c = std::llround(value * 100);
        rest.remove_prefix(end);
    }
    return rest.find_first_not_of(" \t") == std::string_view::npos;
}

void CheckAbort(const MergeOptions& options) {
    if (options.Control) operation::AtCheckPoint(*options.Control);
    if ((options.AbortRequested && options.AbortRequested()) || (options.Control && options.Control->Cancelled()))
        messages::LibraryMessages().RaiseError(messages::msgAborted, "MergeMaps");
}

class Merger {
public:
    Merger(const std::vector<std::shared_ptr<MapFile>>& maps, const MergeOptions& options)
        : maps_(maps), options_(options) {}

    MergeResult Run() {
        CheckAbort(options_);
        if (options_.UnifyBrushForms)
            result_.BrushFormSteps = UnifyBrushForms(maps_, options_.TextureSizes, options_.Status);
        result_.Map = CreateMapFile();
        // The whole merge's progress: every world brush handed over and every entity appended counts one
        // unit, the inspection of the result as many as the entities it reads.
        for (const auto& map : maps_) {
            if (!map) continue;
            const auto world = map->GetWorldspawn();
            if (world) unitsTotal_ += world->Brushes()->Count();
            unitsTotal_ += 2 * static_cast<std::int64_t>(map->Entities()->Count());
        }
        MergeWorlds();
        MergeEntities();
        InspectMerged(*result_.Map->Entities(), result_.EntityEntries, result_.Findings);
        Advance(unitsTotal_ - unitsDone_);
        return std::move(result_);
    }

private:
    // Counts units of work done and tells the control each new whole percent.
    void Advance(std::int64_t units) {
        unitsDone_ += units;
        if (!options_.Control || unitsTotal_ <= 0) return;
        const auto percent =
            static_cast<int>(std::min<std::int64_t>(100, unitsDone_ * 100 / unitsTotal_));
        if (percent == reported_) return;
        reported_ = percent;
        options_.Control->Report(static_cast<std::uint8_t>(percent));
    }

    void MergeWorlds() {
        const auto target = result_.Map->Entities();
        std::shared_ptr<Entity> merged;
        for (std::size_t k = 0; k < maps_.size(); ++k) {
            CheckAbort(options_);
            if (!maps_[k]) continue;
            const auto world = maps_[k]->GetWorldspawn();
            if (!world) continue;
            if (!merged) {
                target->AddSilent(world);  // the first world entity itself becomes the result's
                merged = world;
                Advance(world->Brushes()->Count());
                result_.WorldEntry = static_cast<std::int32_t>(k + 1);
                continue;
            }
            std::int64_t handed = 0;
            for (const auto& item : *world->Brushes()) {
                merged->Brushes()->AddSilent(item);
                if (++handed % 1024 == 0) {
                    Advance(1024);
                    CheckAbort(options_);
                }
            }
            Advance(handed % 1024);
            const auto& mergedKeys = merged->Keys();
            for (const auto& key : *world->Keys()) {
                if (EqualsIgnoreCase(key->Name(), "classname")) continue;
                if (!mergedKeys->Exists(key->Name())) mergedKeys->Add(key->Name(), key->Value());
            }
        }
        result_.EntityEntries.assign(static_cast<std::size_t>(target->Count()), result_.WorldEntry);
    }

    void MergeEntities() {
        for (std::size_t i = 0; i < maps_.size(); ++i) {
            const auto entry = static_cast<std::int32_t>(i + 1);
            CheckAbort(options_);
            if (!maps_[i]) {
                result_.Findings.EmptyEntries.push_back(entry);
                continue;
            }
            MergeEntitiesOf(*maps_[i], entry);
        }
    }

    // What one map's entities name: whether a link name is taken already, and its teams, first met first.
    struct MapNames {
        bool linkTaken = false;
        std::vector<std::string> teams;
        std::unordered_set<std::string> ownTeams;
    };

    void MergeEntitiesOf(MapFile& source, std::int32_t entry) {
        const auto entities = source.Entities();
        const auto world = source.GetWorldspawn();
        auto& findings = result_.Findings;
        if (entities->Count() == 0) findings.EmptyEntries.push_back(entry);  // an empty file loads, but is said
        std::int32_t worlds = 0;
        for (const auto& entity : *entities)
            if (entity != world && EqualsIgnoreCase(entity->Classname(), "worldspawn")) ++worlds;
        if (worlds > 0) findings.ExtraWorldEntities.push_back({entry, worlds});

        // Renumbered when numbered names were merged before, and also when a name of this map is already
        // taken: real maps mostly use names like "target_push1", which two copies of one map share.
        const std::int32_t highest = HighestLinkNumber(*result_.Map->Entities());
        MapNames names = NamesOf(*entities, world);
        const bool renumber = highest != 0 || names.linkTaken;
        const auto newTeams = RenameTeams(names, entry);

        std::int64_t next = static_cast<std::int64_t>(highest) + 1;
        std::unordered_map<std::string, std::size_t> newLinks;  // old name in lower case → its row
        const std::int32_t count = entities->Count();
        std::int32_t added = 0;
        for (const auto& entity : *entities) {
            if (options_.Progress)
                options_.Progress(static_cast<std::uint8_t>(std::nearbyint(static_cast<double>(added) / count * 100)),
                                  entry);
            Advance(1);
            CheckAbort(options_);
            if (entity == world) continue;
            if (const Keys* keys = entity->KeysIfAny()) {
                for (const char* name : kLinkKeys) {
                    const auto key = keys->Item(name);
                    if (!key || key->Value().empty()) continue;
                    if (renumber) RenameLink(*key, name, entry, next, newLinks);
                    mergedLinks_.insert(ToLowerAscii(key->Value()));
                }
                if (const auto team = keys->Item("team"); team && !team->Value().empty()) {
                    if (const auto it = newTeams.find(team->Value()); it != newTeams.end()) {
                        auto& row = findings.RenamedTeams[it->second];
                        ++row.Keys;
                        result_.RenamedKeys.push_back({entry, "team", team->Value(), row.To});
                        team->Value(row.To);
                    }
                    mergedTeams_.insert(team->Value());
                }
            }
            result_.Map->Entities()->AddSilent(entity);
            result_.EntityEntries.push_back(entry);
            ++added;
        }
    }

    MapNames NamesOf(const Entities& entities, const std::shared_ptr<Entity>& world) const {
        MapNames names;
        for (const auto& entity : entities) {
            const Keys* keys = entity == world ? nullptr : entity->KeysIfAny();
            if (!keys) continue;
            for (const char* name : kLinkKeys) {
                const auto key = keys->Item(name);
                if (key && !key->Value().empty() && mergedLinks_.count(ToLowerAscii(key->Value())))
                    names.linkTaken = true;
            }
            const auto team = keys->Item("team");
            if (team && !team->Value().empty() && names.ownTeams.insert(team->Value()).second)
                names.teams.push_back(team->Value());
        }
        return names;
    }

    // A team already merged gets a name no merged entity and no other team of this map uses; the entities of
    // this map that shared it share the new one. Gives each renamed team's row in the findings.
    std::unordered_map<std::string, std::size_t> RenameTeams(MapNames& names, std::int32_t entry) {
        std::unordered_map<std::string, std::size_t> newTeams;
        for (const auto& team : names.teams) {
            if (!mergedTeams_.count(team)) continue;
            const std::string base = team + "_" + std::to_string(entry);
            std::string name = base;
            for (int k = 2; mergedTeams_.count(name) || names.ownTeams.count(name); ++k)
                name = base + "_" + std::to_string(k);
            names.ownTeams.insert(name);
            newTeams.emplace(team, result_.Findings.RenamedTeams.size());
            result_.Findings.RenamedTeams.push_back({entry, team, name, 0});
        }
        return newTeams;
    }

    // Gives a link key the map's new name for its old one, numbering a name met first.
    void RenameLink(Key& key, const char* name, std::int32_t entry, std::int64_t& next,
                    std::unordered_map<std::string, std::size_t>& newLinks) {
        auto& renamed = result_.Findings.RenamedLinks;
        const std::string old = key.Value();
        auto [it, isNew] = newLinks.try_emplace(ToLowerAscii(old));
        if (isNew) {
            // A name beyond 32-bit numbers escapes HighestLinkNumber: never hand one out twice.
            std::string fresh;
            do {
                fresh.assign(1, 't');  // appended, not "t" + ...: GCC 12 -O3 misreads that copy
                fresh += std::to_string(next++);
            } while (mergedLinks_.count(fresh));
            it->second = renamed.size();
            renamed.push_back({entry, old, fresh, 0});
        }
        auto& row = renamed[it->second];
        ++row.Keys;
        result_.RenamedKeys.push_back({entry, name, old, row.To});
        key.Value(row.To);
    }

    const std::vector<std::shared_ptr<MapFile>>& maps_;
    const MergeOptions& options_;
    MergeResult result_;
    // What the entities merged so far use: link names in lower case, as the game finds them; teams exactly.
    std::unordered_set<std::string> mergedLinks_;
    std::unordered_set<std::string> mergedTeams_;
    std::int64_t unitsTotal_ = 0, unitsDone_ = 0;
    int reported_ = -1;
};

}  // namespace

bool FreedAtSpawn(const Entity& entity) {
    const Keys* keys = entity.KeysIfAny();
    const std::string classname = Value(keys, "classname");
    for (const char* freed : {"worldspawn", "light", "info_null", "func_group", "misc_model", "team_CTF_neutralflag",
                              "team_neutralobelisk"})
        if (EqualsIgnoreCase(classname, freed)) return true;
    if (EqualsIgnoreCase(classname, "path_corner") && Value(keys, "targetname").empty()) return true;
    if (NonZeroFlag(Value(keys, "notteam")) || NonZeroFlag(Value(keys, "notq3a"))) return true;
    if (keys && keys->Exists("gametype") && Value(keys, "gametype").find("ctf") == std::string::npos) return true;
    return false;
}

std::int64_t GameEntitySlots(const Entities& entities) {
    std::int64_t kept = 0, peak = 0, doorTriggers = 0;
    std::unordered_set<std::string> teams;  // exactly, as the game matches them
    bool world = true;
    for (const auto& entity : entities) {
        if (world) {  // the world is no entity of its own
            world = false;
            if (EqualsIgnoreCase(entity->Classname(), "worldspawn")) continue;
        }
        peak = std::max(peak, kept + 1);  // every entity holds a slot while it spawns
        if (FreedAtSpawn(*entity)) continue;
        ++kept;
        const Keys* keys = entity->KeysIfAny();
        const std::string classname = Value(keys, "classname");
        const bool named = !Value(keys, "targetname").empty();
        if (EqualsIgnoreCase(classname, "func_plat") && !named) peak = std::max(peak, ++kept);
        // Only a team's first entity runs its think; a door's think spawns the trigger unless the door is
        // opened by name or by shooting it.
        const std::string team = Value(keys, "team");
        if (!team.empty() && !teams.insert(team).second) continue;
        if (EqualsIgnoreCase(classname, "func_door") && !named && !NonZeroFlag(Value(keys, "health"))) ++doorTriggers;
    }
    return std::max(peak, kept + doorTriggers);
}

namespace {

// One walk over the merged entities for the findings: team counts, dangling links, doubled entities and the
// limits of the game and the map compiler.
class MergedInspection {
public:
    MergedInspection(const Entities& merged, MergeFindings& findings) : merged_(merged), findings_(findings) {
        for (const auto& entity : merged) {
            const std::string name = Value(entity->KeysIfAny(), "targetname");
            if (!name.empty()) targetnames_.insert(ToLowerAscii(name));
        }
        // The other team classes: those the counters do not hold.
        for (const auto& pair : TeamClassPairs()) {
            bool counted = false;
            for (const auto& c : counters_)
                counted = counted || EqualsIgnoreCase(pair.Red, c.classname) || EqualsIgnoreCase(pair.Blue, c.classname);
            if (!counted) pairs_.push_back({pair});
        }
    }

    void Visit(const Entity& entity, std::int32_t entry) {
        CountBrushes(entity);
        const Keys* keys = entity.KeysIfAny();
        if (!FreedAtSpawn(entity) && EqualsIgnoreCase(Value(keys, "classname"), "target_location")) ++locations_;
        if (!keys) return;
        const std::string classname = entity.Classname();
        for (const auto& c : counters_)
            if (EqualsIgnoreCase(classname, c.classname)) ++*c.count;
        for (auto& p : pairs_) {
            if (EqualsIgnoreCase(classname, p.pair.Red)) ++p.red;
            if (EqualsIgnoreCase(classname, p.pair.Blue)) ++p.blue;
        }
        for (const char* key : {"target", "killtarget"}) {
            const std::string name = Value(keys, key);
            if (!name.empty() && !targetnames_.count(ToLowerAscii(name)))
                findings_.DanglingLinks.push_back({entry, classname, key, name});
        }
        const std::string origin = Value(keys, "origin");
        std::array<std::int64_t, 3> cell{};
        if (classname.empty() || !OriginCell(origin, cell)) return;
        const auto [it, isNew] =
            cells_.try_emplace(Cell{ToLowerAscii(classname), cell[0], cell[1], cell[2]}, candidates_.size());
        if (isNew) candidates_.push_back({classname, origin, {}});
        candidates_[it->second].Entries.push_back(entry);
    }

    void Finish() {
        for (auto& candidate : candidates_) {
            std::sort(candidate.Entries.begin(), candidate.Entries.end());
            if (candidate.Entries.front() != candidate.Entries.back())
                findings_.DoubledEntities.push_back(std::move(candidate));
        }
        for (const auto& p : pairs_)
            if (p.red + p.blue > 0)
                findings_.TeamClasses.push_back({std::string(p.pair.Red), std::string(p.pair.Blue), p.red, p.blue});

        using Limit = MergeFindings::Limit;
        const std::tuple<Limit, std::int64_t, std::int64_t> checks[] = {
            {Limit::Locations, locations_, limits::kLocations},
            {Limit::GameEntities, GameEntitySlots(merged_), limits::kGameEntities},
            {Limit::Brushes, brushes_, limits::kBrushes},
            {Limit::BrushSides, brushSides_, limits::kBrushSides},
        };
        for (const auto& [what, count, maximum] : checks)
            if (count > maximum) findings_.LimitsCrossed.push_back({what, count, maximum});
    }

private:
    struct Counter {
        const char* classname;
        std::int32_t* count;
    };
    struct PairCount {
        TeamClassPair pair;
        std::int32_t red = 0, blue = 0;
    };
    using Cell = std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t>;

    void CountBrushes(const Entity& entity) {
        const Brushes* items = entity.BrushesIfAny();
        if (!items) return;
        for (const auto& item : *items) {
            if (const auto* brush = dynamic_cast<const Brush*>(item.get())) {
                ++brushes_;
                brushSides_ += static_cast<std::int64_t>(brush->Store().size());
            } else if (const auto* def = dynamic_cast<const BrushDef*>(item.get())) {
                ++brushes_;
                brushSides_ += static_cast<std::int64_t>(def->facesRef().size());
            }
        }
    }

    const Entities& merged_;
    MergeFindings& findings_;
    const Counter counters_[7] = {
        {"team_CTF_redflag", &findings_.Red.Flags},
        {"team_CTF_blueflag", &findings_.Blue.Flags},
        {"team_CTF_redspawn", &findings_.Red.SpawnPoints},
        {"team_CTF_bluespawn", &findings_.Blue.SpawnPoints},
        {"team_CTF_redplayer", &findings_.Red.PlayerStarts},
        {"team_CTF_blueplayer", &findings_.Blue.PlayerStarts},
        {"team_CTF_neutralflag", &findings_.NeutralFlags},
    };
    std::vector<PairCount> pairs_;
    std::unordered_set<std::string> targetnames_;  // in lower case: the game finds them so
    std::map<Cell, std::size_t> cells_;            // → index into candidates_
    std::vector<MergeFindings::DoubledEntity> candidates_;
    std::int64_t locations_ = 0, brushes_ = 0, brushSides_ = 0;
};

}  // namespace

void InspectMerged(const Entities& merged, const std::vector<std::int32_t>& entries, MergeFindings& findings) {
    findings.Red = {};
    findings.Blue = {};
    findings.NeutralFlags = 0;
    findings.TeamClasses.clear();
    findings.DanglingLinks.clear();
    findings.DoubledEntities.clear();
    findings.LimitsCrossed.clear();
    MergedInspection inspection(merged, findings);
    std::size_t i = 0;
    for (const auto& entity : merged) {
        inspection.Visit(*entity, i < entries.size() ? entries[i] : 0);
        ++i;
    }
    inspection.Finish();
}

MergeResult MergeMaps(const std::vector<std::shared_ptr<MapFile>>& maps, const MergeOptions& options) {
    // The merge renames keys of the maps' own objects: a map given again is merged as a copy of itself, so
    // that the renames of one entry do not land on another (a level's half merged with itself).
    std::vector<std::shared_ptr<MapFile>> distinct = maps;
    std::unordered_set<const MapFile*> seen;
    for (auto& map : distinct)
        if (map && !seen.insert(map.get()).second) map = map->Clone();
    return Merger(distinct, options).Run();
}

}  // namespace velkor
