/*
 * Tests mirroring in one axis, first on face lists through FlipBrushFaces and then on whole loaded
 * maps through MirrorTools::FlipMap. Each point's axis component is reflected about the given
 * origin, and the three points come back in reverse order, so the face keeps its facing. With
 * texture lock, scales, shifts and rotation are adjusted so that every texel stays where it was.
 * Faces that cannot be locked are returned by index and keep their old texture. The map tests
 * check brushes, patch rows, entity origins and the progress and angle notices, which are recorded
 * through Record or a Notification callback driven by a stepping clock.
 */
#include <gtest/gtest.h>

#include "support/SmallMaps.h"
#include "support/SteppingClock.h"
#include "support/TestSupport.h"
#include "velkor/model/MessageTable.h"
#include "velkor/operations/MirrorTools.h"
#include "velkor/transforms/TransformTestSupport.h"
#include "velkor/transforms/detail/VectorMath.h"

using namespace std::chrono_literals;
using namespace velkor;
using namespace velkor::vecmath;
using namespace transformtest;

namespace {

// A floor at z 64 with shifts 16 and 8, no rotation and scales 0.5, used as the worked face in the
// face tests and in kWorkedMap.
const face_t kFloor = Face({0, 0, 64}, {0, 64, 64}, {64, 0, 64}, Tex(16, 8, 0, 0.5, 0.5));

// Takes the faces by value, so the caller's copy stays as the reference, and drops the list of
// unlockable indices that FlipBrushFaces returns.
std::vector<face_t> Flipped(std::vector<face_t> faces, int axis, bool lock, const vec3_t& origin) {
    FlipBrushFaces(faces, axis, lock, origin);
    return faces;
}

// A face with only points and texture pairs; a non-empty st is what marks it as a patch row below,
// and its texdef keeps default values.
face_t PatchRow(std::vector<vec3_t> points, std::vector<st_t> st) {
    face_t row;
    row.planepts = std::move(points);
    row.st = std::move(st);
    return row;
}

}  // namespace

// ---------------------------------------------------------------- faces

TEST(FlipBrushFaces, MirrorsPointsAndKeepsTheFacing) {
    // About x 8, x becomes 16 - x, so 0 goes to 16 and 64 goes to -48, and the order is reversed,
    // which keeps the normal unchanged.
    const face_t f = Flipped({kFloor}, xAxis, false, {8, 0, 0})[0];
    EXPECT_EQ(f.planepts, (std::vector<vec3_t>{{-48, 0, 64}, {16, 64, 64}, {16, 0, 64}}));
    EXPECT_EQ(f.texdef, kFloor.texdef);  // no lock: texture values untouched
    EXPECT_EQ(f.plane, kFloor.plane);    // the stored plane is never recomputed
    EXPECT_EQ(Normal(f), Normal(kFloor));
}

TEST(FlipBrushFaces, OnlyTheAxisComponentMoves) {
    // (0.1 - 0.3) + 0.3 is not 0.1 in floating point: the other components must not take that detour.
    const face_t f = Flipped({Face({1, 0.1, 0.2}, {2, 0.7, 1.1}, {3, 0.1, 2.3})}, xAxis, false, {8, 0.3, 0.7})[0];
    // x becomes 16 - x (1 to 15, 3 to 13) in reversed order, while y and z are copied bit for bit.
    EXPECT_EQ(f.planepts, (std::vector<vec3_t>{{13, 0.1, 2.3}, {14, 0.7, 1.1}, {15, 0.1, 0.2}}));
}

TEST(FlipBrushFaces, TextureLockOnTheWorkedFloor) {
    const texdef_t x = Flipped({kFloor}, xAxis, true, {8, 0, 0})[0].texdef;
    // With hScale negated, hShift 48 keeps the texel of each point: 2x + 16 before equals -2(16 -
    // x) + 48 after.
    EXPECT_EQ(x.hScale, -0.5);
    EXPECT_EQ(x.vScale, 0.5);
    EXPECT_EQ(x.hShift, 48);
    EXPECT_EQ(x.vShift, 8);
    EXPECT_EQ(x.Rotation, 0);

    const texdef_t y = Flipped({kFloor}, yAxis, true, {0, 8, 0})[0].texdef;
    EXPECT_EQ(y.hScale, 0.5);
    EXPECT_EQ(y.vScale, -0.5);
    EXPECT_EQ(y.hShift, 16);
    EXPECT_EQ(y.vShift, -24);
    EXPECT_EQ(y.Rotation, 0);
}

TEST(FlipBrushFaces, SignRulesPickTheScaleThatLiesAlongTheAxis) {
    // (hScale, vScale, Rotation) after the flip of a texture (0.5, 0.25, 30).
    struct Case {
        const char* name;
        face_t face;
        int axis;
        double hScale, vScale, rotation;
    };
    const texdef_t tex = Tex(0, 0, 30, 0.5, 0.25);
    const face_t wallMinusX = Face({0, 0, 0}, {0, 64, 0}, {0, 0, 64}, tex);
    const face_t floor = Face({0, 0, 64}, {0, 64, 64}, {64, 0, 64}, tex);
    const face_t wallY = Face({0, 64, 0}, {64, 64, 0}, {0, 64, 64}, tex);
    // Exactly 45 degrees: the earlier row of the tie projects them (up for x/z and y/z, +x for x/y).
    const face_t xz45 = Face({64, 0, 0}, {0, 0, 64}, {0, 64, 64}, tex);
    const face_t xy45 = Face({64, 0, 0}, {0, 64, 0}, {0, 64, 64}, tex);
    const face_t yz45 = Face({0, 64, 0}, {0, 0, 64}, {64, 0, 64}, tex);
    // A flip along an axis the face is projected along keeps all three values; any other flip
    // negates the one scale whose texture axis lies along the mirror axis, and negates the
    // rotation.
    for (const Case& c : std::vector<Case>{
             {"wall -x on x", wallMinusX, xAxis, 0.5, 0.25, 30},
             {"wall -x on y", wallMinusX, yAxis, -0.5, 0.25, -30},
             {"wall -x on z", wallMinusX, zAxis, 0.5, -0.25, -30},
             {"floor on x", floor, xAxis, -0.5, 0.25, -30},
             {"floor on y", floor, yAxis, 0.5, -0.25, -30},
             {"floor on z", floor, zAxis, 0.5, 0.25, 30},
             {"wall +y on x", wallY, xAxis, -0.5, 0.25, -30},
             {"wall +y on y", wallY, yAxis, 0.5, 0.25, 30},
             {"wall +y on z", wallY, zAxis, 0.5, -0.25, -30},
             {"45 x/z on x", xz45, xAxis, -0.5, 0.25, -30},
             {"45 x/z on y", xz45, yAxis, 0.5, -0.25, -30},
             {"45 x/z on z", xz45, zAxis, 0.5, 0.25, 30},  // projected along the mirror axis
             {"45 x/y on x", xy45, xAxis, 0.5, 0.25, 30},  // projected along the mirror axis
             {"45 x/y on y", xy45, yAxis, -0.5, 0.25, -30},
             {"45 x/y on z", xy45, zAxis, 0.5, -0.25, -30},
             {"45 y/z on x", yz45, xAxis, -0.5, 0.25, -30},
             {"45 y/z on y", yz45, yAxis, 0.5, -0.25, -30},
             {"45 y/z on z", yz45, zAxis, 0.5, 0.25, 30},
         }) {
        SCOPED_TRACE(c.name);
        const texdef_t t = Flipped({c.face}, c.axis, true, {})[0].texdef;
        EXPECT_EQ(t.hScale, c.hScale);
        EXPECT_EQ(t.vScale, c.vScale);
        EXPECT_EQ(t.Rotation, c.rotation);
    }
}

// Covers negative and fractional scales, rotations of 0, 30, -90 and 135, and large shifts, for
// every face of a box and every axis.
TEST(FlipBrushFaces, TextureLockKeepsEveryTexelWhereItWas) {
    const vec3_t origin{8, -16, 24};
    for (const texdef_t& tex : {Tex(16, 8, 0, 0.5, 0.5), Tex(-3.25, 100, 30, 0.25, 2), Tex(5, 7, -90, 1, -0.5),
                                Tex(1000, -1500, 135, -2, 0.125)}) {
        const std::vector<face_t> box = Box(-40, 24, 8, 64, tex);
        for (int axis : {xAxis, yAxis, zAxis}) {
            const std::vector<face_t> out = Flipped(box, axis, true, origin);
            for (std::size_t i = 0; i < box.size(); ++i) {
                SCOPED_TRACE(testing::PrintToString(box[i]) + " on axis " + std::to_string(axis));
                for (std::size_t k = 0; k < 3; ++k) {
                    // Point k comes back moved, at position 2 - k.
                    const Texel before = TexelAt(box[i].planepts[k], Normal(box[i]), box[i].texdef);
                    const Texel after = TexelAt(out[i].planepts[2 - k], Normal(out[i]), out[i].texdef);
                    // Compares the texel a point had with the texel of its mirrored copy on the
                    // flipped face.
                    EXPECT_TRUE(SameTexel(before, after, 2048));
                }
            }
        }
    }
}

// The box is joined by a patch row, and both lock settings are run with an origin off every axis.
TEST(FlipBrushFaces, TwiceIsTheIdentity) {
    std::vector<face_t> box = Box(-40, 24, 8, 64, Tex(16, 8, 30, 0.5, 0.25));
    box.push_back(PatchRow({{0, 0, 0}, {64, 8, 0}, {128, 0, 16}}, {{0, 0}, {0.5, 0}, {1, 0}}));
    for (int axis : {xAxis, yAxis, zAxis}) {
        for (bool lock : {false, true}) {
            std::vector<face_t> twice = Flipped(Flipped(box, axis, lock, {8, -16, 3}), axis, lock, {8, -16, 3});
            for (std::size_t i = 0; i < box.size(); ++i) {
                EXPECT_EQ(twice[i].planepts, box[i].planepts);
                EXPECT_EQ(twice[i].st, box[i].st);
                // A patch row's texdef is nobody's business (its zero scales count as 1 for the shifts).
                if (!box[i].st.empty()) continue;
                EXPECT_EQ(twice[i].texdef.hScale, box[i].texdef.hScale);
                EXPECT_EQ(twice[i].texdef.Rotation, box[i].texdef.Rotation);
                // Scale and rotation only change sign, so they return exactly; the shifts are
                // recomputed and are compared within a tolerance.
                EXPECT_NEAR(twice[i].texdef.hShift, box[i].texdef.hShift, 1e-9);
                EXPECT_NEAR(twice[i].texdef.vShift, box[i].texdef.vShift, 1e-9);
            }
        }
    }
}

TEST(FlipBrushFaces, PatchRowsKeepTheirTexturePairsWithTheirPointsOnlyWhenLocked) {
    const vec3_t a{0, 0, 0}, b{64, 8, 0}, c{128, 0, 16};
    const st_t A{0, 0}, B{0.5, 0}, C{1, 0};
    const face_t row = PatchRow({a, b, c}, {A, B, C});
    const std::vector<vec3_t> mirrored{{-128, 0, 16}, {-64, 8, 0}, {0, 0, 0}};
    // Locked, the texture pairs are reversed together with the points, so each pair stays on its
    // own point.
    const face_t locked = Flipped({row}, xAxis, true, {})[0];
    EXPECT_EQ(locked.planepts, mirrored);
    EXPECT_EQ(locked.st, (std::vector<st_t>{C, B, A}));
    // Unlocked, the points are reversed but the pairs keep their order, so the texture runs the
    // other way along the row.
    const face_t unlocked = Flipped({row}, xAxis, false, {})[0];
    EXPECT_EQ(unlocked.planepts, mirrored);
    EXPECT_EQ(unlocked.st, (std::vector<st_t>{A, B, C}));
}

TEST(FlipBrushFaces, AFaceThatCannotBeLockedMovesWithItsTextureAsItWas) {
    struct Case {
        const char* name;
        std::vector<face_t> faces;
        std::size_t unlocked;
    };
    // The second row has only two points, so it is the unlockable face, at index 1.
    std::vector<face_t> shortRow = {PatchRow({{0, 0, 0}, {1, 1, 1}, {2, 0, 0}}, {{0, 0}, {1, 0}, {2, 0}}),
                                    PatchRow({{0, 0, 0}, {64, 0, 0}}, {{0, 0}, {1, 0}})};
    std::vector<face_t> hugeShift = Box(0, 0, 0, 64, Tex(0, 0, 0, 0.5, 0.5));
    // Locking would need an hShift beyond the 32-bit range, so face 4 is left unlocked.
    hugeShift[4].texdef.hShift = 3e9;
    std::vector<face_t> tinyScale = Box(0, 0, 0, 64, Tex(0, 0, 0, 0.5, 0.5));
    tinyScale[5].texdef.hScale = 1e-9;  // 16 units away make a shift of 1.6e10
    for (const Case& c : std::vector<Case>{{"row of two points", shortRow, 1},
                                           {"shift beyond 32 bits", hugeShift, 4},
                                           {"scale close to 0", tinyScale, 5}}) {
        SCOPED_TRACE(c.name);
        std::vector<face_t> faces = c.faces;
        // Only the faulty face is reported; the flip still moves every face and locks the rest.
        EXPECT_EQ(FlipBrushFaces(faces, xAxis, true, {8, 0, 0}), std::vector<std::size_t>{c.unlocked});
        const std::vector<face_t> unlockedFlip = Flipped(c.faces, xAxis, false, {8, 0, 0});
        for (std::size_t i = 0; i < faces.size(); ++i) {
            EXPECT_EQ(faces[i].planepts, unlockedFlip[i].planepts);
            if (i == c.unlocked) {
                EXPECT_EQ(faces[i].texdef, c.faces[i].texdef);
            } else {
                // The others are locked as they would be on their own.
                EXPECT_EQ(faces[i].texdef, Flipped({c.faces[i]}, xAxis, true, {8, 0, 0})[0].texdef) << i;
            }
        }
        // Without lock there is nothing to fail, so no index is reported.
        EXPECT_TRUE(FlipBrushFaces(faces, xAxis, false, {8, 0, 0}).empty());
    }
}

// ---------------------------------------------------------------- FlipMap

namespace {

// Entity 1 holds the worked floor as brush item 1 and the test patch as item 2; entity 2 is a
// spawn point whose origin the flip moves.
const char* const kWorkedMap =
    "{\n\"classname\" \"worldspawn\"\n"
    "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) base/floor 16 8 0 0.5 0.5 0 0 0\n}\n"
    TEST_CURVE_PATCH_ITEM
    "}\n"
    "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"64 32 16\"\n}\n";

// One red spawn per angle; a flip in x turns each angle 0 to 180 and raises one changed-angle
// notice.
std::string AngleMap(const std::vector<std::string>& angles) {
    std::string text;
    for (const auto& a : angles) text += "{\n\"classname\" \"team_CTF_redspawn\"\n\"angle\" \"" + a + "\"\n}\n";
    return text;
}

}  // namespace

TEST(FlipMap, FlipsBrushesPatchesAndOriginsOfTheWholeMap) {
    LoadedMap m(kWorkedMap);
    MirrorTools tools;
    // Locked, about x 8: the origin's 64 goes to 16 - 64 = -48, and the patch row's texture pairs
    // are reversed with its points.
    tools.FlipMap(*m.map, xAxis, true, {8, 0, 0});
    const face_t f = m.brush(1, 1)->faces()[0];
    EXPECT_EQ(f.planepts, (std::vector<vec3_t>{{-48, 0, 64}, {16, 64, 64}, {16, 0, 64}}));
    EXPECT_EQ(f.texdef.hShift, 48);
    EXPECT_EQ(f.texdef.hScale, -0.5);
    EXPECT_EQ(m.key(2, "origin"), "-48 32 16");
    const auto rows = m.patch(1, 2)->faces();
    EXPECT_EQ(rows[0].planepts, (std::vector<vec3_t>{{-112, 0, 0}, {-48, 0, 0}, {16, 0, 0}}));
    EXPECT_EQ(rows[0].st, (std::vector<st_t>{{1, 0}, {0.5, 0}, {0, 0}}));
}

TEST(FlipMap, OriginsAreThreeNumbersApartByAnyWhiteSpace) {
    struct Case {
        const char* origin;
        const char* result;
    };
    std::string text;
    // Runs of spaces and tabs, leading space, plus signs and exponents are all read; a fourth
    // number is dropped; two numbers or a non-number leave the value as it was; results are
    // written with single spaces.
    const std::vector<Case> cases{{"64 32 16", "-64 32 16"}, {"64  32 16", "-64 32 16"}, {"64 32", "64 32"},
                                  {"1 2 3 4", "-1 2 3"},     {"1.5 x 3", "1.5 x 3"},     {"+2 -0.25 1e2", "-2 -0.25 100"},
                                  {" 1 2 3", "-1 2 3"},       {"1\t2\t3", "-1 2 3"}};
    for (const auto& c : cases) text += std::string("{\n\"origin\" \"") + c.origin + "\"\n}\n";
    LoadedMap m(text);
    MirrorTools tools;
    // Default origin, so x is simply negated.
    tools.FlipMap(*m.map, xAxis, false, {});
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(m.key(static_cast<int>(i) + 1, "origin"), cases[i].result) << cases[i].origin;
}

TEST(FlipMap, ProgressNoticesCountEntitiesAndBrushItems) {
    // Two entities, two brush items: every check point is a quarter of the work.
    LoadedMap m(kWorkedMap);
    MirrorTools tools;
    tools.ProgressInterval(0);
    std::vector<Notice> notices;
    Record(tools, notices);
    // A flip in z keeps the spawn point's implied +x facing, so no angle notice is raised and only
    // the closing 100 percent arrives.
    tools.FlipMap(*m.map, zAxis, false, {});
    EXPECT_EQ(notices, (std::vector<Notice>{{"", 100, ntProgressOnly}}));

    // A map without entities raises nothing at all.
    LoadedMap empty("// nothing\n");
    notices.clear();
    // With no entities there is no work to report, so not even the closing notice is raised.
    tools.FlipMap(*empty.map, xAxis, true, {});
    EXPECT_TRUE(notices.empty());
}

TEST(FlipMap, ProgressArrivesAtCheckPointsOnceTheIntervalHasPassed) {
    // The clock starts at 0 and moves only when a notice is handled below.
    testsupport::SteppingClock clock(0ms);
    LoadedMap m(AngleMap({"0", "0", "0", "0"}));
    MirrorTools tools;
    // With an interval of 10 ms and 10 ms added for every notice, a check point is due after each
    // of the four entities, each entity being a quarter of the work.
    tools.ProgressInterval(10);
    std::vector<Notice> notices;
    tools.Notification = [&](const std::string& text, std::uint8_t percent, NotificationType nt, bool&) {
        notices.push_back({text, percent, nt});
        clock.Advance(10ms);  // time passes with every notice: the next check point finds an event due
    };
    tools.FlipMap(*m.map, xAxis, false, {});
    const std::string changed = "Changed angle \"0\" to \"180\" on entity \"team_CTF_redspawn\".";
    // The last two 100s are the check point after the fourth entity and the closing notice that
    // the previous test shows on its own.
    EXPECT_EQ(notices, (std::vector<Notice>{{changed, 0, ntChangedEntityAngle},
                                            {"", 25, ntProgressOnly},
                                            {changed, 25, ntChangedEntityAngle},
                                            {"", 50, ntProgressOnly},
                                            {changed, 50, ntChangedEntityAngle},
                                            {"", 75, ntProgressOnly},
                                            {changed, 75, ntChangedEntityAngle},
                                            {"", 100, ntProgressOnly},
                                            {"", 100, ntProgressOnly}}));
}

TEST(FlipMap, LeavesBrushDefsAloneAndHandlesBrushesOfManyFaces) {
    auto map = CreateMapFile();
    auto world = map->Entities()->Add();
    // The brushDef is added before the plain brush and must come through the flip unchanged.
    world->Brushes()->AddBrushDef();
    auto brush = world->Brushes()->AddBrush();
    std::vector<face_t> faces;
    // 400 stacked copies of the floor plane at heights 0 to 399, all with the worked texture.
    for (int i = 0; i < 400; ++i) faces.push_back(Face({0, 0, double(i)}, {0, 64, double(i)}, {64, 0, double(i)}, kFloor.texdef));
    brush->faces(faces);
    MirrorTools tools;
    tools.FlipMap(*map, xAxis, true, {});
    // About the default origin, 64 goes to -64 and the reversed order puts that point first; the
    // last of the 400 faces is mirrored and locked like the first.
    EXPECT_EQ(brush->faces()[399].planepts[0], (vec3_t{-64, 0, 399}));
    EXPECT_EQ(brush->faces()[399].texdef.hScale, -0.5);
}
