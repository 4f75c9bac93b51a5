// The sub-commands of duvra-cli, called with their parsed options; each returns the process exit status.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "duvra/project/File.h"
#include "duvra/plan/PlanDrawing.h"
#include "velkor/model/Records.h"
#include "velkor/operations/MirrorTools.h"

namespace velkor {
class Error;
class MapFile;
}

namespace duvra {
class DuvraFile;
}

namespace duvra::cli {
class ProgressBar;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// --classic-only: maps are read exactly as the classic reader reads them, without the forms of today's editors.
struct ReadOptions {
    bool classicOnly = false;
};

// What flip, rotate and ctf share.
struct MapCommandOptions : ReadOptions {
    std::string in, out;
    std::optional<std::string> notices;
};

struct TransformOptions : MapCommandOptions {
    velkor::AxisConstants axis = velkor::xAxis;
    double degrees = 0;  // rotate only
    velkor::vec3_t origin{};
    bool textureLock = false;
};

struct CtfOptions : MapCommandOptions {
    File rules;  // the conversion switched on, as a project entry holds it
    std::optional<std::string> swapTextures, swapModels;
};

struct ConvertOptions : ReadOptions {
    std::string project;
    std::string log;    // empty: beside the target
    std::string lists;  // empty: the project's folder
    bool overwrite = false;
};

struct PlanOptions : ReadOptions {
    std::string in, out;  // a map or a project (.dvr); a .png or .svg
    bool svg = false;
    plan::View view = plan::View::top;
    int width = 1024;
};

int Info(const std::string& map, ReadOptions read);
int Resave(const std::string& in, const std::string& out, ReadOptions read);
int Flip(const TransformOptions& o);
int Rotate(const TransformOptions& o);
int Ctf(const CtfOptions& o);
int Convert(const ConvertOptions& o);
// project new: refuses an existing project file unless overwrite.
int ProjectNew(const std::string& project, const std::string& target, bool overwrite);
// project add: the entry's Filename is the map as given on the command line.
int ProjectAdd(const std::string& project, File entry);
int ProjectShow(const std::string& project);
// The plan of a map, or the merged plan of a project's entries as they will be transformed.
int Plan(const PlanOptions& o);

// Parses the command line and runs the command it names.
int Run(int argc, const char* const* argv);

// A map that reads the forms the command line was asked to read.
std::shared_ptr<velkor::MapFile> NewMap(ReadOptions read);
// Route the map's load or save progress to bar, when the bar is drawn at all, and act there on a signal that
// asked to stop (see StopSignals).
void ShowLoadProgress(velkor::MapFile& map, ProgressBar& bar);
void ShowSaveProgress(velkor::MapFile& map, ProgressBar& bar);

// A map that mixes brush forms is written in one, by the rule and with the status lines of convert: the map
// compiler refuses a file of mixed forms. path is the file it came from (its textures are looked for beside it).
// Prints the failure and returns its status when the forms cannot be unified.
std::optional<int> UnifyBrushForms(const std::shared_ptr<velkor::MapFile>& map, const std::string& path,
                                   const std::string& out);

// Prints what failed and, as the last line on stderr, the error; returns the failure status.
int ReportError(const velkor::Error& e, const std::string& what);
// Prints "duvra-cli: <text>" as the last line on stderr, for a failure that has no error number.
int ReportFailure(const std::string& text);
// A failure of a command that writes out while a StopSignals lives: the stop signal that caused it with its
// status, or else the error as ReportError does.
int ReportFailedWrite(const velkor::Error& e, const std::string& what, const std::string& out);

// Said as a failure to save out when out cannot be written (a missing or read-only folder, a folder in its
// place), so that a command finds it before the work and not after; nothing when it can be.
std::optional<int> RefuseUnwritable(const std::string& out);

// Opens the project file at path into project, printing on stderr what the reader does not take as written.
// A missing file, one of the older format, one that is no project file (see HasProjectHeader) or one that
// cannot be read is said on stderr and its status is returned; nothing when the project opened.
std::optional<int> OpenProject(DuvraFile& project, const std::string& path);

// Whether two names reach one file (through links, "." and ".."); false when either cannot be resolved.
bool SameFile(const std::string& a, const std::string& b);

// From now on Ctrl-C, a terminal hang-up and a polite kill end the program as they would, but first remove the
// new files its writers have not committed, so that no hidden temporary file is left beside a target.
void EndCleanlyOnSignals();

// While one lives, Ctrl-C, a terminal hang-up and a polite kill ask the command to stop as the desktop's Abort
// button does, so that no half-written file is left beside a target: the progress and notice handlers of the
// command call ActOnStop, which calls onStop once a signal came. More of them within two seconds of the first
// are the same request, so that the command still ends with its message and a closed log; one later ends the
// program at once, as EndCleanlyOnSignals says. Once one was made, a signal that comes after the command's work
// no longer ends the program: the command reports what it did, success included.
class StopSignals {
public:
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // The signal that asked to stop, 0 while none did.
    static int Caught() noexcept;
    // "Ctrl-C", "SIGTERM", "SIGHUP".
    static const char* Name(int signal) noexcept;
    // The status a shell expects of a program that a signal ended.
    static int ExitStatus(int signal) noexcept { return 128 + signal; }
    // Calls the living one's onStop if a signal asked to stop; nothing otherwise.
    static void ActOnStop();

private:
    std::function<void()> onStop_;
};

// Prints the program's and the library's versions.
int Version();

}  // namespace duvra::cli
