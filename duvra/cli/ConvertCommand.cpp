// duvra-cli convert: runs a conversion project headless, the command line acting as the job's window.
#include <clocale>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>

#include <langinfo.h>
#include <unistd.h>

#include "Commands.h"
#include "ProgressBar.h"
#include "duvra/jobs/ConversionJob.h"
#include "duvra/jobs/mDuvraSpecific.h"
#include "duvra/jobs/modTextEncoding.h"
#include "velkor/platform/SystemTimers.h"
#include "velkor/model/Error.h"

namespace duvra::cli {

namespace {

// The signal that asked the job to stop, 0 while none did. Ctrl-C, a terminal hang-up and a polite kill all
// abort the job as the Abort button does, so that no half-written map is left beside the target.
volatile std::sig_atomic_t interrupted = 0;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnInterrupt(int signal) {
    interrupted = signal;
    std::signal(signal, SIG_DFL);  // the same signal again ends the program at once
}

void CatchStopSignals(bool on) {
    for (int signal : kStopSignals) std::signal(signal, on ? OnInterrupt : SIG_DFL);
}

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
    if (interrupted) {
        const char* name = interrupted == SIGINT ? "Ctrl-C" : interrupted == SIGTERM ? "SIGTERM" : "SIGHUP";
        std::cerr << "interrupted by " << name << "; " << target << " was left as it was" << std::endl;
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

// The program's texts are 8-bit (Windows-1252), names and map text mostly UTF-8; a UTF-8 terminal gets UTF-8.
std::string ForTerminal(const std::string& text) {
    static const bool utf8 = [] {
        std::setlocale(LC_CTYPE, "");
        const char* codeset = nl_langinfo(CODESET);
        return codeset && std::string(codeset) == "UTF-8";
    }();
    return utf8 ? modTextEncoding::ToUtf8(text) : text;
}

class CliFrontEnd final : public JobFrontEnd {
public:
    explicit CliFrontEnd(bool overwrite) : overwrite_(overwrite) {}

    void SetBusy(bool) override {}
    void SetStatusText(const std::string& text) override {
        status_ = text;
        if (text.empty()) return;
        bar_.Finish();
        std::cout << ForTerminal(text) << std::endl;
    }
    std::string StatusText() const override { return status_; }
    bool IsForeground() const override { return true; }
    bool CaptionShowsPercent() const override { return false; }
    void UpdateCaption(int) override {}
    void SetPercentText(const std::string&) override {}
    void SetProgressBar(int value) override { bar_.Update(value); }
    void SelectFirstFile() override {}
    void SelectNextFile() override {}
    void BringToFront() override {}
    void FocusConvert() override {}

    std::int32_t ShowMessageBox(const std::string& text, std::int32_t style, const std::string&) override {
        bar_.Finish();
        std::cout << ForTerminal(text) << std::endl;
        switch (MsgBoxStyle::ButtonsOf(style)) {
            case MsgBoxStyle::vbYesNo:
            case MsgBoxStyle::vbYesNoCancel:
                if (overwrite_) return MsgBoxResult::vbYes;
                std::cout << "(answered No; --yes answers Yes)" << std::endl;
                return MsgBoxResult::vbNo;
            case MsgBoxStyle::vbOKCancel: return MsgBoxResult::vbCancel;
            default: return MsgBoxResult::vbOK;
        }
    }

private:
    bool overwrite_;
    std::string status_;
    ProgressBar bar_{"progress"};
};

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    const auto pa = std::filesystem::weakly_canonical(a, ec1);
    const auto pb = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && pa == pb;
}

std::string Resolve(const std::filesystem::path& base, const std::string& path) {
    if (path.empty() || std::filesystem::path(path).is_absolute()) return path;
    return (base / path).lexically_normal().string();
}

bool IsFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path.empty() ? "." : path, ec);
}

// A project the job would run to its end only to fail, or to replace one of its own maps, is refused at once.
std::optional<std::string> RefusalBeforeWork(DuvraFile& project, const std::string& logGiven,
                                             const std::string& listsGiven) {
    const std::string& target = project.TargetMapFile();
    if (!target.empty()) {
        std::int32_t n = 0;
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
    if (!logGiven.empty() && !IsFolder(std::filesystem::path(logGiven).parent_path()))
        return "the folder of --log " + logGiven + " does not exist";
    if (!listsGiven.empty() && !IsFolder(listsGiven)) return "the --lists folder " + listsGiven + " does not exist";
    return std::nullopt;
}

}  // namespace

int Convert(const std::vector<std::string>& args) {
    std::string projectPath, logPath, listsFolder;
    bool overwrite = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") return Usage(true);
        if (a == "--yes" || a == "-y") {
            overwrite = true;
        } else if ((a == "--log" || a == "--lists") && i + 1 < args.size()) {
            (a == "--log" ? logPath : listsFolder) = args[++i];
        } else if (!a.empty() && a[0] != '-' && projectPath.empty()) {
            projectPath = a;
        } else {
            return Usage(false);
        }
    }
    if (projectPath.empty()) return Usage(false);
    std::error_code ec;
    if (!std::filesystem::exists(projectPath, ec)) {
        std::cerr << "duvra-cli: no project file " << projectPath << std::endl;
        return kExitFailure;
    }

    const std::filesystem::path projectFolder = std::filesystem::absolute(projectPath).parent_path();
    DuvraFile project;
    try {
        if (mDuvraSpecific::IsOldProjectFormat(projectPath)) {
            std::cerr << "duvra-cli: " << projectPath << " is a project of an older format and cannot be opened"
                      << std::endl;
            return kExitFailure;
        }
        project.OpenFile(projectPath);
    } catch (const velkor::Error& e) {
        std::cerr << "duvra-cli: cannot open project " << projectPath << '\n' << e << std::endl;
        return kExitFailure;
    }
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

    // A new log deletes the old one first: a log named like a file of the project would take it away.
    std::vector<std::string> projectFiles{projectPath, project.TargetMapFile()};
    for (const auto& entry : *project.Files()) projectFiles.push_back(entry->Filename());
    for (const auto& file : projectFiles) {
        if (!file.empty() && SameFile(logPath, file)) {
            std::cerr << "duvra-cli: --log must name a file other than the project, its maps and its target"
                      << std::endl;
            return kExitUsage;
        }
    }

    // What can be checked is checked before anything is loaded.
    if (const auto refusal = RefusalBeforeWork(project, logGiven ? logPath : "", listsGiven ? listsFolder : "")) {
        std::cerr << "duvra-cli: " << *refusal << std::endl;
        return kExitFailure;
    }

    CliFrontEnd ui(overwrite);
    ConversionJob job(ui, logPath, listsFolder);
    job.ExtendedReading(!ClassicOnly());
    interrupted = 0;
    CatchStopSignals(true);
    // Ctrl-C is seen where the library lets the host process its input, as the Abort button is.
    velkor::platform::SetMessagePump([&job] {
        if (interrupted && !job.AbortRequested()) job.Abort();
    });
    const JobResult result = job.RunConversion(project);
    velkor::platform::SetMessagePump({});
    CatchStopSignals(false);

    // The closing lines name only files that were written; the report is UTF-8 like the names in it.
    if (result == JobResult::Completed) {
        std::cout << job.Report().Text() << "map: " << project.TargetMapFile() << '\n';
    }
    const bool logged = result == JobResult::Completed || result == JobResult::Aborted;
    if (logged && std::filesystem::exists(logPath, ec))
        std::cout << "log: " << logPath << '\n';
    std::cout << std::flush;
    if (result == JobResult::Completed) return kExitOk;
    ReportFailure(job, result, project.TargetMapFile());
    return interrupted ? 128 + interrupted : kExitFailure;  // as shells report a program a signal ended
}

}  // namespace duvra::cli
