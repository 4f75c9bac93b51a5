/*
 * Checks the geometry that turns a brush's face planes into one polygon per face with overall
 * bounds, the outline and bounds of a patch's control grid, and the bounds of a whole map by
 * entity. Helpers build faces from an outward normal and a point, so boxes, a wedge, a prism and
 * degenerate brushes have known answers. ExpectSound is the shared check on every polygon's plane,
 * containment and winding. BrushWindings also fills a Brush's declared mins and maxs, and
 * ItemBounds is held to the clipped polygons' bounds bit for bit, on made-up brushes and on maps
 * read from disk.
 */
#include "velkor/geometry/BrushGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Entities.h"

namespace velkor::geometry {
namespace {

constexpr double kPi = 3.14159265358979323846;

vec3_t Cross(const vec3_t& a, const vec3_t& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const vec3_t& a, const vec3_t& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3_t Sub(const vec3_t& a, const vec3_t& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3_t Add(const vec3_t& a, const vec3_t& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// PlaneFromPoints fills face.plane, which ExpectSound reads; the order of the points decides which
// side the plane faces, and three points on a line give no plane, as the collinear cases below
// use.
face_t FaceOfPoints(const vec3_t& p0, const vec3_t& p1, const vec3_t& p2) {
    face_t face;
    face.planepts.resize(3);
    face.planepts[0] = p0;
    face.planepts[1] = p1;
    face.planepts[2] = p2;
    face.texdef.texture = "common/caulk";
    PlaneFromPoints(face);
    return face;
}

// A face through point with the given outward normal, its points as a map holds them: p0 = point + u,
// p1 = point, p2 = point + normal x u, so that (p0 - p1) x (p2 - p1) is the normal.
face_t FaceFacing(const vec3_t& normal, const vec3_t& point) {
    // An axis far from the normal keeps u from being near zero. For normal (1, 0, 0) the helper is
    // (0, 0, 1), u becomes (0, 64, 0) and normal x u is (0, 0, 64), giving points point + (0, 64,
    // 0), point, point + (0, 0, 64).
    const vec3_t helper = std::fabs(normal.z) > 0.9 ? vec3_t{1, 0, 0} : vec3_t{0, 0, 1};
    vec3_t u = Cross(helper, normal);
    const double length = std::sqrt(Dot(u, u));
    // With a unit normal, normal x u then also has length 64 and is square to both.
    u = {u.x * 64 / length, u.y * 64 / length, u.z * 64 / length};
    return FaceOfPoints(Add(point, u), point, Add(point, Cross(normal, u)));
}

// Faces in the order +x, -x, +y, -y, +z, -z, the positive ones through maxs and the negative ones
// through mins; tests below pick faces by these indices, such as 4 for the top.
std::vector<face_t> Box(const vec3_t& mins, const vec3_t& maxs) {
    return {FaceFacing({1, 0, 0}, maxs),  FaceFacing({-1, 0, 0}, mins), FaceFacing({0, 1, 0}, maxs),
            FaceFacing({0, -1, 0}, mins), FaceFacing({0, 0, 1}, maxs),  FaceFacing({0, 0, -1}, mins)};
}

bool HasPoint(std::span<const vec3_t> polygon, const vec3_t& p, double tolerance = 0) {
    return std::any_of(polygon.begin(), polygon.end(), [&](const vec3_t& q) {
        return std::fabs(q.x - p.x) <= tolerance && std::fabs(q.y - p.y) <= tolerance &&
               std::fabs(q.z - p.z) <= tolerance;
    });
}

// Every polygon lies in its face's plane, turns the way its face faces, and keeps within all other planes.
void ExpectSound(const std::vector<face_t>& faces, const BrushShape& shape) {
    ASSERT_EQ(shape.FaceCount(), faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const auto polygon = shape.Face(i);
        // A face that adds nothing to the solid has an empty polygon; callers check those on their
        // own.
        if (polygon.empty()) continue;
        ASSERT_GE(polygon.size(), 3u) << "face " << i;
        const plane_t& plane = faces[i].plane;
        for (const vec3_t& p : polygon) {
            EXPECT_NEAR(Dot(p, plane.normal), plane.dist, 1e-6) << "face " << i;
            for (const face_t& other : faces) EXPECT_LE(Dot(p, other.plane.normal), other.plane.dist + 1e-6);
        }
        vec3_t turn{};
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const vec3_t& a = polygon[k];
            const vec3_t& b = polygon[(k + 1) % polygon.size()];
            const vec3_t& c = polygon[(k + 2) % polygon.size()];
            // (a - b) x (c - b) at each corner is the product a face's three points give for its
            // normal, so for a polygon running the same way the sum points along the normal;
            // summing all corners keeps the sign where one corner is nearly straight.
            turn = Add(turn, Cross(Sub(a, b), Sub(c, b)));
        }
        EXPECT_GT(Dot(turn, plane.normal), 0) << "face " << i << " winds the wrong way";
    }
}

TEST(BrushGeometry, CubeGivesSixSquaresWithExactCorners) {
    Brush brush;
    brush.faces(Box({-16, 0, 8}, {48, 64, 72}));
    // Besides returning the polygons, BrushWindings stores the bounds in the brush, checked at the
    // end of this test.
    const BrushShape shape = BrushWindings(brush);
    ExpectSound(brush.faces(), shape);
    for (std::size_t i = 0; i < shape.FaceCount(); ++i) {
        const auto square = shape.Face(i);
        ASSERT_EQ(square.size(), 4u);
        for (const vec3_t& p : square) {
            // Axial planes at whole numbers give corners with no rounding at all, hence == instead
            // of a tolerance.
            EXPECT_TRUE(p.x == -16 || p.x == 48) << p;
            EXPECT_TRUE(p.y == 0 || p.y == 64) << p;
            EXPECT_TRUE(p.z == 8 || p.z == 72) << p;
        }
    }
    EXPECT_TRUE(HasPoint(shape.Face(4), {-16, 0, 72}));
    EXPECT_TRUE(HasPoint(shape.Face(4), {48, 64, 72}));
    const Bounds expected{{-16, 0, 8}, {48, 64, 72}, false};
    EXPECT_EQ(shape.bounds, expected);
    // The brush's own declared bounds come from the same computation.
    EXPECT_EQ(brush.mins(), expected.mins);
    EXPECT_EQ(brush.maxs(), expected.maxs);
}

TEST(BrushGeometry, WedgeHasTwoTrianglesAndThreeQuads) {
    // A box cut by the slope z = 64 - y: its top face is gone and its back face shrinks to nothing.
    std::vector<face_t> faces = Box({0, 0, 0}, {64, 64, 64});
    faces.push_back(FaceFacing({0, std::sqrt(0.5), std::sqrt(0.5)}, {0, 0, 64}));
    const BrushShape shape = FaceWindings(faces);
    ExpectSound(faces, shape);
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < shape.FaceCount(); ++i) sizes.push_back(shape.Face(i).size());
    // +x, -x triangles; +y (back) and +z (top) no longer part of the solid; -y, -z and the slope quads.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 3, 0, 4, 0, 4, 4}));
    // The slope's sqrt(0.5) makes these corners inexact, hence the small tolerance.
    EXPECT_TRUE(HasPoint(shape.Face(6), {0, 0, 64}, 1e-9));
    EXPECT_TRUE(HasPoint(shape.Face(6), {64, 64, 0}, 1e-9));
    EXPECT_EQ(shape.bounds, (Bounds{{0, 0, 0}, {64, 64, 64}, false}));
}

TEST(BrushGeometry, EightSidedPrismSidesAreRectanglesOnTheCircle) {
    constexpr double radius = 64;
    // Top and bottom at z = 32 and -32, then eight sides every 45 degrees, each touching the
    // circle of radius 64 at its middle.
    std::vector<face_t> faces{FaceFacing({0, 0, 1}, {0, 0, 32}), FaceFacing({0, 0, -1}, {0, 0, -32})};
    for (int k = 0; k < 8; ++k) {
        const double angle = k * kPi / 4;
        const vec3_t n{std::cos(angle), std::sin(angle), 0};
        faces.push_back(FaceFacing(n, {n.x * radius, n.y * radius, 0}));
    }
    const BrushShape shape = FaceWindings(faces);
    ExpectSound(faces, shape);
    const double corner = radius / std::cos(kPi / 8);  // distance of the octagon's corners from the axis
    // Each side of a regular octagon with apothem 64 is 2 * 64 * tan(22.5 degrees), about 53.02,
    // and its corners lie about 69.27 from the axis.
    const double side = 2 * radius * std::tan(kPi / 8);
    EXPECT_EQ(shape.Face(0).size(), 8u);
    EXPECT_EQ(shape.Face(1).size(), 8u);
    for (std::size_t k = 2; k < faces.size(); ++k) {
        const auto rect = shape.Face(k);
        ASSERT_EQ(rect.size(), 4u);
        for (const vec3_t& p : rect) {
            EXPECT_NEAR(std::hypot(p.x, p.y), corner, 1e-9);
            EXPECT_TRUE(p.z == 32 || p.z == -32);
        }
        double longest = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const vec3_t d = Sub(rect[i], rect[(i + 1) % 4]);
            // Only horizontal edges are measured; the vertical ones are 64 long, the prism's
            // height.
            if (d.z == 0) longest = std::max(longest, std::sqrt(Dot(d, d)));
        }
        EXPECT_NEAR(longest, side, 1e-9);
    }
    // The side at angle 0 faces +x and the one at 270 degrees faces -y, so the bounds reach the
    // radius there, not the corner distance.
    EXPECT_NEAR(shape.bounds.maxs.x, radius, 1e-9);
    EXPECT_NEAR(shape.bounds.mins.y, -radius, 1e-9);
    EXPECT_EQ(shape.bounds.maxs.z, 32);
}

TEST(BrushGeometry, PlanesThatAddNothingGiveNoPolygon) {
    struct Case {
        const char* name;
        face_t extra;
    };
    // x <= 100 lies beyond the box; the duplicate is the box top's own plane, whose square the
    // earlier face keeps; x + y <= 128 touches the box only along its edge at x = y = 64.
    const Case cases[] = {
        {"outside", FaceFacing({1, 0, 0}, {100, 0, 0})},
        {"duplicate", FaceFacing({0, 0, 1}, {5, 7, 64})},
        {"grazing an edge", FaceFacing({std::sqrt(0.5), std::sqrt(0.5), 0}, {64, 64, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<face_t> faces = Box({0, 0, 0}, {64, 64, 64});
        faces.push_back(c.extra);
        const BrushShape shape = FaceWindings(faces);
        ExpectSound(faces, shape);
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(shape.Face(i).size(), 4u);
        EXPECT_TRUE(shape.Face(6).empty());
        EXPECT_EQ(shape.bounds, (Bounds{{0, 0, 0}, {64, 64, 64}, false}));
    }
}

TEST(BrushGeometry, BrushWithoutVolumeGivesNothing) {
    // Each case lacks volume its own way: zero thickness, a missing bottom leaving the solid
    // unbounded, a +x side behind the -x side, a face whose points lie on a line in a brush cut to
    // four faces, and no faces at all.
    std::vector<face_t> flat = Box({0, 0, 0}, {64, 64, 64});
    flat[4] = FaceFacing({0, 0, 1}, {0, 0, 0});  // top on the bottom: no thickness
    std::vector<face_t> open = Box({0, 0, 0}, {64, 64, 64});
    open.resize(5);  // no bottom: unbounded
    std::vector<face_t> inverted = Box({0, 0, 0}, {64, 64, 64});
    inverted[0] = FaceFacing({1, 0, 0}, {-10, 0, 0});  // +x side behind -x side
    std::vector<face_t> collinear = Box({0, 0, 0}, {64, 64, 64});
    collinear[0] = FaceOfPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    collinear.resize(4);
    const std::vector<std::pair<const char*, std::vector<face_t>>> cases{
        {"flat", flat}, {"open", open}, {"inverted", inverted}, {"points in a line", collinear}, {"no faces", {}}};
    for (const auto& [name, faces] : cases) {
        SCOPED_TRACE(name);
        Brush brush;
        // Nonzero declared bounds before the call show that an empty shape resets them to zero
        // rather than leaving them.
        brush.mins({1, 2, 3});
        brush.maxs({4, 5, 6});
        brush.faces(faces);
        const BrushShape shape = BrushWindings(brush);
        // Even with nothing solid there is one empty polygon per face, so indices still line up
        // with the faces.
        EXPECT_EQ(shape.FaceCount(), faces.size());
        for (std::size_t i = 0; i < shape.FaceCount(); ++i) EXPECT_TRUE(shape.Face(i).empty());
        EXPECT_TRUE(shape.bounds.empty);
        EXPECT_EQ(brush.mins(), vec3_t{});
        EXPECT_EQ(brush.maxs(), vec3_t{});
    }
}

TEST(BrushGeometry, EveryBrushFormOfTheSamePointsGivesTheSamePolygons) {
    std::vector<face_t> faces = Box({0, 0, 0}, {64, 32, 16});
    // 0.6x + 0.8z <= 44.8 cuts off the box's +x top edge: at x = 64 it allows z up to 8, so the +x
    // face shrinks but keeps four corners.
    faces.push_back(FaceFacing({0.6, 0, 0.8}, {64, 0, 8}));
    Brush classic;
    classic.faces(faces);
    Brush valve;
    std::vector<face_t> valveFaces = faces;
    for (face_t& face : valveFaces) {
        face.texdef.hScale = face.texdef.vScale = 0.25;  // texture values play no part
        face.texdef.Rotation = 33;
    }
    valve.faces(valveFaces);
    // One set of texture axes per face for the Valve 220 form and one texture matrix per face for
    // brush primitives; neither should move a corner.
    valve.TextureAxes(std::vector<texaxes_t>(faces.size(), texaxes_t{{1, 0, 0}, {0, -1, 0}}));
    BrushDef primitive;
    primitive.faces(faces);
    primitive.TextureMatrices(std::vector<texmat_t>(faces.size(), texmat_t{0.5, 0, 0, 0, 0.5, 0}));

    const BrushShape expected = BrushWindings(classic);
    ExpectSound(faces, expected);
    EXPECT_EQ(expected.Face(0).size(), 4u);
    for (const auto& [name, shape] : {std::pair{"Valve 220", BrushWindings(valve)},
                                      std::pair{"brush primitives", BrushWindings(primitive)}}) {
        SCOPED_TRACE(name);
        // Points and ends are compared exactly, so the polygons must agree to the bit and in the
        // same order.
        EXPECT_EQ(shape.points, expected.points);
        EXPECT_EQ(shape.ends, expected.ends);
        EXPECT_EQ(shape.bounds, expected.bounds);
    }
    EXPECT_EQ(valve.mins(), classic.mins());
    EXPECT_EQ(valve.maxs(), classic.maxs());
}

// rows sets width and columns sets height; control point (r, c) sits at (10r, 10c, 0), except (1,
// 1), which is raised to z.
PatchDef2 Patch(std::uint8_t rows, std::uint8_t columns, double z) {
    PatchDef2 patch;
    patch.width(rows);
    patch.height(columns);
    std::vector<face_t> grid(rows);
    for (std::uint8_t r = 0; r < rows; ++r) {
        grid[r].planepts.resize(columns);
        grid[r].st.resize(columns);
        for (std::uint8_t c = 0; c < columns; ++c) grid[r].planepts[c] = {r * 10.0, c * 10.0, r == 1 && c == 1 ? z : 0};
    }
    patch.faces(grid);
    return patch;
}

TEST(BrushGeometry, PatchOutlineWalksTheBorderOfItsGrid) {
    const PatchShape shape = PatchOutline(Patch(3, 5, 50));
    // The 3 x 5 grid's border has 2 * (3 + 5) - 4 = 12 points: along the first row to y = 40, down
    // the last column, back along the last row, and up the first column to (10, 0, 0).
    const Polygon expected{{0, 0, 0},   {0, 10, 0},  {0, 20, 0},  {0, 30, 0}, {0, 40, 0}, {10, 40, 0},
                           {20, 40, 0}, {20, 30, 0}, {20, 20, 0}, {20, 10, 0}, {20, 0, 0}, {10, 0, 0}};
    EXPECT_EQ(shape.outline, expected);
    // The inner control point is off the outline but still bounds the patch.
    EXPECT_EQ(shape.bounds, (Bounds{{0, 0, 0}, {20, 40, 50}, false}));
    // A default patch has no grid, so neither outline nor bounds.
    EXPECT_TRUE(PatchOutline(PatchDef2{}).outline.empty());
    EXPECT_TRUE(PatchOutline(PatchDef2{}).bounds.empty);
}

TEST(MapBounds, WorldAndEveryPlacedEntity) {
    Entities entities;
    const auto addEntity = [&](std::vector<std::pair<std::string, std::string>> keys) {
        auto entity = entities.Add();
        for (auto& [name, value] : keys) entity->Keys()->Add(name, value);
        return entity;
    };
    auto world = addEntity({{"classname", "worldspawn"}});
    world->Brushes()->AddBrush()->faces(Box({-64, -64, 0}, {64, 64, 16}));
    *world->Brushes()->AddPatchDef2() = Patch(3, 3, 200);
    world->Brushes()->AddBrush()->faces(Box({0, 0, 0}, {0, 64, 16}));  // flat: adds nothing
    addEntity({{"classname", "info_player_deathmatch"}, {"origin", "100 -20.5 24"}});
    addEntity({{"classname", "light"}, {"origin", "not a place"}});
    addEntity({{"classname", "target_position"}});
    auto door = addEntity({{"classname", "func_door"}, {"origin", "999 999 999"}});
    door->Brushes()->AddBrush()->faces(Box({-300, 0, 0}, {-200, 8, 128}));

    const MapBounds bounds = BoundsOfMap(entities);
    // The world's box plus the patch, whose raised middle point sets the top at z = 200; the flat
    // brush adds nothing.
    EXPECT_EQ(bounds.world, (Bounds{{-64, -64, 0}, {64, 64, 200}, false}));
    // Only two entities are placed: the player by its origin and the door by its brushes, not its
    // origin. The light, whose origin cannot be read, and target_position, which has none, are
    // left out; position is the index in the list, the world being 0.
    ASSERT_EQ(bounds.entities.size(), 2u);
    EXPECT_EQ(bounds.entities[0].position, 1);
    EXPECT_EQ(bounds.entities[0].bounds, (Bounds{{100, -20.5, 24}, {100, -20.5, 24}, false}));
    // A brush entity is where its brushes are.
    EXPECT_EQ(bounds.entities[1].position, 4);
    EXPECT_EQ(bounds.entities[1].bounds, (Bounds{{-300, 0, 0}, {-200, 8, 128}, false}));
    // all joins the world with every placed entity: x from the door's -300 to the player's 100, y
    // and z from the world.
    EXPECT_EQ(bounds.all, (Bounds{{-300, -64, 0}, {100, 64, 200}, false}));

    EXPECT_TRUE(BoundsOfMap(Entities{}).all.empty);
}

TEST(BrushGeometry, EveryBrushOfARealLevelIsClosed) {
    // The faces of an editor's map face outwards as the reading of their points here assumes: had it the sides
    // the wrong way round, no brush would keep a polygon.
    const auto path = testsupport::RealMap("oacmpctf1.map");
    ASSERT_TRUE(path);
    auto map = CreateMapFile();
    map->LoadFile(path->string());
    std::size_t brushes = 0;
    for (const auto& entity : *map->Entities()) {
        if (!entity->BrushesIfAny()) continue;
        for (const auto& item : *entity->BrushesIfAny()) {
            // Only classic brushes are checked; patches and other items fail the cast and are
            // skipped.
            auto* brush = dynamic_cast<Brush*>(item.get());
            if (!brush) continue;
            ++brushes;
            // The load leaves the declared bounds alone; the geometry fills them.
            EXPECT_EQ(brush->mins(), vec3_t{});
            EXPECT_EQ(brush->maxs(), vec3_t{});
            const BrushShape shape = BrushWindings(*brush);
            EXPECT_EQ(brush->mins(), shape.bounds.mins);
            EXPECT_EQ(brush->maxs(), shape.bounds.maxs);
            ExpectSound(brush->faces(), shape);
            for (std::size_t i = 0; i < shape.FaceCount(); ++i) EXPECT_GE(shape.Face(i).size(), 3u);
        }
    }
    // The brush count and the map's bounds are pinned for this file, so a change in what the load
    // reads shows up here.
    EXPECT_EQ(brushes, 338u);
    EXPECT_EQ(BoundsOfMap(*map->Entities()).all, (Bounds{{-7136, -1632, -784}, {1024, 1536, 800}, false}));
}

}  // namespace
}  // namespace velkor::geometry

namespace velkor::geometry {
namespace {

// The same doubles to the bit: a zero's sign included.
bool SameBits(const Bounds& a, const Bounds& b) {
    // == would take 0.0 and -0.0 as equal, so the six coordinates are compared as raw bytes and
    // the empty flag on its own.
    const double x[] = {a.mins.x, a.mins.y, a.mins.z, a.maxs.x, a.maxs.y, a.maxs.z};
    const double y[] = {b.mins.x, b.mins.y, b.mins.z, b.maxs.x, b.maxs.y, b.maxs.z};
    return a.empty == b.empty && std::memcmp(x, y, sizeof x) == 0;
}

// A brush item's bounds, which skip the clipping of boxes on axial planes, are the polygons' to the bit.
void ExpectBoundsOfPolygons(BrushItem& item, const std::string& where) {
    std::vector<face_t> faces;
    // Only Brush and BrushDef items have faces to clip; anything else, such as a patch, returns
    // unchecked.
    if (auto* brush = dynamic_cast<Brush*>(&item)) faces = brush->faces();
    else if (auto* def = dynamic_cast<BrushDef*>(&item)) faces = def->facesRef();
    else return;
    const Bounds clipped = FaceWindings(faces).bounds;
    const Bounds bounds = ItemBounds(item);
    EXPECT_TRUE(SameBits(bounds, clipped)) << where << ": " << bounds.mins << " " << bounds.maxs << " against "
                                           << clipped.mins << " " << clipped.maxs;
    if (auto* brush = dynamic_cast<Brush*>(&item)) {
        const Bounds stored{brush->mins(), brush->maxs(), false};
        // The stored pair has no empty flag, so both sides are given false and only the six
        // coordinates count.
        EXPECT_TRUE(SameBits(stored, Bounds{clipped.mins, clipped.maxs, false})) << where << ": stored";
    }
}

}  // namespace

TEST(ItemBounds, BoxesTakenWithoutClippingGiveTheClippedFigures) {
    std::vector<face_t> repeated = Box({8, 8, 8}, {64, 64, 64});
    repeated.push_back(repeated.front());
    std::vector<face_t> twoHighs = Box({8, 8, 8}, {64, 64, 64});
    twoHighs.push_back(Box({8, 8, 8}, {64.05, 64, 64})[1]);
    std::vector<face_t> slanted = Box({8, 8, 8}, {64, 64, 64});
    slanted.push_back(FaceOfPoints({64, 0, 64}, {64, 64, 32}, {0, 64, 64}));
    std::vector<face_t> noPlane = Box({8, 8, 8}, {64, 64, 64});
    // Copied before the next line adds the face of no plane, so five holds just the box without
    // its +x face, open on that side.
    const std::vector<face_t> five(noPlane.begin() + 1, noPlane.end());
    noPlane.push_back(FaceOfPoints({1, 1, 1}, {2, 2, 2}, {3, 3, 3}));
    // The cases probe where an unclipped axial box could part from clipping: the sign of a zero,
    // widths of half a unit and none, mins above maxs, a coordinate of 1 << 17, repeated or
    // parallel planes, a slanted face, a face with no plane and a brush open on one side.
    const std::pair<const char*, std::vector<face_t>> cases[] = {
        {"box", Box({-64, -32.5, 8}, {64, 96, 16.25})},
        {"touching zero", Box({0, -64, -64}, {64, 0, 64})},
        {"negative zero", Box({-0.0, 8, 8}, {64, 64, 64})},
        {"thin", Box({8, 8, 8}, {8.5, 64, 64})},
        {"flat", Box({8, 8, 8}, {8, 64, 64})},
        {"inside out", Box({64, 64, 64}, {8, 8, 8})},
        {"beyond the world", Box({8, 8, 8}, {1 << 17, 64, 64})},
        {"a face repeated", repeated},
        {"two planes one way", twoHighs},
        {"a slanted face", slanted},
        {"a face of no plane", noPlane},
        {"five faces", five},
    };
    for (const auto& [name, faces] : cases) {
        Brush brush;
        brush.faces(faces);
        ExpectBoundsOfPolygons(brush, name);
        BrushDef def;
        def.facesRef() = faces;
        ExpectBoundsOfPolygons(def, name);
    }
}

TEST(ItemBounds, EveryRealBrushGivesTheClippedFigures) {
    // In the extended reading, which reads classic maps as the classic one does, and the editors' maps too.
    std::vector<std::filesystem::path> maps = testsupport::RealMaps();
    // Maps not found are skipped, so these three only join the list when present.
    for (const char* name : {"brushdef/fan.map", "brushdef/tiny_structural_brush.map", "brushdef/dm6ish.map"})
        if (const auto path = testsupport::RealMap(name)) maps.push_back(*path);
    for (const auto& path : maps) {
        auto map = CreateMapFile();
        map->ExtendedReading(true);
        map->LoadFile(path.string());
        for (const auto& entity : *map->Entities()) {
            if (!entity->BrushesIfAny()) continue;
            // Every item is passed in; the helper itself skips those without faces.
            for (const auto& item : *entity->BrushesIfAny()) ExpectBoundsOfPolygons(*item, path.filename().string());
        }
    }
}

}  // namespace velkor::geometry
