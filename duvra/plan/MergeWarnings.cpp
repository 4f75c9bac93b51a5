/*
 * Finds where a merge's warnings stand in the merged level and rings them on a picture from above.
 * WarningMarksOf marks doubled entities at their parsed origins, and marks dangling links by
 * matching each merged entity's entry, class, key and value against the findings. DrawMergedPlan
 * builds the geometry, draws one outline per brush, and only then rings the marks with
 * DrawWarnings. The geometry pass's progress fills the first 85 percent of the bar, and a cancel
 * at any stage gives an empty plan.
 */
#include "duvra/plan/MergeWarnings.h"

#include <algorithm>
#include <set>
#include <tuple>

#include <QPainter>
#include <QPen>

#include "duvra/plan/MapGeometry.h"
#include "velkor/geometry/BrushGeometry.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Entity.h"
#include "velkor/model/Error.h"
#include "velkor/model/Key.h"

namespace duvra::plan {

namespace {

std::string KeyValue(const velkor::Entity& entity, const char* name) {
    const auto key = entity.FindKey(name);
    return key ? key->Value() : std::string();
}

// Where an entity stands: its origin, else the middle of its brush items.
bool PlaceOf(velkor::Entity& entity, velkor::vec3_t& at) {
    // The origin key wins; the brush items count only when it is absent or does not parse.
    if (velkor::geometry::ReadOrigin(KeyValue(entity, "origin"), at)) return true;
    const velkor::Brushes* items = entity.BrushesIfAny();
    if (!items) return false;
    velkor::geometry::Bounds bounds;
    for (const auto& item : *items)
        if (item) bounds.Add(velkor::geometry::ItemBounds(*item));
    // No non-null item, or no bounds from them: the entity has no place and gets no mark.
    if (bounds.empty) return false;
    // The middle of the items' box: mins (0, 0, 0) and maxs (64, 32, 16) give (32, 16, 8).
    at = {(bounds.mins.x + bounds.maxs.x) / 2, (bounds.mins.y + bounds.maxs.y) / 2,
          (bounds.mins.z + bounds.maxs.z) / 2};
    return true;
}

}  // namespace

std::vector<WarningMark> WarningMarksOf(const velkor::Entities& merged, const std::vector<std::int32_t>& entityEntries,
                                        const velkor::MergeFindings& findings, View view) {
    std::vector<WarningMark> marks;
    for (const auto& doubled : findings.DoubledEntities) {
        velkor::vec3_t at;
        // A doubled entity whose origin does not parse is skipped.
        if (!velkor::geometry::ReadOrigin(doubled.Origin, at)) continue;
        marks.push_back({WarningMark::Kind::doubledEntity, Project(at, view),
                         doubled.Classname + " placed " + std::to_string(doubled.Entries.size()) + " times at " +
                             doubled.Origin});
    }
    // With no dangling links, the scan of every merged entity is skipped.
    if (findings.DanglingLinks.empty()) return marks;
    // The findings name the link, not the entity: find the entities of that map, class and link.
    std::set<std::tuple<std::int32_t, std::string, std::string, std::string>> dangling;
    for (const auto& link : findings.DanglingLinks) dangling.emplace(link.Entry, link.Classname, link.Key, link.Name);
    std::size_t index = 0;
    for (const auto& entity : merged) {
        // An entity past the end of entityEntries counts as entry 0, so only findings with entry 0
        // can match it.
        const std::int32_t entry = index < entityEntries.size() ? entityEntries[index] : 0;
        ++index;
        if (!entity || !entity->KeysIfAny()) continue;
        const std::string classname = entity->Classname();
        for (const char* key : {"target", "killtarget"}) {
            const std::string name = KeyValue(*entity, key);
            // All four of entry, class, key and value must match. An entity whose target and
            // killtarget both dangle gets two marks.
            if (name.empty() || !dangling.count({entry, classname, key, name})) continue;
            velkor::vec3_t at;
            if (!PlaceOf(*entity, at)) continue;
            marks.push_back({WarningMark::Kind::danglingLink, Project(at, view),
                             classname + " " + key + " \"" + name + "\" points nowhere"});
        }
    }
    return marks;
}

QColor WarningColour(WarningMark::Kind kind) {
    // Apart from the team colours, the layers' and each other.
    return kind == WarningMark::Kind::doubledEntity ? QColor(255, 140, 0) : QColor(250, 220, 0);
}

void DrawWarnings(QImage& image, const PlanFrame& frame, const std::vector<WarningMark>& marks) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const double radius = RingRadius(frame);
    for (const auto& mark : marks) {
        // The pen is half the mark radius wide, but never under 2 pixels: a radius of 6 gives 3.
        painter.setPen(QPen(WarningColour(mark.kind), std::max(2.0, frame.MarkRadius() / 2)));
        painter.drawEllipse(frame.ToPixel(mark.at), radius, radius);
    }
}

double RingRadius(const PlanFrame& frame) { return frame.MarkRadius() * 2.5; }

MergedPlan DrawMergedPlan(const velkor::MergeResult& merged, int width,
                          const std::shared_ptr<const velkor::OperationControl>& control) {
    MergedPlan plan;
    if (!merged.Map) return plan;
    const auto entities = merged.Map->Entities();
    if (!entities) return plan;
    const auto cancelled = [&control] { return control && control->Cancelled(); };
    // The brushes' windings take most of the time, the picture the rest: one sweep of the bar for both.
    const velkor::OperationControl pass(
        [&control](std::uint8_t percent) {
            // Integer scaling into 0 to 85: 100 gives 85, and 50 gives 42.
            if (control) control->Report(static_cast<std::uint8_t>(percent * 17 / 20));
        },
        control);
    std::vector<PlanShapes> shapes;
    try {
        const MapGeometry geometry = GeometryOf(*entities, &pass);
        // One outline per brush: a picture of a whole level shows no more, and is drawn in a fraction of the time.
        shapes.push_back(PlacedOutlines(geometry, File(), View::top, 0, cancelled));
    } catch (const velkor::Error&) {
        // An error raised because of the cancel ends in an empty plan; any other error goes on to
        // the caller.
        if (cancelled()) return plan;
        throw;
    }
    if (cancelled()) return plan;
    plan.marks = WarningMarksOf(*entities, merged.EntityEntries, merged.Findings, View::top);
    const PlanFrame frame(shapes, width);
    plan.picture = DrawPicture(shapes, frame.Transform(), QSize(frame.Width(), frame.Height()), frame.MarkRadius(),
                               cancelled);
    // A null picture means the drawing was stopped, so the marks are dropped as well.
    if (plan.picture.isNull()) return {};
    DrawWarnings(plan.picture, frame, plan.marks);
    // The last 15 percent covers the picture and the rings.
    if (control) control->Report(100);
    return plan;
}

}  // namespace duvra::plan
