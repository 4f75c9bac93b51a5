// The merge-and-convert job: loads every map of a project, rotates, flips and team-converts it as its entry
// asks, merges all maps into one (one world entity; link names and teams of later maps renamed where they would
// clash) and saves the result, logging every step and change and reporting what the merge did. It runs on
// whatever thread calls Run and tells an observer what happens; it asks the user nothing.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "duvra/jobs/ConversionLog.h"
#include "duvra/project/DuvraFile.h"
#include "duvra/jobs/JobObserver.h"
#include "duvra/jobs/MergeReport.h"
#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

namespace duvra {

// What a front end asks before it starts a job: "Nothing to do...", "Invalid or no target mapfile specified..."
// and the overwrite question are the user's to see before anything is loaded.
enum class Precondition { Ready, NothingToDo, NoTarget, TargetExists };
Precondition CheckPreconditions(const DuvraFile& project);

// The work a job does, copied from the project so that the project may change (or go) while the job runs.
struct ConversionRequest {
    std::string Target;
    std::vector<File> Entries;
    // Whether the save may replace a file at the target. Of sets it when the target exists, as the front end
    // asked the user about that file; a target that was not there is never replaced by one that appeared while
    // the job ran (the save then fails with "File exists").
    bool ReplaceTarget = true;
    static ConversionRequest Of(const DuvraFile& project);
};

class ConversionJob {
public:
    // listsFolder holds "textures.txt" and "models.txt".
    ConversionJob(JobObserver& observer, std::string logPath, std::string listsFolder);
    ~ConversionJob();
    ConversionJob(const ConversionJob&) = delete;
    ConversionJob& operator=(const ConversionJob&) = delete;

    // Runs the whole job on the calling thread and ends with the observer's Finished. A request without
    // entries or target ends at once (NothingToDo, NoTarget); an existing target is replaced. A call while
    // the job runs is refused (Aborted) and tells the observer nothing.
    JobResult Run(const ConversionRequest& request);

    // Whether maps are read in the forms of today's editors too (the program's default) or as classic maps
    // only; a setting of the program.
    void ExtendedReading(bool value) noexcept { extendedReading_ = value; }
    bool ExtendedReading() const noexcept { return extendedReading_; }

    // The Abort command, from any thread: the running operation stops at its next check point, and so does
    // the job between its steps. A request made before a run starts stops that run at its first step; the end
    // of a run forgets it.
    void Abort() noexcept;
    bool AbortRequested() const noexcept;
    bool Running() const noexcept { return running_; }
    // Read them when the job does not run.
    const ConversionLog& Log() const noexcept { return log_; }
    // What the merge of the last completed run did; empty before a run and after one that stopped or aborted.
    const MergeReport& Report() const noexcept { return report_; }
    // What ended the last run on its abort path (the abort itself included); null after any other ending.
    std::exception_ptr Failure() const noexcept { return failure_; }

private:
    class MapLoad;

    // Shows the text (when given) as status text and the percentage (when given); -1 clears the percentage.
    void ShowStatus(std::optional<int> percent, std::optional<std::string> text = std::nullopt);
    void Step(const std::string& text, std::optional<int> percent = 0);
    // Stops the job where it stands once Abort was pressed.
    void CheckAbort();
    JobResult Finish(JobResult result, std::string reason = {});
    void RunSteps(const ConversionRequest& request);
    // Reads the substitution lists, warning when an entry asks to swap by a list that is missing or empty.
    void ReadLists(const ConversionRequest& request);
    // Tells the front end and the log.
    void Warn(const std::string& text);
    void ConvertEntry(const ConversionRequest& request, std::size_t index);
    // Unifies the brush forms of the loaded maps, merges them (velkor::MergeMaps) into targetMap_ and logs every
    // key renamed.
    void MergeLoadedMaps();
    void Release() noexcept;

    // The run's stop and progress, handed to every library operation of the run (the next entry's load
    // through a control of its own under it). A new one for each run once the last has ended.
    std::shared_ptr<velkor::OperationControl> Control() const;
    std::shared_ptr<velkor::OperationControl> NewControl();

    JobObserver& observer_;
    ConversionLog log_;
    std::string listsFolder_;

    bool extendedReading_ = true;
    std::atomic<bool> running_ = false;
    mutable std::mutex controlLock_;
    std::shared_ptr<velkor::OperationControl> control_;
    std::exception_ptr failure_;
    // Guards the operations below, which the job's thread replaces while others read them.
    std::mutex operationsLock_;
    std::shared_ptr<velkor::MapFile> sourceMap_;
    std::shared_ptr<velkor::MapFile> targetMap_;
    std::shared_ptr<velkor::MirrorTools> tools_;
    // The next entry's map, loading on a thread of its own while the job converts the one before.
    std::unique_ptr<MapLoad> nextMap_;
    std::vector<std::shared_ptr<velkor::MapFile>> loadedMaps_;
    std::vector<std::string> mapPaths_;
    velkor::SubstitutionTable textures_;
    velkor::SubstitutionTable models_;
    MergeReport report_;
};

}  // namespace duvra
