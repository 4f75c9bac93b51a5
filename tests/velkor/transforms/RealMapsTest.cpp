#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "support/TestSupport.h"
#include "support/TextureDrift.h"
#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

using namespace velkor;

namespace {

// How many real maps load at the least: a loop that skipped them all would prove nothing.
int LoadingRealMaps() { return testsupport::SharedMapsDir() ? 20 : 4; }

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

}  // namespace

TEST(TransformRealMaps, FlippingTwiceAndFourQuarterTurnsGiveEveryMapBack) {
    int maps = 0;
    for (const auto& file : testsupport::RealMaps()) {
        SCOPED_TRACE(file.filename().string());
        auto map = CreateMapFile();
        try {
            map->LoadFile(file.string());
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
            ASSERT_NEAR(std::remainder(faces[i].texdef.hShift - original[i].texdef.hShift, 2048), 0, 1e-6);
            ASSERT_NEAR(std::remainder(faces[i].texdef.vShift - original[i].texdef.vShift, 2048), 0, 1e-6);
        }
        for (int i = 0; i < 4; ++i) tools.RotateMap(*map, yAxis, 90, false, {8, -16, 24.5});
        faces = AllFaces(*map);
        for (std::size_t i = 0; i < faces.size(); ++i) ASSERT_TRUE(SamePoints(faces[i], original[i]));
    }
    EXPECT_GE(maps, LoadingRealMaps());
}

// The game's view: each map transformed with texture lock, saved and loaded again, and every brush face's
// points projected as the compiler projects them. Flips, quarter and half turns keep every texel; a resave
// changes no mapping. The only exception is a face whose projection axis changes against the face on a
// quarter turn (a slope tied between two walls): the mapping it needs has a shear that the classic form
// cannot carry. A face whose texture is finer than a 32-bit float can place counts as kept.
TEST(TransformRealMaps, LockedFlipsAndTurnsKeepWhatTheGameShows) {
    struct Move {
        const char* name;
        bool flip;
        AxisConstants axis;
        double degrees;
    };
    const Move moves[] = {{"resave", false, zAxis, 0},        {"flip x", true, xAxis, 0},
                          {"flip y", true, yAxis, 0},         {"flip z", true, zAxis, 0},
                          {"turn 90 about z", false, zAxis, 90}, {"turn 180 about z", false, zAxis, 180}};
    testsupport::TempDir dir;
    const std::string written = (dir.path() / "out.map").string();
    std::size_t shears[std::size(moves)] = {};
    int maps = 0;
    for (const auto& file : testsupport::RealMaps()) {
        SCOPED_TRACE(file.filename().string());
        std::vector<face_t> original;
        try {
            auto map = CreateMapFile();
            map->LoadFile(file.string());
            original = testsupport::BrushFaces(*map);
        } catch (const Error&) {
            continue;
        }
        ++maps;
        for (std::size_t m = 0; m < std::size(moves); ++m) {
            const Move& move = moves[m];
            SCOPED_TRACE(move.name);
            auto map = CreateMapFile();
            map->LoadFile(file.string());
            MirrorTools tools;
            if (move.flip)
                tools.FlipMap(*map, move.axis, true, {8, -16, 24});
            else if (move.degrees != 0)
                tools.RotateMap(*map, move.axis, move.degrees, true, {8, -16, 24});
            map->SaveFile(written);
            auto back = CreateMapFile();
            back->LoadFile(written);
            const std::vector<face_t> after = testsupport::BrushFaces(*back);
            ASSERT_EQ(after.size(), original.size());
            // 0.02 texel: written values may differ from the exact ones by 1e-7 of their size.
            for (const auto& drift : testsupport::MovedTextures(original, after, move.flip, 0.02)) {
                if (drift.shear && move.degrees == 90) {
                    ++shears[m];
                    continue;
                }
                ADD_FAILURE() << "face " << drift.index << " off by " << drift.offset << " texels: "
                              << original[drift.index] << " became " << after[drift.index];
            }
        }
    }
    EXPECT_GE(maps, LoadingRealMaps());
    for (std::size_t m = 0; m < std::size(moves); ++m)
        if (shears[m] != 0) std::cout << moves[m].name << ": " << shears[m] << " faces need a shear\n";
}
