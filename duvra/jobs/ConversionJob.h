// The merge-and-convert job: loads every map of a project, rotates, flips and team-converts it as its entry
// asks, merges all maps into one (one world entity; link names and teams of later maps renamed where they would
// clash) and saves the result, logging every step and change and reporting what the merge did.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "duvra/jobs/ConversionLog.h"
#include "duvra/jobs/DuvraFile.h"
#include "duvra/jobs/JobFrontEnd.h"
#include "duvra/jobs/JobObserver.h"
#include "duvra/jobs/MergeReport.h"
#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

namespace duvra {

class ConversionJob {
public:
    // listsFolder holds "textures.txt" and "models.txt".
    ConversionJob(JobFrontEnd& ui, std::string logPath, std::string listsFolder);

    JobResult RunConversion(DuvraFile& project);

    // Whether maps are read in the forms of today's editors too (the program's default) or as classic maps
    // only; a setting of the program.
    void ExtendedReading(bool value) noexcept { extendedReading_ = value; }
    bool ExtendedReading() const noexcept { return extendedReading_; }

    // The Abort command: remembered for every later progress event, and passed to the running operation.
    void Abort() noexcept;
    bool AbortRequested() const noexcept { return abortRequested_; }
    bool Running() const noexcept { return running_; }
    const ConversionLog& Log() const noexcept { return log_; }
    // What the merge of the last completed run did; empty before a run and after one that stopped or aborted.
    const MergeReport& Report() const noexcept { return report_; }
    // What ended the last run on its abort path (the abort itself included); null after any other ending.
    std::exception_ptr Failure() const noexcept { return failure_; }

private:
    void Step(const std::string& text, std::optional<int> percent = 0);
    void RunSteps(DuvraFile& project);
    // Reads the substitution lists, warning when an entry asks to swap by a list that is missing or empty.
    void ReadLists(DuvraFile& project);
    // Tells the front end and the log.
    void Warn(const std::string& text);
    void ConvertEntry(const File& entry, std::size_t index);
    void UnifyBrushForms();
    void MergeWorlds();
    void MergeEntities();
    void Release() noexcept;

    void MapSource_FileLoading(std::uint8_t Percent, bool& Abort);
    void MapTarget_FileSaving(std::uint8_t Percent, bool& Abort);
    void mt_Notification(const std::string& Changed, std::uint8_t Percent, velkor::NotificationType nt, bool& Abort);

    JobFrontEnd& ui_;
    ConversionLog log_;
    std::string listsFolder_;

    bool extendedReading_ = true;
    bool running_ = false;
    std::exception_ptr failure_;
    bool abortRequested_ = false;
    std::shared_ptr<velkor::MapFile> MapSource;
    std::shared_ptr<velkor::MapFile> MapTarget;
    std::shared_ptr<velkor::MirrorTools> mt;
    std::vector<std::shared_ptr<velkor::MapFile>> LoadedMaps;
    std::vector<std::string> mapPaths_;
    velkor::SubstitutionTable textures_;
    velkor::SubstitutionTable models_;
    MergeReport report_;
    std::int32_t worldEntry_ = 0;  // the entry whose world entity the result holds, from 1; 0 for none
};

}  // namespace duvra
