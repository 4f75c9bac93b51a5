#include "velkor/geometry/BrushGeometry.h"

#include "velkor/model/KeyedCollection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <string_view>

namespace velkor::geometry {

namespace {

// Beyond any map's coordinates, so that the first polygon of a plane covers the whole brush.
constexpr double kHalfExtent = 1 << 18;
constexpr double kWorldLimit = kHalfExtent / 2;

struct Plane {
    vec3_t normal;
    double dist = 0;
    bool valid = false;
};

double Dot(const vec3_t& a, const vec3_t& b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3_t Cross(const vec3_t& a, const vec3_t& b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
vec3_t Add(const vec3_t& a, const vec3_t& b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3_t Sub(const vec3_t& a, const vec3_t& b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3_t Scale(const vec3_t& v, double s) noexcept { return {v.x * s, v.y * s, v.z * s}; }

Plane PlaneOf(const face_t& face) noexcept {
    Plane plane;
    if (face.planepts.size() < 3) return plane;
    const vec3_t& p0 = face.planepts[0];
    const vec3_t& p1 = face.planepts[1];
    const vec3_t& p2 = face.planepts[2];
    vec3_t n = Cross(Sub(p0, p1), Sub(p2, p1));
    const double length = std::sqrt(Dot(n, n));
    if (!(length > 0) || !std::isfinite(length)) return plane;
    plane.normal = Scale(n, 1 / length);
    // Axial planes are kept exact: their clipped corners then land on whole coordinates.
    for (double* c : {&plane.normal.x, &plane.normal.y, &plane.normal.z}) {
        if (std::fabs(*c - 1) < 1e-12) *c = 1;
        else if (std::fabs(*c + 1) < 1e-12) *c = -1;
        else if (std::fabs(*c) < 1e-12) *c = 0;
    }
    plane.dist = Dot(p1, plane.normal);
    plane.valid = true;
    return plane;
}

bool SamePlane(const Plane& a, const Plane& b) noexcept {
    return std::fabs(a.normal.x - b.normal.x) < 1e-6 && std::fabs(a.normal.y - b.normal.y) < 1e-6 &&
           std::fabs(a.normal.z - b.normal.z) < 1e-6 && std::fabs(a.dist - b.dist) < kPlaneEpsilon;
}

// A square on the plane, larger than any map, wound as the faces' polygons are; returns its point count.
std::size_t BaseWinding(const Plane& plane, vec3_t* polygon) noexcept {
    const vec3_t& n = plane.normal;
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    vec3_t up = (az >= ax && az >= ay) ? vec3_t{1, 0, 0} : vec3_t{0, 0, 1};
    up = Sub(up, Scale(n, Dot(up, n)));
    up = Scale(up, 1 / std::sqrt(Dot(up, up)));
    const vec3_t right = Cross(up, n);
    const vec3_t centre = Scale(n, plane.dist);
    const vec3_t u = Scale(up, kHalfExtent);
    const vec3_t r = Scale(right, kHalfExtent);
    polygon[0] = Add(Sub(centre, r), u);
    polygon[1] = Add(Add(centre, r), u);
    polygon[2] = Sub(Add(centre, r), u);
    polygon[3] = Sub(Sub(centre, r), u);
    return 4;
}

// Writes to out the part of the polygon behind the plane (points on it stay) and returns its point count: 0
// when nothing is behind. out holds at least one point more than the polygon, dists as many as the polygon.
std::size_t ClipBehind(const vec3_t* polygon, std::size_t count, const Plane& plane, vec3_t* out,
                       double* dists) noexcept {
    bool anyFront = false, anyBack = false;
    for (std::size_t i = 0; i < count; ++i) {
        const double d = Dot(polygon[i], plane.normal) - plane.dist;
        dists[i] = d;
        if (d > kPlaneEpsilon) anyFront = true;
        else if (d < -kPlaneEpsilon) anyBack = true;
    }
    // Wholly in front, or lying in the plane itself: nothing of it is inside.
    if (!anyBack) return 0;
    if (!anyFront) {
        std::copy(polygon, polygon + count, out);
        return count;
    }
    // -1 behind, 0 on, 1 in front.
    const auto side = [&](std::size_t i) { return dists[i] > kPlaneEpsilon ? 1 : dists[i] < -kPlaneEpsilon ? -1 : 0; };
    std::size_t made = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const vec3_t& p1 = polygon[i];
        const int s1 = side(i);
        if (s1 != 1) out[made++] = p1;
        const std::size_t next = i + 1 == count ? 0 : i + 1;
        const int s2 = side(next);
        if (s1 == 0 || s2 == 0 || s1 == s2) continue;
        const vec3_t& p2 = polygon[next];
        const double t = dists[i] / (dists[i] - dists[next]);
        const auto between = [&](double a, double b, double normal) {
            if (normal == 1) return plane.dist;
            if (normal == -1) return -plane.dist;
            return a + t * (b - a);
        };
        out[made++] = {between(p1.x, p2.x, plane.normal.x), between(p1.y, p2.y, plane.normal.y),
                       between(p1.z, p2.z, plane.normal.z)};
    }
    return made;
}

// A plane that only grazes the solid at an edge or corner leaves points on top of each other; returns the
// count left.
std::size_t DropRepeatedPoints(vec3_t* polygon, std::size_t count) noexcept {
    const auto near = [](const vec3_t& a, const vec3_t& b) {
        return std::fabs(a.x - b.x) < kPlaneEpsilon && std::fabs(a.y - b.y) < kPlaneEpsilon &&
               std::fabs(a.z - b.z) < kPlaneEpsilon;
    };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (kept == 0 || !near(polygon[kept - 1], polygon[i])) polygon[kept++] = polygon[i];
    }
    while (kept > 1 && near(polygon[0], polygon[kept - 1])) --kept;
    return kept;
}

// Room for the brushes of real maps on the stack, the heap for the rare larger one. The stack room is left
// uninitialized (T is a plain aggregate, made by its first assignment): clearing it would cost more than the
// clipping of a small brush.
template <class T, std::size_t N>
class Scratch {
public:
    explicit Scratch(std::size_t size) {
        if (size > N) heap_.resize(size);
    }
    T* data() noexcept { return heap_.empty() ? std::launder(reinterpret_cast<T*>(fixed_)) : heap_.data(); }

private:
    alignas(T) unsigned char fixed_[N * sizeof(T)];
    std::vector<T> heap_;
};

// The bounds of a brush whose faces all lie on axial planes, one for each of the six directions (faces on
// the same plane repeated, and faces of no plane, aside): the box between them, as the clipping gives it,
// without clipping. Clipping an axial polygon by axial planes yields exactly the planes' distances, so the
// figures are the same to the bit; a box whose corners touch zero (whose sign the clipping's arithmetic may
// flip), a thin one or one beyond the world's reach is left to the clipping. False when the faces make no such box.
bool AxialBox(const std::vector<face_t>& faces, Bounds& bounds) noexcept {
    double lows[3], highs[3];
    bool haveLow[3] = {}, haveHigh[3] = {};
    for (const face_t& face : faces) {
        const Plane plane = PlaneOf(face);
        if (!plane.valid) continue;
        const double n[3] = {plane.normal.x, plane.normal.y, plane.normal.z};
        int axis = -1;
        for (int a = 0; a < 3; ++a) {
            if (n[a] == 0) continue;
            if ((n[a] != 1 && n[a] != -1) || axis >= 0) return false;
            axis = a;
        }
        if (axis < 0) return false;
        const auto i = static_cast<std::size_t>(axis);
        // The clipping's corner on a plane of normal -1 is minus its distance.
        const bool high = n[i] == 1;
        const double at = high ? plane.dist : -plane.dist;
        double& slot = high ? highs[i] : lows[i];
        bool& have = high ? haveHigh[i] : haveLow[i];
        if (have && slot != at) return false;
        slot = at;
        have = true;
    }
    for (std::size_t a = 0; a < 3; ++a) {
        if (!haveLow[a] || !haveHigh[a]) return false;
        if (!(highs[a] - lows[a] >= 1)) return false;
        for (double c : {lows[a], highs[a]})
            if (c == 0 || !(std::fabs(c) < kWorldLimit / 2)) return false;
    }
    bounds.mins = {lows[0], lows[1], lows[2]};
    bounds.maxs = {highs[0], highs[1], highs[2]};
    bounds.empty = false;
    return true;
}

}  // namespace

void Bounds::Add(const vec3_t& point) noexcept {
    if (empty) {
        mins = maxs = point;
        empty = false;
        return;
    }
    mins = {std::min(mins.x, point.x), std::min(mins.y, point.y), std::min(mins.z, point.z)};
    maxs = {std::max(maxs.x, point.x), std::max(maxs.y, point.y), std::max(maxs.z, point.z)};
}

void Bounds::Add(const Bounds& other) noexcept {
    if (other.empty) return;
    Add(other.mins);
    Add(other.maxs);
}

BrushShape FaceWindings(const std::vector<face_t>& faces) {
    BrushShape shape;
    const std::size_t count = faces.size();
    shape.ends.assign(count, 0);
    constexpr std::size_t kFixed = 64;
    Scratch<Plane, kFixed> planeRoom(count);
    Plane* planes = planeRoom.data();
    for (std::size_t i = 0; i < count; ++i) planes[i] = PlaneOf(faces[i]);
    // Each cut adds at most one point to the first four.
    Scratch<vec3_t, kFixed + 4> first(count + 4), second(count + 4);
    Scratch<double, kFixed + 4> dists(count + 4);
    shape.points.reserve(count * 4);
    std::size_t made = 0;
    for (std::size_t i = 0; i < count; ++i) {
        shape.ends[i] = static_cast<std::uint32_t>(shape.points.size());
        if (!planes[i].valid) continue;
        bool repeated = false;
        for (std::size_t j = 0; j < i && !repeated; ++j) repeated = planes[j].valid && SamePlane(planes[i], planes[j]);
        if (repeated) continue;  // the first face of a plane carries its polygon
        vec3_t* polygon = first.data();
        vec3_t* spare = second.data();
        std::size_t size = BaseWinding(planes[i], polygon);
        for (std::size_t j = 0; j < count && size != 0; ++j) {
            if (j == i || !planes[j].valid || SamePlane(planes[i], planes[j])) continue;
            size = ClipBehind(polygon, size, planes[j], spare, dists.data());
            std::swap(polygon, spare);
        }
        size = DropRepeatedPoints(polygon, size);
        if (size < 3) continue;
        made += 1;
        shape.points.insert(shape.points.end(), polygon, polygon + size);
        shape.ends[i] = static_cast<std::uint32_t>(shape.points.size());
    }
    for (const vec3_t& p : shape.points) shape.bounds.Add(p);
    // A solid needs at least four sides, some depth along every axis and an end in every direction (a side
    // left reaching the first polygon's corners is open); anything less is no brush.
    const auto open = [](const vec3_t& p) {
        return std::fabs(p.x) >= kWorldLimit || std::fabs(p.y) >= kWorldLimit || std::fabs(p.z) >= kWorldLimit;
    };
    const bool flat = shape.bounds.empty || open(shape.bounds.mins) || open(shape.bounds.maxs) ||
                      shape.bounds.maxs.x - shape.bounds.mins.x < kPlaneEpsilon ||
                      shape.bounds.maxs.y - shape.bounds.mins.y < kPlaneEpsilon ||
                      shape.bounds.maxs.z - shape.bounds.mins.z < kPlaneEpsilon;
    if (made < 4 || flat) {
        shape.points.clear();
        shape.ends.assign(count, 0);
        shape.bounds = {};
    }
    return shape;
}

namespace {
// A brush's faces decoded into an array each thread keeps: the geometry reads only their points.
const std::vector<face_t>& Decoded(const Brush& brush) {
    thread_local std::vector<face_t> faces;
    brush.Store().ReadAll(faces, FaceStore::Parts::Points);
    return faces;
}
}  // namespace

BrushShape BrushWindings(Brush& brush) {
    BrushShape shape = FaceWindings(Decoded(brush));
    brush.mins(shape.bounds.mins);
    brush.maxs(shape.bounds.maxs);
    return shape;
}

BrushShape BrushWindings(const BrushDef& brush) { return FaceWindings(brush.facesRef()); }

PatchShape PatchOutline(const PatchDef2& patch) {
    PatchShape shape;
    const std::vector<face_t>& rows = patch.facesRef();
    for (const face_t& row : rows) {
        for (const vec3_t& p : row.planepts) shape.bounds.Add(p);
    }
    if (rows.empty() || rows.front().planepts.size() == 0) return shape;
    Polygon& outline = shape.outline;
    const auto& first = rows.front().planepts;
    for (const vec3_t& p : first) outline.push_back(p);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].planepts.size() != 0) outline.push_back(rows[r].planepts[rows[r].planepts.size() - 1]);
    }
    if (rows.size() > 1) {
        const auto& last = rows.back().planepts;
        for (std::size_t c = last.size() - 1; c-- > 0;) outline.push_back(last[c]);
        for (std::size_t r = rows.size() - 1; r-- > 1;) {
            if (rows[r].planepts.size() != 0) outline.push_back(rows[r].planepts[0]);
        }
    }
    return shape;
}

Bounds ItemBounds(BrushItem& item) {
    // Most brushes are boxes on axial planes, whose bounds need no polygons.
    Bounds bounds;
    if (auto* brush = dynamic_cast<Brush*>(&item)) {
        if (!AxialBox(Decoded(*brush), bounds)) return BrushWindings(*brush).bounds;
        brush->mins(bounds.mins);
        brush->maxs(bounds.maxs);
        return bounds;
    }
    if (auto* def = dynamic_cast<BrushDef*>(&item)) {
        if (!AxialBox(def->facesRef(), bounds)) return BrushWindings(*def).bounds;
        return bounds;
    }
    if (auto* patch = dynamic_cast<PatchDef2*>(&item)) {
        // As PatchOutline, without the outline.
        for (const face_t& row : patch->facesRef())
            for (const vec3_t& p : row.planepts) bounds.Add(p);
    }
    return bounds;
}

MapBounds BoundsOfMap(const Entities& entities) {
    MapBounds result;
    bool worldSeen = false;
    std::int32_t position = 0;
    for (const auto& entity : entities) {
        const std::int32_t at = position++;
        if (!entity) continue;
        Bounds bounds;
        if (const velkor::Brushes* items = entity->BrushesIfAny()) {
            for (const auto& item : *items) {
                if (item) bounds.Add(ItemBounds(*item));
            }
        }
        if (!worldSeen && text::EqualsIgnoreCase(entity->Classname(), "worldspawn")) {
            worldSeen = true;
            result.world = bounds;
            result.all.Add(bounds);
            continue;
        }
        if (bounds.empty) {
            vec3_t origin;
            if (const auto key = entity->FindKey("origin"); key && ReadOrigin(key->Value(), origin)) bounds.Add(origin);
        }
        if (bounds.empty) continue;
        result.entities.push_back({at, bounds});
        result.all.Add(bounds);
    }
    return result;
}

bool ReadOrigin(std::string_view text, vec3_t& origin) {
    double values[3];
    const char* at = text.data();
    const char* end = at + text.size();
    for (double& v : values) {
        while (at < end && (*at == ' ' || *at == '\t')) ++at;
        const auto [next, ec] = std::from_chars(at, end, v);
        if (ec != std::errc() || !std::isfinite(v)) return false;
        at = next;
    }
    origin = {values[0], values[1], values[2]};
    return true;
}

}  // namespace velkor::geometry
