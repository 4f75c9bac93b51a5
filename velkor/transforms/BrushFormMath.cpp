#include "velkor/transforms/BrushFormMath.h"

#include <cmath>

#include "velkor/model/Error.h"
#include "velkor/model/SmallArray.h"
#include "velkor/transforms/detail/VectorMath.h"

namespace velkor::brushforms {

using namespace vecmath;

// The two texture-plane axes of a brush-primitive face with this normal (unit length), as the map compiler
// derives them: components below 1e-6 count as 0; s lies horizontal, t points downwards as far as it can.
TextureAxes BrushDefAxes(vec3_t normal) noexcept;

namespace {

// The plane of a face as its points give it now; stored planes of classic faces may describe the face as
// loaded rather than as moved.
plane_t FreshPlane(const face_t& face) noexcept {
    face_t copy;
    copy.planepts = face.planepts;
    PlaneFromPoints(copy);
    return copy.plane;
}

void RefreshPlanes(std::vector<face_t>& faces) noexcept {
    for (face_t& face : faces) PlaneFromPoints(face);
}

vec3_t MoveDirection(const TransformDescription& t, const vec3_t& d) noexcept {
    return {VecDot(d, t.R0), VecDot(d, t.R1), VecDot(d, t.R2)};
}

vec3_t MovePoint(const TransformDescription& t, const vec3_t& p) noexcept {
    return VecAdd(MoveDirection(t, VecSubtract(p, t.origin)), t.origin);
}

// Valve axes and offsets after the faces moved by t: each point keeps its texel coordinates.
void LockValve(std::vector<face_t>& faces, std::vector<texaxes_t>& axes, const TransformDescription& t) noexcept {
    for (std::size_t i = 0; i < faces.size() && i < axes.size(); ++i) {
        texdef_t& d = faces[i].texdef;
        texaxes_t& a = axes[i];
        const vec3_t u = MoveDirection(t, a.u);
        const vec3_t v = MoveDirection(t, a.v);
        const double su = d.hScale != 0 ? d.hScale : 1;
        const double sv = d.vScale != 0 ? d.vScale : 1;
        d.hShift += (VecDot(t.origin, a.u) - VecDot(t.origin, u)) / su;
        d.vShift += (VecDot(t.origin, a.v) - VecDot(t.origin, v)) / sv;
        a.u = u;
        a.v = v;
    }
}

st_t Apply(const texmat_t& m, const TextureAxes& base, const vec3_t& p) noexcept {
    const double x = VecDot(p, base.h);
    const double y = VecDot(p, base.v);
    return {m.xx * x + m.xy * y + m.xz, m.yx * x + m.yy * y + m.yz};
}

// Three points on each face and their texture coordinates, taken before the faces move.
struct Reference {
    vec3_t points[3];
    st_t coords[3];
    bool usable = false;
};

// A brush's few faces fit in place.
using References = SmallArray<Reference, 16>;

void TakeReferences(const std::vector<face_t>& faces, const std::vector<texmat_t>& matrices, References& refs) {
    refs.assign(faces.size(), Reference{});
    for (std::size_t i = 0; i < faces.size() && i < matrices.size(); ++i) {
        const face_t& face = faces[i];
        if (face.planepts.size() < 3) continue;
        const plane_t plane = FreshPlane(face);
        if (VecLength(plane.normal) == 0) continue;  // points in a line: nothing to keep
        const TextureAxes base = BrushDefAxes(plane.normal);
        Reference& r = refs[i];
        r.points[0] = face.planepts[0];
        r.points[1] = VecAdd(r.points[0], base.h);
        r.points[2] = VecAdd(r.points[0], base.v);
        for (int k = 0; k < 3; ++k) r.coords[k] = Apply(matrices[i], base, r.points[k]);
        r.usable = true;
    }
}

void FitToReferences(std::vector<face_t>& faces, std::vector<texmat_t>& matrices, const TransformDescription& t,
                     const References& refs) {
    for (std::size_t i = 0; i < faces.size() && i < refs.size(); ++i) {
        const Reference& r = refs[i];
        if (!r.usable) continue;
        vec3_t moved[3];
        for (int k = 0; k < 3; ++k) moved[k] = MovePoint(t, r.points[k]);
        if (const auto m = FitTextureMatrix(moved, r.coords, faces[i].plane.normal)) matrices[i] = *m;
    }
}

// World-space axes that give texel coordinates: p . s + offset.
struct TexelVectors {
    vec3_t s, t;
    double sOffset = 0, tOffset = 0;
};

TexelVectors ValveVectors(const texdef_t& d, const texaxes_t& a) noexcept {
    const double su = d.hScale != 0 ? d.hScale : 1;
    const double sv = d.vScale != 0 ? d.vScale : 1;
    return {VecScale(a.u, 1 / su), VecScale(a.v, 1 / sv), d.hShift, d.vShift};
}

texmat_t MatrixOfVectors(const TexelVectors& tv, const plane_t& plane, double width, double height) {
    // On the plane p = x S + y T + dist n, so p . a = x (S . a) + y (T . a) + dist (n . a).
    const TextureAxes base = BrushDefAxes(plane.normal);
    const double w = width != 0 ? width : 1;
    const double h = height != 0 ? height : 1;
    texmat_t m;
    m.xx = VecDot(base.h, tv.s) / w;
    m.xy = VecDot(base.v, tv.s) / w;
    m.xz = (plane.dist * VecDot(plane.normal, tv.s) + tv.sOffset) / w;
    m.yx = VecDot(base.h, tv.t) / h;
    m.yy = VecDot(base.v, tv.t) / h;
    m.yz = (plane.dist * VecDot(plane.normal, tv.t) + tv.tOffset) / h;
    return m;
}

}  // namespace

TextureAxes BrushDefAxes(vec3_t n) noexcept {
    for (double* c : {&n.x, &n.y, &n.z})
        if (std::fabs(*c) < 1e-6) *c = 0;
    // The s axis is the horizontal direction a quarter turn from the normal's heading; t lies in the plane of
    // the normal and the vertical, pointing down for walls.
    const double heading = std::atan2(n.y, n.x);
    const double elevation = std::atan2(n.z, std::sqrt(n.x * n.x + n.y * n.y));
    const double ch = std::cos(heading), sh = std::sin(heading);
    const double ce = std::cos(elevation), se = std::sin(elevation);
    return {{-sh, ch, 0}, {se * ch, se * sh, -ce}};
}

st_t BrushDefTexCoords(const texmat_t& m, const vec3_t& normal, const vec3_t& p) noexcept {
    return Apply(m, BrushDefAxes(normal), p);
}

st_t ValveTexCoords(const texdef_t& d, const texaxes_t& a, const vec3_t& p) noexcept {
    const TexelVectors tv = ValveVectors(d, a);
    return {VecDot(p, tv.s) + tv.sOffset, VecDot(p, tv.t) + tv.tOffset};
}

std::optional<texmat_t> FitTextureMatrix(const vec3_t (&points)[3], const st_t (&coords)[3], const vec3_t& normal) {
    const TextureAxes base = BrushDefAxes(normal);
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = VecDot(points[k], base.h);
        y[k] = VecDot(points[k], base.v);
    }
    const double dx1 = x[1] - x[0], dy1 = y[1] - y[0], dx2 = x[2] - x[0], dy2 = y[2] - y[0];
    const double det = dx1 * dy2 - dx2 * dy1;
    if (!(std::fabs(det) > 1e-9)) return std::nullopt;
    auto row = [&](double c0, double c1, double c2, double& a, double& b, double& c) {
        const double d1 = c1 - c0, d2 = c2 - c0;
        a = (d1 * dy2 - d2 * dy1) / det;
        b = (dx1 * d2 - dx2 * d1) / det;
        c = c0 - a * x[0] - b * y[0];
    };
    texmat_t m;
    row(coords[0].s, coords[1].s, coords[2].s, m.xx, m.xy, m.xz);
    row(coords[0].t, coords[1].t, coords[2].t, m.yx, m.yy, m.yz);
    return m;
}

void FlipValveFaces(std::vector<face_t>& faces, std::vector<texaxes_t>& axes, int axis, bool TextureLock,
                    const vec3_t& origin) {
    FlipBrushFaces(faces, axis, false, origin);
    RefreshPlanes(faces);
    if (TextureLock) LockValve(faces, axes, FlipTransform(axis, origin));
}

void RotateValveFaces(std::vector<face_t>& faces, std::vector<texaxes_t>& axes, int axis, double degrees,
                      bool TextureLock, const vec3_t& origin) {
    RotateBrushFaces(faces, axis, degrees, false, origin);
    if (degrees == 0) return;
    RefreshPlanes(faces);
    if (TextureLock) LockValve(faces, axes, RotateTransform(axis, degrees, origin));
}

void FlipBrushDefFaces(std::vector<face_t>& faces, std::vector<texmat_t>& matrices, int axis, bool TextureLock,
                       const vec3_t& origin) {
    if (axis < 0 || axis > 2) Raise(ErrorCode::InvalidArgument);
    References refs;
    if (TextureLock) TakeReferences(faces, matrices, refs);
    FlipBrushFaces(faces, axis, false, origin);
    RefreshPlanes(faces);
    if (TextureLock) FitToReferences(faces, matrices, FlipTransform(axis, origin), refs);
}

void RotateBrushDefFaces(std::vector<face_t>& faces, std::vector<texmat_t>& matrices, int axis, double degrees,
                         bool TextureLock, const vec3_t& origin) {
    if (axis < 0 || axis > 2) Raise(ErrorCode::InvalidArgument);
    if (degrees == 0) return;
    References refs;
    if (TextureLock) TakeReferences(faces, matrices, refs);
    RotateBrushFaces(faces, axis, degrees, false, origin);
    RefreshPlanes(faces);
    if (TextureLock) FitToReferences(faces, matrices, RotateTransform(axis, degrees, origin), refs);
}

texaxes_t ValveAxesOfClassic(const face_t& face) {
    // The compiler's projection of a classic face: the base axes of its plane, turned in the texture plane by
    // the rotation (quarter turns exactly), each on the world axis it already lies along.
    const TextureAxes base = BaseTextureAxes(FreshPlane(face).normal);
    vec3_t vecs[2] = {base.h, base.v};
    const double r = face.texdef.Rotation;
    double s = 0, c = 1;
    if (r == 90) {
        s = 1, c = 0;
    } else if (r == 180) {
        s = 0, c = -1;
    } else if (r == 270) {
        s = -1, c = 0;
    } else if (r != 0) {
        const double a = r / 180 * PiValue();
        s = std::sin(a);
        c = std::cos(a);
    }
    auto mainAxis = [](const vec3_t& v) { return v.x != 0 ? 0 : (v.y != 0 ? 1 : 2); };
    const int sv = mainAxis(vecs[0]);
    const int tv = mainAxis(vecs[1]);
    auto at = [](vec3_t& v, int k) -> double& { return k == 0 ? v.x : (k == 1 ? v.y : v.z); };
    for (vec3_t& v : vecs) {
        const double ns = c * at(v, sv) - s * at(v, tv);
        const double nt = s * at(v, sv) + c * at(v, tv);
        at(v, sv) = ns;
        at(v, tv) = nt;
    }
    return {vecs[0], vecs[1]};
}

texmat_t MatrixOfValve(const face_t& face, const texaxes_t& axes, double width, double height) {
    return MatrixOfVectors(ValveVectors(face.texdef, axes), FreshPlane(face), width, height);
}

texmat_t MatrixOfClassic(const face_t& face, double width, double height) {
    return MatrixOfValve(face, ValveAxesOfClassic(face), width, height);
}

}  // namespace velkor::brushforms
