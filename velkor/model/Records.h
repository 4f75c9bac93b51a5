// Plain geometry records of a map: values that copy whole, arrays included.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "velkor/Export.h"
#include "velkor/model/FacePool.h"
#include "velkor/model/SmallArray.h"

namespace velkor {

struct vec3_t {
    double x = 0, y = 0, z = 0;
    friend bool operator==(const vec3_t&, const vec3_t&) = default;
};

struct st_t {
    double s = 0, t = 0;
    friend bool operator==(const st_t&, const st_t&) = default;
};

struct texdef_t {
    std::string texture;
    double hShift = 0, vShift = 0;
    double Rotation = 0;
    double hScale = 0, vScale = 0;
    std::int32_t ContentFlags = 0;
    std::int32_t SurfaceFlags = 0;
    std::int32_t LightingFlags = 0;
    friend bool operator==(const texdef_t&, const texdef_t&) = default;
};

struct plane_t {
    vec3_t normal;
    double dist = 0;
    std::uint8_t type = 0;
    friend bool operator==(const plane_t&, const plane_t&) = default;
};

// A brush face (three points, texdef, plane) or one row of a patch's control matrix (planepts and st).
struct face_t {
    SmallArray<vec3_t, 3> planepts;
    std::vector<st_t> st;
    texdef_t texdef;
    plane_t plane;
    friend bool operator==(const face_t&, const face_t&) = default;
};

// Texture matrix of a brush-primitive face, as written: ( ( xx xy xz ) ( yx yy yz ) ). It maps a point's
// coordinates on the face's own texture plane to texture coordinates, where 1 is one repeat of the image.
struct texmat_t {
    double xx = 0, xy = 0, xz = 0;
    double yx = 0, yy = 0, yz = 0;
    friend bool operator==(const texmat_t&, const texmat_t&) = default;
};

// Texture axes of a face in the Valve 220 form, [ u.x u.y u.z offU ] [ v.x v.y v.z offV ]; the offsets,
// rotation and scales of such a face are its texdef's shifts, rotation and scales.
struct texaxes_t {
    vec3_t u;
    vec3_t v;
    friend bool operator==(const texaxes_t&, const texaxes_t&) = default;
};

// Declared for clients of the public interface; nothing in the library uses these two.
struct faces_t {
    std::vector<face_t> faces;
    friend bool operator==(const faces_t&, const faces_t&) = default;
};

struct texture_t {
    std::string Name;
    std::int32_t width = 0, height = 0, contents = 0, flags = 0, Value = 0, texture_number = 0;
    std::string shadername;
    bool bFromShader = false;
    float fTrans = 0;
    std::int32_t nShaderFlags = 0;
    vec3_t color;
    bool inuse = false;
    std::string filename;
    friend bool operator==(const texture_t&, const texture_t&) = default;
};

// Sets the face's plane from its first three points (fewer leave it alone); points in a line give a zero
// normal and distance. The reader sets every face's plane so; the transforms set it again after moving points.
VELKOR_API void PlaneFromPoints(face_t& face) noexcept;

VELKOR_API std::ostream& operator<<(std::ostream& os, const vec3_t& v);
VELKOR_API std::ostream& operator<<(std::ostream& os, const st_t& v);
VELKOR_API std::ostream& operator<<(std::ostream& os, const texdef_t& v);
VELKOR_API std::ostream& operator<<(std::ostream& os, const plane_t& v);
VELKOR_API std::ostream& operator<<(std::ostream& os, const face_t& v);

}  // namespace velkor
