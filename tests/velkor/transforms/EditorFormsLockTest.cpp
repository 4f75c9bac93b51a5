// Texture lock for the forms of today's editors, checked against projections written here from the forms'
// public descriptions: every point of a face keeps its texture coordinates after a flip or a rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/CompilerProjection.h"
#include "support/EditorForms.h"
#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

using namespace velkor;
using editorforms::BrushDefCoords;
using editorforms::ValveCoords;
using testsupport::TempDir;

namespace {

// Component-wise vector helpers for the test's own geometry; Dot later checks the stored plane
// normal.
vec3_t Sub(const vec3_t& a, const vec3_t& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3_t Add(const vec3_t& a, const vec3_t& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3_t Mul(const vec3_t& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const vec3_t& a, const vec3_t& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One operation under test: a mirror across axis when rotate is false, with degrees unused,
// otherwise a turn of degrees about axis.
struct Op {
    const char* name;
    bool rotate;
    AxisConstants axis;
    double degrees;
};

// Every mirror and rotation pivots on this point, which lies off the world origin, so a transform
// that ignored the pivot would misplace points.
const vec3_t kOrigin{8, -16, 4};

// Where the operation takes a point: a mirror in the plane through the origin, or a clockwise turn seen from
// the axis' positive end.
vec3_t Move(const Op& op, const vec3_t& p) {
    vec3_t d = Sub(p, kOrigin);
    // op.axis indexes this array directly, so each axis value is used as 0, 1 or 2.
    double* c[3] = {&d.x, &d.y, &d.z};
    if (!op.rotate) {
        *c[op.axis] = -*c[op.axis];
    } else {
        // The angle is negated to make the turn clockwise; for example, 90 degrees about z takes
        // (1,0,0) relative to the pivot to (0,-1,0).
        const double a = -op.degrees * std::numbers::pi / 180;
        // u and v are the two axes that follow axis in cyclic order, so the turn stays in the
        // plane perpendicular to it.
        double* u = c[(op.axis + 1) % 3];
        double* v = c[(op.axis + 2) % 3];
        const double nu = *u * std::cos(a) - *v * std::sin(a);
        const double nv = *u * std::sin(a) + *v * std::cos(a);
        *u = nu;
        *v = nv;
    }
    return Add(d, kOrigin);
}

// Three mirrors and six turns, including 45 and 30 degrees about each axis, so that results off
// the grid are covered as well.
const Op kOps[] = {
    {"flip x", false, xAxis, 0},      {"flip y", false, yAxis, 0},      {"flip z", false, zAxis, 0},
    {"rotate z 90", true, zAxis, 90}, {"rotate z 45", true, zAxis, 45}, {"rotate z 30", true, zAxis, 30},
    {"rotate x 90", true, xAxis, 90}, {"rotate y 45", true, yAxis, 45}, {"rotate x 30", true, xAxis, 30},
};

// Each call rewrites m.map in dir and loads it with ExtendedReading on, giving every operation a
// fresh map.
std::shared_ptr<MapFile> LoadText(const TempDir& dir, const char* text) {
    auto map = CreateMapFile();
    map->ExtendedReading(true);
    map->LoadFile(dir.Write("m.map", text));
    return map;
}

// lock is passed straight to RotateMap or FlipMap as the texture-lock flag.
void Transform(MapFile& map, const Op& op, bool lock) {
    MirrorTools tools;
    if (op.rotate)
        tools.RotateMap(map, op.axis, op.degrees, lock, kOrigin);
    else
        tools.FlipMap(map, op.axis, lock, kOrigin);
}

// Points of a face besides its three: one inside and one outside the triangle.
std::vector<vec3_t> FacePoints(const face_t& f) {
    const vec3_t a = Sub(f.planepts[1], f.planepts[0]);
    const vec3_t b = Sub(f.planepts[2], f.planepts[0]);
    // The fourth point, with weights 0.3 and 0.25, lies inside the triangle; the fifth, with -7.5
    // and 12, lies far outside, so a lock that held only at the three defining points would fail
    // there.
    return {f.planepts[0], f.planepts[1], f.planepts[2], Add(f.planepts[0], Add(Mul(a, 0.3), Mul(b, 0.25))),
            Add(f.planepts[0], Add(Mul(a, -7.5), Mul(b, 12)))};
}

void ExpectNear(const st_t& a, const st_t& b, double tolerance, const std::string& where) {
    EXPECT_NEAR(a.s, b.s, tolerance) << where;
    EXPECT_NEAR(a.t, b.t, tolerance) << where;
}

}  // namespace

TEST(EditorFormsLock, ValveFacesKeepEveryPointsTexelCoordinates) {
    TempDir dir;
    for (const Op& op : kOps) {
        auto map = LoadText(dir, editorforms::kValveMap);
        const auto brush = std::dynamic_pointer_cast<Brush>(map->Entities()->Item(1)->Brushes()->Item(1));
        // before and axesBefore are taken before Transform, because the transform changes the
        // brush in place.
        const std::vector<face_t> before = brush->faces();
        const std::vector<texaxes_t> axesBefore = brush->TextureAxes();
        Transform(*map, op, true);
        const std::vector<face_t> after = brush->faces();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t f = 0; f < before.size(); ++f) {
            for (const vec3_t& p : FacePoints(before[f])) {
                const st_t was = ValveCoords(before[f].texdef, axesBefore[f], p);
                // The new coordinates use the brush's stored axes after the move, evaluated at the
                // point moved by the test's own Move, and must match the old ones to 1e-9.
                const st_t is = ValveCoords(after[f].texdef, brush->axesRef()[f], Move(op, p));
                ExpectNear(was, is, 1e-9, std::string(op.name) + ", face " + std::to_string(f));
            }
            // Locking leaves hScale and Rotation as written, so the match must come from the other
            // fields and the axes.
            EXPECT_EQ(after[f].texdef.hScale, before[f].texdef.hScale);
            EXPECT_EQ(after[f].texdef.Rotation, before[f].texdef.Rotation);
        }
    }
}

TEST(EditorFormsLock, BrushDefFacesKeepEveryPointsTextureCoordinates) {
    TempDir dir;
    // The pure brushDef text and the hybrid text both go through every operation.
    for (const char* text : {editorforms::kBrushDefMap, editorforms::kHybridMap}) {
        for (const Op& op : kOps) {
            auto map = LoadText(dir, text);
            const auto def = std::dynamic_pointer_cast<BrushDef>(map->Entities()->Item(1)->Brushes()->Item(1));
            ASSERT_TRUE(def);
            const std::vector<face_t> before = def->faces();
            const std::vector<texmat_t> matricesBefore = def->TextureMatrices();
            Transform(*map, op, true);
            // A reference read after Transform, so it sees the moved faces.
            const std::vector<face_t>& after = def->facesRef();
            for (std::size_t f = 0; f < before.size(); ++f) {
                // Both normals come from the test's compiler-style projection of each face's
                // points, before and after, not from the stored plane.
                const vec3_t n = testsupport::CompilerNormal(before[f]);
                const vec3_t moved = testsupport::CompilerNormal(after[f]);
                for (const vec3_t& p : FacePoints(before[f])) {
                    const st_t was = BrushDefCoords(matricesBefore[f], n, p);
                    const st_t is = BrushDefCoords(def->matricesRef()[f], moved, Move(op, p));
                    ExpectNear(was, is, 1e-9, std::string(op.name) + ", face " + std::to_string(f));
                }
                // The stored plane follows the moved points.
                EXPECT_NEAR(Dot(after[f].plane.normal, moved), 1, 1e-12);
            }
        }
    }
}

// Without lock, three maps are moved: a classic brush built from the valve brush's faces, the
// valve map and the brushDef map. Axes and matrices must stay unchanged, and the valve points must
// land where the classic ones do.
TEST(EditorFormsLock, PointsMoveAsClassicPointsDoAndWithoutLockTexturesStayAsWritten) {
    TempDir dir;
    for (const Op& op : kOps) {
        auto valveMap = LoadText(dir, editorforms::kValveMap);
        auto bpMap = LoadText(dir, editorforms::kBrushDefMap);
        const auto brush = std::dynamic_pointer_cast<Brush>(valveMap->Entities()->Item(1)->Brushes()->Item(1));
        const auto def = std::dynamic_pointer_cast<BrushDef>(bpMap->Entities()->Item(1)->Brushes()->Item(1));
        const auto facesBefore = brush->faces();
        const auto axesBefore = brush->TextureAxes();
        const auto matricesBefore = def->TextureMatrices();
        // The same faces in the classic form move to the same points.
        auto classic = CreateMapFile();
        // The classic brush holds only the plain face records, so its moved points serve as the
        // reference.
        classic->Entities()->Add()->Brushes()->AddBrush()->faces(facesBefore);
        Transform(*classic, op, false);
        Transform(*valveMap, op, false);
        Transform(*bpMap, op, false);
        EXPECT_EQ(brush->TextureAxes(), axesBefore) << op.name;
        EXPECT_EQ(def->TextureMatrices(), matricesBefore) << op.name;
        const auto moved = std::dynamic_pointer_cast<Brush>(classic->Entities()->Item(1)->Brushes()->Item(1))->faces();
        for (std::size_t f = 0; f < moved.size(); ++f) {
            EXPECT_EQ(brush->faces()[f].planepts, moved[f].planepts) << op.name;
            EXPECT_EQ(brush->faces()[f].texdef, facesBefore[f].texdef) << op.name;
        }
    }
}

TEST(EditorFormsLock, TextureSubstitutionTreatsBothFormsLikeClassicFaces) {
    TempDir dir;
    // Each map text is paired with the number of swap notifications it must produce.
    const std::pair<const char*, std::size_t> maps[] = {{editorforms::kValveMap, 6}, {editorforms::kBrushDefMap, 5}};
    for (const auto& [text, expected] : maps) {
        auto map = LoadText(dir, text);
        MirrorTools tools;
        std::vector<std::string> swapped;
        std::vector<int> percents;
        // The percent of every notification is recorded, but only swap notifications record their
        // text.
        tools.Notification = [&](const std::string& changed, std::uint8_t percent, NotificationType nt, bool&) {
            if (nt == ntSwappedTexture) swapped.push_back(changed);
            percents.push_back(percent);
        };
        ConversionProperties cp;
        cp.SwapTextures = true;
        cp.Textures.AddRow("base_wall/metal", "base_wall/bluemetal");
        cp.Textures.AddRow("common/caulk", "common/nodraw");
        cp.Models = SubstitutionTable(1);
        tools.CTFConversion(*map, cp);
        ASSERT_EQ(swapped.size(), expected) << text;
        // The first swap text names a replacement: bluemetal in the valve map, nodraw in the
        // brushDef map.
        EXPECT_NE(swapped[0].find(expected == 6 ? "base_wall/bluemetal" : "common/nodraw"), std::string::npos);
        EXPECT_EQ(percents.back(), 100);
        const auto item = map->Entities()->Item(1)->Brushes()->Item(1);
        std::vector<face_t> faces;
        if (auto brush = std::dynamic_pointer_cast<Brush>(item)) faces = brush->faces();
        if (auto def = std::dynamic_pointer_cast<BrushDef>(item)) faces = def->faces();
        // After substitution, each face carries a replacement or base_floor/tile, which no row of
        // the table covers.
        for (const face_t& f : faces)
            EXPECT_TRUE(f.texdef.texture == "base_wall/bluemetal" || f.texdef.texture == "common/nodraw" ||
                        f.texdef.texture == "base_floor/tile")
                << f.texdef.texture;
    }
}
