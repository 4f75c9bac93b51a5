// The warnings of a merge shown where they stand in the merged level: entities placed twice (usually an item on
// the mirror line) and entities whose links point nowhere.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPointF>

#include "duvra/plan/PlanDrawing.h"
#include "velkor/control/OperationControl.h"
#include "velkor/merge/MapMerge.h"

namespace duvra::plan {

struct WarningMark {
    enum class Kind { doubledEntity, danglingLink };
    Kind kind = Kind::doubledEntity;
    QPointF at;          // in map units, projected onto the view's plane
    std::string what;    // e.g. "team_CTF_redflag placed twice at 0 0 24"
};

// One mark per doubled entity (at its origin) and one per entity whose "target" or "killtarget" points nowhere
// (at its origin, or the centre of its brushes); warnings whose entity has no place get no mark.
// entityEntries is the map (from 1) each merged entity came from, as the merge returns it.
std::vector<WarningMark> WarningMarksOf(const velkor::Entities& merged, const std::vector<std::int32_t>& entityEntries,
                                        const velkor::MergeFindings& findings, View view);

// Rings round the marks, over a picture drawn in frame.
void DrawWarnings(QImage& image, const PlanFrame& frame, const std::vector<WarningMark>& marks);
// In pixels: well outside a mark, so that the team colour inside stays visible.
double RingRadius(const PlanFrame& frame);

QColor WarningColour(WarningMark::Kind kind);

// The merged level from above with its warnings marked, as the merge report shows it.
struct MergedPlan {
    QImage picture;
    std::vector<WarningMark> marks;
};
// control, when given, hears the progress (0 to 100) and stops the drawing: an empty plan once it is cancelled,
// a conversion aborted meanwhile.
MergedPlan DrawMergedPlan(const velkor::MergeResult& merged, int width,
                          const std::shared_ptr<const velkor::OperationControl>& control = nullptr);

}  // namespace duvra::plan
