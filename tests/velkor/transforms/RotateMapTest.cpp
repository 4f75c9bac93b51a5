/*
 * Tests RotateBrushFaces on face lists and MirrorTools::RotateMap on a small map loaded from text.
 * The face tests check the turn's direction, zero turns, four quarter turns returning home, and
 * texture lock against the independent compiler projection from TransformTestSupport. They also
 * cover the closest fit when a shear is needed and faces the lock must give up on. The map tests
 * turn brushes, patch rows, origins and angles together and check the notices raised.
 */
#include <gtest/gtest.h>

#include "support/SmallMaps.h"
#include "support/TestSupport.h"
#include "velkor/model/MessageTable.h"
#include "velkor/operations/MirrorTools.h"
#include "velkor/transforms/TransformTestSupport.h"
#include "velkor/transforms/detail/VectorMath.h"

using namespace velkor;
using namespace velkor::vecmath;
using namespace transformtest;

namespace {

// Takes the faces by value, so the caller's vector stays as it was; the list of faces
// RotateBrushFaces could not lock is dropped here.
std::vector<face_t> Rotated(std::vector<face_t> faces, int axis, double degrees, bool lock, const vec3_t& origin) {
    RotateBrushFaces(faces, axis, degrees, lock, origin);
    return faces;
}

// A face with a single plane point and a default texdef, only used with the lock off to follow one
// point through a turn.
face_t OnePoint(vec3_t p) {
    face_t f;
    f.planepts = {p};
    return f;
}

}  // namespace

// ---------------------------------------------------------------- faces

TEST(RotateBrushFaces, TurnsClockwiseSeenFromThePositiveEnd) {
    // (64, 0, 0) turned 90 about z lands at (about 0, -64, 0): clockwise seen from +z, so +x goes
    // to -y.
    const vec3_t z90 = Rotated({OnePoint({64, 0, 0})}, zAxis, 90, false, {})[0].planepts[0];
    EXPECT_NEAR(z90.x, 0, 1e-14);
    EXPECT_NE(z90.x, 0);  // cos of -90 degrees is not quite 0
    EXPECT_EQ(z90.y, -64);
    EXPECT_EQ(z90.z, 0);
    // 180 is exact.
    EXPECT_EQ(Rotated({OnePoint({64, 32, 0})}, zAxis, 180, false, {})[0].planepts[0], (vec3_t{-64, -32, 0}));
    // About x, +y goes to -z: (0, 64, 0) becomes (0, about 0, -64).
    const vec3_t x90 = Rotated({OnePoint({0, 64, 0})}, xAxis, 90, false, {})[0].planepts[0];
    EXPECT_EQ(x90.x, 0);
    EXPECT_NEAR(x90.y, 0, 1e-14);
    EXPECT_EQ(x90.z, -64);
    // About y, +z goes to -x: (0, 0, 64) becomes (-64, 0, 0).
    const vec3_t y90 = Rotated({OnePoint({0, 0, 64})}, yAxis, 90, false, {})[0].planepts[0];
    EXPECT_TRUE(Near(y90, {-64, 0, 0}));
    // About a centre other than the origin.
    EXPECT_TRUE(Near(Rotated({OnePoint({64, 0, 7})}, zAxis, 90, false, {32, 0, 0})[0].planepts[0], {32, -32, 7}));
}

// Compared with ==, so zero degrees must leave every point, plane and texdef value exactly as it
// was, not just close.
TEST(RotateBrushFaces, ZeroDegreesChangesNothing) {
    const std::vector<face_t> box = Box(0.1, 0.2, 0.3, 64, Tex(16, 8, 0, 0.5, 0.5));
    EXPECT_EQ(Rotated(box, xAxis, 0, true, {5, 5, 5}), box);
}

// Each face is checked at its first original point with its original normal, since four quarter
// turns must put it back in place.
TEST(RotateBrushFaces, FourQuarterTurnsComeBack) {
    const std::vector<face_t> box = Box(-40, 24, 8, 64, Tex(16, 8, 30, 0.5, 0.25));
    for (int axis : {xAxis, yAxis, zAxis}) {
        std::vector<face_t> faces = box;
        for (int i = 0; i < 4; ++i) {
            // The lock reads the stored planes, which a transform leaves as loaded: recompute them as a new
            // load would.
            RotateBrushFaces(faces, axis, 90, true, {8, -16, 3});
            for (face_t& f : faces) PlaneFromPoints(f);
        }
        for (std::size_t i = 0; i < box.size(); ++i) {
            SCOPED_TRACE(testing::PrintToString(box[i]) + " about axis " + std::to_string(axis));
            for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(Near(faces[i].planepts[k], box[i].planepts[k]));
            // Texels may differ by rounding but must agree within SameTexel's 1e-6, while the
            // scales must come back within 1e-9.
            EXPECT_TRUE(SameTexel(TexelAt(box[i].planepts[0], box[i].plane.normal, faces[i].texdef),
                                  TexelAt(box[i].planepts[0], box[i].plane.normal, box[i].texdef)));
            EXPECT_NEAR(faces[i].texdef.hScale, box[i].texdef.hScale, 1e-9);
            EXPECT_NEAR(faces[i].texdef.vScale, box[i].texdef.vScale, 1e-9);
        }
    }
}

TEST(RotateBrushFaces, TextureLockKeepsEveryTexelWhereItWas) {
    struct Turn {
        int axis;
        double degrees;
        // The turns of 30 and 1234.5 degrees about z are not quarter turns, so walls are skipped
        // at the check below and only faces with a z component are held to the lock.
        bool floorsOnly;  // turns that keep only floors and ceilings on their projection axis
    };
    const vec3_t origin{8, -16, 24};
    for (const texdef_t& tex : {Tex(16, 8, 0, 0.5, 0.5), Tex(-3.25, 100, 30, 0.25, 2), Tex(5, 7, -90, 1, -0.5),
                                Tex(1000, -1500, 135, -2, 0.125)}) {
        const std::vector<face_t> box = Box(-40, 24, 8, 64, tex);
        for (const Turn& turn : std::vector<Turn>{{xAxis, 90, false},
                                                  {xAxis, -90, false},
                                                  {yAxis, 180, false},
                                                  {yAxis, 270, false},
                                                  {zAxis, 90, false},
                                                  {zAxis, 180, false},
                                                  {zAxis, -270, false},
                                                  {zAxis, 30, true},
                                                  {zAxis, 1234.5, true}}) {
            const std::vector<face_t> out = Rotated(box, turn.axis, turn.degrees, true, origin);
            for (std::size_t i = 0; i < box.size(); ++i) {
                if (turn.floorsOnly && box[i].plane.normal.z == 0) continue;
                SCOPED_TRACE(testing::PrintToString(box[i]) + " about axis " + std::to_string(turn.axis) + " by " +
                             std::to_string(turn.degrees));
                // The stored plane is compared as loaded, because a transform leaves it as it was
                // and only the points move.
                EXPECT_EQ(out[i].plane, box[i].plane);
                for (std::size_t k = 0; k < 3; ++k) {
                    const Texel before = TexelAt(box[i].planepts[k], box[i].plane.normal, box[i].texdef);
                    // The normal after the turn is recomputed from the moved points, since the
                    // face's stored plane still holds the old one.
                    const Texel after = TexelAt(out[i].planepts[k], Normal(out[i]), out[i].texdef);
                    EXPECT_TRUE(SameTexel(before, after));
                }
            }
        }
    }
}

TEST(RotateBrushFaces, AMappingThatNeedsAShearGetsTheClosestFit) {
    // A wall facing +x, turned 45 degrees about z, is still projected along x (the earlier row of the tie):
    // the texture stretches along the wall only, which with a turned texture is a shear.
    const vec3_t centre{-200, 300, 0};
    // Far from the texture's origin, where the reference points make it exact.
    const face_t wall = Face({2048, 1024, 0}, {2048, 1024, 64}, {2048, 1088, 0}, Tex(16, 8, 30, 0.5, 0.25));
    const face_t turned = Rotated({wall}, zAxis, 45, true, centre)[0];
    // The described result from the reference points alone, for comparison.
    face_t described = wall;
    // The reference points are turned by -45 about z, the same clockwise sense RotateBrushFaces
    // uses for +45.
    ReferencePoints p = TextureToReferencePoints(wall);
    for (vec3_t& q : p) q = RotateAboutPoint(q, {0, 0, -45}, centre);
    // The new normal is set in described so its texture comes from the turned reference points
    // alone; its points are then taken from the locked result so both are judged on the same face.
    ReferencePointsToTexture(RotateByAngles(wall.plane.normal, {0, 0, -45}), described, p[0], p[1], p[2]);
    described.planepts = turned.planepts;
    auto largestError = [&](const face_t& f) {
        double worst = 0;
        for (double a : {0.0, 0.5, 1.0}) {
            for (double b : {0.0, 0.5, 1.0}) {
                // Points across the face, before and after the turn.
                const vec3_t q = VecAdd(wall.planepts[0], VecAdd(VecScale(VecSubtract(wall.planepts[1], wall.planepts[0]), a),
                                                                 VecScale(VecSubtract(wall.planepts[2], wall.planepts[0]), b)));
                const Texel want = TexelAt(q, Normal(wall), wall.texdef);
                const Texel got = TexelAt(RotateAboutPoint(q, {0, 0, -45}, centre), Normal(f), f.texdef);
                worst = std::max({worst, std::fabs(want.s - got.s), std::fabs(want.t - got.t)});
            }
        }
        return worst;
    };
    // Fitting through the reference points alone misses by more than 300 texels somewhere on the 3
    // by 3 grid, while the locked result stays under 30.
    EXPECT_GT(largestError(described), 300);
    EXPECT_LT(largestError(turned), 30);  // a shear of this size cannot be carried exactly by any values
    // The texture is exact at the middle of the face's points.
    vec3_t middle = VecScale(VecAdd(wall.planepts[0], VecAdd(wall.planepts[1], wall.planepts[2])), 1.0 / 3);
    EXPECT_TRUE(SameTexel(TexelAt(middle, Normal(wall), wall.texdef),
                          TexelAt(RotateAboutPoint(middle, {0, 0, -45}, centre), Normal(turned), turned.texdef)));
}

// A face whose texture has no usable scale cannot be locked: it is reported by index, keeps its
// texdef and turns as if the lock were off.
TEST(RotateBrushFaces, AFaceThatCannotBeLockedTurnsWithItsTextureAsItWas) {
    struct Case {
        const char* name;
        texdef_t tex;
    };
    for (const Case& c : std::vector<Case>{{"hScale 0, rotation 0", Tex(1, 2, 0, 0, 0.5)},
                                           {"both scales 0", Tex(1, 2, 45, 0, 0)},
                                           {"scale close to 0", Tex(1, 2, 0, 1e-9, 0.5)}}) {
        SCOPED_TRACE(c.name);
        std::vector<face_t> faces = Box(0, 0, 0, 64, Tex(0, 0, 0, 0.5, 0.5));
        // In Box's order index 1 is the +x wall and index 5 the top.
        faces[1].texdef = c.tex;  // the wall facing +x, 64 units from the centre
        const auto before = faces;
        // Turned about (-64, 0, 0) the box is off centre, so the other faces' texdefs do change
        // under the lock.
        EXPECT_EQ(RotateBrushFaces(faces, zAxis, 90, true, {-64, 0, 0}), std::vector<std::size_t>{1});
        EXPECT_EQ(faces[1].texdef, before[1].texdef);
        EXPECT_EQ(faces[1].planepts, Rotated({before[1]}, zAxis, 90, false, {-64, 0, 0})[0].planepts);
        EXPECT_NE(faces[5].texdef, before[5].texdef);  // the top is locked
    }
    // Three collinear points give no plane, so this face too is reported and keeps its texdef
    // while its points still move.
    std::vector<face_t> line{Face({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, Tex(0, 0, 0, 1, 1))};
    const auto before = line;
    EXPECT_EQ(RotateBrushFaces(line, zAxis, 90, true, {}), std::vector<std::size_t>{0});
    EXPECT_EQ(line[0].texdef, before[0].texdef);
    EXPECT_NE(line[0].planepts, before[0].planepts);
    // With the lock off no face is reported, even a degenerate one.
    EXPECT_TRUE(RotateBrushFaces(line, zAxis, 90, false, {}).empty());
}

// ---------------------------------------------------------------- RotateMap

namespace {

// Entity 1 is worldspawn with a floor brush at z = 64 and a curve patch; entity 2 is a red spawn
// at (64, 0, 16) facing 90 degrees.
const char* const kMap =
    "{\n\"classname\" \"worldspawn\"\n"
    "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) base/floor 16 8 0 0.5 0.5 0 0 0\n}\n"
    TEST_CURVE_PATCH_ITEM
    "}\n"
    "{\n\"classname\" \"team_CTF_redspawn\"\n\"origin\" \"64.0 0 16\"\n\"angle\" \"90\"\n}\n";

}  // namespace

TEST(RotateMap, TurnsBrushesPatchesOriginsAndAnglesAboutZ) {
    LoadedMap m(kMap);
    const auto patchBefore = m.patch(1, 2)->faces();
    MirrorTools tools;
    std::vector<Notice> notices;
    Record(tools, notices);
    tools.RotateMap(*m.map, zAxis, 90, true, {});
    const face_t f = m.brush(1, 1)->faces()[0];
    // The brush point (0, 64, 64) turned 90 clockwise about z becomes (64, 0, 64).
    EXPECT_TRUE(Near(f.planepts[1], {64, 0, 64}));
    EXPECT_NEAR(f.texdef.hShift, 16, 1e-9);
    EXPECT_NEAR(f.texdef.vShift, 8, 1e-9);
    EXPECT_NEAR(f.texdef.Rotation, -90, 1e-9);
    // The origin (64, 0, 16) becomes (0, -64, 16), and the angle 90 turned clockwise by 90 becomes
    // 0.
    EXPECT_EQ(m.key(2, "origin"), "0 -64 16");
    EXPECT_EQ(m.key(2, "angle"), "0");
    EXPECT_EQ(WithoutProgress(notices),
              (std::vector<Notice>{{"Changed angle \"90\" to \"0\" on entity \"team_CTF_redspawn\".", 75,
                                    ntChangedEntityAngle}}));
    // Patch points turn with their (s, t) pairs in the same order, lock or no lock.
    const auto rows = m.patch(1, 2)->faces();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].st, patchBefore[r].st);
        EXPECT_EQ(rows[r].texdef, patchBefore[r].texdef);
        for (std::size_t k = 0; k < rows[r].planepts.size(); ++k) {
            const vec3_t& p = patchBefore[r].planepts[k];
            // (x, y, z) to (y, -x, z) is the 90-degree clockwise turn about z, applied to every
            // control point in its place.
            EXPECT_TRUE(Near(rows[r].planepts[k], {p.y, -p.x, p.z}));
        }
    }
}

TEST(RotateMap, TextureLockAroundAnotherCentre) {
    LoadedMap m(kMap);
    MirrorTools tools;
    tools.RotateMap(*m.map, zAxis, 90, true, {32, 0, 0});
    const texdef_t t = m.brush(1, 1)->faces()[0].texdef;
    // About (32, 0, 0) instead of the origin the shifts become 80 and 72 instead of 16 and 8;
    // rotation and scales match the turn about the origin.
    EXPECT_NEAR(t.hShift, 80, 1e-9);
    EXPECT_NEAR(t.vShift, 72, 1e-9);
    EXPECT_NEAR(t.Rotation, -90, 1e-9);
    EXPECT_NEAR(t.hScale, 0.5, 1e-12);
    EXPECT_NEAR(t.vScale, 0.5, 1e-12);
}

TEST(RotateMap, ZeroDegreesRewritesOriginsButMovesNothing) {
    LoadedMap m(kMap);
    const auto brushBefore = m.brush(1, 1)->faces();
    MirrorTools tools;
    tools.RotateMap(*m.map, xAxis, 0, true, {7, 7, 7});
    EXPECT_EQ(m.brush(1, 1)->faces(), brushBefore);
    // The origin text "64.0 0 16" is rewritten as "64 0 16" though nothing moved, while the angle
    // key is left untouched.
    EXPECT_EQ(m.key(2, "origin"), "64 0 16");
    EXPECT_EQ(m.key(2, "angle"), "90");
}

