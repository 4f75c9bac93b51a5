// The compact face store behind Brush: every value of a face comes back bit for bit, whether the store keeps it
// as a float or needs more; planes are made on access unless one that differs was given; names are shared.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "velkor/model/Brush.h"
#include "velkor/model/FaceStore.h"

using namespace velkor;

namespace {

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

void ExpectSameBits(const vec3_t& a, const vec3_t& b, const std::string& where) {
    EXPECT_EQ(Bits(a.x), Bits(b.x)) << where;
    EXPECT_EQ(Bits(a.y), Bits(b.y)) << where;
    EXPECT_EQ(Bits(a.z), Bits(b.z)) << where;
}

// face_t's == takes a NaN for unequal and -0 for 0: the store must do better than that.
void ExpectSameBits(const face_t& a, const face_t& b, const std::string& where) {
    ASSERT_EQ(a.planepts.size(), b.planepts.size()) << where;
    for (std::size_t i = 0; i < a.planepts.size(); ++i) ExpectSameBits(a.planepts[i], b.planepts[i], where);
    ASSERT_EQ(a.st.size(), b.st.size()) << where;
    for (std::size_t i = 0; i < a.st.size(); ++i) {
        EXPECT_EQ(Bits(a.st[i].s), Bits(b.st[i].s)) << where;
        EXPECT_EQ(Bits(a.st[i].t), Bits(b.st[i].t)) << where;
    }
    const texdef_t& s = a.texdef;
    const texdef_t& t = b.texdef;
    EXPECT_EQ(s.texture, t.texture) << where;
    for (auto [x, y] : {std::pair{s.hShift, t.hShift}, {s.vShift, t.vShift}, {s.Rotation, t.Rotation},
                        {s.hScale, t.hScale}, {s.vScale, t.vScale}})
        EXPECT_EQ(Bits(x), Bits(y)) << where;
    EXPECT_EQ(s.ContentFlags, t.ContentFlags) << where;
    EXPECT_EQ(s.SurfaceFlags, t.SurfaceFlags) << where;
    EXPECT_EQ(s.LightingFlags, t.LightingFlags) << where;
    ExpectSameBits(a.plane.normal, b.plane.normal, where);
    EXPECT_EQ(Bits(a.plane.dist), Bits(b.plane.dist)) << where;
    EXPECT_EQ(a.plane.type, b.plane.type) << where;
}

face_t Face(vec3_t a, vec3_t b, vec3_t c, std::string texture) {
    face_t face;
    face.planepts = {a, b, c};
    face.texdef.texture = std::move(texture);
    face.texdef.hScale = 0.5;
    face.texdef.vScale = 0.5;
    PlaneFromPoints(face);
    return face;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(FaceStore, GivesEveryFaceBackBitForBit) {
    const face_t plain = Face({0, 0, 64}, {64, 0, 64}, {64, 64, 64}, "base_wall/concrete_dark_long_name");
    struct Case {
        const char* name;
        face_t face;
    };
    std::vector<Case> cases;
    cases.push_back({"float values, plane from the points", plain});
    {
        face_t f = plain;  // numbers no float holds, in every slot of the record
        f.planepts[0] = {0.1, -1e300, 5e-324};
        f.planepts[2] = {std::bit_cast<double>(0x7ff8000000000123ull), kInf, -kInf};
        f.texdef.hShift = 1.0 / 3;
        f.texdef.Rotation = std::numeric_limits<double>::max();
        f.texdef.vScale = -kNaN;
        PlaneFromPoints(f);
        cases.push_back({"doubles", f});
    }
    {
        face_t f = plain;  // negative zeros are floats too
        f.planepts[1] = {-0.0, 64, -0.0};
        f.texdef.vShift = -0.0;
        PlaneFromPoints(f);
        cases.push_back({"negative zeros", f});
    }
    {
        face_t f = plain;
        f.plane = {{0.25, 0.1, 0.75}, 1.0 / 3, 3};  // floats and doubles among its values
        cases.push_back({"a plane of the caller's", f});
    }
    {
        face_t f = plain;  // equal to the made plane by ==, not by its bits
        f.plane.normal.x = -0.0;
        cases.push_back({"a plane that differs in a zero's sign", f});
    }
    {
        face_t f = plain;
        f.plane.type = 2;
        cases.push_back({"a made plane with a type", f});
    }
    {
        face_t f = plain;
        f.st = {{0.5, 1.0 / 7}, {-2, 0}};
        cases.push_back({"texture coordinates", f});
    }
    {
        face_t f = plain;
        f.planepts.push_back({1, 2, 3.3});
        f.planepts.push_back({4, 5, 6});
        f.planepts[0].y = 0.2;
        cases.push_back({"five points", f});
    }
    for (std::size_t n : {0u, 1u, 2u}) {
        face_t f = plain;
        f.planepts.resize(n);
        f.plane = {};
        cases.push_back({"too few points", f});
        f.plane.dist = 4;
        cases.push_back({"too few points and a plane", f});
    }
    {
        face_t f = plain;  // every kind of further value on one face, each found past the ones before it
        f.planepts[1].z = 0.7;
        f.texdef.vScale = 0.3;
        f.plane.type = 5;
        f.texdef.ContentFlags = 1;
        f.st = {{0.1, 0.2}};
        f.planepts.push_back({0.4, 8, 9});
        cases.push_back({"everything at once", f});
    }
    cases.push_back({"an empty face", face_t{}});
    {
        face_t f = plain;
        f.texdef.texture = std::string("with\0nul and spaces", 19);
        f.texdef.ContentFlags = INT32_MIN;
        f.texdef.SurfaceFlags = -1;
        f.texdef.LightingFlags = INT32_MAX;
        cases.push_back({"odd names and flags", f});
    }

    // Each face alone, and all of them in one brush, where each face's further values follow the others'.
    std::vector<face_t> all;
    for (const Case& c : cases) {
        Brush brush;
        brush.faces({c.face});
        const std::vector<face_t> back = brush.faces();
        ASSERT_EQ(back.size(), 1u) << c.name;
        ExpectSameBits(back[0], c.face, c.name);
        all.push_back(c.face);
    }
    Brush brush;
    brush.faces(all);
    const std::vector<face_t> back = brush.faces();
    ASSERT_EQ(back.size(), all.size());
    const FaceStore& store = brush.Store();
    for (std::size_t i = 0; i < all.size(); ++i) {
        ExpectSameBits(back[i], all[i], cases[i].name);
        // The single-value access agrees with the records.
        EXPECT_EQ(store.TextureName(i), all[i].texdef.texture) << cases[i].name;
        ASSERT_EQ(store.PointCount(i), all[i].planepts.size()) << cases[i].name;
        for (std::size_t p = 0; p < all[i].planepts.size(); ++p)
            ExpectSameBits(store.Point(i, p), all[i].planepts[p], cases[i].name);
    }
    // A copy holds the same, and a decode into used records leaves nothing of theirs behind.
    Brush copy = brush;
    brush.faces({});
    EXPECT_TRUE(brush.faces().empty());
    std::vector<face_t> reused(all.rbegin(), all.rend());
    copy.Store().ReadAll(reused);
    ASSERT_EQ(reused.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) ExpectSameBits(reused[i], all[i], cases[i].name);
}

TEST(FaceStore, KeepsFloatsInTheRecordAndTheRestAfterIt) {
    // Six float faces take a record each; a double, a plane or a flag take room only where they are.
    std::vector<face_t> faces(6, Face({0, 0, 8}, {8, 0, 8}, {8, 8, 8}, "a"));
    FaceStore store;
    store.Assign(faces);
    const std::size_t compact = store.Bytes();
    EXPECT_EQ(compact, 16 + 6 * 68u);
    faces[2].texdef.hShift = 0.1;
    faces[4].plane.type = 1;
    faces[5].texdef.SurfaceFlags = 4;
    store.Assign(faces);
    // The plane (0 0 1, 8) is floats after its type word.
    EXPECT_EQ(store.Bytes(), compact + 8 + (4 + 4 * 4) + 12);
}

TEST(FaceStore, SharesNamesAndRenamesOneFace) {
    const std::string name = "textures/shared_" + std::to_string(__LINE__) + "_name_longer_than_fifteen";
    Brush a, b;
    a.faces({Face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, name)});
    const std::size_t names = detail::InternedNameCount();
    b.faces({Face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, name), Face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, name)});
    EXPECT_EQ(detail::InternedNameCount(), names);
    EXPECT_EQ(&a.Store().TextureName(0), &b.Store().TextureName(1));

    b.Store().TextureName(1, "other");
    EXPECT_EQ(b.faces()[0].texdef.texture, name);
    EXPECT_EQ(b.faces()[1].texdef.texture, "other");
}

TEST(FaceStore, NamesStoredOnTwoThreadsAtOnceComeBack) {
    // The load parses on two threads; both intern names, many of them new, while the other reads its own.
    constexpr int kBrushes = 2000;
    std::vector<Brush> left(kBrushes), right(kBrushes);
    auto fill = [](std::vector<Brush>& brushes, const std::string& prefix) {
        for (int i = 0; i < kBrushes; ++i) {
            const std::string name = prefix + std::to_string(i % 700);
            brushes[static_cast<std::size_t>(i)].faces(
                {Face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, name), Face({0, 0, 1}, {1, 0, 1}, {1, 1, 1}, "shared")});
            if (brushes[static_cast<std::size_t>(i)].faces()[0].texdef.texture != name) return false;
        }
        return true;
    };
    bool leftGood = false, rightGood = false;
    std::thread other([&] { leftGood = fill(left, "threads/left_" + std::to_string(__LINE__) + "_"); });
    rightGood = fill(right, "threads/right_" + std::to_string(__LINE__) + "_");
    other.join();
    EXPECT_TRUE(leftGood);
    EXPECT_TRUE(rightGood);
    for (int i = 0; i < kBrushes; ++i) {
        EXPECT_EQ(left[static_cast<std::size_t>(i)].Store().TextureName(1), "shared");
        EXPECT_EQ(right[static_cast<std::size_t>(i)].Store().TextureName(0).substr(0, 14), "threads/right_");
    }
}
