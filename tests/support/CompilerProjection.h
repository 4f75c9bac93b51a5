// Texture coordinates of a brush face as the Quake III map compiler computes them from the classic face
// form, written from the compiler's published behaviour and not from the library's code: the tests compare
// the library's texture lock against this.
#pragma once

#include <cmath>
#include <numbers>

#include "velkor/model/Records.h"

namespace testsupport {

struct Texel {
    double s, t;
};

// The compiler's six base rows (reference normal, horizontal axis, vertical axis).
inline constexpr double kCompilerBaseRows[6][3][3] = {
    {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
};

// The row the compiler projects a face with this normal on: the first row, unless a later one has a dot
// product with the unit normal larger than the best so far by more than 0.0001.
inline int CompilerAxisRow(const velkor::vec3_t& normal) {
    const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (!(length > 0)) return 0;
    const double n[3] = {normal.x / length, normal.y / length, normal.z / length};
    int chosen = 0;
    double best = 0;
    for (int i = 0; i < 6; ++i) {
        const double* r = kCompilerBaseRows[i][0];
        const double d = n[0] * r[0] + n[1] * r[1] + n[2] * r[2];
        if (d > best + 0.0001) {
            best = d;
            chosen = i;
        }
    }
    return chosen;
}

// The normal the compiler gives a face: from its first three points, unit length (its sign does not matter
// to the projection).
inline velkor::vec3_t CompilerNormal(const velkor::vec3_t& p0, const velkor::vec3_t& p1, const velkor::vec3_t& p2) {
    const double a[3] = {p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
    const double b[3] = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    velkor::vec3_t n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0) n = {n.x / length, n.y / length, n.z / length};
    return n;
}
inline velkor::vec3_t CompilerNormal(const velkor::face_t& f) {
    return CompilerNormal(f.planepts[0], f.planepts[1], f.planepts[2]);
}

// The two world-to-texture vectors of a face: the chosen row's axes turned by the rotation within the two
// world components they use, divided by the scales (a zero scale counting as 1).
struct TextureVectors {
    double s[3], t[3];
};
inline TextureVectors CompilerTextureVectors(const velkor::vec3_t& normal, const velkor::texdef_t& tex) {
    const int row = CompilerAxisRow(normal);
    double vecs[2][3];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) vecs[i][j] = kCompilerBaseRows[row][i + 1][j];
    double sinv = 0, cosv = 1;
    // Quarter turns are taken exactly, as the compiler does.
    if (tex.Rotation == 90) {
        sinv = 1, cosv = 0;
    } else if (tex.Rotation == 180) {
        sinv = 0, cosv = -1;
    } else if (tex.Rotation == 270) {
        sinv = -1, cosv = 0;
    } else if (tex.Rotation != 0) {
        const double angle = tex.Rotation / 180 * std::numbers::pi;
        sinv = std::sin(angle);
        cosv = std::cos(angle);
    }
    const int sv = vecs[0][0] != 0 ? 0 : (vecs[0][1] != 0 ? 1 : 2);
    const int tv = vecs[1][0] != 0 ? 0 : (vecs[1][1] != 0 ? 1 : 2);
    for (auto& vec : vecs) {
        const double ns = cosv * vec[sv] - sinv * vec[tv];
        const double nt = sinv * vec[sv] + cosv * vec[tv];
        vec[sv] = ns;
        vec[tv] = nt;
    }
    const double hs = tex.hScale != 0 ? tex.hScale : 1;
    const double vs = tex.vScale != 0 ? tex.vScale : 1;
    TextureVectors out{};
    for (int j = 0; j < 3; ++j) {
        out.s[j] = vecs[0][j] / hs;
        out.t[j] = vecs[1][j] / vs;
    }
    return out;
}

// Texel coordinates of a point on a face with this normal and texture.
inline Texel CompilerTexelAt(const velkor::vec3_t& p, const velkor::vec3_t& normal, const velkor::texdef_t& tex) {
    const TextureVectors v = CompilerTextureVectors(normal, tex);
    return {p.x * v.s[0] + p.y * v.s[1] + p.z * v.s[2] + tex.hShift,
            p.x * v.t[0] + p.y * v.t[1] + p.z * v.t[2] + tex.vShift};
}

}  // namespace testsupport
