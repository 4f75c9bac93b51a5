/*
 * Turns merge findings into the report's text and its two tests. Text lists team counts, renamed
 * names, dangling links, doubled entities, empty entries and extra world entities. It then writes
 * one "Warnings:" line built from the same conditions that HasWarnings checks, so HasWarnings is
 * false exactly when that line reads "Warnings: none". Names, classnames and origins from maps
 * pass through ToUtf8 before they join the text.
 */
#include "duvra/jobs/MergeReport.h"

#include <cstdint>
#include <vector>

#include "duvra/text/TextEncoding.h"

namespace duvra {

namespace {

// The singular is used only for exactly 1: Count(0, "key", "keys") is "0 keys" and Count(1, ...)
// is "1 key".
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

// Key counts are summed first for the heading: renames of 3 and 1 keys give "Link names renamed: 2
// (4 keys changed)", followed by one line per rename; an empty list gives ": none".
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

// Only GameEntities also states the excess: 105 slots where the maximum is 100 gives "5 entities
// over the limit". A What outside the four cases gives an empty text.
std::string LimitWarning(const velkor::MergeFindings::LimitCrossed& limit) {
    using Limit = velkor::MergeFindings::Limit;
    const std::string maximum = std::to_string(limit.Maximum);
    switch (limit.What) {
        case Limit::Locations:
            return Count(limit.Count, "target_location", "target_location entities") + " where the game names " +
                   maximum + " locations";
        case Limit::GameEntities:
            return Count(limit.Count, "entity slot", "entity slots") + " the game needs where it has " + maximum +
                   ": " + Count(limit.Count - limit.Maximum, "entity", "entities") +
                   " over the limit, and the game does not load the level (G_Spawn: no free entities)";
        case Limit::Brushes:
            return Count(limit.Count, "brush", "brushes") + " where the map compiler takes " + maximum;
        case Limit::BrushSides:
            return Count(limit.Count, "brush side", "brush sides") + " where the map compiler takes " + maximum;
    }
    return {};
}

}  // namespace

// A level is uneven when any TeamCounts field differs, any other class pair has unequal counts, or
// flags exist but not one per team. Red and Blue with 2 flags each compare equal yet count as
// uneven; a level with no flags is never uneven for flags alone.
bool MergeReport::TeamsUneven() const noexcept {
    const bool flags = Red.Flags + Blue.Flags > 0;
    bool classes = false;
    for (const auto& c : TeamClasses) classes = classes || c.RedCount != c.BlueCount;
    return !(Red == Blue) || classes || (flags && (Red.Flags != 1 || Blue.Flags != 1));
}

bool MergeReport::HasWarnings() const noexcept {
    // This must cover the same conditions that Text turns into warnings, or the two would
    // disagree.
    return TeamsUneven() || !DanglingLinks.empty() || !DoubledEntities.empty() || !EmptyEntries.empty() ||
           !ExtraWorldEntities.empty() || !LimitsCrossed.empty();
}

std::string MergeReport::Text() const {
    std::string out = "Merge report\n";
    TeamLine(out, "Red", Red);
    TeamLine(out, "Blue", Blue);
    if (NeutralFlags > 0) out += "Neutral flags: " + std::to_string(NeutralFlags) + "\n";
    // The line appears only when other team classes exist, in the form "red-name count, blue-name
    // count", with pairs separated by "; ".
    if (!TeamClasses.empty()) {
        out += "Other team classes: ";
        for (std::size_t k = 0; k < TeamClasses.size(); ++k) {
            const auto& c = TeamClasses[k];
            out += (k ? "; " : "") + c.Red + " " + std::to_string(c.RedCount) + ", " + c.Blue + " " +
                   std::to_string(c.BlueCount);
        }
        out += "\n";
    }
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

    if (!ExtraWorldEntities.empty()) {
        out += "Entries with more than one world entity: ";
        for (std::size_t k = 0; k < ExtraWorldEntities.size(); ++k)
            out += (k ? ", " : "") + std::string("entry ") + std::to_string(ExtraWorldEntities[k].Entry) + " (" +
                   std::to_string(ExtraWorldEntities[k].Count) + " more)";
        out += "\n";
    }

    // The warnings are gathered in a fixed order and joined with "; " on one line, after the
    // detail sections above.
    std::vector<std::string> warnings;
    for (const auto& w : ExtraWorldEntities)
        warnings.push_back("entry " + std::to_string(w.Entry) + " holds " +
                           Count(w.Count, "more world entity", "more world entities") +
                           ", for each of which the game prints an error");
    if (!EmptyEntries.empty())
        warnings.push_back(Count(static_cast<std::int64_t>(EmptyEntries.size()), "entry has", "entries have") +
                           " no entities");
    bool classesDiffer = false;
    for (const auto& c : TeamClasses) classesDiffer = classesDiffer || c.RedCount != c.BlueCount;
    // This is the same test as TeamsUneven, split so that differing counts and a wrong flag count
    // give separate warnings.
    if (!(Red == Blue) || classesDiffer) warnings.emplace_back("the red and the blue team differ");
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
    for (const auto& limit : LimitsCrossed) warnings.push_back(LimitWarning(limit));
    out += "Warnings: ";
    // An empty list still writes the line as "Warnings: none", so the report always ends with it.
    if (warnings.empty()) out += "none";
    for (std::size_t k = 0; k < warnings.size(); ++k) out += (k ? "; " : "") + warnings[k];
    out += "\n";
    return out;
}

}  // namespace duvra
