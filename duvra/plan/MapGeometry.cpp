#include "duvra/plan/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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

void AddOutline(MapGeometry& geometry, std::span<const velkor::vec3_t> points, MapGeometry::Kind kind) {
    geometry.points.insert(geometry.points.end(), points.begin(), points.end());
    geometry.ends.push_back(static_cast<std::uint32_t>(geometry.points.size()));
    geometry.kinds.push_back(kind);
}

// The teams of the marked entities after the team conversion with each combination of the switches that can
// change a class name, found by running the library's conversion on copies of their keys.
void ConvertTeams(const std::vector<const velkor::Entity*>& marked, MapGeometry& geometry) {
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const Team team = TeamOf(marked[i]->Classname());
        geometry.marks[i].teams.fill(team);
    }
    if (marked.empty()) return;
    auto tools = velkor::CreateMirrorTools();
    for (const bool teamItems : {false, true}) {
        for (const bool honor : {false, true}) {
            if (!teamItems && !honor) continue;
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
            for (std::int32_t i = 1; i <= entities->Count(); ++i)
                geometry.marks[static_cast<std::size_t>(i - 1)].teams[index] =
                    TeamOf(entities->Item(i)->Classname());
        }
    }
}

void CheckTransform(const char* what, std::int32_t axis, double degrees, const velkor::vec3_t& origin) {
    if (axis < 0 || axis > 2)
        throw std::invalid_argument(std::string(what) + ": no axis " + std::to_string(axis));
    if (!std::isfinite(degrees) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !std::isfinite(origin.z))
        throw std::invalid_argument(std::string(what) + ": not a number");
}

double& Component(velkor::vec3_t& v, int axis) noexcept {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
double Component(const velkor::vec3_t& v, int axis) noexcept {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The world axis a view looks along.
int DepthAxis(View view) {
    return view == View::top ? 2 : (view == View::front ? 1 : 0);
}

velkor::vec3_t UnitAlong(int axis) {
    velkor::vec3_t v;
    Component(v, axis) = 1;
    return v;
}

}  // namespace

MapGeometry GeometryOf(const velkor::Entities& entities, const velkor::OperationControl* control) {
    MapGeometry geometry;
    std::vector<const velkor::Entity*> marked;
    std::int64_t total = 0;
    if (control) {
        for (const auto& entity : entities)
            if (const velkor::Brushes* items = entity ? entity->BrushesIfAny() : nullptr) total += items->Count();
    }
    int reported = -1;
    for (const auto& entity : entities) {
        // A check point per entity and per 256 brush items: a level of a million faces stops within
        // milliseconds.
        if (control) control->Check();
        if (!entity) continue;
        bool hasItems = false;
        if (const velkor::Brushes* items = entity->BrushesIfAny()) {
            for (const auto& item : *items) {
                if (!item) continue;
                hasItems = true;
                ++geometry.brushCount;
                if (control && geometry.brushCount % 256 == 0) {
                    control->Check();
                    const auto percent = static_cast<int>(
                        std::min<std::int64_t>(100, geometry.brushCount * 100 / std::max<std::int64_t>(total, 1)));
                    if (percent != reported) control->Report(static_cast<std::uint8_t>(reported = percent));
                }
                velkor::geometry::BrushShape brush;
                if (auto* classic = dynamic_cast<velkor::Brush*>(item.get())) {
                    brush = velkor::geometry::BrushWindings(*classic);
                } else if (auto* def = dynamic_cast<velkor::BrushDef*>(item.get())) {
                    brush = velkor::geometry::BrushWindings(*def);
                } else if (auto* patch = dynamic_cast<velkor::PatchDef2*>(item.get())) {
                    AddOutline(geometry, velkor::geometry::PatchOutline(*patch).outline,
                               MapGeometry::Kind::patch);
                    continue;
                }
                for (std::size_t i = 0; i < brush.FaceCount(); ++i) {
                    // Fewer than three points never enclose an area, whatever the view.
                    if (brush.Face(i).size() >= 3)
                        AddOutline(geometry, brush.Face(i), MapGeometry::Kind::brushFace);
                }
            }
        }
        if (hasItems) continue;
        velkor::vec3_t origin;
        const auto key = entity->FindKey("origin");
        if (!key || !velkor::geometry::ReadOrigin(key->Value(), origin)) continue;
        geometry.marks.push_back({origin, {}});
        marked.push_back(entity.get());
    }
    ConvertTeams(marked, geometry);
    if (control) control->Report(100);
    return geometry;
}

Placement::Placement(const File& entry) : rotate_(entry.RotateMap()), flip_(entry.FlipMap()) {
    if (rotate_) {
        CheckTransform("rotation", entry.RotateAxis(), entry.RotateDegrees(), entry.RotateOrigin());
        rotateAxis_ = entry.RotateAxis();
        rotateOrigin_ = entry.RotateOrigin();
        // As the library turns: right-handed by -degrees, with a half turn exact.
        const double theta = -entry.RotateDegrees();
        if (theta == -180) {
            cos_ = -1;
            sin_ = 0;
        } else {
            cos_ = std::cos(theta * std::numbers::pi / 180);
            sin_ = std::sin(theta * std::numbers::pi / 180);
        }
        if (entry.RotateDegrees() == 0) rotate_ = false;
    }
    if (flip_) {
        CheckTransform("flip", entry.FlipAxis(), 0, entry.FlipOrigin());
        flipAxis_ = entry.FlipAxis();
        flipOrigin_ = entry.FlipOrigin();
    }
}

velkor::vec3_t Placement::operator()(velkor::vec3_t p) const noexcept {
    if (rotate_) {
        // The two coordinates across the axis, in right-handed order.
        const int a = (rotateAxis_ + 1) % 3, b = (rotateAxis_ + 2) % 3;
        const double da = Component(p, a) - Component(rotateOrigin_, a);
        const double db = Component(p, b) - Component(rotateOrigin_, b);
        Component(p, a) = cos_ * da - sin_ * db + Component(rotateOrigin_, a);
        Component(p, b) = sin_ * da + cos_ * db + Component(rotateOrigin_, b);
    }
    if (flip_) {
        double& c = Component(p, flipAxis_);
        c = -(c - Component(flipOrigin_, flipAxis_)) + Component(flipOrigin_, flipAxis_);
    }
    return p;
}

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
    const std::size_t team = MapGeometry::TeamIndex(entry.AdjustTeamItems(), entry.HonorDuvraKeyValue());
    for (const auto& mark : geometry.marks) {
        const QPointF at = Project(place(mark.at), view);
        extent.Add(at);
        shapes.marks.push_back({at, mark.teams[team]});
    }
    if (!extent.empty) shapes.bounds = extent.Rect();

    // Guides in world coordinates: the rotation's axis and the mirror's plane stay where they are.
    const int depth = DepthAxis(view);
    if (entry.RotateMap()) {
        PlanShapes::Guide guide{PlanShapes::Guide::Kind::rotation, Project(entry.RotateOrigin(), view),
                                std::nullopt};
        if (entry.RotateAxis() != depth) guide.direction = Project(UnitAlong(entry.RotateAxis()), view);
        shapes.guides.push_back(guide);
    }
    // A mirror plane that faces the viewer covers the whole view: nothing to draw.
    if (entry.FlipMap() && entry.FlipAxis() != depth) {
        const int along = 3 - depth - entry.FlipAxis();
        shapes.guides.push_back({PlanShapes::Guide::Kind::flip, Project(entry.FlipOrigin(), view),
                                 Project(UnitAlong(along), view)});
    }
    return shapes;
}

}  // namespace duvra::plan
