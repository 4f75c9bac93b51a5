// Whether a transform with texture lock kept each brush face's texture where the game will see it: texture
// coordinates of the face's points, by the compiler's projection, before and after.
#pragma once

#include <cstddef>
#include <vector>

#include "velkor/io/MapFile.h"
#include "velkor/model/Records.h"

namespace testsupport {

// The faces of every brush of a map, in order; patches are left out (their texture sits on their points).
std::vector<velkor::face_t> BrushFaces(velkor::MapFile& map);

struct MovedFace {
    std::size_t index;  // into the face lists compared
    double offset;      // by how many texels the largest difference at the face's points exceeds what is allowed
    bool shear;         // the mapping the face needs is one the classic form cannot carry
};

// Compares faces before and after a transform (same brushes in the same order). A mirror reverses the point
// order, so point k then comes back at position 2 - k. Differences are taken modulo 2048 texels (the period
// of the mirror's shift wrap); a face moves when a coordinate differs by more than tolerance texels and more
// than the resolution of a 32-bit float of its size (the game's precision).
std::vector<MovedFace> MovedTextures(const std::vector<velkor::face_t>& before,
                                     const std::vector<velkor::face_t>& after, bool mirrored,
                                     double tolerance = 0.01);

}  // namespace testsupport
