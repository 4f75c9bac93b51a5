// A loaded map's plan in three dimensions, computed once per load, and its placement by a project entry's
// options: the cached points turned, mirrored and team-converted as the conversion would do it to the map,
// then projected for a view. Placing is cheap, so a window can redraw while the user types an angle.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "duvra/project/File.h"
#include "duvra/plan/PlanDrawing.h"
#include "velkor/control/OperationControl.h"
#include "velkor/model/Entities.h"
#include "velkor/model/Records.h"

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

    static constexpr std::size_t TeamIndex(bool adjustTeamItems, bool honorDuvraKeyValue) noexcept {
        return (adjustTeamItems ? 1U : 0U) | (honorDuvraKeyValue ? 2U : 0U);
    }
};

// The windings of every brush, the outlines of every patch and the place and team of every point entity, in
// the order ShapesOf visits them. Fills the brushes' stored bounds, as ShapesOf does. control, when given,
// is told the progress and stops the pass (the library's error 1003) at its next check point once cancelled.
MapGeometry GeometryOf(const velkor::Entities& entities, const velkor::OperationControl* control = nullptr);

// Where an entry's rotation and flip take a point: the rotation first, then the mirror, with the library's
// conventions (axis 0 x, 1 y, 2 z; positive degrees turn clockwise seen from the axis' positive end).
class Placement {
public:
    Placement() = default;
    // Raises std::invalid_argument for an axis other than 0, 1 or 2 or a non-finite angle or origin of a
    // transform that is on.
    explicit Placement(const File& entry);
    velkor::vec3_t operator()(velkor::vec3_t p) const noexcept;
    bool Identity() const noexcept { return !rotate_ && !flip_; }

private:
    bool rotate_ = false, flip_ = false;
    int rotateAxis_ = 2, flipAxis_ = 0;
    double cos_ = 1, sin_ = 0;
    velkor::vec3_t rotateOrigin_, flipOrigin_;
};

// The entry's map as its options leave it, in a view: the same shapes ShapesOf gives of the transformed map,
// with the rotation origin and the flip plane as guides when those transforms are on.
PlanShapes PlacedShapes(const MapGeometry& geometry, const File& entry, View view, int layer);

}  // namespace duvra::plan
