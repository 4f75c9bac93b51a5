// Texture projections of the two forms of today's editors, their texture lock, and the conversions between
// forms that the merge of maps of different forms needs.
//
// Brush primitives: a face's texture coordinates are its texture matrix applied to the point's coordinates on
// two axes derived from the face normal alone; 1 is one repeat of the image. Valve 220: a
// face's texel coordinates are (p . u) / hScale + hShift and (p . v) / vScale + vShift, a scale of 0 counting
// as 1; the rotation is kept for the editors and projects nothing.
#pragma once

#include <optional>
#include <vector>

#include "velkor/Export.h"
#include "velkor/model/Records.h"

namespace velkor::brushforms {

// Texture coordinates at p, on a brush-primitive face with this plane normal.
VELKOR_API st_t BrushDefTexCoords(const texmat_t& matrix, const vec3_t& normal, const vec3_t& p) noexcept;
// Texel coordinates at p on a Valve 220 face.
VELKOR_API st_t ValveTexCoords(const texdef_t& texdef, const texaxes_t& axes, const vec3_t& p) noexcept;

// The matrix that gives the three points on a face with this normal the given texture coordinates; none when
// the points do not span the face.
VELKOR_API std::optional<texmat_t> FitTextureMatrix(const vec3_t (&points)[3], const st_t (&coords)[3],
                                                    const vec3_t& normal);

// Flip and rotate, the points moved exactly as for classic brushes. With TextureLock every point of a face
// keeps its texture coordinates: Valve axes and offsets turn with the face, a texture matrix is fitted anew
// from the moved face. Without it the texture values stay as written. Planes are recomputed from the moved
// points. Raise as FlipBrushFaces and RotateBrushFaces do for a bad axis, before anything changes.
VELKOR_API void FlipValveFaces(std::vector<face_t>& faces, std::vector<texaxes_t>& axes, int axis,
                               bool TextureLock, const vec3_t& origin);
VELKOR_API void RotateValveFaces(std::vector<face_t>& faces, std::vector<texaxes_t>& axes, int axis,
                                 double degrees, bool TextureLock, const vec3_t& origin);
VELKOR_API void FlipBrushDefFaces(std::vector<face_t>& faces, std::vector<texmat_t>& matrices, int axis,
                                  bool TextureLock, const vec3_t& origin);
VELKOR_API void RotateBrushDefFaces(std::vector<face_t>& faces, std::vector<texmat_t>& matrices, int axis,
                                    double degrees, bool TextureLock, const vec3_t& origin);

// The Valve 220 axes that project a classic face exactly as the map compiler projects it (the base axes of
// its plane turned by its rotation); its shifts, rotation and scales stay as they are. Loses nothing.
VELKOR_API texaxes_t ValveAxesOfClassic(const face_t& face);
// The texture matrix that projects a classic or Valve 220 face exactly as before, for an image of the given
// size in texels; texel forms need the size, brush primitives do not.
VELKOR_API texmat_t MatrixOfClassic(const face_t& face, double width, double height);
VELKOR_API texmat_t MatrixOfValve(const face_t& face, const texaxes_t& axes, double width, double height);

}  // namespace velkor::brushforms
