// What a merge did and what looks wrong in its result, shown after "Conversion complete": the team items of
// the result, the link names and teams renamed to keep the merged maps apart, links that point nowhere,
// entities doubled where copies meet and limits of the game or the map compiler crossed. Warnings only: the
// merged map is written whatever the report says.
#pragma once

#include <string>

#include "velkor/merge/MapMerge.h"

namespace duvra {

struct MergeReport : velkor::MergeFindings {
    MergeReport() = default;
    explicit MergeReport(velkor::MergeFindings findings) : velkor::MergeFindings(std::move(findings)) {}

    // The two teams differ in any count, or a level with flags lacks one flag per team.
    bool TeamsUneven() const noexcept;
    bool HasWarnings() const noexcept;
    // Plain UTF-8 lines, each ending in "\n", for the user to read and copy.
    std::string Text() const;

    friend bool operator==(const MergeReport&, const MergeReport&) = default;
};

}  // namespace duvra
