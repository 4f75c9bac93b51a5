// Where RotateMap and FlipMap take a point: the very arithmetic they apply to every brush point, patch point and
// entity origin, for a program that shows a map placed as those operations will leave it.
#pragma once

#include <cstdint>

#include "velkor/Export.h"
#include "velkor/model/Records.h"

namespace velkor {

class VELKOR_API PointTransform {
public:
    // Leaves every point where it is.
    PointTransform() = default;
    // RotateMap's turn: clockwise by Degrees seen from the axis' positive end, about the line through Origin
    // (axis 0 x, 1 y, 2 z). Raises the invalid-argument error for another axis.
    static PointTransform Rotation(std::int32_t axis, double Degrees, const vec3_t& Origin);
    // FlipMap's mirror in the plane through Origin across axis.
    static PointTransform Mirror(std::int32_t axis, const vec3_t& Origin);
    // The 3 x 3 rows applied to p - origin, with origin added back.
    PointTransform(const vec3_t& row0, const vec3_t& row1, const vec3_t& row2, const vec3_t& origin) noexcept;

    // A unit row keeps its component exactly: (p - o) + o is not always p in floating point.
    vec3_t operator()(const vec3_t& p) const noexcept {
        const double dx = p.x - origin_.x, dy = p.y - origin_.y, dz = p.z - origin_.z;
        return {keep_[0] ? p.x : dx * rows_[0].x + dy * rows_[0].y + dz * rows_[0].z + origin_.x,
                keep_[1] ? p.y : dx * rows_[1].x + dy * rows_[1].y + dz * rows_[1].z + origin_.y,
                keep_[2] ? p.z : dx * rows_[2].x + dy * rows_[2].y + dz * rows_[2].z + origin_.z};
    }
    bool Identity() const noexcept { return keep_[0] && keep_[1] && keep_[2]; }

private:
    vec3_t rows_[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    vec3_t origin_{};
    bool keep_[3]{true, true, true};
};

}  // namespace velkor
