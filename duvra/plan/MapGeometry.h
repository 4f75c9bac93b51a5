// A loaded map's plan in three dimensions, computed once per load, and its placement by a project entry's
// options: the cached points turned, mirrored and team-converted as the conversion would do it to the map,
// then projected for a view. Placing is cheap, so a window can redraw while the user types an angle.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <vector>

#include "duvra/project/File.h"
#include "duvra/plan/PlanDrawing.h"
#include "velkor/control/OperationControl.h"
#include "velkor/model/Entities.h"
#include "velkor/model/Records.h"
#include "velkor/transforms/PointTransform.h"

namespace duvra::plan {

struct MapGeometry {
    enum class Kind : std::uint8_t { brushFace, patch };
    // Face windings and patch outlines, one after another: outline i's points run from ends[i - 1] (0 for
    // the first) up to ends[i]. Brush faces without a winding are left out.
    std::vector<velkor::vec3_t> points;
    std::vector<std::uint32_t> ends;
    std::vector<Kind> kinds;
    struct Mark {
        velkor::vec3_t at;
        // The team as the team conversion leaves the entity, by TeamIndex of the switches that can change
        // its class name.
        std::array<Team, 4> teams{};
    };
    std::vector<Mark> marks;
    std::int64_t brushCount = 0;  // brushes and patches

    // Every brush's corners (its faces' points), brush after brush, as points and ends above. A brush is
    // convex: in any view it covers the hull of its corners, one outline where its faces give several.
    std::vector<velkor::vec3_t> corners;
    std::vector<std::uint32_t> cornerEnds;
    // Those hulls in each view (by View), worked out once per load: a placement that keeps the view's depth
    // axis only moves them in the plane.
    struct Outlines {
        std::vector<QPointF> points;
        std::vector<std::uint32_t> ends;
    };
    std::array<Outlines, 3> outlines;

    static constexpr std::size_t TeamIndex(bool adjustTeamItems, bool honorDuvraKeyValue) noexcept {
        return (adjustTeamItems ? 1U : 0U) | (honorDuvraKeyValue ? 2U : 0U);
    }
};

// The windings of every brush, the outlines of every patch and the place and team of every point entity, in
// the order ShapesOf visits them. Fills the brushes' stored bounds, as ShapesOf does. control, when given,
// is told the progress and stops the pass (the library's error 1003) at its next check point once cancelled.
MapGeometry GeometryOf(const velkor::Entities& entities, const velkor::OperationControl* control = nullptr);

// The convex hull of points, counter-clockwise in the view's plane (x right, y up), in place; fewer than three
// points are left as they are.
void ConvexHull(std::vector<QPointF>& points);

// Where an entry's rotation and flip take a point: the rotation first, then the mirror, as the conversion
// does, with the library's own point transforms.
class Placement {
public:
    Placement() = default;
    // Raises std::invalid_argument for an axis other than 0, 1 or 2 or a non-finite angle or origin of a
    // transform that is on.
    explicit Placement(const File& entry);
    velkor::vec3_t operator()(velkor::vec3_t p) const noexcept { return flip_(rotate_(p)); }
    bool Identity() const noexcept { return rotate_.Identity() && flip_.Identity(); }
    // The placement as a map of the view's plane, when it keeps the view's depth axis (a turn about it, any
    // mirror): then the projection of a placed point is that map of the point's projection.
    std::optional<QTransform> InView(View view) const;

private:
    velkor::PointTransform rotate_, flip_;
};

// The entry's map as its options leave it, in a view: the same shapes ShapesOf gives of the transformed map,
// with the rotation origin and the flip plane as guides when those transforms are on.
PlanShapes PlacedShapes(const MapGeometry& geometry, const File& entry, View view, int layer);

// As PlacedShapes, with one convex outline per brush in brushFaces (its hull in the view) instead of its faces:
// what a picture of a whole level can show, for a fraction of the work. stopped, when given, is asked now and
// then; once it answers true the shapes so far are returned.
PlanShapes PlacedOutlines(const MapGeometry& geometry, const File& entry, View view, int layer,
                          const std::function<bool()>& stopped = {});

}  // namespace duvra::plan
