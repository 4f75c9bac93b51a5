#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"
#include "velkor/transforms/MirrorTools.h"

using namespace velkor;

namespace {

// Every brush face and patch row of a map, in order.
std::vector<face_t> AllFaces(MapFile& map) {
    std::vector<face_t> faces;
    for (const auto& entity : *map.Entities()) {
        if (const Brushes* brushes = entity->BrushesIfAny()) {
            for (const auto& item : *brushes) {
                if (auto* brush = dynamic_cast<Brush*>(item.get())) {
                    faces.insert(faces.end(), brush->facesRef().begin(), brush->facesRef().end());
                } else if (auto* patch = dynamic_cast<PatchDef2*>(item.get())) {
                    faces.insert(faces.end(), patch->facesRef().begin(), patch->facesRef().end());
                }
            }
        }
    }
    return faces;
}

::testing::AssertionResult SamePoints(const face_t& a, const face_t& b) {
    if (a.planepts.size() != b.planepts.size()) return ::testing::AssertionFailure() << "point counts differ";
    for (std::size_t k = 0; k < a.planepts.size(); ++k) {
        const vec3_t& p = a.planepts[k];
        const vec3_t& q = b.planepts[k];
        for (auto [x, y] : {std::pair{p.x, q.x}, std::pair{p.y, q.y}, std::pair{p.z, q.z}})
            if (std::fabs(x - y) > 1e-9 * std::max(1.0, std::fabs(x)))
                return ::testing::AssertionFailure() << a << " vs " << b;
    }
    return ::testing::AssertionSuccess();
}

bool NearATie(const vec3_t& n) {
    double c[3] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
    std::sort(c, c + 3);
    return c[2] - c[1] < 1e-6;
}

}  // namespace

TEST(TransformRealMaps, FlippingTwiceAndFourQuarterTurnsGiveEveryMapBack) {
    auto shared = testsupport::SharedMapsDir();
    if (!shared) GTEST_SKIP() << "shared real maps not present";
    int maps = 0;
    for (const auto& file : std::filesystem::directory_iterator(*shared / "real")) {
        if (file.path().extension() != ".map") continue;
        SCOPED_TRACE(file.path().filename().string());
        auto map = CreateMapFile();
        try {
            map->LoadFile(file.path().string());
        } catch (const Error&) {
            continue;  // the maps that do not load are the reader's business
        }
        ++maps;
        const std::vector<face_t> original = AllFaces(*map);
        MirrorTools tools;
        for (AxisConstants axis : {xAxis, yAxis, zAxis}) {
            tools.FlipMap(*map, axis, true, {8, -16, 24.5});
            tools.FlipMap(*map, axis, true, {8, -16, 24.5});
        }
        std::vector<face_t> faces = AllFaces(*map);
        ASSERT_EQ(faces.size(), original.size());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            ASSERT_TRUE(SamePoints(faces[i], original[i]));
            ASSERT_EQ(faces[i].st, original[i].st);
            if (!original[i].st.empty()) continue;  // a patch row's texdef is not used
            ASSERT_EQ(faces[i].texdef.hScale, original[i].texdef.hScale);
            ASSERT_EQ(faces[i].texdef.vScale, original[i].texdef.vScale);
            ASSERT_EQ(faces[i].texdef.Rotation, original[i].texdef.Rotation);
            // At a tie between two base axes the last bits of the moved points pick the axis; the shifts
            // then follow whichever was picked.
            if (NearATie(original[i].plane.normal)) continue;
            ASSERT_NEAR(std::remainder(faces[i].texdef.hShift - original[i].texdef.hShift, 2048), 0, 1e-6);
            ASSERT_NEAR(std::remainder(faces[i].texdef.vShift - original[i].texdef.vShift, 2048), 0, 1e-6);
        }
        for (int i = 0; i < 4; ++i) tools.RotateMap(*map, yAxis, 90, false, {8, -16, 24.5});
        faces = AllFaces(*map);
        for (std::size_t i = 0; i < faces.size(); ++i) ASSERT_TRUE(SamePoints(faces[i], original[i]));
    }
    EXPECT_GE(maps, 20);
}
