#include "velkor/transforms/detail/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "velkor/model/Error.h"
#include "velkor/model/SmallArray.h"
#include "velkor/transforms/PointTransform.h"

namespace velkor::vecmath {

namespace {

// Reference normal, horizontal and vertical texture axis of each row; opposite normals share their axes.
struct BaseAxisRow {
    vec3_t normal, h, v;
};
constexpr std::array<BaseAxisRow, 6> kBaseAxes{{
    {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
    {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
}};

double& ComponentRef(vec3_t& v, int k) noexcept { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

void RequireAxis(int axis) {
    if (axis < 0 || axis > 2) Raise(ErrorCode::InvalidArgument);
}

// The cosines and sines of a RotateByAngles, worked out once so that a turn applied to several vectors does
// not recompute them. An angle of exactly 0 is skipped, so it adds no rounding.
struct Turn {
    bool active[3] = {false, false, false};
    double c[3] = {1, 1, 1};
    double s[3] = {0, 0, 0};

    explicit Turn(const vec3_t& angles) noexcept {
        for (int k = 0; k < 3; ++k) {
            const double a = VecComponent(angles, k);
            if (a == 0) continue;
            const double r = a * PiValue() / 180;
            active[k] = true;
            c[k] = std::cos(r);
            s[k] = std::sin(r);
        }
    }

    vec3_t operator()(vec3_t v) const noexcept {
        if (active[0]) {
            const double y = v.y * c[0] - v.z * s[0];
            v.z = v.y * s[0] + v.z * c[0];
            v.y = y;
        }
        if (active[1]) {
            const double z = v.z * c[1] - v.x * s[1];
            v.x = v.z * s[1] + v.x * c[1];
            v.z = z;
        }
        if (active[2]) {
            const double x = v.x * c[2] - v.y * s[2];
            v.y = v.x * s[2] + v.y * c[2];
            v.x = x;
        }
        return v;
    }
};

void ApplyScale(const vec3_t& hAxis, const vec3_t& vAxis, vec3_t& p, double hScale, double vScale) noexcept {
    const double a = VecDot(hAxis, p) * hScale;
    const double b = VecDot(vAxis, p) * vScale;
    p = VecAdd(VecScale(hAxis, a), VecScale(vAxis, b));
}

// Applies a transform description to points: the public point transform, so that a program placing points
// as the operations do uses this arithmetic and no copy of it.
class PointMapper : public PointTransform {
public:
    explicit PointMapper(const TransformDescription& t) noexcept : PointTransform(t.R0, t.R1, t.R2, t.origin) {}
};

// A locked texture the game can use: finite numbers, and shifts that a later mirror can still wrap.
bool Usable(const TextureValues& t) noexcept {
    auto shiftFits = [](double v) {
        const double r = std::nearbyint(v);
        return r >= -2147483648.0 && r <= 2147483647.0;
    };
    return std::isfinite(t.Rotation) && std::isfinite(t.hScale) && std::isfinite(t.vScale) && shiftFits(t.hShift) &&
           shiftFits(t.vShift);
}

// The mirror reverses the texture axis that lies along its axis, if the face's projection has one: that
// scale changes sign and the rotation turns the other way. axes are those of the moved face's normal.
void ApplyMirrorSignRule(TextureValues& t, const TextureAxes& axes, int axis) noexcept {
    if (VecComponent(axes.h, axis) != 0)
        t.hScale = -t.hScale;
    else if (VecComponent(axes.v, axis) != 0)
        t.vScale = -t.vScale;
    else
        return;  // projected along the mirror axis: the texture is mirrored with the face
    t.Rotation = -t.Rotation;
}

void CompensateShift(TextureValues& t, const TextureAxes& axes, int axis, double distance) {
    const double a = distance * VecComponent(axes.h, axis);
    const double b = distance * VecComponent(axes.v, axis);
    const double theta = t.Rotation * PiValue() / 180;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double hs = t.hScale != 0 ? t.hScale : 1;
    const double vs = t.vScale != 0 ? t.vScale : 1;
    const double hShift = WrapShift(t.hShift - (a * c - b * s) / hs, 2048);
    const double vShift = WrapShift(t.vShift - (a * s + b * c) / vs, 2048);
    t.hShift = hShift;
    t.vShift = vShift;
}

// The mirrored texture of one face, from its points as the flip will leave them (moved, then reversed).
TextureValues MirroredTexture(const face_t& face, const PointMapper& move, int axis, double distance) {
    const auto& pts = face.planepts;
    if (pts.size() < 3) Raise(ErrorCode::IndexOutOfRange);
    const std::size_t last = pts.size() - 1;
    const vec3_t q0 = move(pts[last]);
    const vec3_t q1 = move(pts[last - 1]);
    const vec3_t q2 = move(pts[last - 2]);
    const vec3_t n = VecCross(VecSubtract(q1, q0), VecSubtract(q2, q0));
    // One choice of projection for both steps: the one the compiler will make for the moved face.
    const TextureAxes axes = BaseTextureAxes(n);
    TextureValues values = TextureValues::Of(face.texdef);
    ApplyMirrorSignRule(values, axes, axis);
    CompensateShift(values, axes, axis, distance);
    return values;
}

}  // namespace

// ---------------------------------------------------------------- vectors

double VecLength(const vec3_t& v) noexcept { return std::sqrt(0 + v.x * v.x + v.y * v.y + v.z * v.z); }

double VecNormalize(vec3_t& v) noexcept {
    const double length = VecLength(v);
    if (length != 0) v = {v.x / length, v.y / length, v.z / length};
    return length;
}

double PiValue() noexcept { return std::numbers::pi; }  // 4 * arctan(1), exactly

// ---------------------------------------------------------------- angles and shifts

double NormalizeDegrees(double a) noexcept {
    // Whole turns first for large values: subtracting 360 at a time would take forever, or never end once 360
    // is below the value's precision. fmod is exact, so the result is the same angle.
    if (!(std::fabs(a) < 1e6)) a = std::fmod(a, 360.0);
    while (a >= 360) a -= 360;
    while (a < 0) a += 360;
    return a;
}

double WrapShift(double value, std::int32_t period) {
    const double rounded = std::nearbyint(value);  // to nearest, a half to the even neighbour
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) Raise(ErrorCode::Overflow);
    if (period == 0) Raise(ErrorCode::DivisionByZero);
    const auto r = static_cast<std::int64_t>(rounded);
    return static_cast<double>(r % period) + (value - rounded);
}

double FullArcTangent(double y, double x) {
    if (x > 0) return std::atan(y / x);
    if (x < 0 && y >= 0) return std::atan(y / x) + PiValue();
    if (x == 0 && y > 0) return PiValue() / 2;
    if (x < 0 && y < 0) return std::atan(y / x) - PiValue();
    if (x == 0 && y < 0) return -PiValue() / 2;
    Raise(ErrorCode::InvalidArgument);  // (0, 0) has no angle; nor has a NaN
}

// ---------------------------------------------------------------- planes and texture axes

TextureAxes BaseTextureAxes(const vec3_t& normal) noexcept {
    // As the map compiler chooses: a later row wins only by more than 0.0001 on the unit normal, so a face
    // at or near 45 degrees keeps the earlier axis whatever rounding noise a transform left in its normal.
    vec3_t unit = normal;
    VecNormalize(unit);
    double best = 0;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < kBaseAxes.size(); ++i) {
        const double d = VecDot(unit, kBaseAxes[i].normal);
        if (d > best + 0.0001) {
            best = d;
            chosen = i;
        }
    }
    return {kBaseAxes[chosen].h, kBaseAxes[chosen].v};
}

vec3_t RotateByAngles(const vec3_t& v, const vec3_t& angles) noexcept { return Turn(angles)(v); }

vec3_t RotateAboutPoint(const vec3_t& p, const vec3_t& angles, const vec3_t& centre) noexcept {
    return VecAdd(RotateByAngles(VecSubtract(p, centre), angles), centre);
}

void ZeroMainAxis(const vec3_t& direction, vec3_t& p) noexcept {
    if (std::fabs(direction.x) == 1)
        p.x = 0;
    else if (std::fabs(direction.y) == 1)
        p.y = 0;
    else
        p.z = 0;
}

void SolveOnPlane(const vec3_t& normal, double dist, const vec3_t& direction, vec3_t& p) {
    // A face whose stored normal is zero (points in a line) cannot be solved for.
    auto divide = [](double numerator, double divisor) {
        if (divisor == 0) Raise(ErrorCode::DivisionByZero);
        return numerator / divisor;
    };
    if (std::fabs(direction.x) == 1)
        p.x = divide(dist - normal.y * p.y - normal.z * p.z, normal.x);
    else if (std::fabs(direction.y) == 1)
        p.y = divide(dist - normal.x * p.x - normal.z * p.z, normal.y);
    else
        p.z = divide(dist - normal.x * p.x - normal.y * p.y, normal.z);
}

// ---------------------------------------------------------------- texture lock

void ApplyTextureScale(const vec3_t& hAxis, const vec3_t& vAxis, vec3_t& p, const face_t& face) noexcept {
    ApplyScale(hAxis, vAxis, p, face.texdef.hScale, face.texdef.vScale);
}

ReferencePoints TextureToReferencePoints(const face_t& face) {
    return TextureToReferencePoints(TextureValues::Of(face.texdef), face.plane);
}

ReferencePoints TextureToReferencePoints(const TextureValues& t, const plane_t& plane) {
    const TextureAxes axes = BaseTextureAxes(plane.normal);
    const vec3_t n = VecCross(axes.h, axes.v);
    ReferencePoints p;
    p[0] = VecAdd(VecScale(axes.h, -t.hShift), VecScale(axes.v, -t.vShift));
    p[1] = VecAdd(p[0], axes.h);
    p[2] = VecAdd(p[0], axes.v);
    const Turn turn(VecScale(n, -t.Rotation));
    for (vec3_t& q : p) q = turn(q);
    const vec3_t h = turn(axes.h);
    const vec3_t v = turn(axes.v);
    for (vec3_t& q : p) ApplyScale(h, v, q, t.hScale, t.vScale);
    for (vec3_t& q : p) SolveOnPlane(plane.normal, plane.dist, n, q);
    return p;
}

TextureValues ReferencePointsToTexture(const vec3_t& normal, vec3_t p1, vec3_t p2, vec3_t p3) {
    const TextureAxes axes = BaseTextureAxes(normal);
    const vec3_t n = VecCross(axes.h, axes.v);
    ZeroMainAxis(n, p1);
    ZeroMainAxis(n, p2);
    ZeroMainAxis(n, p3);
    TextureValues t;
    const vec3_t d = VecSubtract(p2, p1);
    t.Rotation = 180 * FullArcTangent(VecDot(d, axes.v), VecDot(d, axes.h)) / PiValue();
    const Turn turn(VecScale(n, t.Rotation));
    const vec3_t h = turn(axes.h);
    const vec3_t v = turn(axes.v);
    t.hScale = VecDot(VecSubtract(p2, p1), h);
    t.vScale = VecDot(VecSubtract(p3, p1), v);
    double x = VecDot(h, p1);
    double y = VecDot(v, p1);
    if (t.hScale != 0) x = x / t.hScale;  // a zero scale leaves the value undivided
    if (t.vScale != 0) y = y / t.vScale;
    const vec3_t q = RotateByAngles(VecAdd(VecScale(h, x), VecScale(v, y)), VecScale(n, -t.Rotation));
    t.hShift = -VecDot(q, axes.h);
    t.vShift = -VecDot(q, axes.v);
    t.Rotation = -t.Rotation;
    return t;
}

void ReferencePointsToTexture(const vec3_t& normal, face_t& face, vec3_t p1, vec3_t p2, vec3_t p3) {
    ReferencePointsToTexture(normal, p1, p2, p3).StoreIn(face.texdef);
}

namespace {

// Index of the one non-zero component of a base texture axis.
int AxisIndex(const vec3_t& axis) noexcept { return axis.x != 0 ? 0 : (axis.y != 0 ? 1 : 2); }

// The texture of a turned face as the compiler maps it: s = (cos r u + g sin r w) / hScale + hShift and
// t = (-g sin r u + cos r w) / vScale + vShift on the coordinates u, w of its projection (g the handedness of
// the row's axes). A turn can ask for a linear part whose rows are not orthogonal (a shear), which that
// form cannot carry; then the reference points keep one texture direction exact and let the other drift
// across the face. This fits the whole linear part as closely as the form allows (least squares over its
// entries) and places the texture exactly at the middle of the face's points. False when the face needs no
// shear, or the fit gives nothing usable: the reference points' result stands.
bool ClosestFitForShear(const face_t& face, const Turn& turn, const vec3_t& centre, TextureValues& out) {
    const TextureValues t = TextureValues::Of(face.texdef);
    const plane_t& plane = face.plane;
    // The original mapping as two world-space rows plus shifts.
    const TextureAxes axes0 = BaseTextureAxes(plane.normal);
    const double g0 = VecComponent(axes0.h, AxisIndex(axes0.h)) * VecComponent(axes0.v, AxisIndex(axes0.v));
    const double r0 = t.Rotation * PiValue() / 180;
    const double hs0 = t.hScale != 0 ? t.hScale : 1;
    const double vs0 = t.vScale != 0 ? t.vScale : 1;
    const vec3_t rowS = VecScale(VecAdd(VecScale(axes0.h, std::cos(r0)), VecScale(axes0.v, g0 * std::sin(r0))), 1 / hs0);
    const vec3_t rowT = VecScale(VecAdd(VecScale(axes0.h, -g0 * std::sin(r0)), VecScale(axes0.v, std::cos(r0))), 1 / vs0);
    // After the turn the same texel sits at the turned point: s'(p') = turn(rowS) . (p' - centre) + rowS . centre.
    const vec3_t turnedS = turn(rowS);
    const vec3_t turnedT = turn(rowT);
    const double constS = VecDot(rowS, centre) + t.hShift - VecDot(turnedS, centre);
    const double constT = VecDot(rowT, centre) + t.vShift - VecDot(turnedT, centre);
    // Points of the turned plane written in the coordinates of its projection.
    const vec3_t normal = turn(plane.normal);
    const TextureAxes axes = BaseTextureAxes(normal);
    const int i = AxisIndex(axes.h);
    const int j = AxisIndex(axes.v);
    const int k = 3 - i - j;
    const double nk = VecComponent(normal, k);
    if (nk == 0) return false;
    const double hi = VecComponent(axes.h, i);
    const double vj = VecComponent(axes.v, j);
    const double g = hi * vj;
    // A world row r gives r . p' = (r_i - r_k n_i / n_k) h_i u + (r_j - r_k n_j / n_k) v_j w + a constant.
    auto onPlane = [&](const vec3_t& r, double& cu, double& cw) {
        const double rk = VecComponent(r, k);
        cu = (VecComponent(r, i) - rk * VecComponent(normal, i) / nk) * hi;
        cw = (VecComponent(r, j) - rk * VecComponent(normal, j) / nk) * vj;
    };
    double a11, a12, a21, a22;
    onPlane(turnedS, a11, a12);
    onPlane(turnedT, a21, a22);
    const double cross = a11 * a21 + a12 * a22;
    if (!(std::fabs(cross) > 1e-9 * std::hypot(a11, a12) * std::hypot(a21, a22))) return false;
    // The best direction e = (cos f, sin f), f = g r, maximises (a1 . e)^2 + (a2 . rot90(e))^2.
    const double b1 = a22, b2 = -a21;  // a2 . rot90(e) = (a22, -a21) . e
    const double q11 = a11 * a11 + b1 * b1, q12 = a11 * a12 + b1 * b2, q22 = a12 * a12 + b2 * b2;
    double f = 0.5 * std::atan2(2 * q12, q11 - q22);
    double c = std::cos(f), sn = std::sin(f);
    if (a11 * c + a12 * sn < 0) {
        f += PiValue();
        c = -c;
        sn = -sn;
    }
    const double invH = a11 * c + a12 * sn;
    const double invV = -a21 * sn + a22 * c;
    if (!(invH != 0 && invV != 0)) return false;
    TextureValues fit;
    fit.hScale = 1 / invH;
    fit.vScale = 1 / invV;
    double rotation = g * f * 180 / PiValue();
    while (rotation >= 180) rotation -= 360;
    while (rotation < -180) rotation += 360;
    fit.Rotation = rotation;
    // Exact at the middle of the face's points.
    vec3_t middle{};
    for (const vec3_t& p : face.planepts) middle = VecAdd(middle, p);
    middle = VecAdd(turn(VecSubtract(VecScale(middle, 1.0 / static_cast<double>(face.planepts.size())), centre)), centre);
    const double u = VecDot(axes.h, middle);
    const double w = VecDot(axes.v, middle);
    const double wantS = VecDot(turnedS, middle) + constS;
    const double wantT = VecDot(turnedT, middle) + constT;
    // g sin r = sin f, and cos r = cos f.
    fit.hShift = wantS - (c * u + sn * w) * invH;
    fit.vShift = wantT - (-sn * u + c * w) * invV;
    if (!Usable(fit)) return false;
    out = fit;
    return true;
}

}  // namespace

std::vector<std::size_t> LockTextureForRotation(std::vector<face_t>& faces, int axis, double degrees,
                                                const vec3_t& centre) {
    vec3_t angles;
    if (axis >= 0 && axis <= 2) ComponentRef(angles, axis) = degrees;
    const Turn turn(angles);
    const bool quarterTurns = std::fmod(degrees, 90) == 0;
    std::vector<std::size_t> unlocked;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        face_t& face = faces[i];
        TextureValues locked;
        try {
            ReferencePoints p = TextureToReferencePoints(TextureValues::Of(face.texdef), face.plane);
            for (vec3_t& q : p) q = VecAdd(turn(VecSubtract(q, centre)), centre);
            locked = ReferencePointsToTexture(turn(face.plane.normal), p[0], p[1], p[2]);
        } catch (const Error&) {
            unlocked.push_back(i);  // no texture direction to recover (zero scales, points in a line)
            continue;
        }
        if (!Usable(locked)) {
            unlocked.push_back(i);  // a scale so near 0 that the shifts leave every texture behind
            continue;
        }
        // An axial face turned by quarter turns keeps its projection against the face: no shear to fit.
        const vec3_t& n = face.plane.normal;
        const bool axial = (n.x == 0) + (n.y == 0) + (n.z == 0) >= 2;
        if (!(quarterTurns && axial)) ClosestFitForShear(face, turn, centre, locked);
        locked.StoreIn(face.texdef);
    }
    return unlocked;
}

void CompensateMirrorShift(TextureValues& t, const vec3_t& normal, int axis, double distance) {
    CompensateShift(t, BaseTextureAxes(normal), axis, distance);
}

void CompensateMirrorShift(face_t& face, const vec3_t& normal, int axis, double distance) {
    TextureValues t = TextureValues::Of(face.texdef);
    CompensateMirrorShift(t, normal, axis, distance);
    t.StoreIn(face.texdef);
}

// ---------------------------------------------------------------- point transforms

TransformDescription FlipTransform(int axis, const vec3_t& origin) noexcept {
    TransformDescription t;
    t.origin = origin;
    t.reverseWinding = true;
    ComponentRef(axis == 0 ? t.R0 : (axis == 1 ? t.R1 : t.R2), axis) = -1;
    return t;
}

TransformDescription RotateTransform(int axis, double degrees, const vec3_t& origin) noexcept {
    TransformDescription t;
    t.origin = origin;
    t.reverseWinding = false;
    // A positive angle turns clockwise seen from the axis' positive end: right-handed by -degrees.
    const double theta = -degrees;
    double c = -1;
    double s = 0;
    if (theta != -180) {
        const double r = theta * PiValue() / 180;
        c = std::cos(r);
        s = std::sin(r);
    }
    switch (axis) {
        case 0: t.R1 = {0, c, -s}; t.R2 = {0, s, c}; break;
        case 1: t.R0 = {c, 0, s}; t.R2 = {-s, 0, c}; break;
        default: t.R0 = {c, -s, 0}; t.R1 = {s, c, 0}; break;
    }
    return t;
}

void TransformFacePoints(std::vector<face_t>& faces, const TransformDescription& t) noexcept {
    const PointMapper move(t);
    for (face_t& face : faces) {
        for (vec3_t& p : face.planepts) p = move(p);
        if (t.reverseWinding) ReverseFacePoints(face);
    }
}

void ReverseFacePoints(face_t& face) noexcept { std::reverse(face.planepts.begin(), face.planepts.end()); }

std::vector<std::size_t> FlipBrushFaces(std::vector<face_t>& faces, int axis, bool TextureLock,
                                        const vec3_t& origin) {
    RequireAxis(axis);
    const TransformDescription t = FlipTransform(axis, origin);

    std::vector<std::size_t> unlocked;
    // New texture values per face, worked out before any face changes so that a failure leaves all as they
    // were; a brush's few faces fit in place.
    SmallArray<TextureValues, 16> values;
    if (TextureLock) {
        // Worked out from the points before they move.
        const PointMapper move(t);
        const double distance = 2 * VecComponent(origin, axis);
        for (std::size_t i = 0; i < faces.size(); ++i) {
            // A brush face with a zero scale has no texture direction to keep, as a rotation finds: it is left
            // as it was and named. Patch rows carry their texture in their points and are locked regardless.
            if (faces[i].st.empty() && (faces[i].texdef.hScale == 0 || faces[i].texdef.vScale == 0)) {
                unlocked.push_back(i);
                values.push_back(TextureValues::Of(faces[i].texdef));
                continue;
            }
            try {
                values.push_back(MirroredTexture(faces[i], move, axis, distance));
            } catch (const Error&) {
                // Fewer than three points, or a shift beyond 32 bits: the texture stays as it was.
                unlocked.push_back(i);
                values.push_back(TextureValues::Of(faces[i].texdef));
            }
        }
    }
    TransformFacePoints(faces, t);
    if (!TextureLock) return unlocked;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        face_t& face = faces[i];
        // Patch rows keep each (s, t) pair with its control point.
        if (face.st.size() > 1) std::reverse(face.st.begin(), face.st.end());
        values[i].StoreIn(face.texdef);
    }
    return unlocked;
}

std::vector<std::size_t> RotateBrushFaces(std::vector<face_t>& faces, int axis, double degrees, bool TextureLock,
                                          const vec3_t& origin) {
    RequireAxis(axis);
    if (degrees == 0) return {};
    // The lock reads the stored planes, so it runs before the points move.
    std::vector<std::size_t> unlocked;
    if (TextureLock) unlocked = LockTextureForRotation(faces, axis, -degrees, origin);
    TransformFacePoints(faces, RotateTransform(axis, degrees, origin));
    return unlocked;
}

}  // namespace velkor::vecmath

namespace velkor {

PointTransform::PointTransform(const vec3_t& row0, const vec3_t& row1, const vec3_t& row2,
                               const vec3_t& origin) noexcept
    : rows_{row0, row1, row2},
      origin_(origin),
      keep_{row0 == vec3_t{1, 0, 0}, row1 == vec3_t{0, 1, 0}, row2 == vec3_t{0, 0, 1}} {}

PointTransform PointTransform::Rotation(std::int32_t axis, double Degrees, const vec3_t& Origin) {
    vecmath::RequireAxis(axis);
    const auto t = vecmath::RotateTransform(axis, Degrees, Origin);
    return {t.R0, t.R1, t.R2, t.origin};
}

PointTransform PointTransform::Mirror(std::int32_t axis, const vec3_t& Origin) {
    vecmath::RequireAxis(axis);
    const auto t = vecmath::FlipTransform(axis, Origin);
    return {t.R0, t.R1, t.R2, t.origin};
}

}  // namespace velkor
