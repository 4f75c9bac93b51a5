// The solid shapes of brush items: each face's polygon, clipped by the other faces of its brush the way the map
// compiler builds its windings, and the bounds of brushes, patches, entities and whole maps.
//
// A face's plane comes from its first three points (normal of (p0 - p1) x (p2 - p1), pointing out of the
// brush), whatever its texture form, so classic, Valve 220 and brush-primitive brushes of the same points give
// the same polygons. Nothing here runs while a map loads: a Brush's stored mins and maxs are filled only when
// its geometry is computed by BrushWindings.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "velkor/Export.h"
#include "velkor/model/Brush.h"
#include "velkor/model/BrushDef.h"
#include "velkor/model/Entities.h"
#include "velkor/model/PatchDef2.h"
#include "velkor/model/Records.h"

namespace velkor::geometry {

// A point on a face plane within this distance counts as on it, as the compiler's clipping treats it.
inline constexpr double kPlaneEpsilon = 0.1;

// An axis-aligned box; a default one is empty and takes the first point added as its whole extent.
struct VELKOR_API Bounds {
    vec3_t mins{};
    vec3_t maxs{};
    bool empty = true;

    void Add(const vec3_t& point) noexcept;
    void Add(const Bounds& other) noexcept;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// A convex polygon; seen from the side its face's normal points to, its points run clockwise, so that the
// plane of any three consecutive points is the face's own.
using Polygon = std::vector<vec3_t>;

struct BrushShape {
    // Every face's polygon, face after face: face i's points are points[ends[i - 1]] up to points[ends[i]]
    // (from 0 for the first). One array for all, as a plan computes these for every brush of a level.
    std::vector<vec3_t> points;
    std::vector<std::uint32_t> ends;
    // The bounds of all polygons; empty when there is none.
    Bounds bounds;

    std::size_t FaceCount() const noexcept { return ends.size(); }
    // The polygon of face i, in face order; empty for a face whose plane adds nothing to the solid (a duplicate,
    // or a plane wholly outside the others), and for every face of a brush that encloses no volume.
    std::span<const vec3_t> Face(std::size_t i) const noexcept {
        const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
        return {points.data() + begin, ends[i] - begin};
    }
};

// The polygons of a set of brush faces.
VELKOR_API BrushShape FaceWindings(const std::vector<face_t>& faces);
// The polygons of a classic or Valve 220 brush; also stores its bounds as the brush's mins and maxs (both
// zero for a brush without volume).
VELKOR_API BrushShape BrushWindings(Brush& brush);
VELKOR_API BrushShape BrushWindings(const BrushDef& brush);

struct PatchShape {
    // The border of the control grid: first row, last column, last row and first column, each corner once.
    Polygon outline;
    // The bounds of every control point.
    Bounds bounds;
};
VELKOR_API PatchShape PatchOutline(const PatchDef2& patch);

// The bounds of any brush item (a brush's polygons, a patch's control points); empty for none. Fills a Brush's
// mins and maxs as BrushWindings does.
VELKOR_API Bounds ItemBounds(BrushItem& item);

struct EntityBounds {
    std::int32_t position = 0;  // in the map's entities
    Bounds bounds;
};

struct MapBounds {
    // All brush items of the worldspawn entity.
    Bounds world;
    // Every other entity that has a place: a point entity's "origin", a brush entity's items; in map order.
    std::vector<EntityBounds> entities;
    // The world and every entity together; empty for a map with neither brushes nor origins.
    Bounds all;
};
VELKOR_API MapBounds BoundsOfMap(const Entities& entities);

// An "origin" value: three numbers separated by blanks. False, with origin untouched, for anything else.
VELKOR_API bool ReadOrigin(std::string_view text, vec3_t& origin);

}  // namespace velkor::geometry
