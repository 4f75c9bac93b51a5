// The observer of the conversion job for tests and benchmarks: records what the job reports and lets a test
// act when a status or a percentage is reported (from the job's thread, while the job waits for the call to
// return). Free of the test framework, so that the benchmarks use it too.
#pragma once

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "duvra/jobs/JobObserver.h"
#include "velkor/io/MapFile.h"
#include "velkor/merge/MapMerge.h"

namespace testsupport {

class RecordingObserver final : public duvra::JobObserver {
public:
    std::vector<std::string> statuses;
    std::vector<std::string> warnings;
    std::vector<int> entries;  // started, in order
    std::vector<duvra::JobOutcome> outcomes;
    int lastPercent = -2;
    // Per merge heard of: the merged map's entity count, and how many statuses came before it.
    std::vector<std::pair<int, std::size_t>> merges;
    std::function<void(const std::string&)> onStatus;
    std::function<void()> onPercent;

    // The status last reported; empty before any.
    std::string StatusText() const { return statuses.empty() ? std::string() : statuses.back(); }

    void StatusChanged(const std::string& text) override {
        statuses.push_back(text);
        if (onStatus) onStatus(text);
    }
    void PercentChanged(int percent) override {
        lastPercent = percent;
        if (onPercent) onPercent();
    }
    void EntryStarted(int entry) override { entries.push_back(entry); }
    void Warning(const std::string& text) override { warnings.push_back(text); }
    void Merged(const velkor::MergeResult& result) override {
        merges.emplace_back(result.Map ? result.Map->Entities()->Count() : -1, statuses.size());
    }
    void Finished(const duvra::JobOutcome& outcome) override { outcomes.push_back(outcome); }
};

}  // namespace testsupport
