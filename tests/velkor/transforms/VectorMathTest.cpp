#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/TestSupport.h"
#include "velkor/transforms/TransformTestSupport.h"
#include "velkor/operations/MirrorTools.h"
#include "velkor/transforms/detail/VectorMath.h"

using namespace velkor;
using namespace velkor::vecmath;
using namespace transformtest;
using testsupport::CaptureError;

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectRuntimeError(const std::function<void()>& fn, std::int32_t number) {
    auto e = CaptureError(fn);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->Number(), number) << *e;
    EXPECT_EQ(e->Source(), "Velkor");
}

}  // namespace

TEST(Vectors, BasicsAndNormalize) {
    EXPECT_EQ(VecCross({1, 0, 0}, {0, 1, 0}), (vec3_t{0, 0, 1}));
    EXPECT_EQ(VecDot({1, 2, 3}, {4, -5, 6}), 12);
    EXPECT_EQ(VecLength({3, 4, 12}), 13);
    vec3_t v{0, 3, 4};
    EXPECT_EQ(VecNormalize(v), 5);
    EXPECT_EQ(v, (vec3_t{0, 0.6, 0.8}));
    vec3_t zero;
    EXPECT_EQ(VecNormalize(zero), 0);
    EXPECT_EQ(zero, vec3_t{});
    EXPECT_EQ(PiValue(), 4 * std::atan(1.0));
}

TEST(Vectors, PlaneFromPoints) {
    face_t f = Face({0, 0, 64}, {64, 0, 64}, {0, 64, 64});
    EXPECT_EQ(f.plane.normal, (vec3_t{0, 0, -1}));
    EXPECT_EQ(f.plane.dist, -64);
    face_t line = Face({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(line.plane.normal, vec3_t{});
    EXPECT_EQ(line.plane.dist, 0);
}

TEST(Vectors, BaseTextureAxesWithTheirTieRules) {
    struct Case {
        vec3_t normal;
        vec3_t h, v;
    };
    const vec3_t x{1, 0, 0}, y{0, 1, 0}, my{0, -1, 0}, mz{0, 0, -1};
    for (const Case& c : std::vector<Case>{
             {{0, 0, 1}, x, my},
             {{0, 0, -1}, x, my},
             {{1, 0, 0}, y, mz},
             {{-1, 0, 0}, y, mz},
             {{0, 1, 0}, x, mz},
             {{0, -1, 0}, x, mz},
             {{0.7071, 0.7071, 0}, y, mz},    // +x and +y tie: the earlier row (+x)
             {{1, 0, 1}, x, my},              // up and +x tie: up
             {{-1, -1, 0}, y, mz},            // -x and -y tie: -x
             {{0, -1, -1}, x, my},            // down and -y tie: down
             {{0, 0, 0}, x, my},              // nothing positive: row 0
             {{0.2, -0.9, 0.3}, x, mz},       // any length will do
             {{-1e-9, 0, -1e-9}, x, my},
             // A later row wins only by more than 0.0001 on the unit normal, as the map compiler decides.
             {{0.7071067811865475, 0.7071067811865477, 0}, y, mz},    // noise of a turn: still +x
             {{-0.7071067811865475, -0.7071067811865477, 0}, y, mz},  // still -x
             {{0.70706, 0.70715, 0}, y, mz},  // +y better by 0.00009: +x
             {{0.7, 0.71, 0}, x, mz},         // +y better by 0.007: +y
             {{0.70715, 0, 0.70706}, x, my},  // +x better by 0.00009: up
             {{30, 30.003, 0}, y, mz},        // 0.003 apart, but only 0.00007 once unit length: +x
         }) {
        SCOPED_TRACE(testing::PrintToString(c.normal));
        const TextureAxes axes = BaseTextureAxes(c.normal);
        EXPECT_EQ(axes.h, c.h);
        EXPECT_EQ(axes.v, c.v);
    }
}

TEST(Angles, NormalizeDegrees) {
    for (auto [in, out] : std::vector<std::pair<double, double>>{
             {-90, 270}, {360, 0}, {725, 5}, {0, 0}, {359.5, 359.5}, {-720, 0}, {-0.25, 359.75}, {360.0 * 3000 + 10, 10}}) {
        EXPECT_EQ(NormalizeDegrees(in), out) << in;
    }
    // Values far beyond a few turns come back at once and still in range.
    for (double huge : {1e20, -1e300, 3.0e15 + 0.5}) {
        const double a = NormalizeDegrees(huge);
        EXPECT_TRUE(a >= 0 && a < 360) << huge << " gave " << a;
    }
    EXPECT_TRUE(std::isnan(NormalizeDegrees(kInf)));
}

TEST(Angles, WrapShiftKeepsTheFractionAndRefusesValuesBeyond32Bits) {
    for (auto [in, out] : std::vector<std::pair<double, double>>{{2100.5, 52.5},
                                                                 {-3000.25, -952.25},
                                                                 {2047.5, -0.5},
                                                                 {2048.5, 0.5},  // 2048.5 rounds to the even 2048
                                                                 {4096, 0},
                                                                 {52, 52},
                                                                 {-2048, 0},
                                                                 {-2147483647.75, 0.25}}) {
        EXPECT_DOUBLE_EQ(WrapShift(in, 2048), out) << in;
    }
    ExpectRuntimeError([] { WrapShift(2147483647.5, 2048); }, 6);
    ExpectRuntimeError([] { WrapShift(-3e9, 2048); }, 6);
    ExpectRuntimeError([] { WrapShift(kNaN, 2048); }, 6);
}

TEST(Angles, FullArcTangentCoversEveryQuadrantAndRefusesTheOrigin) {
    struct Case {
        double y, x, angle;
    };
    for (const Case& c : std::vector<Case>{{0, -1, kPi},
                                           {-0.0, -1, kPi},
                                           {0, 1, 0},
                                           {1, 0, kPi / 2},
                                           {-1, 0, -kPi / 2},
                                           {1, 1, kPi / 4},
                                           {-1, -1, -3 * kPi / 4},
                                           {1, -1, 3 * kPi / 4}}) {
        EXPECT_DOUBLE_EQ(FullArcTangent(c.y, c.x), c.angle) << c.y << ", " << c.x;
    }
    ExpectRuntimeError([] { FullArcTangent(0, 0); }, 5);
    ExpectRuntimeError([] { FullArcTangent(kNaN, -1); }, 5);
    ExpectRuntimeError([] { FullArcTangent(1, kNaN); }, 5);
}

TEST(Rotations, AreRightHandedInTheOrderXYZ) {
    EXPECT_TRUE(Near(RotateByAngles({1, 0, 0}, {0, 0, 90}), {0, 1, 0}));
    EXPECT_TRUE(Near(RotateByAngles({0, 1, 0}, {90, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(Near(RotateByAngles({0, 0, 1}, {0, 90, 0}), {1, 0, 0}));
    // x first, then z: (0, 1, 0) goes to (0, 0, 1) and stays there.
    EXPECT_TRUE(Near(RotateByAngles({0, 1, 0}, {90, 0, 90}), {0, 0, 1}));
    // z first would have sent it to (-1, 0, 0) and x would have left it there.
    EXPECT_TRUE(Near(RotateByAngles({1, 0, 0}, {90, 0, 90}), {0, 1, 0}));
    // Zero angles are skipped: no rounding at all.
    EXPECT_EQ(RotateByAngles({0.1, 0.2, 0.3}, {0, -0.0, 0}), (vec3_t{0.1, 0.2, 0.3}));
    EXPECT_TRUE(Near(RotateAboutPoint({64, 0, 5}, {0, 0, 180}, {32, 0, 0}), {0, 0, 5}));
}

TEST(Rotations, ZeroMainAxisAndSolveOnPlane) {
    vec3_t p{1, 2, 3};
    ZeroMainAxis({0, -1, 0}, p);
    EXPECT_EQ(p, (vec3_t{1, 0, 3}));
    p = {1, 2, 3};
    ZeroMainAxis({0.5, 0.5, 0.5}, p);  // no unit component: z
    EXPECT_EQ(p, (vec3_t{1, 2, 0}));

    p = {8, 4, 0};
    SolveOnPlane({0, 0, 1}, 64, {0, 0, -1}, p);
    EXPECT_EQ(p, (vec3_t{8, 4, 64}));
    p = {0, 4, 6};
    SolveOnPlane({0.5, 0.5, 0}, 10, {1, 0, 0}, p);  // 0.5 x + 0.5 * 4 = 10
    EXPECT_EQ(p.x, 16);
    ExpectRuntimeError([] {
        vec3_t q{1, 2, 3};
        SolveOnPlane({0, 0, 0}, 0, {0, 0, -1}, q);
    }, 11);
}

TEST(TextureLock, ReferencePointsRoundTripOnEveryKindOfFace) {
    const std::vector<texdef_t> textures{Tex(16, 8, 0, 0.5, 0.5), Tex(-3.25, 100, 30, 0.25, 2),
                                         Tex(0, 0, -135, 1, -0.5), Tex(7, -9, 90, -2, 0.125)};
    std::vector<face_t> faces = Box(-40, 24, 8, 64, {});
    faces.push_back(Face({0, 0, 0}, {64, 0, 64}, {0, 64, 0}));    // slanted, a tie between two axes
    faces.push_back(Face({0, 0, 10}, {10, 64, 40}, {64, 0, 20}));  // skewed
    for (const texdef_t& tex : textures) {
        for (face_t f : faces) {
            f.texdef = tex;
            SCOPED_TRACE(testing::PrintToString(f));
            const ReferencePoints p = TextureToReferencePoints(f);
            face_t back = f;
            ReferencePointsToTexture(f.plane.normal, back, p[0], p[1], p[2]);
            EXPECT_EQ(back.texdef.texture, tex.texture);
            // The same projection everywhere on the face ...
            for (const vec3_t& q : f.planepts)
                EXPECT_TRUE(SameTexel(TexelAt(q, f.plane.normal, back.texdef), TexelAt(q, f.plane.normal, tex)));
            // ... and, for a positive horizontal scale, the same numbers (a negative one comes back as the
            // equivalent half turn with both scales negated).
            if (tex.hScale < 0) continue;
            EXPECT_NEAR(back.texdef.hShift, tex.hShift, 1e-9);
            EXPECT_NEAR(back.texdef.vShift, tex.vShift, 1e-9);
            EXPECT_NEAR(std::remainder(back.texdef.Rotation - tex.Rotation, 360), 0, 1e-9);
            EXPECT_NEAR(back.texdef.hScale, tex.hScale, 1e-9);
            EXPECT_NEAR(back.texdef.vScale, tex.vScale, 1e-9);
        }
    }
}

TEST(TextureLock, DegenerateTexturesAndPlanesFail) {
    face_t f = Face({0, 0, 64}, {0, 64, 64}, {64, 0, 64}, Tex(16, 8, 0, 0, 0.5));
    const ReferencePoints p = TextureToReferencePoints(f);
    ExpectRuntimeError([&] { ReferencePointsToTexture(f.plane.normal, f, p[0], p[1], p[2]); },
                       5);
    face_t line = Face({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, Tex(0, 0, 0, 1, 1));
    ExpectRuntimeError([&] { TextureToReferencePoints(line); }, 11);
}

TEST(TextureLock, RotationAboutZOfAFloorKeepsScalesAndMovesShiftsWithTheCentre) {
    face_t floor;
    floor.plane = {{0, 0, 1}, 64, 0};
    floor.texdef = Tex(16, 8, 0, 0.5, 0.5);
    struct Case {
        vec3_t centre;
        double hShift, vShift;
    };
    for (const Case& c : std::vector<Case>{{{0, 0, 0}, 16, 8}, {{32, 0, 0}, 80, 72}}) {
        std::vector<face_t> faces{floor};
        LockTextureForRotation(faces, zAxis, -90, c.centre);
        const texdef_t& t = faces[0].texdef;
        EXPECT_NEAR(t.hShift, c.hShift, 1e-9);
        EXPECT_NEAR(t.vShift, c.vShift, 1e-9);
        EXPECT_NEAR(t.Rotation, -90, 1e-9);
        EXPECT_NEAR(t.hScale, 0.5, 1e-12);
        EXPECT_NEAR(t.vScale, 0.5, 1e-12);
        EXPECT_EQ(faces[0].plane, floor.plane);  // planes and points are not the lock's business
    }
}

TEST(TextureLock, LockForRotationLeavesTheFacesItCannotLockAsTheyWere) {
    std::vector<face_t> faces = Box(0, 0, 0, 64, Tex(1, 2, 0, 0.5, 0.5));
    faces[3].texdef.hScale = 0;      // rotation 0 and hScale 0: no texture direction to recover
    faces[4].texdef.hScale = 1e-12;  // shifts of about 1e15 around a centre 1000 units away
    const auto before = faces;
    EXPECT_EQ(LockTextureForRotation(faces, zAxis, -90, {1000, 0, 0}), (std::vector<std::size_t>{3, 4}));
    EXPECT_EQ(faces[3], before[3]);
    EXPECT_EQ(faces[4], before[4]);
    EXPECT_NE(faces[5].texdef, before[5].texdef);  // the top is locked all the same
    faces = before;
    faces[3].texdef.hScale = 0.5;
    faces[4].texdef.hScale = 0.5;
    EXPECT_TRUE(LockTextureForRotation(faces, zAxis, -90, {1000, 0, 0}).empty());
}

TEST(TextureLock, CompensateMirrorShift) {
    face_t f;
    f.texdef = Tex(16, 8, 0, -0.5, 0.5);
    CompensateMirrorShift(f, {0, 0, -4096}, xAxis, 16);
    EXPECT_EQ(f.texdef.hShift, 48);
    EXPECT_EQ(f.texdef.vShift, 8);
    // Zero scales count as 1 and stay 0; the result is wrapped by 2048.
    f.texdef = Tex(2000, 0, 0, 0, 0);
    CompensateMirrorShift(f, {0, 0, 1}, xAxis, -100);
    EXPECT_EQ(f.texdef.hShift, 2100 - 2048);
    EXPECT_EQ(f.texdef.hScale, 0);
    // An axis outside 0 to 2 moves nothing but still wraps.
    f.texdef = Tex(4100.5, -3000.25, 0, 1, 1);
    CompensateMirrorShift(f, {0, 0, 1}, 3, 1000);
    EXPECT_EQ(f.texdef.hShift, 4.5);
    EXPECT_EQ(f.texdef.vShift, -952.25);
    // A shift beyond 32 bits fails and leaves the face as it was.
    f.texdef = Tex(1e12, 5, 0, 1, 1);
    const face_t before = f;
    ExpectRuntimeError([&] { CompensateMirrorShift(f, {0, 0, 1}, xAxis, 8); }, 6);
    EXPECT_EQ(f, before);
}

TEST(PointTransforms, TransformFacePointsAndReverse) {
    std::vector<face_t> faces{Face({0, 0, 64}, {0, 64, 64}, {64, 0, 64}, Tex(1, 2, 3, 4, 5))};
    const face_t before = faces[0];
    TransformFacePoints(faces, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {8, 0, 0}, true});
    EXPECT_EQ(faces[0].planepts, (std::vector<vec3_t>{{-48, 0, 64}, {16, 64, 64}, {16, 0, 64}}));
    EXPECT_EQ(faces[0].texdef, before.texdef);
    EXPECT_EQ(faces[0].plane, before.plane);

    const vec3_t a{1, 0, 0}, b{2, 0, 0}, c{3, 0, 0}, d{4, 0, 0}, e{5, 0, 0};
    struct Case {
        std::vector<vec3_t> in, out;
    };
    for (const Case& k : std::vector<Case>{
             {{}, {}}, {{a}, {a}}, {{a, b, c, d}, {d, c, b, a}}, {{a, b, c, d, e}, {e, d, c, b, a}}}) {
        face_t f;
        f.planepts = k.in;
        ReverseFacePoints(f);
        EXPECT_EQ(f.planepts, k.out);
    }
}

TEST(PointTransforms, FaceFunctionsRefuseAnAxisOutsideZeroToTwo) {
    std::vector<face_t> faces = Box(0, 0, 0, 64, Tex(0, 0, 0, 1, 1));
    const auto before = faces;
    for (int axis : {-1, 3, 100}) {
        ExpectRuntimeError([&] { FlipBrushFaces(faces, axis, true, {}); }, 5);
        ExpectRuntimeError([&] { RotateBrushFaces(faces, axis, 90, true, {}); }, 5);
    }
    EXPECT_EQ(faces, before);
}
