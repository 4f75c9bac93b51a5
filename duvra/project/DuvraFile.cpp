/*
 * Reads, checks and writes a project kept as a profile: a Global section naming the target map
 * file, and File1, File2, ... sections, one per map entry. One table of keys, each with its kind,
 * writer and reader, drives all three jobs, so they handle the same keys in the same order.
 * OpenText first gathers warnings from CheckProject, then reads the entries up to the first
 * section with no map file. It adds each entry through Files() and sets the options that are
 * present. SaveFile builds a fresh profile from the current entries. Opening and saving both clear
 * the dirty flag.
 */
#include "duvra/project/DuvraFile.h"

#include <array>
#include <cmath>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "duvra/settings/ProfileFile.h"
#include "duvra/project/ProjectFormat.h"
#include "duvra/text/TextRoutines.h"
#include "duvra/text/NumberText.h"
#include "duvra/project/TeamSwitches.h"
#include "velkor/model/KeyedCollection.h"

namespace duvra {

using numbertext::NumberFormat;

namespace {

constexpr const char* kGlobal = "Global";
constexpr const char* kTargetMapfile = "TargetMapfile";
constexpr const char* kFilename = "Filename";

// Entry sections are numbered from 1, so 1 gives "File1".
std::string EntrySection(std::int32_t n) { return "File" + std::to_string(n); }

// Booleans are written as "1" or "0".
const char* BooleanText(bool value) { return value ? "1" : "0"; }

// What a key's value must read as.
enum class ValueKind { Text, Boolean, Axis, Number, Origin };

// One option of an entry: its key, what its value reads as, and how it is written and read. Reading raises
// as the project file's reader does (Type mismatch, Overflow).
struct EntryKey {
    const char* name;
    ValueKind kind;
    std::string (*write)(const File&, const NumberFormat&);
    void (*read)(File&, const std::string&, const NumberFormat&);
};

// The getter and setter are template arguments, so the lambdas capture nothing and convert to the
// plain function pointers that EntryKey holds.
template <bool (File::*Get)() const noexcept, void (File::*Set)(bool) noexcept>
constexpr EntryKey BooleanKey(const char* name) {
    return {name, ValueKind::Boolean,
            [](const File& f, const NumberFormat&) -> std::string { return BooleanText((f.*Get)()); },
            [](File& f, const std::string& text, const NumberFormat& format) {
                (f.*Set)(numbertext::ParseBoolean(text, format));
            }};
}

// The key of a team switch, from its row.
template <std::size_t Row>
constexpr EntryKey TeamSwitchKey() {
    // The table row must be a constant expression, because its Get and Set become template
    // arguments.
    constexpr const TeamSwitch& row = kTeamSwitches[Row];
    return BooleanKey<row.Get, row.Set>(row.ProjectKey);
}

// Expands to one key per table row, in row order.
template <std::size_t... Rows>
constexpr std::array<EntryKey, sizeof...(Rows)> TeamSwitchKeys(std::index_sequence<Rows...>) {
    return {TeamSwitchKey<Rows>()...};
}

// An axis is written as a plain decimal integer.
template <std::int32_t (File::*Get)() const noexcept, void (File::*Set)(std::int32_t) noexcept>
constexpr EntryKey AxisKey(const char* name) {
    return {name, ValueKind::Axis, [](const File& f, const NumberFormat&) { return std::to_string((f.*Get)()); },
            [](File& f, const std::string& text, const NumberFormat& format) {
                (f.*Set)(numbertext::ParseInteger32(text, format));
            }};
}

template <velkor::vec3_t (File::*Get)() const noexcept, void (File::*Set)(const velkor::vec3_t&) noexcept>
constexpr EntryKey OriginKey(const char* name) {
    return {name, ValueKind::Origin,
            [](const File& f, const NumberFormat& format) { return projectformat::FormatOrigin((f.*Get)(), format); },
            [](File& f, const std::string& text, const NumberFormat& format) {
                (f.*Set)(projectformat::ParseOrigin(text, format));
            }};
}

// The options of an entry, in the order of the project file: the map file, the team switches in the order of
// their table, then rotation and flip. A key missing from a file leaves the entry's default, which is what the
// desktop program writes for it.
const EntryKey kFilenameKey = {kFilename, ValueKind::Text,
                               [](const File& f, const NumberFormat&) { return f.Filename(); },
                               [](File& f, const std::string& text, const NumberFormat&) { f.Filename(text); }};
// Sized at compile time to the team switch table.
constexpr auto kTeamSwitchKeys = TeamSwitchKeys(std::make_index_sequence<kTeamSwitches.size()>());
// Saving writes these keys in this order, after the map file and the team switches.
const EntryKey kTransformKeys[] = {
    BooleanKey<&File::RotateMap, &File::RotateMap>("RotateMap"),
    AxisKey<&File::RotateAxis, &File::RotateAxis>("RotateAxis"),
    {"RotateDegrees", ValueKind::Number,
     [](const File& f, const NumberFormat& format) { return numbertext::FormatNumber(f.RotateDegrees(), format); },
     [](File& f, const std::string& text, const NumberFormat& format) {
         f.RotateDegrees(numbertext::ParseNumber(text, format));
     }},
    BooleanKey<&File::RotateLockTextures, &File::RotateLockTextures>("RotateLockTextures"),
    OriginKey<&File::RotateOrigin, &File::RotateOrigin>("RotateOrigin"),
    BooleanKey<&File::FlipMap, &File::FlipMap>("FlipMap"),
    AxisKey<&File::FlipAxis, &File::FlipAxis>("FlipAxis"),
    BooleanKey<&File::FlipLockTextures, &File::FlipLockTextures>("FlipLockTextures"),
    OriginKey<&File::FlipOrigin, &File::FlipOrigin>("FlipOrigin"),
};

// Built once, on the first call, with the map file first.
const std::vector<EntryKey>& EntryKeys() {
    static const std::vector<EntryKey> keys = [] {
        std::vector<EntryKey> all = {kFilenameKey};
        all.insert(all.end(), kTeamSwitchKeys.begin(), kTeamSwitchKeys.end());
        all.insert(all.end(), std::begin(kTransformKeys), std::end(kTransformKeys));
        return all;
    }();
    return keys;
}

// A linear, case-insensitive search that returns the first match, or nullptr when no key has that
// name.
const EntryKey* FindEntryKey(std::string_view name) {
    for (const auto& key : EntryKeys())
        if (velkor::text::EqualsIgnoreCase(key.name, name)) return &key;
    return nullptr;
}

// Why a value does not say what its key needs, or empty when it does.
std::string ValueProblem(ValueKind kind, const std::string& text, const NumberFormat& format) {
    // Each successful parse leaves its value here; the axis check relies on this.
    double number = 0;
    const auto isNumber = [&number, &format](const std::string& t) {
        return numbertext::TryParseNumber(t, number, format);
    };
    switch (kind) {
        case ValueKind::Text: return {};
        case ValueKind::Boolean: {
            const std::string lower = velkor::text::ToLowerAscii(text);
            // Accepts "true" or "false" in any letter case, or any text that parses as a number.
            if (lower == "true" || lower == "false" || isNumber(text)) return {};
            return "is not 0, 1, True or False";
        }
        case ValueKind::Axis:
            // For example, "1" passes, while "3" or "1.5" gets a warning.
            if (isNumber(text) && (number == 0 || number == 1 || number == 2)) return {};
            return "is not an axis: 0 (x), 1 (y) or 2 (z)";
        case ValueKind::Number: return isNumber(text) ? std::string() : "is not a number";
        case ValueKind::Origin: {
            // Splits off the first two space-separated pieces; what remains must be the third
            // number. The message adds what ParseOrigin will actually make of the text.
            std::string rest = text;
            const std::string x = strings::SplitHead(rest, " "), y = strings::SplitHead(rest, " ");
            if (isNumber(x) && isNumber(y) && isNumber(rest)) return {};
            return "is not three numbers separated by spaces; read as " +
                   projectformat::FormatOrigin(projectformat::ParseOrigin(text, format), format);
        }
    }
    // Reached only for a kind outside the enum.
    return {};
}

// What in the file the reader will not take as written: sections and keys it does not read, repeated keys
// of which the first counts, and values that do not say what their key needs.
std::vector<ProjectWarning> CheckProject(const ProfileFile& profile, const NumberFormat& format) {
    std::vector<ProjectWarning> warnings;
    // The entries read are File1, File2, ... up to the first without a map file.
    std::int32_t entries = 0;
    // Uses the same stopping rule as OpenText, so the warnings match what is read. For example,
    // File1, File2 and File4 give 2 entries, and File4 is then reported as lying past [File2].
    for (std::string name; profile.Value(EntrySection(entries + 1), kFilename, name) &&
                           !strings::StripAtNull(name).empty();)
        ++entries;
    // Matches case-insensitively against File1 up to File<entries>.
    const auto isEntry = [entries](const std::string& section) {
        for (std::int32_t n = 1; n <= entries; ++n)
            if (velkor::text::EqualsIgnoreCase(section, EntrySection(n))) return true;
        return false;
    };
    std::set<std::string> seenSections;
    for (const auto& section : profile.Sections()) {
        // Section names are compared in lower case. A repeat is reported once, and its keys are
        // not checked.
        if (!seenSections.insert(velkor::text::ToLowerAscii(section.name)).second) {
            warnings.push_back({section.name, "", "the section is repeated; only the first is read"});
            continue;
        }
        const bool global = velkor::text::EqualsIgnoreCase(section.name, kGlobal);
        if (!global && !isEntry(section.name)) {
            // The longer message goes only to sections whose name starts with "File" (letter case
            // counts here), and only when there is at least one entry.
            warnings.push_back({section.name, "", entries == 0 || section.name.rfind("File", 0) != 0
                                                      ? "the section is not read"
                                                      : "the section is not read: the entries end at [" +
                                                            EntrySection(entries) + "]"});
            continue;
        }
        std::set<std::string> seenKeys;
        for (const auto& [name, raw] : section.keys) {
            // Keys starting with ';' or '#' are comments and are skipped.
            if (name.front() == ';' || name.front() == '#') continue;  // a comment
            if (!seenKeys.insert(velkor::text::ToLowerAscii(name)).second) {
                warnings.push_back({section.name, name, "the key is repeated; the first value counts"});
                continue;
            }
            // Global may hold only TargetMapfile. An entry section may hold only the table's keys.
            const EntryKey* key = global ? nullptr : FindEntryKey(name);
            if (global ? !velkor::text::EqualsIgnoreCase(name, kTargetMapfile) : !key) {
                warnings.push_back({section.name, name, "unknown key"});
                continue;
            }
            // The value is cut at its first NUL, as the reader cuts it.
            const std::string value = strings::StripAtNull(raw);
            // key is null in Global, so TargetMapfile's value is never checked.
            if (key) {
                if (std::string problem = ValueProblem(key->kind, value, format); !problem.empty())
                    warnings.push_back({section.name, name, "\"" + value + "\" " + problem});
            }
        }
    }
    return warnings;
}

}  // namespace

// For example, "[File2] RotateAxis: ..." or, with no key, "[Foo]: the section is not read".
std::string ProjectWarning::Text() const {
    std::string text = "[" + section + "]";
    if (!key.empty()) text += " " + key;
    return text + ": " + problem;
}

// Created on the first call; every later call returns the same shared collection.
std::shared_ptr<Files> DuvraFile::Files() {
    if (!files_) files_ = std::make_shared<duvra::Files>();
    return files_;
}

// The event fires on each set to true, even when the project was already dirty, and never when the
// flag is cleared.
void DuvraFile::IsDirty(bool value) {
    IsDirty_ = value;
    if (value && IsDirtyEvent) IsDirtyEvent();
}

// A file that cannot be read is treated as empty text.
bool DuvraFile::OpenFile(const std::string& path) {
    return OpenText(ProfileFile::ReadBytes(path).value_or(std::string()), path);
}

bool DuvraFile::OpenText(std::string_view text, const std::string& path) {
    warnings_.clear();
    const ProfileFile profile = ProfileFile::FromText(text);
    // Warnings are collected from the same profile before reading, and reading goes ahead whatever
    // they say.
    warnings_ = CheckProject(profile, format_);
    // Values are taken whole: the profile routines' length cut would silently shorten long paths.
    auto read = [&profile](const std::string& section, const char* key, std::string& value) {
        if (!profile.Value(section, key, value)) return false;
        value = strings::StripAtNull(value);
        return true;
    };

    std::string target;
    // A missing TargetMapfile leaves the target empty.
    TargetMapFile_ = read(kGlobal, kTargetMapfile, target) ? target : "";
    auto files = Files();
    for (std::int32_t n = 1;; ++n) {
        const std::string section = EntrySection(n);
        std::string name;
        // Entries are added through Files(), to whatever collection it already holds. If a reader
        // raises partway, the entries added so far stay, and Filename_ keeps its old value.
        if (!read(section, kFilename, name) || name.empty()) break;
        File& f = *files->Add(std::move(name));
        for (const auto& key : EntryKeys()) {
            std::string value;
            // The map file key is skipped because it has already been read. A missing key leaves
            // the File's default.
            if (key.kind == ValueKind::Text || !read(section, key.name, value)) continue;
            key.read(f, value, format_);
        }
    }
    Filename_ = path;
    IsDirty(false);
    return true;
}

bool DuvraFile::SaveFile(const std::string& given) {
    // An empty path saves to the project's current file name.
    const std::string path = given.empty() ? Filename_ : given;
    // Built whole in memory from nothing, so the new file holds this project's sections only.
    ProfileFile profile;
    profile.SetValue(kGlobal, kTargetMapfile, TargetMapFile_);
    std::int32_t n = 0;
    // Sections are renumbered from 1 in collection order, and every key is written, defaults
    // included. A project opened with gaps is therefore saved without them.
    for (const auto& entry : *Files()) {
        const std::string section = EntrySection(++n);
        for (const auto& key : EntryKeys()) profile.SetValue(section, key.name, key.write(*entry, format_));
    }
    profile.Save(path);
    // The project now belongs to the path just written, so a later save with an empty path goes
    // there.
    Filename_ = path;
    IsDirty(false);
    return true;
}

}  // namespace duvra
