#include "duvra/jobs/MergeReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_set>

#include "duvra/jobs/TextEncoding.h"
#include "velkor/io/MapTextRules.h"
#include "velkor/model/Entities.h"

namespace duvra {

namespace {

using velkor::text::EqualsIgnoreCase;
using velkor::text::ToLowerAscii;

std::string Value(const velkor::Keys* keys, std::string_view name) {
    if (!keys) return {};
    const auto key = keys->Item(name);
    return key ? key->Value() : std::string();
}

// An origin to a hundredth of a unit: a turn or mirror leaves tiny float errors, and the writer rounds to
// eight places, so two items meant to stand at one spot may differ in the last digits.
bool OriginCell(const std::string& text, std::array<std::int64_t, 3>& cell) {
    std::string_view rest = text;
    for (auto& c : cell) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        const auto end = std::min(rest.find_first_of(" \t"), rest.size());
        double value = 0;
        if (!velkor::maptext::TryParseMapNumber(rest.substr(0, end), value) ||
            std::abs(value) > 1e12)
            return false;
        c = std::llround(value * 100);
        rest.remove_prefix(end);
    }
    return rest.find_first_not_of(" \t") == std::string_view::npos;
}

std::string Count(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

std::string Quoted(const std::string& text) {
    return '"' + textencoding::ToUtf8(text) + '"';
}

void TeamLine(std::string& out, const char* team, const MergeReport::TeamCounts& c) {
    out += team;
    out += " team: " + Count(c.Flags, "flag", "flags") + ", " +
           Count(c.SpawnPoints, "team spawn point", "team spawn points") + ", " +
           Count(c.PlayerStarts, "team player start", "team player starts") + "\n";
}

void RenamedLines(std::string& out, const char* title, const std::vector<MergeReport::Renamed>& renamed) {
    std::int64_t keys = 0;
    for (const auto& r : renamed) keys += r.Keys;
    out += title;
    if (renamed.empty()) {
        out += ": none\n";
        return;
    }
    out += ": " + std::to_string(renamed.size()) + " (" + Count(keys, "key", "keys") + " changed)\n";
    for (const auto& r : renamed)
        out += "  entry " + std::to_string(r.Entry) + ": " + Quoted(r.From) + " -> " + Quoted(r.To) + " (" +
               Count(r.Keys, "key", "keys") + ")\n";
}

}  // namespace

void MergeReport::Inspect(const velkor::Entities& merged, const std::vector<std::int32_t>& entries) {
    Red = {};
    Blue = {};
    NeutralFlags = 0;
    DanglingLinks.clear();
    DoubledEntities.clear();

    struct Counter {
        const char* classname;
        std::int32_t* count;
    };
    const Counter counters[] = {
        {"team_CTF_redflag", &Red.Flags},          {"team_CTF_blueflag", &Blue.Flags},
        {"team_CTF_redspawn", &Red.SpawnPoints},   {"team_CTF_bluespawn", &Blue.SpawnPoints},
        {"team_CTF_redplayer", &Red.PlayerStarts}, {"team_CTF_blueplayer", &Blue.PlayerStarts},
        {"team_CTF_neutralflag", &NeutralFlags},
    };

    std::unordered_set<std::string> targetnames;  // in lower case: the game finds them so
    for (const auto& entity : merged) {
        const std::string name = Value(entity->KeysIfAny(), "targetname");
        if (!name.empty()) targetnames.insert(ToLowerAscii(name));
    }

    using Cell = std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t>;
    std::map<Cell, std::size_t> cells;  // → index into candidates
    std::vector<DoubledEntity> candidates;

    std::size_t i = 0;
    for (const auto& entity : merged) {
        const std::int32_t entry = i < entries.size() ? entries[i] : 0;
        ++i;
        const velkor::Keys* keys = entity->KeysIfAny();
        if (!keys) continue;
        const std::string classname = entity->Classname();
        for (const auto& c : counters)
            if (EqualsIgnoreCase(classname, c.classname)) ++*c.count;
        for (const char* key : {"target", "killtarget"}) {
            const std::string name = Value(keys, key);
            if (!name.empty() && !targetnames.count(ToLowerAscii(name)))
                DanglingLinks.push_back({entry, classname, key, name});
        }
        const std::string origin = Value(keys, "origin");
        std::array<std::int64_t, 3> cell{};
        if (classname.empty() || !OriginCell(origin, cell)) continue;
        const auto [it, isNew] =
            cells.try_emplace(Cell{ToLowerAscii(classname), cell[0], cell[1], cell[2]}, candidates.size());
        if (isNew) candidates.push_back({classname, origin, {}});
        candidates[it->second].Entries.push_back(entry);
    }
    for (auto& candidate : candidates) {
        std::sort(candidate.Entries.begin(), candidate.Entries.end());
        if (candidate.Entries.front() != candidate.Entries.back())
            DoubledEntities.push_back(std::move(candidate));
    }
}

bool MergeReport::TeamsUneven() const noexcept {
    const bool flags = Red.Flags + Blue.Flags > 0;
    return !(Red == Blue) || (flags && (Red.Flags != 1 || Blue.Flags != 1));
}

bool MergeReport::HasWarnings() const noexcept {
    return TeamsUneven() || !DanglingLinks.empty() || !DoubledEntities.empty() || !EmptyEntries.empty();
}

std::string MergeReport::Text() const {
    std::string out = "Merge report\n";
    TeamLine(out, "Red", Red);
    TeamLine(out, "Blue", Blue);
    if (NeutralFlags > 0) out += "Neutral flags: " + std::to_string(NeutralFlags) + "\n";
    RenamedLines(out, "Link names renamed", RenamedLinks);
    RenamedLines(out, "Teams renamed", RenamedTeams);

    out += "Links that point nowhere: ";
    out += DanglingLinks.empty() ? "none\n" : std::to_string(DanglingLinks.size()) + "\n";
    for (const auto& d : DanglingLinks)
        out += "  entry " + std::to_string(d.Entry) + ": " + textencoding::ToUtf8(d.Classname) + " " +
               d.Key + " " + Quoted(d.Name) + "\n";

    out += "Entities of one class at one origin from different entries: ";
    out += DoubledEntities.empty() ? "none\n" : std::to_string(DoubledEntities.size()) + "\n";
    for (const auto& d : DoubledEntities) {
        out += "  " + textencoding::ToUtf8(d.Classname) + " at " + textencoding::ToUtf8(d.Origin) +
               " from entries ";
        for (std::size_t k = 0; k < d.Entries.size(); ++k)
            out += (k ? ", " : "") + std::to_string(d.Entries[k]);
        out += "\n";
    }

    if (!EmptyEntries.empty()) {
        out += "Entries without entities: ";
        for (std::size_t k = 0; k < EmptyEntries.size(); ++k) out += (k ? ", " : "") + std::to_string(EmptyEntries[k]);
        out += "\n";
    }

    std::vector<std::string> warnings;
    if (!EmptyEntries.empty())
        warnings.push_back(Count(static_cast<std::int64_t>(EmptyEntries.size()), "entry has", "entries have") +
                           " no entities");
    if (!(Red == Blue)) warnings.emplace_back("the red and the blue team differ");
    if (Red.Flags + Blue.Flags > 0 && (Red.Flags != 1 || Blue.Flags != 1))
        warnings.push_back(Count(Red.Flags, "red flag", "red flags") + " and " +
                           Count(Blue.Flags, "blue flag", "blue flags") + " where a CTF level has one of each");
    if (!DanglingLinks.empty())
        warnings.push_back(
            Count(static_cast<std::int64_t>(DanglingLinks.size()), "link points", "links point") +
            " nowhere");
    if (!DoubledEntities.empty())
        warnings.push_back(Count(static_cast<std::int64_t>(DoubledEntities.size()), "entity", "entities") +
                           " doubled");
    out += "Warnings: ";
    if (warnings.empty()) out += "none";
    for (std::size_t k = 0; k < warnings.size(); ++k) out += (k ? "; " : "") + warnings[k];
    out += "\n";
    return out;
}

}  // namespace duvra
