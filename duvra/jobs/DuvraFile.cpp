/*
 * Reads and writes a project through ProfileFile: the "Global" section holds the target map, and
 * sections "File1", "File2", ... hold one entry each, numbered from 1 in the order of Files.
 * OpenFile walks those sections until one lacks a Filename and appends one entry per section. Each
 * option comes from its key or, when the key is absent, from "0" for a switch and from the new
 * entry's own value for an axis, degrees or origin. SaveFile builds a fresh profile from the
 * entries and saves it whole. Both end by recording the path and clearing IsDirty, which raises no
 * event.
 */
#include "duvra/jobs/DuvraFile.h"

#include "duvra/jobs/ProfileFile.h"
#include "duvra/jobs/mDuvraSpecific.h"
#include "duvra/jobs/modGlobal.h"
#include "duvra/jobs/modNumberText.h"

namespace duvra {

namespace {

constexpr const char* kGlobal = "Global";
constexpr const char* kTargetMapfile = "TargetMapfile";

// The options of an entry in the order of the project file.
constexpr const char* kFilename = "Filename";
constexpr const char* kSwapTextures = "SwapTextures";
constexpr const char* kSwapModels = "SwapModels";
constexpr const char* kAdjustTeamItems = "AdjustTeamItems";
constexpr const char* kAdjustRedBlueLighting = "AdjustRedBlueLighting";
constexpr const char* kAdjustSpawnFlags = "AdjustPowerupSpawnFlags";
constexpr const char* kAdjust3WAllianceSpawnFlags = "Adjust3WAllianceSpawnFlags";
constexpr const char* kAdjustRedBlueMessage = "AdjustRedBlueMessage";
constexpr const char* kHonorDuvraKeyValue = "HonorDuvraKeyValue";
constexpr const char* kRotateMap = "RotateMap";
constexpr const char* kRotateAxis = "RotateAxis";
constexpr const char* kRotateDegrees = "RotateDegrees";
constexpr const char* kRotateLockTextures = "RotateLockTextures";
constexpr const char* kRotateOrigin = "RotateOrigin";
constexpr const char* kFlipMap = "FlipMap";
constexpr const char* kFlipAxis = "FlipAxis";
constexpr const char* kFlipLockTextures = "FlipLockTextures";
constexpr const char* kFlipOrigin = "FlipOrigin";

// Entry 1 is "File1" and entry 12 is "File12"; OpenFile and SaveFile must both count from 1, or
// entries would shift or be lost between a save and an open.
std::string EntrySection(std::int32_t n) { return "File" + std::to_string(n); }

// Switches are saved as "1" or "0", the same texts OpenFile passes as defaults for absent
// switches.
const char* BooleanText(bool value) { return value ? "1" : "0"; }

}  // namespace

// Once made, every call returns the same object, so entries that OpenFile appends land in the list
// that callers already hold.
std::shared_ptr<Files> DuvraFile::Files() {
    if (!files_) files_ = std::make_shared<duvra::Files>();
    return files_;
}

void DuvraFile::IsDirty(bool value) {
    // The flag is stored before the event is raised, so a handler that reads IsDirty() sees the
    // new value.
    IsDirty_ = value;
    if (value && IsDirtyEvent) IsDirtyEvent();
}

bool DuvraFile::OpenFile(const std::string& Filename) {
    ProfileFile profile;
    profile.Load(Filename);
    // Values are taken whole: the profile routines' length cut would silently shorten long paths.
    auto read = [&profile](const std::string& section, const char* key, std::string Default) {
        std::string value;
        return profile.Value(section, key, value) ? modGlobal::StripAtNull(value) : Default;
    };
    using modNumberText::ParseBoolean;

    TargetMapFile_ = read(kGlobal, kTargetMapfile, "");
    auto files = Files();
    // The walk ends at the first section whose Filename is missing or empty: with File1 and File3
    // but no File2, only File1 is read.
    for (std::int32_t n = 1;; ++n) {
        const std::string section = EntrySection(n);
        std::string name = read(section, kFilename, "");
        if (name.empty()) break;
        // The options are read after Add, so the defaults for the numeric options can be taken
        // from the new entry itself.
        File& f = *files->Add(std::move(name));
        f.SwapTextures(ParseBoolean(read(section, kSwapTextures, "0")));
        f.SwapModels(ParseBoolean(read(section, kSwapModels, "0")));
        f.AdjustTeamItems(ParseBoolean(read(section, kAdjustTeamItems, "0")));
        f.AdjustRedBlueLighting(ParseBoolean(read(section, kAdjustRedBlueLighting, "0")));
        f.AdjustSpawnFlags(ParseBoolean(read(section, kAdjustSpawnFlags, "0")));
        f.Adjust3WAllianceSpawnFlags(ParseBoolean(read(section, kAdjust3WAllianceSpawnFlags, "0")));
        f.AdjustRedBlueMessage(ParseBoolean(read(section, kAdjustRedBlueMessage, "0")));
        f.HonorDuvraKeyValue(ParseBoolean(read(section, kHonorDuvraKeyValue, "0")));
        f.RotateMap(ParseBoolean(read(section, kRotateMap, "0")));
        // The default is the entry's current value as text, so an absent key parses back to that
        // same value and leaves the entry unchanged.
        f.RotateAxis(
            modNumberText::ParseInteger32(read(section, kRotateAxis, std::to_string(f.RotateAxis()))));
        f.RotateDegrees(modNumberText::ParseNumber(
            read(section, kRotateDegrees, modNumberText::FormatNumber(f.RotateDegrees()))));
        f.RotateLockTextures(ParseBoolean(read(section, kRotateLockTextures, "0")));
        f.RotateOrigin(mDuvraSpecific::ParseOrigin(
            read(section, kRotateOrigin, mDuvraSpecific::FormatOrigin(f.RotateOrigin()))));
        f.FlipMap(ParseBoolean(read(section, kFlipMap, "0")));
        f.FlipAxis(modNumberText::ParseInteger32(read(section, kFlipAxis, std::to_string(f.FlipAxis()))));
        f.FlipLockTextures(ParseBoolean(read(section, kFlipLockTextures, "0")));
        f.FlipOrigin(mDuvraSpecific::ParseOrigin(
            read(section, kFlipOrigin, mDuvraSpecific::FormatOrigin(f.FlipOrigin()))));
    }
    // The path and the clean state are set only after every section was read; an exception earlier
    // leaves them as they were, with the entries read so far already appended.
    Filename_ = Filename;
    IsDirty(false);
    return true;
}

bool DuvraFile::SaveFile(const std::string& Filename) {
    const std::string path = Filename.empty() ? Filename_ : Filename;
    // Built whole in memory from nothing, so the new file holds this project's sections only.
    ProfileFile profile;
    profile.SetValue(kGlobal, kTargetMapfile, TargetMapFile_);
    // n is raised before use, so the first entry is written as "File1", where OpenFile's walk
    // begins.
    std::int32_t n = 0;
    for (const auto& entry : *Files()) {
        const File& f = *entry;
        const std::string section = EntrySection(++n);
        profile.SetValue(section, kFilename, f.Filename());
        profile.SetValue(section, kSwapTextures, BooleanText(f.SwapTextures()));
        profile.SetValue(section, kSwapModels, BooleanText(f.SwapModels()));
        profile.SetValue(section, kAdjustTeamItems, BooleanText(f.AdjustTeamItems()));
        profile.SetValue(section, kAdjustRedBlueLighting, BooleanText(f.AdjustRedBlueLighting()));
        profile.SetValue(section, kAdjustSpawnFlags, BooleanText(f.AdjustSpawnFlags()));
        profile.SetValue(section, kAdjust3WAllianceSpawnFlags, BooleanText(f.Adjust3WAllianceSpawnFlags()));
        profile.SetValue(section, kAdjustRedBlueMessage, BooleanText(f.AdjustRedBlueMessage()));
        profile.SetValue(section, kHonorDuvraKeyValue, BooleanText(f.HonorDuvraKeyValue()));
        profile.SetValue(section, kRotateMap, BooleanText(f.RotateMap()));
        profile.SetValue(section, kRotateAxis, std::to_string(f.RotateAxis()));
        profile.SetValue(section, kRotateDegrees, modNumberText::FormatNumber(f.RotateDegrees()));
        profile.SetValue(section, kRotateLockTextures, BooleanText(f.RotateLockTextures()));
        profile.SetValue(section, kRotateOrigin, mDuvraSpecific::FormatOrigin(f.RotateOrigin()));
        profile.SetValue(section, kFlipMap, BooleanText(f.FlipMap()));
        profile.SetValue(section, kFlipAxis, std::to_string(f.FlipAxis()));
        profile.SetValue(section, kFlipLockTextures, BooleanText(f.FlipLockTextures()));
        profile.SetValue(section, kFlipOrigin, mDuvraSpecific::FormatOrigin(f.FlipOrigin()));
    }
    // Filename_ and IsDirty change only after Save returns, so a Save that throws leaves both as
    // they were.
    profile.Save(path);
    Filename_ = path;
    IsDirty(false);
    return true;
}

}  // namespace duvra
