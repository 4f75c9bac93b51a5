// The compact point array and the pooled face storage: growth past the inline points, copies and moves from
// either storage, face arrays freed and handed out again without mixing up their contents, and the pool's
// blocks given back once nothing is held in them.
#include <gtest/gtest.h>

#include <vector>

#include "velkor/model/Records.h"

using namespace velkor;

namespace {
std::vector<vec3_t> Points(int n) {
    std::vector<vec3_t> v;
    for (int i = 0; i < n; ++i) v.push_back({double(i), double(i) * 2, -double(i)});
    return v;
}
}  // namespace

TEST(SmallArray, KeepsItsElementsAcrossGrowthCopiesAndMoves) {
    for (int n : {0, 1, 3, 4, 9, 300}) {
        const auto expected = Points(n);
        SmallArray<vec3_t, 3> a;
        for (const auto& p : expected) a.push_back(p);
        ASSERT_EQ(a.size(), std::size_t(n));
        EXPECT_TRUE(a == expected) << n;
        EXPECT_GE(a.capacity(), a.size());

        SmallArray<vec3_t, 3> copy(a);
        EXPECT_TRUE(copy == expected) << n;
        if (n) {
            copy[0] = {};  // a copy never shares storage
            EXPECT_EQ(a[0], expected[0]);
        }

        SmallArray<vec3_t, 3> moved(std::move(a));
        EXPECT_TRUE(moved == expected) << n;
        EXPECT_TRUE(a.empty());  // NOLINT: a moved-from array is empty and usable
        a.push_back({1, 2, 3});
        EXPECT_EQ(a.size(), 1u);

        SmallArray<vec3_t, 3> assigned = {{9, 9, 9}};
        assigned = std::move(moved);
        EXPECT_TRUE(assigned == expected) << n;
        assigned = copy;
        EXPECT_TRUE(assigned == copy) << n;
        EXPECT_EQ(assigned.size(), copy.size());
    }
}

TEST(SmallArray, EditsInTheMiddleAndSwapsAcrossStorageKinds) {
    SmallArray<vec3_t, 3> a = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    a.insert(a.begin() + 1, {9, 0, 0});  // spills to the heap
    EXPECT_TRUE(a == std::vector<vec3_t>({{1, 0, 0}, {9, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    a.push_back(a[0]);  // an element of its own as the value, while growing
    EXPECT_EQ(a.back(), (vec3_t{1, 0, 0}));
    a.erase(a.begin(), a.begin() + 2);
    EXPECT_TRUE(a == std::vector<vec3_t>({{2, 0, 0}, {3, 0, 0}, {1, 0, 0}}));
    SmallArray<vec3_t, 3> b = {{7, 7, 7}};
    const auto ten = Points(10);
    SmallArray<vec3_t, 3> big(ten.begin(), ten.end());
    b.swap(big);
    EXPECT_EQ(b.size(), 10u);
    EXPECT_TRUE(big == std::vector<vec3_t>({{7, 7, 7}}));
    b.resize(2);
    EXPECT_TRUE(b == Points(2));
    b.resize(4, {5, 5, 5});
    EXPECT_EQ(b[3], (vec3_t{5, 5, 5}));
}

// The three points of a face are kept inline, beside a 32-bit size and capacity.
static_assert(sizeof(SmallArray<vec3_t, 3>) == 3 * sizeof(vec3_t) + 8);

TEST(FacePool, ArraysOfEverySizeKeepTheirFacesWhenOthersComeAndGo) {
    // Arrays of 1 to 70 faces (the largest beyond the pooled sizes), freed in a different order than made, then
    // made again from the freed storage: every face must read back as written.
    auto make = [](std::size_t n, int tag) {
        std::vector<face_t> faces(n);
        for (std::size_t i = 0; i < n; ++i) {
            faces[i].planepts = {{double(tag), double(i), 0}, {0, 0, 0}, {1, 1, 1}};
            faces[i].texdef.texture = "textures/a_rather_long_name_" + std::to_string(tag);
            faces[i].texdef.hShift = double(i);
        }
        return faces;
    };
    auto check = [](const std::vector<face_t>& faces, int tag) {
        for (std::size_t i = 0; i < faces.size(); ++i) {
            ASSERT_EQ(faces[i].planepts[0].x, double(tag));
            ASSERT_EQ(faces[i].planepts[0].y, double(i));
            ASSERT_EQ(faces[i].texdef.texture, "textures/a_rather_long_name_" + std::to_string(tag));
        }
    };
    for (int round = 0; round < 3; ++round) {
        std::vector<std::vector<face_t>> arrays;
        for (int tag = 0; tag < 140; ++tag) arrays.push_back(make(std::size_t(tag % 70 + 1), tag + round * 1000));
        for (std::size_t i = 0; i < arrays.size(); i += 2) arrays[i] = {};
        for (int tag = 0; tag < 140; tag += 2) arrays[std::size_t(tag)] = make(std::size_t(tag % 70 + 1), tag + round * 1000);
        for (int tag = 0; tag < 140; ++tag) check(arrays[std::size_t(tag)], tag + round * 1000);
        // Growth one face at a time passes through every size.
        std::vector<face_t> grown;
        for (int i = 0; i < 100; ++i) grown.push_back(make(1, i)[0]);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(grown[std::size_t(i)].planepts[0].x, double(i));
    }
}

TEST(FacePool, BlocksGoBackWhenTheirLastArrayIsFreed) {
    if (std::vector<face_t> probe(6); detail::FacePoolFigures().liveArrays == 0)
        GTEST_SKIP() << "faces take the plain heap in this build (the sanitizers check it)";
    const auto start = detail::FacePoolFigures();
    auto fill = [](std::vector<std::vector<face_t>>& arrays, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            arrays.emplace_back(i % 9 + 1);
            arrays.back().front().texdef.hShift = double(i);
        }
    };
    // About 120 MB of faces, the size of a big map's.
    constexpr std::size_t kArrays = 100000;
    std::vector<std::vector<face_t>> arrays;
    fill(arrays, kArrays);
    const auto loaded = detail::FacePoolFigures();
    EXPECT_EQ(loaded.liveArrays, start.liveArrays + kArrays);
    EXPECT_GE(loaded.blocks, start.blocks + 12);

    // One array held back pins its own block only; the block being carved stays too.
    std::vector<face_t> held = std::move(arrays[kArrays / 2]);
    arrays.clear();
    EXPECT_EQ(detail::FacePoolFigures().liveArrays, start.liveArrays + 1);
    EXPECT_LE(detail::FacePoolFigures().blocks, start.blocks + 2);

    // Storage handed out again never comes from a block that went back (that would fault), and holds its faces.
    fill(arrays, kArrays);
    for (std::size_t i = 0; i < kArrays; ++i) ASSERT_EQ(arrays[i].front().texdef.hShift, double(i));
    EXPECT_EQ(held.size(), kArrays / 2 % 9 + 1);
    arrays.clear();
    held = std::vector<face_t>();
    EXPECT_EQ(detail::FacePoolFigures().liveArrays, start.liveArrays);
    EXPECT_LE(detail::FacePoolFigures().blocks, start.blocks + 1);
}
