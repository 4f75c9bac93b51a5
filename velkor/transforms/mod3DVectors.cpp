/*
 * Plain vector arithmetic on vec3_t, plus the plane of a brush face worked out from its first
 * three stored points.
 */
#include "velkor/transforms/mod3DVectors.h"

#include <cmath>

namespace velkor::mod3DVectors {

vec3_t VectorAdd(const vec3_t& a, const vec3_t& b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3_t VectorSubtract(const vec3_t& a, const vec3_t& b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3_t VectorScale(const vec3_t& v, double factor) noexcept { return {v.x * factor, v.y * factor, v.z * factor}; }
double DotProduct(const vec3_t& a, const vec3_t& b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3_t CrossProduct(const vec3_t& a, const vec3_t& b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double VectorLength(const vec3_t& v) noexcept { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void PlaneFromPoints(face_t& face) noexcept {
    // With fewer than three points the face's existing plane is left unchanged.
    if (face.planepts.size() < 3) return;
    const vec3_t& p0 = face.planepts[0];
    const vec3_t& p1 = face.planepts[1];
    const vec3_t& p2 = face.planepts[2];
    // The normal's sign follows the point order: p0=(0,1,0), p1=(0,0,0), p2=(1,0,0) gives
    // (0,0,-1), and swapping p0 and p2 gives (0,0,1).
    vec3_t normal = CrossProduct(VectorSubtract(p0, p1), VectorSubtract(p2, p1));
    const double length = VectorLength(normal);
    // Skipping the division at zero length avoids dividing by zero.
    if (length != 0) normal = {normal.x / length, normal.y / length, normal.z / length};
    face.plane.normal = normal;
    // The distance is p1 projected on the unit normal, so it is the plane's offset from the
    // origin.
    face.plane.dist = DotProduct(p1, normal);
}

}  // namespace velkor::mod3DVectors
