#include "duvra/jobs/ConversionJob.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "duvra/jobs/BrushForms.h"
#include "duvra/jobs/ProjectFormat.h"
#include "duvra/jobs/SystemRoutines.h"
#include "duvra/jobs/ProgramMessages.h"
#include "duvra/jobs/NumberText.h"
#include "duvra/jobs/SubstitutionListFile.h"
#include "duvra/jobs/WorldBounds.h"
#include "velkor/model/Error.h"
#include "velkor/io/MapTextRules.h"
#include "velkor/model/KeyedCollection.h"
#include "velkor/model/MessageTable.h"

namespace duvra {

namespace msg = messages;

namespace {

// The locale's long time form without a time zone, as the elapsed time is a span, not a moment.
QString LongTimeFormat() {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

std::string ToLocal8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

std::string GeneralDate(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    return ToLocal8Bit(locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                       locale.toString(when.time(), LongTimeFormat()));
}

std::string ElapsedTime(qint64 milliseconds) {
    constexpr qint64 day = 24 * 60 * 60 * 1000;
    const QTime time = QTime(0, 0).addMSecs(static_cast<int>(milliseconds % day));
    return ToLocal8Bit(QLocale::system().toString(time, LongTimeFormat()));
}

std::string AxisLetter(std::int32_t axis) { return std::string(1, static_cast<char>(88 + axis)); }

std::string OriginText(const velkor::vec3_t& origin) {
    std::string text = projectformat::FormatOrigin(origin);
    for (char& c : text)
        if (c == ' ') c = ',';
    return text;
}

std::string LockText(bool enabled) { return msg::LoadMessage(enabled ? msg::msgEnabled : msg::msgDisabled); }

std::string Counts(std::int32_t message, velkor::MapFile& map) {
    return msg::LoadMessage(message,
                            {std::to_string(map.Entities()->Count()), std::to_string(map.TotalBrushCount())});
}

// The link keys: a kill target names a targetname as a target does, so the three are renamed together.
constexpr std::array<const char*, 3> kLinkKeys{"target", "killtarget", "targetname"};

// The highest number of any link name, all three keys alike, the first character dropped. The map's own
// HighestTarget counts only "target" where an entity has both, so a later copy could be given a name the merged
// map already uses for a "targetname" and the halves would trigger each other.
std::int32_t HighestLinkNumber(const velkor::Entities& entities) {
    std::int32_t highest = 0;
    for (const auto& entity : entities) {
        const velkor::Keys* keys = entity->KeysIfAny();
        if (!keys) continue;
        for (const char* name : kLinkKeys) {
            if (const auto key = keys->Item(name))
                highest = std::max(highest, velkor::maptext::LinkNameNumber(key->Value()));
        }
    }
    return highest;
}

std::string JoinPath(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

Precondition CheckPreconditions(const DuvraFile& project) {
    // Files() only makes the empty collection on first use.
    if (const_cast<DuvraFile&>(project).Files()->count() == 0) return Precondition::NothingToDo;
    if (project.TargetMapFile().empty()) return Precondition::NoTarget;
    if (osroutines::FileExists(project.TargetMapFile())) return Precondition::TargetExists;
    return Precondition::Ready;
}

ConversionRequest ConversionRequest::Of(const DuvraFile& project) {
    ConversionRequest request;
    request.Target = project.TargetMapFile();
    for (const auto& entry : *const_cast<DuvraFile&>(project).Files()) request.Entries.push_back(*entry);
    return request;
}

ConversionJob::ConversionJob(JobObserver& observer, std::string logPath, std::string listsFolder)
    : observer_(observer), log_(std::move(logPath)), listsFolder_(std::move(listsFolder)) {
    log_.WriteFailed = [this](const std::string& reason) {
        observer_.Warning("cannot write the log " + log_.LogPath() + ": " + reason +
                          "; the conversion goes on without it");
    };
}

void ConversionJob::Warn(const std::string& text) {
    observer_.Warning(text);
    log_.WriteWarning(text);
}

void ConversionJob::Abort() noexcept {
    abortRequested_ = true;  // first, so that no later progress event withdraws the request
    try {
        const std::lock_guard lock(operationsLock_);
        if (MapSource) MapSource->Abort();
        if (mt) mt->Abort();
        // The save too: a save that ends before its first progress event would never hear of the request,
        // and an abort pressed during the merge would be reported as a completed conversion.
        if (MapTarget) MapTarget->Abort();
    } catch (...) {
    }
}

void ConversionJob::CheckAbort() {
    if (abortRequested_) velkor::messages::RaiseError(velkor::messages::msgAborted, "");
}

void ConversionJob::ShowStatus(std::optional<int> percent, std::optional<std::string> text) {
    if (text) observer_.StatusChanged(*text);
    if (percent) observer_.PercentChanged(*percent);
}

void ConversionJob::Step(const std::string& text, std::optional<int> percent) {
    CheckAbort();
    ShowStatus(percent, text);
    log_.WriteStep(text);
}

JobResult ConversionJob::Finish(JobResult result, std::string reason) {
    JobOutcome outcome;
    outcome.Result = result;
    outcome.Report = report_;
    outcome.Reason = std::move(reason);
    running_ = false;
    observer_.Finished(outcome);
    return result;
}

JobResult ConversionJob::Run(const ConversionRequest& request) {
    if (running_.exchange(true)) return JobResult::Aborted;  // never started twice
    report_ = {};
    failure_ = nullptr;
    abortRequested_ = false;
    if (request.Entries.empty()) return Finish(JobResult::NothingToDo);
    if (request.Target.empty()) return Finish(JobResult::NoTarget);

    const QDateTime start = QDateTime::currentDateTime();
    try {
        RunSteps(request);
    } catch (...) {
        failure_ = std::current_exception();
        std::string why = "Unknown error";
        try {
            throw;
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
        }
        // The log ends as the status does: with the reason, and as a whole page.
        const std::string status = "Aborted...: " + why;
        ShowStatus(-1, status);
        log_.WriteStep(status);
        log_.WriteFooter();
        report_ = {};  // no map was written for it to describe
        Release();
        return Finish(JobResult::Aborted, why);
    }

    const std::string done = "Done... (time elapsed: " + ElapsedTime(start.msecsTo(QDateTime::currentDateTime())) + ")";
    ShowStatus(-1, done);
    log_.WriteStep(done);
    log_.WriteSection(report_.Text());
    log_.WriteFooter();
    Release();
    return Finish(JobResult::Completed);
}

void ConversionJob::RunSteps(const ConversionRequest& request) {
    log_.Start(GeneralDate(QDateTime::currentDateTime()));
    // A project edited by hand (or an origin box given a long number) would place a map where the map
    // compiler cannot build it: nothing is loaded for it.
    std::int32_t n = 0;
    for (const File& entry : request.Entries) {
        ++n;
        if (const auto which = OriginBeyondWorld(entry))
            throw velkor::Error(0, "Duvra ::: RunConversion",
                                "The " + *which + " origin of map " + std::to_string(n) +
                                    " lies beyond the map compiler's world, -131072 to 131072 on each axis");
    }
    ReadLists(request);

    auto tools = velkor::CreateMirrorTools();
    tools->Notification = [this](const std::string& changed, std::uint8_t percent, velkor::NotificationType nt,
                              bool& abort) { mt_Notification(changed, percent, nt, abort); };
    {
        const std::lock_guard lock(operationsLock_);
        mt = std::move(tools);
    }
    LoadedMaps.assign(request.Entries.size(), nullptr);
    mapPaths_.clear();

    for (std::size_t j = 0; j < request.Entries.size(); ++j) ConvertEntry(request.Entries[j], j);

    UnifyBrushForms();
    MergeWorlds();
    MergeEntities();

    Step("Saving " + request.Target, std::nullopt);
    MapTarget->SaveFile(request.Target);
    // Written: too late to stop.
    const std::string saved = Counts(msg::msgMapSaved, *MapTarget);
    ShowStatus(0, saved);
    log_.WriteStep(saved);
    const std::lock_guard lock(operationsLock_);
    MapTarget.reset();
}

void ConversionJob::ReadLists(const ConversionRequest& request) {
    bool swapTextures = false, swapModels = false;
    for (const File& entry : request.Entries) {
        swapTextures = swapTextures || entry.SwapTextures();
        swapModels = swapModels || entry.SwapModels();
    }
    struct List {
        const char* file;
        const char* name;
        const char* swapped;
        velkor::SubstitutionTable& table;
        bool asked;
    };
    // A missing list reads as one empty row and converts as ever; an entry that asked to swap is told.
    for (const List& list : {List{"textures.txt", "texture list", "textures", textures_, swapTextures},
                             List{"models.txt", "model list", "models", models_, swapModels}}) {
        const std::string path = JoinPath(listsFolder_, list.file);
        const bool read = ReadTabFile(path, list.table);
        const int error = errno;
        if (!list.asked) continue;
        const auto& t = list.table;
        const bool empty = t.Rows() == 1 && t.Cell(0, 0).empty() && t.Cell(1, 0).empty();
        if (!read)
            Warn(std::string("the ") + list.name + " " + path + " cannot be read (" +
                 ConversionLog::ErrorText(error) + "); no " + list.swapped + " are swapped");
        else if (empty)
            Warn(std::string("the ") + list.name + " " + path + " holds no pairs; no " + list.swapped +
                 " are swapped");
    }
}

void ConversionJob::ConvertEntry(const File& entry, std::size_t index) {
    auto source = velkor::CreateMapFile();
    source->ExtendedReading(extendedReading_);
    source->FileLoading = [this](std::uint8_t percent, std::int32_t, std::int32_t, std::int32_t, bool& abort) {
        MapSource_FileLoading(percent, abort);
    };
    {
        const std::lock_guard lock(operationsLock_);
        MapSource = std::move(source);
    }
    observer_.EntryStarted(static_cast<int>(index + 1));
    log_.WriteLog("<hr size=1>");
    Step("Loading " + entry.Filename());
    MapSource->LoadFile(entry.Filename());
    mapPaths_.push_back(entry.Filename());

    if (entry.RotateMap()) {
        Step(msg::LoadMessage(msg::msgRotating,
                              {AxisLetter(entry.RotateAxis()), numbertext::FormatNumber(entry.RotateDegrees()),
                               LockText(entry.RotateLockTextures()), OriginText(entry.RotateOrigin())}));
        mt->RotateMap(*MapSource, static_cast<velkor::AxisConstants>(entry.RotateAxis()), entry.RotateDegrees(),
                      entry.RotateLockTextures(), entry.RotateOrigin());
        Step(Counts(msg::msgRotateComplete, *MapSource));
    }
    if (entry.FlipMap()) {
        Step(msg::LoadMessage(msg::msgFlipping, {AxisLetter(entry.FlipAxis()), OriginText(entry.FlipOrigin()),
                                                 LockText(entry.FlipLockTextures())}));
        mt->FlipMap(*MapSource, static_cast<velkor::AxisConstants>(entry.FlipAxis()), entry.FlipLockTextures(),
                    entry.FlipOrigin());
        Step(Counts(msg::msgFlipComplete, *MapSource));
    }

    Step("Performing CTF-conversion (if needed)...");
    velkor::ConversionProperties cp = ConversionPropertiesOf(entry);
    cp.Textures = textures_;
    cp.Models = models_;
    mt->CTFConversion(*MapSource, cp);

    log_.WriteLog("<b>Done...</b><br>");
    MapSource->FileLoading = nullptr;
    {
        const std::lock_guard lock(operationsLock_);
        LoadedMaps[index] = std::move(MapSource);
    }
    ShowStatus(0, std::string());
}

void ConversionJob::UnifyBrushForms() {
    duvra::UnifyBrushForms(LoadedMaps, mapPaths_, [this](const std::string& text) { Step(text); });
}

void ConversionJob::MergeWorlds() {
    log_.WriteLog("<br><hr size=1>");
    Step("Merging mapfiles...");
    auto result = velkor::CreateMapFile();
    result->FileSaving = [this](std::uint8_t percent, std::int32_t, std::int32_t, bool& abort) {
        MapTarget_FileSaving(percent, abort);
    };
    {
        const std::lock_guard lock(operationsLock_);
        MapTarget = std::move(result);
    }
    const auto target = MapTarget->Entities();
    worldEntry_ = 0;
    for (std::size_t k = 0; k < LoadedMaps.size(); ++k) {
        const auto world = LoadedMaps[k]->GetWorldspawn();
        if (!world) continue;
        const auto merged = MapTarget->GetWorldspawn();
        if (!merged) {
            target->AddSilent(world);  // the first world entity itself becomes the result's
            worldEntry_ = static_cast<std::int32_t>(k + 1);
            continue;
        }
        for (const auto& item : *world->Brushes()) merged->Brushes()->AddSilent(item);
        const auto& mergedKeys = merged->Keys();
        for (const auto& key : *world->Keys()) {
            if (velkor::text::EqualsIgnoreCase(key->Name(), "classname")) continue;
            if (!mergedKeys->Exists(key->Name())) mergedKeys->Add(key->Name(), key->Value());
        }
    }
}

void ConversionJob::MergeEntities() {
    const auto target = MapTarget->Entities();
    // What the entities merged so far use: link names in lower case, as the game finds them; teams exactly.
    std::unordered_set<std::string> mergedLinks;
    std::unordered_set<std::string> mergedTeams;
    std::vector<std::int32_t> entries(static_cast<std::size_t>(target->Count()), worldEntry_);

    for (std::size_t i = 0; i < LoadedMaps.size(); ++i) {
        const auto& source = LoadedMaps[i];
        const auto entry = static_cast<std::int32_t>(i + 1);
        const auto entities = source->Entities();
        const auto world = source->GetWorldspawn();
        if (entities->Count() == 0) report_.EmptyEntries.push_back(entry);  // an empty file loads, but is said

        // Renumbered when numbered names were merged before (as ever), and also when a name of this map is
        // already taken: real maps mostly use names like "target_push1", which two copies of one map share.
        const std::int32_t highest = HighestLinkNumber(*target);
        bool collides = false;
        std::vector<std::string> teams;  // this map's teams, first met first
        std::unordered_set<std::string> ownTeams;
        for (const auto& entity : *entities) {
            const velkor::Keys* keys = entity == world ? nullptr : entity->KeysIfAny();
            if (!keys) continue;
            for (const char* name : kLinkKeys) {
                const auto key = keys->Item(name);
                if (key && !key->Value().empty() &&
                    mergedLinks.count(velkor::text::ToLowerAscii(key->Value())))
                    collides = true;
            }
            const auto team = keys->Item("team");
            if (team && !team->Value().empty() && ownTeams.insert(team->Value()).second)
                teams.push_back(team->Value());
        }
        const bool renumber = highest != 0 || collides;

        // A team already merged gets a name no merged entity and no other team of this map uses; the entities
        // of this map that shared it share the new one.
        std::unordered_map<std::string, std::size_t> newTeams;  // old team → its row in the report
        for (const auto& team : teams) {
            if (!mergedTeams.count(team)) continue;
            const std::string base = team + "_" + std::to_string(entry);
            std::string name = base;
            for (int k = 2; mergedTeams.count(name) || ownTeams.count(name); ++k)
                name = base + "_" + std::to_string(k);
            ownTeams.insert(name);
            newTeams.emplace(team, report_.RenamedTeams.size());
            report_.RenamedTeams.push_back({entry, team, name, 0});
        }

        std::int64_t next = static_cast<std::int64_t>(highest) + 1;
        std::unordered_map<std::string, std::size_t> newLinks;  // old name in lower case → its row in the report
        const std::int32_t count = entities->Count();
        std::int32_t added = 0;
        for (const auto& entity : *entities) {
            ShowStatus(static_cast<int>(std::nearbyint(static_cast<double>(added) / count * 100)));
            if (entity == world) continue;
            const velkor::Keys* keys = entity->KeysIfAny();
            if (keys) {
                for (const char* name : kLinkKeys) {
                    const auto key = keys->Item(name);
                    if (!key || key->Value().empty()) continue;
                    if (renumber) {
                        const std::string old = key->Value();
                        auto [it, isNew] = newLinks.try_emplace(velkor::text::ToLowerAscii(old));
                        if (isNew) {
                            // A name beyond 32-bit numbers escapes HighestLinkNumber: never hand one out twice.
                            std::string fresh;
                            do {
                                fresh.assign(1, 't');  // appended, not "t" + ...: GCC 12 -O3 misreads that copy
                                fresh += std::to_string(next++);
                            } while (mergedLinks.count(fresh));
                            it->second = report_.RenamedLinks.size();
                            report_.RenamedLinks.push_back({entry, old, fresh, 0});
                        }
                        auto& row = report_.RenamedLinks[it->second];
                        ++row.Keys;
                        log_.WriteLog(ConversionLog::HtmlEscape(
                            msg::LoadMessage(msg::msgRenamedTarget, {old, row.To})));
                        key->Value(row.To);
                    }
                    mergedLinks.insert(velkor::text::ToLowerAscii(key->Value()));
                }
                if (const auto team = keys->Item("team"); team && !team->Value().empty()) {
                    if (const auto it = newTeams.find(team->Value()); it != newTeams.end()) {
                        auto& row = report_.RenamedTeams[it->second];
                        ++row.Keys;
                        log_.WriteLog(ConversionLog::HtmlEscape(
                            msg::LoadMessage(msg::msgRenamedTeam, {team->Value(), row.To})));
                        team->Value(row.To);
                    }
                    mergedTeams.insert(team->Value());
                }
            }
            target->AddSilent(entity);
            entries.push_back(entry);
            ++added;
        }
    }
    report_.Inspect(*target, entries);
}

void ConversionJob::Release() noexcept {
    log_.Close();
    std::shared_ptr<velkor::MapFile> source, target;
    std::shared_ptr<velkor::MirrorTools> tools;
    {
        const std::lock_guard lock(operationsLock_);
        source.swap(MapSource);
        target.swap(MapTarget);
        tools.swap(mt);
    }
    LoadedMaps.clear();
    mapPaths_.clear();
    textures_ = {};
    models_ = {};
}

void ConversionJob::MapSource_FileLoading(std::uint8_t Percent, bool& Abort) {
    ShowStatus(Percent);
    Abort = abortRequested_;
}

void ConversionJob::MapTarget_FileSaving(std::uint8_t Percent, bool& Abort) {
    ShowStatus(Percent);
    Abort = abortRequested_;
}

void ConversionJob::mt_Notification(const std::string& Changed, std::uint8_t Percent, velkor::NotificationType nt,
                                    bool& Abort) {
    log_.WriteNotice(nt, Changed);
    ShowStatus(Percent);
    Abort = abortRequested_;
}

}  // namespace duvra
