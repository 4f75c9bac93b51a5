/*
 * Derives a face's plane from its points and prints the geometry records as text. PlaneFromPoints
 * hands the first three points to the detail helper, which writes only normal and distance, so the
 * plane's type keeps its value; the printing operators nest, a face printing its points, st pairs,
 * texdef and plane through the others.
 */
#include "velkor/model/Records.h"

#include "velkor/model/detail/PlaneMath.h"

#include <cmath>
#include <ostream>

namespace velkor {

// The normal is (p0 - p1) x (p2 - p1) scaled to length one, the distance its dot product with p1:
// p0 (0,1,0), p1 at the origin and p2 (1,0,0) give normal (0,0,-1), distance 0.
void detail::PlaneOfPoints(const vec3_t& p0, const vec3_t& p1, const vec3_t& p2, plane_t& plane) noexcept {
    const vec3_t a{p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
    const vec3_t b{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    vec3_t normal{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double length = std::sqrt(0 + normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length != 0) normal = {normal.x / length, normal.y / length, normal.z / length};
    plane.normal = normal;
    plane.dist = p1.x * normal.x + p1.y * normal.y + p1.z * normal.z;
}

void PlaneFromPoints(face_t& face) noexcept {
    if (face.planepts.size() < 3) return;
    detail::PlaneOfPoints(face.planepts[0], face.planepts[1], face.planepts[2], face.plane);
}

std::ostream& operator<<(std::ostream& os, const vec3_t& v) {
    return os << '(' << v.x << ' ' << v.y << ' ' << v.z << ')';
}

std::ostream& operator<<(std::ostream& os, const st_t& v) { return os << '(' << v.s << ' ' << v.t << ')'; }

std::ostream& operator<<(std::ostream& os, const texdef_t& v) {
    return os << '"' << v.texture << "\" shift " << v.hShift << ' ' << v.vShift << " rot " << v.Rotation
              << " scale " << v.hScale << ' ' << v.vScale << " flags " << v.ContentFlags << ' '
              << v.SurfaceFlags << ' ' << v.LightingFlags;
}

std::ostream& operator<<(std::ostream& os, const plane_t& v) {
    return os << "normal " << v.normal << " dist " << v.dist << " type " << int{v.type};
}

std::ostream& operator<<(std::ostream& os, const face_t& v) {
    os << "face{pts";
    for (const auto& p : v.planepts) os << ' ' << p;
    if (!v.st.empty()) {
        os << " st";
        for (const auto& s : v.st) os << ' ' << s;
    }
    return os << "; " << v.texdef << "; " << v.plane << '}';
}

}  // namespace velkor
