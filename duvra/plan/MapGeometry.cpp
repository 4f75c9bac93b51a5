/*
 * Turns a map's entities into flat plan shapes for the top, front and side views. A single walk
 * gathers each brush face's winding, each patch outline and each brush's distinct corners. It also
 * turns every item-less entity with a readable origin into a mark holding its team under each
 * combination of the conversion switches. GeometryOf additionally builds, per view, the convex
 * hull of each brush's corners. The stored geometry is untransformed. PlacedShapes and
 * PlacedOutlines apply an entry's rotation and flip through Placement, project into a view, and
 * collect bounds, marks and guides. PlacedOutlines reuses the stored hulls when the placement
 * keeps the view plane, moving them by a QTransform; otherwise it rebuilds them from placed
 * corners.
 */
#include "duvra/plan/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "duvra/plan/Extent.h"
#include "velkor/geometry/BrushGeometry.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Brush.h"
#include "velkor/model/BrushDef.h"
#include "velkor/model/Entity.h"
#include "velkor/model/Key.h"
#include "velkor/model/Keys.h"
#include "velkor/model/PatchDef2.h"
#include "velkor/operations/MirrorTools.h"

namespace duvra::plan {

namespace {

// Points of every outline share one flat array. ends holds each outline's end index, so outline i
// runs from ends[i-1] (or 0) to ends[i], and kinds stays parallel to ends.
void AddOutline(MapGeometry& geometry, std::span<const velkor::vec3_t> points, MapGeometry::Kind kind) {
    geometry.points.insert(geometry.points.end(), points.begin(), points.end());
    geometry.ends.push_back(static_cast<std::uint32_t>(geometry.points.size()));
    geometry.kinds.push_back(kind);
}

// The teams of the marked entities after the team conversion with each combination of the switches that can
// change a class name, found by running the library's conversion on copies of their keys.
void ConvertTeams(const std::vector<const velkor::Entity*>& marked, MapGeometry& geometry) {
    // Every slot first gets the entity's own class team. The combination with both switches off is
    // skipped below and keeps that value, while the other three slots are overwritten by the
    // conversion's result.
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const Team team = TeamOf(marked[i]->Classname());
        geometry.marks[i].teams.fill(team);
    }
    // No marks, so no conversion tools are created.
    if (marked.empty()) return;
    auto tools = velkor::CreateMirrorTools();
    for (const bool teamItems : {false, true}) {
        for (const bool honor : {false, true}) {
            if (!teamItems && !honor) continue;
            // The conversion runs on a fresh map holding only copies of the marked entities' keys,
            // so the loaded map is never changed. A new copy is made for each combination.
            auto copy = velkor::CreateMapFile();
            const auto entities = copy->Entities();
            for (const velkor::Entity* entity : marked) {
                const auto added = entities->Add();
                if (const velkor::Keys* keys = entity->KeysIfAny()) {
                    for (const auto& key : *keys) {
                        if (key) added->Keys()->Add(key->Name(), key->Value());
                    }
                }
            }
            velkor::ConversionProperties properties;
            properties.AdjustTeamItems = teamItems;
            properties.HonorDuvraKeyValue = honor;
            tools->CTFConversion(*copy, properties);
            const std::size_t index = MapGeometry::TeamIndex(teamItems, honor);
            // Entities are indexed from 1, and the copy's entities were added in marked's order,
            // so Item(i) is read into marks[i - 1].
            for (std::int32_t i = 1; i <= entities->Count(); ++i)
                geometry.marks[static_cast<std::size_t>(i - 1)].teams[index] =
                    TeamOf(entities->Item(i)->Classname());
        }
    }
}

// Throws invalid_argument naming the transform for an axis outside 0 to 2 or for a non-finite
// angle or origin; the flip passes 0 degrees because it has no angle.
void CheckTransform(const char* what, std::int32_t axis, double degrees, const velkor::vec3_t& origin) {
    if (axis < 0 || axis > 2)
        throw std::invalid_argument(std::string(what) + ": no axis " + std::to_string(axis));
    if (!std::isfinite(degrees) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(origin.z))
        throw std::invalid_argument(std::string(what) + ": not a number");
}

// Axis 0 is x, 1 is y, and any other value is z.
double& Component(velkor::vec3_t& v, int axis) noexcept {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
double Component(const velkor::vec3_t& v, int axis) noexcept {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The world axis a view looks along.
int DepthAxis(View view) {
    // Top looks along z (2), front along y (1), and side along x (0).
    return view == View::top ? 2 : (view == View::front ? 1 : 0);
}

velkor::vec3_t UnitAlong(int axis) {
    velkor::vec3_t v;
    Component(v, axis) = 1;
    return v;
}

}  // namespace

namespace {

// The one walk over a map's entities and brush items: every brush's windings and corners, every patch's outline
// and every point entity's origin, in file order. stop is asked per entity and every 256 brush items.
template <typename Stop>
MapGeometry Walk(const velkor::Entities& entities, std::vector<const velkor::Entity*>& marked, Stop&& stop) {
    // stop is asked before the null check, so every entity slot gets a check point.
    MapGeometry geometry;
    for (const auto& entity : entities) {
        stop(geometry.brushCount);
        if (!entity) continue;
        bool hasItems = false;
        if (const velkor::Brushes* items = entity->BrushesIfAny()) {
            for (const auto& item : *items) {
                if (!item) continue;
                // Set for any non-null item, patches included, so an entity with brushes or
                // patches never becomes a mark, even with an origin key.
                hasItems = true;
                // Patches count too. The counter is raised before the test, so the 256th, 512th
                // and later items each ask stop.
                if (++geometry.brushCount % 256 == 0) stop(geometry.brushCount);
                velkor::geometry::BrushShape brush;
                if (auto* classic = dynamic_cast<velkor::Brush*>(item.get())) {
                    brush = velkor::geometry::BrushWindings(*classic);
                } else if (auto* def = dynamic_cast<velkor::BrushDef*>(item.get())) {
                    brush = velkor::geometry::BrushWindings(*def);
                } else if (auto* patch = dynamic_cast<velkor::PatchDef2*>(item.get())) {
                    // A patch adds only its outline and skips the corner collection below, so
                    // patches have no hulls.
                    AddOutline(geometry, velkor::geometry::PatchOutline(*patch).outline,
                               MapGeometry::Kind::patch);
                    continue;
                }
                // The duplicate search starts here, so it scans only this brush's corners; an
                // equal point in another brush is kept separately.
                const std::size_t firstCorner = geometry.corners.size();
                for (std::size_t i = 0; i < brush.FaceCount(); ++i) {
                    // Fewer than three points never enclose an area, whatever the view.
                    if (brush.Face(i).size() < 3) continue;
                    AddOutline(geometry, brush.Face(i), MapGeometry::Kind::brushFace);
                    // Each corner once: the faces meeting there repeat it.
                    for (const velkor::vec3_t& p : brush.Face(i)) {
                        // A linear search per point: quadratic, but only in one brush's corner
                        // count.
                        if (std::find(geometry.corners.begin() + static_cast<std::ptrdiff_t>(firstCorner),
                                      geometry.corners.end(), p) == geometry.corners.end())
                            geometry.corners.push_back(p);
                    }
                }
                // A brush with no face of three or more points adds no entry, so every run in
                // cornerEnds has at least one corner.
                if (geometry.corners.size() > firstCorner)
                    geometry.cornerEnds.push_back(static_cast<std::uint32_t>(geometry.corners.size()));
            }
        }
        if (hasItems) continue;
        velkor::vec3_t origin;
        const auto key = entity->FindKey("origin");
        if (!key || !velkor::geometry::ReadOrigin(key->Value(), origin)) continue;
        // marks and marked grow together, so marks[i] belongs to marked[i], which ConvertTeams
        // relies on. Teams stay empty here until ConvertTeams or ShapesOf fills them.
        geometry.marks.push_back({origin, {}});
        marked.push_back(entity.get());
    }
    return geometry;
}

// The hull of each brush's corners seen in a view, placed by place.
template <typename Place>
void AddHulls(const MapGeometry& geometry, View view, Place&& place, std::vector<QPointF>& points,
              std::vector<std::uint32_t>& ends) {
    std::vector<QPointF> hull;
    std::uint32_t begin = 0;
    for (const std::uint32_t end : geometry.cornerEnds) {
        hull.clear();
        // place is applied before projection, so a turned map's hull is built from turned corners.
        for (std::uint32_t k = begin; k < end; ++k) hull.push_back(Project(place(geometry.corners[k]), view));
        begin = end;
        ConvexHull(hull);
        // A brush seen edge-on covers nothing.
        if (hull.size() < 3) continue;
        points.insert(points.end(), hull.begin(), hull.end());
        ends.push_back(static_cast<std::uint32_t>(points.size()));
    }
}

}  // namespace

void ConvexHull(std::vector<QPointF>& points) {
    // Fewer than three points are left as they are.
    if (points.size() < 3) return;
    std::sort(points.begin(), points.end(),
              [](QPointF a, QPointF b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    const auto cross = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    // Andrew's monotone chain: the lower chain left to right, then the upper one back.
    std::vector<QPointF> hull(2 * points.size());
    std::size_t k = 0;
    for (const QPointF p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 1e-9) --k;
        hull[k++] = p;
    }
    // The loop starts at the second-to-last point. lower keeps the finished lower chain from being
    // popped while the upper one is built.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 1e-9) --k;
        hull[k++] = points[i];
    }
    // The upper chain ends on the first point again. Example: a unit square's four corners give
    // (0,0),(1,0),(1,1),(0,1),(0,0), and k-1 keeps four.
    hull.resize(k - 1);
    points = std::move(hull);
}

MapGeometry GeometryOf(const velkor::Entities& entities, const velkor::OperationControl* control) {
    std::vector<const velkor::Entity*> marked;
    std::int64_t total = 0;
    // The counting pass runs only when progress can be reported, giving the brush items the
    // percentage is taken from.
    if (control) {
        for (const auto& entity : entities)
            if (const velkor::Brushes* items = entity ? entity->BrushesIfAny() : nullptr) total += items->Count();
    }
    // -1 makes the first check point report, even at 0 percent.
    int reported = -1;
    // A check point per entity and per 256 brush items: a level of a million faces stops within milliseconds.
    MapGeometry geometry = Walk(entities, marked, [&](std::int64_t done) {
        if (!control) return;
        control->Check();
        // Example: 300 of 1200 items gives 25. total is at least 1, so a brushless map does not
        // divide by zero, and the result is capped at 100.
        const auto percent =
            static_cast<int>(std::min<std::int64_t>(100, done * 100 / std::max<std::int64_t>(total, 1)));
        if (percent != reported) control->Report(static_cast<std::uint8_t>(reported = percent));
    });
    const auto identity = [](const velkor::vec3_t& p) { return p; };
    // Hulls for all three views with no placement, for PlacedOutlines to reuse.
    for (const View view : {View::top, View::front, View::side}) {
        if (control) control->Check();
        auto& outlines = geometry.outlines[static_cast<std::size_t>(view)];
        AddHulls(geometry, view, identity, outlines.points, outlines.ends);
    }
    // After the walk, because the walk is what fills marked.
    ConvertTeams(marked, geometry);
    if (control) control->Report(100);
    return geometry;
}

// Takes no control: a stop throws out of the walk's callback and is caught here. No hulls are
// built and no conversion runs, so each team slot holds the class's own team. Shapes are placed
// with a default-constructed File.
PlanShapes ShapesOf(const velkor::Entities& entities, View view, int layer, const std::function<bool()>& stopped) {
    // A stop ends the walk by an exception of its own; a stopped caller gets no shapes.
    struct Stopped {};
    std::vector<const velkor::Entity*> marked;
    MapGeometry geometry;
    try {
        geometry = Walk(entities, marked, [&stopped](std::int64_t) {
            if (stopped && stopped()) throw Stopped{};
        });
    } catch (const Stopped&) {
        return {};
    }
    for (std::size_t i = 0; i < marked.size(); ++i) geometry.marks[i].teams.fill(TeamOf(marked[i]->Classname()));
    return PlacedShapes(geometry, File(), view, layer);
}

Placement::Placement(const File& entry) {
    // Only the transforms the entry enables are built. CheckTransform runs first, so a bad axis or
    // number throws before PointTransform sees it.
    if (entry.RotateMap()) {
        CheckTransform("rotation", entry.RotateAxis(), entry.RotateDegrees(), entry.RotateOrigin());
        rotate_ = velkor::PointTransform::Rotation(entry.RotateAxis(), entry.RotateDegrees(), entry.RotateOrigin());
    }
    if (entry.FlipMap()) {
        CheckTransform("flip", entry.FlipAxis(), 0, entry.FlipOrigin());
        flip_ = velkor::PointTransform::Mirror(entry.FlipAxis(), entry.FlipOrigin());
    }
}

// Builds a 2D affine map from where the placement sends the origin and each unit axis; each column
// is an axis's image minus the origin's image.
std::optional<QTransform> Placement::InView(View view) const {
    const int depth = DepthAxis(view);
    const velkor::vec3_t at = (*this)(velkor::vec3_t{});
    velkor::vec3_t columns[3];
    for (int axis = 0; axis < 3; ++axis) {
        const velkor::vec3_t moved = (*this)(UnitAlong(axis));
        columns[axis] = {moved.x - at.x, moved.y - at.y, moved.z - at.z};
    }
    // The depth axis stays the depth axis, and the plane stays the plane.
    constexpr double kTolerance = 1e-9;
    for (int axis = 0; axis < 3; ++axis) {
        const velkor::vec3_t& column = columns[axis];
        for (int component = 0; component < 3; ++component) {
            // An in-plane column must have no depth component, and the depth column no in-plane
            // one. Example: in the top view a 90-degree turn about z passes, while any turn about
            // x fails and gives nullopt.
            if ((axis == depth) != (component == depth) && std::fabs(Component(column, component)) > kTolerance)
                return std::nullopt;
        }
    }
    // The two in-plane axes: x and y for top, x and z for front, y and z for side.
    const int a = view == View::side ? 1 : 0, b = view == View::top ? 1 : 2;
    const QPointF alongA = Project(columns[a], view), alongB = Project(columns[b], view), moved = Project(at, view);
    return QTransform(alongA.x(), alongA.y(), alongB.x(), alongB.y(), moved.x(), moved.y());
}

namespace {

// The marks, placed, and the guides of the entry's transforms; the bounds of the outlines in extent and the marks.
void AddMarksAndGuides(const MapGeometry& geometry, const File& entry, const Placement& place, View view,
                       Extent& extent, PlanShapes& shapes) {
    // The entry's two switches choose which of each mark's four teams is shown.
    const std::size_t team = MapGeometry::TeamIndex(entry.AdjustTeamItems(), entry.HonorDuvraKeyValue());
    shapes.marks.reserve(geometry.marks.size());
    for (const auto& mark : geometry.marks) {
        const QPointF at = Project(place(mark.at), view);
        extent.Add(at);
        shapes.marks.push_back({at, mark.teams[team]});
    }
    // Bounds are set only when an outline or mark was added.
    if (!extent.empty) shapes.bounds = extent.Rect();

    // Guides in world coordinates: the rotation's axis and the mirror's plane stay where they are.
    const int depth = DepthAxis(view);
    if (entry.RotateMap()) {
        PlanShapes::Guide guide{PlanShapes::Guide::Kind::rotation, Project(entry.RotateOrigin(), view),
                                std::nullopt};
        // A rotation axis pointing at the viewer gets no direction and is drawn as a point.
        if (entry.RotateAxis() != depth) guide.direction = Project(UnitAlong(entry.RotateAxis()), view);
        shapes.guides.push_back(guide);
    }
    // A mirror plane that faces the viewer covers the whole view: nothing to draw.
    if (entry.FlipMap() && entry.FlipAxis() != depth) {
        // The in-plane axis that is neither the depth nor the flip axis. Example: top view (depth
        // 2) with flip axis 0 gives 1, so the plane x = origin shows as a line along y.
        const int along = 3 - depth - entry.FlipAxis();
        shapes.guides.push_back({PlanShapes::Guide::Kind::flip, Project(entry.FlipOrigin(), view),
                                 Project(UnitAlong(along), view)});
    }
}

}  // namespace

// Uses the brush face windings themselves. A face that encloses no area once placed and projected
// (edge-on) is dropped and adds nothing to the bounds; patches are always kept.
PlanShapes PlacedShapes(const MapGeometry& geometry, const File& entry, View view, int layer) {
    const Placement place(entry);
    PlanShapes shapes;
    shapes.layer = layer;
    Extent extent;
    std::uint32_t begin = 0;
    for (std::size_t i = 0; i < geometry.ends.size(); ++i) {
        const std::uint32_t end = geometry.ends[i];
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(end - begin));
        for (std::uint32_t k = begin; k < end; ++k) polygon << Project(place(geometry.points[k]), view);
        begin = end;
        if (geometry.kinds[i] == MapGeometry::Kind::brushFace && !EnclosesArea(polygon)) continue;
        for (const QPointF& p : polygon) extent.Add(p);
        (geometry.kinds[i] == MapGeometry::Kind::patch ? shapes.patches : shapes.brushFaces)
            .push_back(std::move(polygon));
    }
    AddMarksAndGuides(geometry, entry, place, view, extent, shapes);
    return shapes;
}

PlanShapes PlacedOutlines(const MapGeometry& geometry, const File& entry, View view, int layer,
                          const std::function<bool()>& stopped) {
    const Placement place(entry);
    PlanShapes shapes;
    shapes.layer = layer;
    Extent extent;
    // The bounds grow by every point, moved or not.
    const auto add = [&extent](std::vector<QPolygonF>& to, const QPointF* from, const QPointF* to_end,
                               const QTransform* move) {
        QPolygonF polygon;
        polygon.reserve(to_end - from);
        for (const QPointF* p = from; p != to_end; ++p) {
            const QPointF at = move ? move->map(*p) : *p;
            extent.Add(at);
            polygon << at;
        }
        to.push_back(std::move(polygon));
    };
    std::size_t untilAsked = 0;
    // untilAsked starts at 0, so stopped is asked on the first call and then on every 4097th.
    const auto stop = [&stopped, &untilAsked] {
        if (!stopped || untilAsked-- > 0) return false;
        untilAsked = 4096;
        return stopped();
    };

    // The hulls worked out at the load, moved in the plane; a turn across the view works them out again.
    const auto inView = place.Identity() ? std::optional<QTransform>(QTransform()) : place.InView(view);
    const MapGeometry::Outlines* outlines = &geometry.outlines[static_cast<std::size_t>(view)];
    MapGeometry::Outlines turned;
    if (!inView) {
        // The turn tilts the view plane, so hulls are rebuilt from the placed corners.
        AddHulls(geometry, view, place, turned.points, turned.ends);
        outlines = &turned;
    }
    // No transform when it would be the identity, so points are copied without mapping.
    const QTransform* move = inView && !inView->isIdentity() ? &*inView : nullptr;
    shapes.brushFaces.reserve(outlines->ends.size());
    std::uint32_t begin = 0;
    for (const std::uint32_t end : outlines->ends) {
        // A stop returns what has been gathered so far, without marks, guides or bounds.
        if (stop()) return shapes;
        add(shapes.brushFaces, outlines->points.data() + begin, outlines->points.data() + end, move);
        begin = end;
    }
    std::vector<QPointF> patch;
    begin = 0;
    for (std::size_t i = 0; i < geometry.ends.size(); ++i) {
        const std::uint32_t end = geometry.ends[i];
        // Only patch outlines come from the stored outlines; brush faces are covered by the hulls
        // above.
        if (geometry.kinds[i] == MapGeometry::Kind::patch) {
            if (stop()) return shapes;
            patch.clear();
            for (std::uint32_t k = begin; k < end; ++k) patch.push_back(Project(place(geometry.points[k]), view));
            add(shapes.patches, patch.data(), patch.data() + patch.size(), nullptr);
        }
        // begin advances past every outline, the skipped brush faces included.
        begin = end;
    }
    AddMarksAndGuides(geometry, entry, place, view, extent, shapes);
    return shapes;
}

}  // namespace duvra::plan
