#include "support/TextureDrift.h"

#include <algorithm>
#include <cmath>

#include "support/CompilerProjection.h"

namespace testsupport {

using velkor::face_t;
using velkor::vec3_t;

std::vector<face_t> BrushFaces(velkor::MapFile& map) {
    std::vector<face_t> faces;
    for (const auto& entity : *map.Entities()) {
        const velkor::Brushes* brushes = entity->BrushesIfAny();
        if (!brushes) continue;
        for (const auto& item : *brushes)
            if (const auto* brush = dynamic_cast<const velkor::Brush*>(item.get()))
                for (velkor::face_t& face : brush->faces()) faces.push_back(std::move(face));
    }
    return faces;
}

namespace {

constexpr double kFloatEpsilon = 1.1920928955078125e-07;  // 2^-23

double Dot(const double a[3], const vec3_t& p) { return a[0] * p.x + a[1] * p.y + a[2] * p.z; }

// The texture mapping a face needs after the move, as a 2 x 2 matrix on the coordinates of its new
// projection: the classic form (a rotation with one scale per row) carries it only when its rows are
// orthogonal.
bool NeedsShear(const vec3_t p[3], const Texel s[3], const vec3_t& newNormal) {
    const auto& row = kCompilerBaseRows[CompilerAxisRow(newNormal)];
    double u[3], w[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = Dot(row[1], p[k]);
        w[k] = Dot(row[2], p[k]);
    }
    // Columns: the two edges in projected coordinates, and the same edges in texels.
    const double m00 = u[1] - u[0], m01 = u[2] - u[0], m10 = w[1] - w[0], m11 = w[2] - w[0];
    const double det = m00 * m11 - m01 * m10;
    if (std::fabs(det) < 1e-12) return false;
    const double i00 = m11 / det, i01 = -m01 / det, i10 = -m10 / det, i11 = m00 / det;
    const double n00 = s[1].s - s[0].s, n01 = s[2].s - s[0].s, n10 = s[1].t - s[0].t, n11 = s[2].t - s[0].t;
    const double a00 = n00 * i00 + n01 * i10, a01 = n00 * i01 + n01 * i11;
    const double a10 = n10 * i00 + n11 * i10, a11 = n10 * i01 + n11 * i11;
    const double cross = a00 * a10 + a01 * a11;
    return std::fabs(cross) > 1e-6 * std::hypot(a00, a01) * std::hypot(a10, a11);
}

}  // namespace

std::vector<MovedFace> MovedTextures(const std::vector<face_t>& before, const std::vector<face_t>& after,
                                     bool mirrored, double tolerance) {
    std::vector<MovedFace> moved;
    const std::size_t count = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < count; ++i) {
        const face_t& a = before[i];
        const face_t& b = after[i];
        if (a.planepts.size() < 3 || b.planepts.size() < 3) continue;
        const vec3_t na = CompilerNormal(a.planepts[0], a.planepts[1], a.planepts[2]);
        const vec3_t nb = CompilerNormal(b.planepts[0], b.planepts[1], b.planepts[2]);
        Texel want[3];
        vec3_t where[3];
        double offset = -HUGE_VAL;  // the largest difference beyond what is allowed at that point
        for (int k = 0; k < 3; ++k) {
            where[k] = b.planepts[static_cast<std::size_t>(mirrored ? 2 - k : k)];
            want[k] = CompilerTexelAt(a.planepts[static_cast<std::size_t>(k)], na, a.texdef);
            const Texel got = CompilerTexelAt(where[k], nb, b.texdef);
            for (auto [x, y] : {std::pair{want[k].s, got.s}, std::pair{want[k].t, got.t}}) {
                double d = std::fabs(std::remainder(x - y, 2048));
                if (std::isnan(d)) d = HUGE_VAL;
                // What the game's 32-bit floats cannot tell apart at this size does not count.
                offset = std::max(offset, d - std::max(tolerance, kFloatEpsilon * std::max(std::fabs(x), std::fabs(y))));
            }
        }
        if (offset > 0) moved.push_back({i, offset, NeedsShear(where, want, nb)});
    }
    return moved;
}

}  // namespace testsupport
