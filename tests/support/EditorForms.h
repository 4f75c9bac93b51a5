// Small maps in the forms of today's editors, written after the forms' public descriptions, and the texture
// coordinates of a point on a face in those forms, as the forms define them.
#pragma once

#include <cmath>

#include "support/SmallMaps.h"
#include "velkor/model/Records.h"

namespace editorforms {

// Classic brushes with turned, shifted and scaled textures, on walls, floor and a slope.
inline const char* const kClassicMap =
    "{\n\"classname\" \"worldspawn\"\n\"_ambient\" \"5\"\n"
    "{\n"
    "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/floor 16 8 30 0.5 0.25 0 0 0\n"
    "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/floor 0 0 90 1 1 0 0 0\n"
    "( 0 0 0 ) ( 64 0 0 ) ( 0 0 64 ) base/wall 3 -7 0 -0.5 2 0 0 0\n"
    "( 0 64 0 ) ( 0 64 64 ) ( 64 64 0 ) base/wall 0 0 45 1 1 0 0 0\n"
    "( 0 0 0 ) ( 0 0 64 ) ( 0 64 0 ) base/wall 11 0 270 0.25 0.25 0 0 0\n"
    "( 64 0 0 ) ( 64 64 0 ) ( 32 0 64 ) base/wall 0 5 180 1 0 0 0 0\n"
    "}\n}\n";

// A Valve 220 brush (one face with turned, scaled and shifted axes) beside a classic one.
inline const char* const kValveMap =
    "// entity 0\n"
    "{\n"
    "\"classname\" \"worldspawn\"\n"
    "// brush 0\n"
    "{\n"
    "( -64 -64 -16 ) ( -64 -63 -16 ) ( -64 -64 -15 ) base_wall/metal [ 0 -1 0 0 ] [ 0 0 -1 0 ] 0 1 1 0 0 0\n"
    "( -64 -64 -16 ) ( -64 -64 -15 ) ( -63 -64 -16 ) base_wall/metal [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1 0 0 0\n"
    "( -64 -64 -16 ) ( -63 -64 -16 ) ( -64 -63 -16 ) base_wall/metal [ -1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1 0 0 0\n"
    "( 64 64 16 ) ( 64 65 16 ) ( 65 64 16 ) base_wall/metal [ 0.6 0.8 0 12.5 ] [ 0.8 -0.6 0 -3 ] 37 0.5 0.25 "
    "134217728 0 0\n"
    "( 64 64 16 ) ( 65 64 16 ) ( 64 64 17 ) base_wall/metal [ -1 0 0 7 ] [ 0 0 -1 0 ] 0 2 1 0 0 0\n"
    "( 64 64 16 ) ( 64 64 17 ) ( 64 65 16 ) base_wall/metal [ 0 1 0 0 ] [ 0 0 -1 5.25 ] 0 1 -1 0 0 0\n"
    "}\n"
    "// brush 1\n"
    "{\n"
    "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
    "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
    "}\n"
    "}\n";

// Brush primitives as one editor writes them (keyword, braces, flag words), a patch, and a brushDef without
// flag words and with indented lines as another editor writes them.
inline const char* const kBrushDefMap =
    "// entity 0\n"
    "{\n"
    "\"classname\" \"worldspawn\"\n"
    "// brush 0\n"
    "{\n"
    "brushDef\n"
    "{\n"
    "( 1024 0 8 ) ( 1024 64 8 ) ( 1088 0 8 ) ( ( 0.015625 0 -0.5 ) ( 0 0.0078125 0.25 ) ) common/caulk 0 0 0\n"
    "( 1024 0 0 ) ( 1088 0 0 ) ( 1024 64 0 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) common/caulk 0 0 0\n"
    "( 1024 0 0 ) ( 1024 0 8 ) ( 1088 0 0 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) common/caulk 0 0 0\n"
    "( 1024 64 0 ) ( 1088 64 0 ) ( 1024 64 8 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) common/caulk 0 0 0\n"
    "( 1024 0 0 ) ( 1024 64 0 ) ( 1024 0 8 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) common/caulk 0 0 0\n"
    "( 1088 0 0 ) ( 1088 0 8 ) ( 1088 64 0 ) ( ( 0.0055 0.0055 -0.08 ) ( -0.0055 0.0055 -0.16 ) ) "
    "base_floor/tile 134217728 4 0\n"
    "}\n"
    "}\n"
    "// brush 1\n"
    TEST_CURVE_PATCH_ITEM
    " {\n"
    "brushDef\n"
    " {\n"
    "  ( 264.09747 151.90253 -528.19507 ) ( -135.90253 -248.09747 -528.19507 ) ( -264.09747 -119.90253 -528.19507 ) "
    "( ( 0.00552 0.00552 -0.08839 ) ( -0.00552 0.00552 -0.16466 ) ) base_wall/redmet\n"
    "  ( 928 0 0 ) ( 928 0 128 ) ( 928 128 0 ) ( ( 0.00781 0 0 ) ( 0 0.00781 -5 ) ) evil4_walls/drk_brnbrick\n"
    "  ( -928 0 0 ) ( -928 128 0 ) ( -928 0 128 ) ( ( -0.00781 0 0 ) ( 0 0.00781 -5 ) ) evil4_walls/drk_brnbrick\n"
    "  ( 0 832 0 ) ( 128 832 0 ) ( 0 832 128 ) ( ( -0.00781 0 0 ) ( 0 0.00781 -5 ) ) evil4_walls/drk_brnbrick\n"
    "  ( 0 -832 0 ) ( 0 -832 128 ) ( 128 -832 0 ) ( ( 0.00781 0 0 ) ( 0 0.00781 -5 ) ) evil4_walls/drk_brnbrick\n"
    "  ( 0 0 -576 ) ( 128 0 -576 ) ( 0 128 -576 ) ( ( 0 -0.00781 0 ) ( -0.00781 0 0 ) ) evil4_walls/drk_brnbrick\n"
    " }\n"
    " }\n"
    "}\n";

// Texture matrices on a brush in braces without the "brushDef" keyword, as an older editor wrote them.
inline const char* const kHybridMap =
    "{\n"
    " \"classname\" \"worldspawn\"\n"
    " {\n"
    "  ( -64 0 0 ) ( -64 64 0 ) ( -64 0 64 ) ( ( -0.00781 0.00000 1.00000 ) ( 0.00000 0.00781 -1.00000 ) ) "
    "gothic_block/blocks17e 0 0 0\n"
    "  ( 0 64 0 ) ( 64 64 0 ) ( 0 64 64 ) ( ( -0.00781 0.00000 0.00000 ) ( 0.00000 0.00781 -1.00000 ) ) "
    "gothic_block/blocks17e 0 0 0\n"
    "  ( 192 0 0 ) ( 192 0 64 ) ( 192 64 0 ) ( ( 0.00781 0.00000 1.00000 ) ( 0.00000 0.00781 -1.00000 ) ) "
    "gothic_block/blocks17e 0 0 0\n"
    "  ( 0 -192 0 ) ( 0 -192 64 ) ( 64 -192 0 ) ( ( 0.00781 0.00000 0.00000 ) ( 0.00000 0.00781 -1.00000 ) ) "
    "gothic_block/blocks17e 0 0 0\n"
    "  ( 0 0 -56 ) ( 0 64 -56 ) ( 64 0 -56 ) ( ( 0.00000 0.00781 0.00000 ) ( -0.00781 0.00000 -1.00000 ) ) "
    "gothic_block/blocks17e 0 0 0\n"
    "  ( 0 0 -64 ) ( 64 0 -64 ) ( 0 64 -64 ) ( ( 0.00000 -0.00781 0.00000 ) ( -0.00781 0.00000 -1.00000 ) ) "
    "gothic_block/blocks17e 0 0 0\n"
    " }\n"
    "}\n";

// Tab indentation, as a compiler's map export writes it; a tab inside a quoted value is data.
inline const char* const kTabbedMap =
    "// entity 0\n"
    "{\n"
    "\t\"classname\" \"worldspawn\"\n"
    "\t\"message\" \"tab\there\"\n"
    "\n"
    "\t// brush 0\n"
    "\t{\n"
    "\t\t( 0.000 0.000 64.000 )\t( 64.000 0.000 64.000 ) ( 0.000 64.000 64.000 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
    "\t\t( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
    "\t}\n"
    "}\n"
    "{\n"
    "\t\"classname\" \"info_player_deathmatch\"\n"
    "}\n";

inline double Dot(const velkor::vec3_t& a, const velkor::vec3_t& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Brush primitives: rotate the x axis onto the normal (about y, then about z); the rotated y and z axes are
// the texture plane's axes, z negated so that t runs downwards.
inline velkor::st_t BrushDefCoords(const velkor::texmat_t& m, velkor::vec3_t n, const velkor::vec3_t& p) {
    for (double* c : {&n.x, &n.y, &n.z})
        if (std::fabs(*c) < 1e-6) *c = 0;
    const double rotY = -std::atan2(n.z, std::sqrt(n.y * n.y + n.x * n.x));
    const double rotZ = std::atan2(n.y, n.x);
    const velkor::vec3_t s{-std::sin(rotZ), std::cos(rotZ), 0};
    const velkor::vec3_t t{-std::sin(rotY) * std::cos(rotZ), -std::sin(rotY) * std::sin(rotZ), -std::cos(rotY)};
    const double x = Dot(p, s), y = Dot(p, t);
    return {m.xx * x + m.xy * y + m.xz, m.yx * x + m.yy * y + m.yz};
}

// Valve 220: texel = p . axis / scale + offset, a scale of 0 read as 1.
inline velkor::st_t ValveCoords(const velkor::texdef_t& d, const velkor::texaxes_t& a, const velkor::vec3_t& p) {
    const double su = d.hScale == 0 ? 1 : d.hScale, sv = d.vScale == 0 ? 1 : d.vScale;
    return {Dot(p, a.u) / su + d.hShift, Dot(p, a.v) / sv + d.vShift};
}

}  // namespace editorforms
