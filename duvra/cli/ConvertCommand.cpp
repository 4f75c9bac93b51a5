// duvra-cli convert: runs a conversion project headless, printing what the job reports.
#include <cerrno>
#include <filesystem>
#include <string>
#include <iostream>
#include <optional>

#include <unistd.h>

#include "Commands.h"
#include "ProgressBar.h"
#include "duvra/jobs/ConversionJob.h"
#include "duvra/messages/ProgramMessages.h"
#include "duvra/project/WorldBounds.h"
#include "duvra/project/ProjectFormat.h"
#include "duvra/system/SystemRoutines.h"
#include "duvra/text/TextEncoding.h"
#include "velkor/model/Error.h"

namespace duvra::cli {

namespace {

// Why the job did not complete, as the last line on stderr: the library's error line where there is one.
void ReportFailure(const ConversionJob& job, JobResult result, const std::string& target) {
    std::cerr << "duvra-cli: ";
    switch (result) {
        case JobResult::NothingToDo: std::cerr << "the project lists no map files" << std::endl; return;
        case JobResult::NoTarget: std::cerr << "the project names no target map" << std::endl; return;
        case JobResult::OverwriteDeclined:
            std::cerr << target << " exists and was kept; --yes replaces it" << std::endl;
            return;
        default: break;
    }
    if (const int signal = StopSignals::Caught()) {
        std::cerr << "interrupted by " << StopSignals::Name(signal) << "; " << target << " was left as it was"
                  << std::endl;
        return;
    }
    std::cerr << "the conversion failed; " << target << " was left as it was" << std::endl;
    try {
        if (job.Failure()) std::rethrow_exception(job.Failure());
    } catch (const velkor::Error& e) {
        std::cerr << e << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "error (duvra-cli): " << e.what() << std::endl;
    }
}

// Names and map text are mostly UTF-8 but 8-bit in older maps: stdout gets UTF-8 whatever the locale, so that a
// tool reading it never sees a stray byte.
std::string ForTerminal(const std::string& text) { return textencoding::ToUtf8(text); }

// The job's observer on a terminal: statuses on stdout, warnings on stderr, the percentage as a progress bar
// that names the entry worked on.
class TerminalObserver final : public JobObserver {
public:
    explicit TerminalObserver(std::int32_t entries) : entries_(entries) {}

    // A stop signal aborts the job at its next report too: while the job waits for a map loading on another
    // thread, no check point of the library runs on the job's.
    void StopOnSignal(ConversionJob& job) { job_ = &job; }

    void StatusChanged(const std::string& text) override {
        AbortOnSignal();
        // An entry is done when its status is cleared; after the last one the maps are merged.
        if (text.empty() && entry_ == entries_) bar_.Label("merging");
        if (text.empty()) return;
        bar_.Clear();
        std::cout << ForTerminal(text) << std::endl;
    }
    void PercentChanged(int percent) override {
        AbortOnSignal();
        bar_.Update(percent);
    }
    void EntryStarted(int entry) override {
        entry_ = entry;
        bar_.Label("entry " + std::to_string(entry_) + " of " + std::to_string(entries_));
    }
    void Warning(const std::string& text) override {
        bar_.Clear();
        std::cerr << "duvra-cli: warning: " << ForTerminal(text) << std::endl;
    }
    void Finished(const JobOutcome& outcome) override {
        bar_.Clear();
        if (outcome.Result == JobResult::Completed) std::cout << "Conversion complete" << std::endl;
    }

private:
    void AbortOnSignal() {
        if (job_ && StopSignals::Caught() && !job_->AbortRequested()) job_->Abort();
    }

    std::int32_t entries_;
    std::int32_t entry_ = 0;
    ConversionJob* job_ = nullptr;
    ProgressBar bar_{"progress"};
};

std::string Resolve(const std::filesystem::path& base, const std::string& path) {
    if (path.empty() || std::filesystem::path(path).is_absolute()) return path;
    return (base / path).lexically_normal().string();
}

bool IsFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path.empty() ? "." : path, ec);
}

// A project the job would run to its end only to fail, or to replace one of its own maps or itself, is refused
// at once; so is a log that would replace what is not a file of its own.
std::optional<std::string> RefusalBeforeWork(DuvraFile& project, const std::string& projectPath,
                                             const std::string& logPath, bool logGiven,
                                             const std::string& listsGiven) {
    const std::string& target = project.TargetMapFile();
    std::int32_t n = 0;
    for (const auto& entry : *project.Files()) {
        ++n;
        if (SameFile(projectPath, entry->Filename()))
            return "the project " + projectPath + " lists itself as map " + std::to_string(n) +
                   "; a project is not a map";
    }
    // The switches of flip and rotate refuse such an origin; a project made elsewhere or edited by hand is held
    // to the same world before any work (the job itself would stop at its start).
    n = 0;
    for (const auto& entry : *project.Files()) {
        ++n;
        if (const auto which = OriginBeyondWorld(*entry))
            return "the " + *which + " origin of map " + std::to_string(n) +
                   " lies beyond the map compiler's world, -131072 to 131072 on each axis";
    }
    if (!target.empty()) {
        // A folder is no map: found now, not after every map was loaded and merged.
        std::error_code ec;
        if (target.back() == '/' || std::filesystem::is_directory(target, ec))
            return "the target " + target + " is a folder, not a map file";
        if (SameFile(target, projectPath))
            return "the target " + target + " is the project itself; converting would replace it";
        n = 0;
        for (const auto& entry : *project.Files()) {
            ++n;
            if (SameFile(target, entry->Filename()))
                return "the target " + target + " is also map " + std::to_string(n) +
                       " of the project; converting would replace it";
        }
        const auto folder = std::filesystem::path(target).parent_path();
        if (!IsFolder(folder)) return "the target's folder " + folder.string() + " does not exist";
        if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
            return "the target's folder " + folder.string() + " is not writable";
    }
    // The log is written through a link to what it names, never in place of a folder, pipe or device.
    const std::string log = (logGiven ? "--log " : "the log ") + logPath;
    switch (ConversionLog::TargetError(logPath)) {
        case 0: break;
        case EISDIR: return log + " is a folder, not a file";
        case ENOENT: return "the folder of " + log + " does not exist";
        default: return log + " is not a regular file (a pipe or a device); the log is written to files only";
    }
    // Every map is there and readable before the first is loaded: a missing tenth map is found now, not after
    // nine loads.
    n = 0;
    for (const auto& entry : *project.Files()) {
        ++n;
        std::error_code why;
        if (!osroutines::OpenFileForReading(entry->Filename(), why)) {
            return "cannot read map " + std::to_string(n) + " of the project, " + entry->Filename() + ": " +
                   ConversionLog::ErrorText(why.value());
        }
    }
    if (!listsGiven.empty() && !IsFolder(listsGiven)) {
        std::error_code ec;
        if (std::filesystem::exists(listsGiven, ec)) return "--lists " + listsGiven + " is not a folder";
        return "the --lists folder " + listsGiven + " does not exist";
    }
    return std::nullopt;
}

// A log or target that would replace a file the conversion reads: said on stderr with its status.
std::optional<int> LogOrTargetClash(DuvraFile& project, const std::string& projectPath,
                                    const std::string& logPath, const std::string& listsFolder) {
    // A new log replaces the old one: a log named like a file of the project would take it away.
    std::vector<std::string> projectFiles{projectPath, project.TargetMapFile()};
    for (const auto& entry : *project.Files()) projectFiles.push_back(entry->Filename());
    for (const auto& file : projectFiles) {
        if (!file.empty() && SameFile(logPath, file)) {
            std::cerr << "duvra-cli: --log must name a file other than the project, its maps and its target"
                      << std::endl;
            return kExitUsage;
        }
    }
    // Nor may the log or the target replace a substitution list the job reads (through any link to it).
    for (const char* name : {"textures.txt", "models.txt"}) {
        const std::string list = (std::filesystem::path(listsFolder) / name).string();
        if (SameFile(logPath, list)) {
            std::cerr << "duvra-cli: --log must name a file other than the substitution lists" << std::endl;
            return kExitUsage;
        }
        if (!project.TargetMapFile().empty() && SameFile(project.TargetMapFile(), list)) {
            std::cerr << "duvra-cli: the target " << project.TargetMapFile() << " is the substitution list " << list
                      << "; converting would replace it" << std::endl;
            return kExitFailure;
        }
    }
    return std::nullopt;
}

// The questions the window asks before a job, answered here: a replaced target takes --yes. The result the job
// ends with when it is not to run.
std::optional<JobResult> AnswerPreconditions(const DuvraFile& project, bool overwrite) {
    std::optional<JobResult> refused;
    switch (CheckPreconditions(project)) {
        case Precondition::NothingToDo:
            std::cout << "Nothing to do..." << std::endl;
            refused = JobResult::NothingToDo;
            break;
        case Precondition::NoTarget:
            std::cout << "Invalid or no target mapfile specified..." << std::endl;
            refused = JobResult::NoTarget;
            break;
        case Precondition::TargetExists:
            if (overwrite) break;
            std::cout << ForTerminal(messages::LoadMessage(messages::msgOverwrite, {project.TargetMapFile()}))
                      << std::endl
                      << "(answered No; --yes answers Yes)" << std::endl;
            refused = JobResult::OverwriteDeclined;
            break;
        case Precondition::Ready: break;
    }
    return refused;
}

}  // namespace

int Convert(const ConvertOptions& options) {
    const std::string& projectPath = options.project;
    std::string logPath = options.log, listsFolder = options.lists;
    const bool overwrite = options.overwrite;

    const std::filesystem::path projectFolder = std::filesystem::absolute(projectPath).parent_path();
    DuvraFile project;
    if (const auto failed = OpenProject(project, projectPath)) return *failed;
    // Relative paths in a project are relative to the project's folder.
    for (const auto& entry : *project.Files()) entry->Filename(Resolve(projectFolder, entry->Filename()));
    project.TargetMapFile(Resolve(projectFolder, project.TargetMapFile()));

    const bool logGiven = !logPath.empty(), listsGiven = !listsFolder.empty();
    if (listsFolder.empty()) listsFolder = projectFolder.string();
    if (logPath.empty()) {
        std::filesystem::path target = project.TargetMapFile().empty() ? projectFolder / "conversion"
                                                                        : std::filesystem::path(project.TargetMapFile());
        logPath = (target.parent_path() / (target.stem().string() + "-conversionlog.html")).string();
    }

    if (const auto clash = LogOrTargetClash(project, projectPath, logPath, listsFolder)) return *clash;
    // What can be checked is checked before anything is loaded.
    if (const auto refusal =
            RefusalBeforeWork(project, projectPath, logPath, logGiven, listsGiven ? listsFolder : "")) {
        std::cerr << "duvra-cli: " << *refusal << std::endl;
        return kExitFailure;
    }

    const std::optional<JobResult> refused = AnswerPreconditions(project, overwrite);
    TerminalObserver observer(project.Files()->count());
    ConversionJob job(observer, logPath, listsFolder);
    job.ExtendedReading(!options.classicOnly);
    observer.StopOnSignal(job);
    JobResult result = refused.value_or(JobResult::Aborted);
    int signal = 0;
    if (!refused) {
        StopSignals stop([&job] {
            if (!job.AbortRequested()) job.Abort();
        });
        ConversionRequest request = ConversionRequest::Of(project);
        // Only a target the user answered for with --yes is replaced; one that appeared meanwhile is kept.
        request.ReplaceTarget = overwrite;
        result = job.Run(request);
        signal = StopSignals::Caught();
    }

    // The closing lines name only files that were written; the report is UTF-8 like the names in it.
    if (result == JobResult::Completed) {
        std::cout << job.Report().Text() << "map: " << project.TargetMapFile() << '\n';
    }
    if (job.Log().Written()) std::cout << "log: " << logPath << '\n';
    std::cout << std::flush;
    if (result == JobResult::Completed) return kExitOk;
    ReportFailure(job, result, project.TargetMapFile());
    return signal ? StopSignals::ExitStatus(signal) : kExitFailure;
}

}  // namespace duvra::cli
