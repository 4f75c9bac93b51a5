// Vector, plane and texture-axis math on the map records: the base texture axes of a face, the texture lock
// for rotations and mirrors, and the point transform that the flip and the rotation apply to faces.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "velkor/model/Records.h"

namespace velkor::vecmath {

// Inline: the texture lock calls these a few dozen times per face.
inline vec3_t VecAdd(const vec3_t& a, const vec3_t& b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec3_t VecSubtract(const vec3_t& a, const vec3_t& b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vec3_t VecScale(const vec3_t& v, double s) noexcept { return {v.x * s, v.y * s, v.z * s}; }
inline double VecDot(const vec3_t& a, const vec3_t& b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3_t VecCross(const vec3_t& a, const vec3_t& b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double VecLength(const vec3_t& v) noexcept;
// Makes v unit length and returns its former length; a zero vector stays as it is and gives 0.
double VecNormalize(vec3_t& v) noexcept;
// Component k (0 x, 1 y, 2 z); 0 for any other k.
inline double VecComponent(const vec3_t& v, int k) noexcept {
    switch (k) {
        case 0: return v.x;
        case 1: return v.y;
        case 2: return v.z;
        default: return 0;
    }
}

double PiValue() noexcept;

// a brought into [0, 360).
double NormalizeDegrees(double a) noexcept;
// value wrapped by whole periods, keeping its fraction; raises the overflow error when value rounds outside
// the signed 32-bit range.
double WrapShift(double value, std::int32_t period);
// The angle of (x, y) in radians, in (-pi, pi]; raises the invalid-argument error for (0, 0).
double FullArcTangent(double y, double x);


// The horizontal and vertical texture axes that project a face with this normal (any length, any sign), chosen
// as the map compiler chooses them: the first of the six base rows unless a later one fits the unit normal
// better by more than 0.0001.
struct TextureAxes {
    vec3_t h;
    vec3_t v;
};
TextureAxes BaseTextureAxes(const vec3_t& normal) noexcept;

// v turned right-handedly about x, then y, then z by the angles (degrees) held in angles.
vec3_t RotateByAngles(const vec3_t& v, const vec3_t& angles) noexcept;
vec3_t RotateAboutPoint(const vec3_t& p, const vec3_t& angles, const vec3_t& centre) noexcept;
// Zeroes the component of p along the world axis of direction.
void ZeroMainAxis(const vec3_t& direction, vec3_t& p) noexcept;
// Moves p along the world axis of direction onto the plane; raises the division-by-zero error when the
// normal has no component along that axis.
void SolveOnPlane(const vec3_t& normal, double dist, const vec3_t& direction, vec3_t& p);

// The five texture numbers of a face that the texture lock rewrites.
struct TextureValues {
    double hShift = 0, vShift = 0, Rotation = 0, hScale = 0, vScale = 0;
    static TextureValues Of(const texdef_t& t) noexcept { return {t.hShift, t.vShift, t.Rotation, t.hScale, t.vScale}; }
    void StoreIn(texdef_t& t) const noexcept {
        t.hShift = hShift;
        t.vShift = vShift;
        t.Rotation = Rotation;
        t.hScale = hScale;
        t.vScale = vScale;
    }
};

// Re-expresses p on the two axes with the face's scales applied.
void ApplyTextureScale(const vec3_t& hAxis, const vec3_t& vAxis, vec3_t& p, const face_t& face) noexcept;

// Three world points on the face's stored plane that encode its shifts, rotation and scales.
using ReferencePoints = std::array<vec3_t, 3>;
ReferencePoints TextureToReferencePoints(const face_t& face);
ReferencePoints TextureToReferencePoints(const TextureValues& t, const plane_t& plane);
// The inverse, for a face that now has the given normal: rewrites the face's shifts, rotation and scales.
void ReferencePointsToTexture(const vec3_t& normal, face_t& face, vec3_t p1, vec3_t p2, vec3_t p3);
TextureValues ReferencePointsToTexture(const vec3_t& normal, vec3_t p1, vec3_t p2, vec3_t p3);

// Rotates each face's texture parameters with the face, by degrees about axis around centre.
// Leaves points and planes alone. A face whose new projection would need a shear, which the face's texture
// values cannot express, gets the closest values instead, exact at the middle of its points. Returns the faces
// that cannot be locked (see FlipBrushFaces), which keep their values.
std::vector<std::size_t> LockTextureForRotation(std::vector<face_t>& faces, int axis, double degrees,
                                                const vec3_t& centre);

// Corrects the shifts for a translation by distance along world axis axis; normal is the moved face's.
void CompensateMirrorShift(face_t& face, const vec3_t& normal, int axis, double distance);
void CompensateMirrorShift(TextureValues& t, const vec3_t& normal, int axis, double distance);

// The 3 x 3 transform that TransformFacePoints applies around origin, and whether it reverses each face's
// point order afterwards.
struct TransformDescription {
    vec3_t R0{1, 0, 0};
    vec3_t R1{0, 1, 0};
    vec3_t R2{0, 0, 1};
    vec3_t origin;
    bool reverseWinding = false;
};
// The transforms of FlipBrushFaces and RotateBrushFaces; axis is 0, 1 or 2.
TransformDescription FlipTransform(int axis, const vec3_t& origin) noexcept;
TransformDescription RotateTransform(int axis, double degrees, const vec3_t& origin) noexcept;

// Moves every point of every face by t; only planepts change.
void TransformFacePoints(std::vector<face_t>& faces, const TransformDescription& t) noexcept;
void ReverseFacePoints(face_t& face) noexcept;

// Mirrors the faces (brush faces or patch rows) in the plane through origin perpendicular to axis, keeping
// each face's facing; with TextureLock the textures stay on the geometry. Returns the faces (indexes into the
// array) that could not be locked and kept their texture values: no texture direction to recover (zero
// scales, points in a line), too few points, or a scale so close to 0 that the shifts come out beyond the
// signed 32-bit range; none without TextureLock. Raises the invalid-argument error for an axis other than 0, 1
// or 2, and then changes nothing.
std::vector<std::size_t> FlipBrushFaces(std::vector<face_t>& faces, int axis, bool TextureLock,
                                        const vec3_t& origin);

// Turns the faces clockwise by degrees (seen from the axis' positive end) about the line through origin
// parallel to axis; with TextureLock the textures stay on the geometry (read from the stored planes). Returns
// the faces that could not be locked, as FlipBrushFaces does. Raises the invalid-argument error for an axis
// other than 0, 1 or 2, and then changes nothing.
std::vector<std::size_t> RotateBrushFaces(std::vector<face_t>& faces, int axis, double degrees, bool TextureLock,
                                          const vec3_t& origin);

}  // namespace velkor::vecmath
