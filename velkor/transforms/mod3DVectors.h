// Vector, plane and texture-axis math on the map records.
#pragma once

#include "velkor/model/Records.h"

namespace velkor::mod3DVectors {

vec3_t VectorAdd(const vec3_t& a, const vec3_t& b) noexcept;
vec3_t VectorSubtract(const vec3_t& a, const vec3_t& b) noexcept;
vec3_t VectorScale(const vec3_t& v, double factor) noexcept;
double DotProduct(const vec3_t& a, const vec3_t& b) noexcept;
vec3_t CrossProduct(const vec3_t& a, const vec3_t& b) noexcept;
double VectorLength(const vec3_t& v) noexcept;

// Plane of a brush face from its first three points; collinear points give a zero normal and distance.
void PlaneFromPoints(face_t& face) noexcept;

}  // namespace velkor::mod3DVectors
