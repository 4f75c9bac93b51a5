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
#include <condition_variable>
#include <functional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "duvra/jobs/ImageSizes.h"
#include "duvra/project/ProjectFormat.h"
#include "duvra/system/SystemRoutines.h"
#include "duvra/messages/ProgramMessages.h"
#include "duvra/text/NumberText.h"
#include "duvra/project/SubstitutionListFile.h"
#include "duvra/project/WorldBounds.h"
#include "velkor/model/Error.h"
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

// A map that fails to load is named in the error, unless the error names it already (the system's do) or the
// user stopped the load.
[[noreturn]] void RaiseNamingMap(const velkor::Error& e, const std::string& path) {
    if (e.Number() == velkor::messages::ErrorBase + velkor::messages::msgAborted ||
        e.Description().find(path) != std::string::npos)
        throw e;
    throw velkor::Error(e.Number(), e.Source(), path + ": " + e.Description(), e.HelpFile(), e.HelpContext());
}

std::string JoinPath(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// A map loading on a thread of its own. The library is used by one thread per map; the observer hears only
// from the job's thread, so the load's progress waits until the job takes the map.
class ConversionJob::MapLoad {
public:
    MapLoad(const ConversionJob& job, const std::string& path) : map_(velkor::CreateMapFile()) {
        map_->ExtendedReading(job.extendedReading_);
        // Stopped by the job's Abort as well as by Cancel; its progress waits here for the job's thread.
        control_ = std::make_shared<velkor::OperationControl>(
            [this](std::uint8_t percent) {
                {
                    const std::lock_guard lock(mutex_);
                    percent_ = percent;
                    reported_ = false;
                }
                changed_.notify_one();
            },
            job.Control());
        map_->Control(control_);
        thread_ = std::thread([this, path] {
            std::exception_ptr failure;
            try {
                map_->LoadFile(path);
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(mutex_);
            failure_ = failure;
            ended_ = true;
            changed_.notify_one();
        });
    }
    ~MapLoad() {
        Cancel();
        if (thread_.joinable()) thread_.join();
    }
    MapLoad(const MapLoad&) = delete;
    MapLoad& operator=(const MapLoad&) = delete;

    // Stops the load at its next check point; a map already loaded is left alone.
    void Cancel() noexcept { control_->Cancel(); }

    // Waits for the map, passing on the load's progress from the latest; raises what stopped the load.
    std::shared_ptr<velkor::MapFile> Take(const std::function<void(int)>& progress) {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !reported_ || ended_; });
            if (reported_) break;
            reported_ = true;
            const int percent = percent_;
            lock.unlock();
            progress(percent);
            lock.lock();
        }
        lock.unlock();
        thread_.join();
        if (failure_) std::rethrow_exception(failure_);
        map_->Control(nullptr);
        return map_;
    }

private:
    std::shared_ptr<velkor::MapFile> map_;
    std::shared_ptr<velkor::OperationControl> control_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int percent_ = 0;
    bool reported_ = true;  // no progress to pass on
    bool ended_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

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
    request.ReplaceTarget = osroutines::FileExists(request.Target);
    for (const auto& entry : *const_cast<DuvraFile&>(project).Files()) request.Entries.push_back(*entry);
    return request;
}

ConversionJob::ConversionJob(JobObserver& observer, std::string logPath, std::string listsFolder)
    : observer_(observer), log_(std::move(logPath)), listsFolder_(std::move(listsFolder)) {
    log_.WriteFailed = [this](const std::string& reason) {
        observer_.Warning("cannot write the log " + log_.LogPath() + ": " + reason +
                          "; the conversion goes on without it");
    };
    control_ = NewControl();
}

ConversionJob::~ConversionJob() = default;

std::shared_ptr<velkor::OperationControl> ConversionJob::NewControl() {
    // Progress of the library's operations on the job's thread: the load, the turn, the flip, the team
    // conversion, the merge and the save all tell the front end the same way.
    return std::make_shared<velkor::OperationControl>([this](std::uint8_t percent) { ShowStatus(percent); });
}

std::shared_ptr<velkor::OperationControl> ConversionJob::Control() const {
    const std::lock_guard lock(controlLock_);
    return control_;
}

void ConversionJob::Warn(const std::string& text) {
    observer_.Warning(text);
    log_.WriteWarning(text);
}

void ConversionJob::Abort() noexcept { Control()->Cancel(); }

bool ConversionJob::AbortRequested() const noexcept { return Control()->Cancelled(); }

void ConversionJob::CheckAbort() { Control()->Check(); }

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
    {
        // Honoured or too late: the next run starts without it.
        auto fresh = NewControl();
        const std::lock_guard lock(controlLock_);
        control_ = std::move(fresh);
    }
    running_ = false;
    observer_.Finished(outcome);
    return result;
}

JobResult ConversionJob::Run(const ConversionRequest& request) {
    if (running_.exchange(true)) return JobResult::Aborted;  // never started twice
    report_ = {};
    failure_ = nullptr;
    // A request made before this line stands: an Abort pressed as the job was being started stops it.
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
    tools->Control(Control());
    tools->Notification = [this](const std::string& changed, std::uint8_t, velkor::NotificationType nt, bool&) {
        if (nt != velkor::ntProgressOnly) log_.WriteNotice(nt, changed);
    };
    {
        const std::lock_guard lock(operationsLock_);
        tools_ = std::move(tools);
    }
    loadedMaps_.assign(request.Entries.size(), nullptr);
    mapPaths_.clear();

    for (std::size_t j = 0; j < request.Entries.size(); ++j) ConvertEntry(request, j);

    MergeLoadedMaps();

    Step("Saving " + request.Target, std::nullopt);
    targetMap_->ReplaceExisting(request.ReplaceTarget);
    targetMap_->SaveFile(request.Target);
    // Written: too late to stop.
    const std::string saved = Counts(msg::msgMapSaved, *targetMap_);
    ShowStatus(0, saved);
    log_.WriteStep(saved);
    const std::lock_guard lock(operationsLock_);
    targetMap_.reset();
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
        std::error_code why;
        const bool read = ReadTabFile(path, list.table, why);
        if (!list.asked) continue;
        const auto& t = list.table;
        const bool empty = t.Rows() == 1 && t.Cell(0, 0).empty() && t.Cell(1, 0).empty();
        if (!read)
            Warn(std::string("the ") + list.name + " " + path + " cannot be read (" +
                 ConversionLog::ErrorText(why.value()) + "); no " + list.swapped + " are swapped");
        else if (empty)
            Warn(std::string("the ") + list.name + " " + path + " holds no pairs; no " + list.swapped +
                 " are swapped");
    }
}

void ConversionJob::ConvertEntry(const ConversionRequest& request, std::size_t index) {
    const File& entry = request.Entries[index];
    observer_.EntryStarted(static_cast<int>(index + 1));
    log_.WriteLog("<hr size=1>");
    Step("Loading " + entry.Filename());
    std::shared_ptr<velkor::MapFile> source;
    if (nextMap_) {
        // Loaded (or loading) since the entry before; a failure of the load is this entry's.
        try {
            source = nextMap_->Take([this](int percent) { ShowStatus(percent); });
        } catch (const velkor::Error& e) {
            RaiseNamingMap(e, entry.Filename());
        }
        std::unique_ptr<MapLoad> done;
        const std::lock_guard lock(operationsLock_);
        done.swap(nextMap_);
        sourceMap_ = source;
    }
    if (source) source->Control(Control());
    // The next entry's map loads while this one loads or is converted.
    if (index + 1 < request.Entries.size()) {
        auto next = std::make_unique<MapLoad>(*this, request.Entries[index + 1].Filename());
        const std::lock_guard lock(operationsLock_);
        nextMap_ = std::move(next);
    }
    if (!source) {
        source = velkor::CreateMapFile();
        source->ExtendedReading(extendedReading_);
        {
            const std::lock_guard lock(operationsLock_);
            sourceMap_ = source;
        }
        source->Control(Control());
        try {
            source->LoadFile(entry.Filename());
        } catch (const velkor::Error& e) {
            RaiseNamingMap(e, entry.Filename());
        }
    }
    mapPaths_.push_back(entry.Filename());

    if (entry.RotateMap()) {
        Step(msg::LoadMessage(msg::msgRotating,
                              {AxisLetter(entry.RotateAxis()), numbertext::FormatNumber(entry.RotateDegrees()),
                               LockText(entry.RotateLockTextures()), OriginText(entry.RotateOrigin())}));
        tools_->RotateMap(*sourceMap_, static_cast<velkor::AxisConstants>(entry.RotateAxis()), entry.RotateDegrees(),
                      entry.RotateLockTextures(), entry.RotateOrigin());
        Step(Counts(msg::msgRotateComplete, *sourceMap_));
    }
    if (entry.FlipMap()) {
        Step(msg::LoadMessage(msg::msgFlipping, {AxisLetter(entry.FlipAxis()), OriginText(entry.FlipOrigin()),
                                                 LockText(entry.FlipLockTextures())}));
        tools_->FlipMap(*sourceMap_, static_cast<velkor::AxisConstants>(entry.FlipAxis()), entry.FlipLockTextures(),
                    entry.FlipOrigin());
        Step(Counts(msg::msgFlipComplete, *sourceMap_));
    }

    Step("Performing CTF-conversion (if needed)...");
    velkor::ConversionProperties cp = ConversionPropertiesOf(entry);
    cp.Textures = textures_;
    cp.Models = models_;
    tools_->CTFConversion(*sourceMap_, cp);

    log_.WriteLog("<b>Done...</b><br>");
    {
        const std::lock_guard lock(operationsLock_);
        loadedMaps_[index] = std::move(sourceMap_);
    }
    ShowStatus(0, std::string());
}

void ConversionJob::MergeLoadedMaps() {
    // Brush forms first and on their own, so that their steps come before the merge's.
    duvra::UnifyBrushForms(loadedMaps_, mapPaths_, [this](const std::string& text) { Step(text); });
    log_.WriteLog("<br><hr size=1>");
    Step("Merging mapfiles...");
    velkor::MergeOptions options;
    options.UnifyBrushForms = false;
    options.Control = Control();
    velkor::MergeResult merged = velkor::MergeMaps(loadedMaps_, options);
    for (const auto& key : merged.RenamedKeys)
        log_.WriteLog(ConversionLog::HtmlEscape(msg::LoadMessage(
            key.Key == "team" ? msg::msgRenamedTeam : msg::msgRenamedTarget, {key.From, key.To})));
    observer_.Merged(merged);
    report_ = MergeReport(std::move(merged.Findings));
    merged.Map->Control(Control());
    const std::lock_guard lock(operationsLock_);
    targetMap_ = std::move(merged.Map);
}

void ConversionJob::Release() noexcept {
    log_.Close();
    std::shared_ptr<velkor::MapFile> source, target;
    std::shared_ptr<velkor::MirrorTools> tools;
    std::unique_ptr<MapLoad> next;  // stopped and waited for as it goes
    {
        const std::lock_guard lock(operationsLock_);
        source.swap(sourceMap_);
        target.swap(targetMap_);
        tools.swap(tools_);
        next.swap(nextMap_);
    }
    loadedMaps_.clear();
    mapPaths_.clear();
    textures_ = {};
    models_ = {};
}

}  // namespace duvra
