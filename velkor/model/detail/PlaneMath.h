// The plane of three points, shared by PlaneFromPoints and the face store, which makes planes on access and
// must make exactly the ones the reader and the transforms set.
#pragma once

#include "velkor/model/Records.h"

namespace velkor::detail {

// Sets plane's normal and distance from the three points (its type stays); points in a line give a zero normal
// and distance.
void PlaneOfPoints(const vec3_t& p0, const vec3_t& p1, const vec3_t& p2, plane_t& plane) noexcept;

}  // namespace velkor::detail
