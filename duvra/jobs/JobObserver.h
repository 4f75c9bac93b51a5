// What a running conversion tells the front end that started it. The job calls these on its own thread, in
// the order things happen; a window forwards them to its thread, the command line prints them.
#pragma once

#include <string>

#include "duvra/jobs/MergeReport.h"

namespace velkor {
struct MergeResult;
}

namespace duvra {

enum class JobResult { NothingToDo, NoTarget, OverwriteDeclined, Completed, Aborted };

struct JobOutcome {
    JobResult Result = JobResult::Aborted;
    // What the merge did; empty unless the run completed.
    MergeReport Report;
    // Why an aborted run stopped, as the status bar and the log say it after "Aborted...: ".
    std::string Reason;
};

class JobObserver {
public:
    virtual ~JobObserver() = default;
    // The status text; the log has the same line.
    virtual void StatusChanged(const std::string& text) = 0;
    // 0 to 100; -1 clears the percentage display.
    virtual void PercentChanged(int percent) = 0;
    // The entry (counted from 1) that the job loads and converts now; the file list's selection follows it.
    virtual void EntryStarted(int entry) = 0;
    // Something the user should know that does not stop the job (a list asked for and missing, a log that
    // cannot be written).
    virtual void Warning(const std::string& text) = 0;
    // Right after the merge, before its result is saved; the result is lent for the call only. A front end that
    // shows the merged level takes what it needs here (on the job's thread, so the job waits for it).
    virtual void Merged(const velkor::MergeResult& /*result*/) {}
    // The last call of a run.
    virtual void Finished(const JobOutcome& outcome) = 0;
};

}  // namespace duvra
