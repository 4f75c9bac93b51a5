#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "support/FacingReader.h"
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
                    const std::vector<face_t> own = brush->faces();
                    faces.insert(faces.end(), own.begin(), own.end());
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

// A twin as the program makes one (the copy turned 180 degrees about z and team-converted, written and read
// again): in the copy every mover travels, every spawn point looks and every model stands as the original's
// turned, read as the game reads the keys. A mirror keeps them mirrored the same way.
TEST(TransformRealMaps, TwinsTurnEveryFacingWithTheirCopy) {
    enum class Check { None, Forward, ForwardAndUp };
    auto checkOf = [](const Entity& entity) {
        const std::string c = entity.Classname();
        const auto target = entity.FindKey("target");
        const bool aimed = target && !target->Value().empty();
        for (const char* view : {"info_player_start", "info_player_deathmatch", "info_player_dd", "info_player_dd_red",
                                 "info_player_dd_blue", "info_player_dom_red", "info_player_dom_blue",
                                 "team_CTF_redplayer", "team_CTF_blueplayer", "team_CTF_redspawn",
                                 "team_CTF_bluespawn", "misc_teleporter_dest", "func_door", "func_button"})
            if (c == view) return Check::Forward;
        for (const char* aimable : {"shooter_rocket", "shooter_grenade", "shooter_plasma", "target_push",
                                    "target_laser", "info_player_intermission", "misc_portal_camera"})
            if (c == aimable) return aimed ? Check::None : Check::Forward;
        return c == "misc_model" ? Check::ForwardAndUp : Check::None;
    };
    struct Twin {
        const char* name;
        bool flip;
        AxisConstants axis;
        vec3_t (*move)(const vec3_t&);
    };
    const Twin twins[] = {
        {"turned 180 about z", false, zAxis, [](const vec3_t& v) { return vec3_t{-v.x, -v.y, v.z}; }},
        {"mirrored in y", true, yAxis, [](const vec3_t& v) { return vec3_t{v.x, -v.y, v.z}; }},
    };
    auto near = [](const vec3_t& a, const vec3_t& b) {
        return std::fabs(a.x - b.x) < 1e-5 && std::fabs(a.y - b.y) < 1e-5 && std::fabs(a.z - b.z) < 1e-5;
    };
    testsupport::TempDir dir;
    const std::string written = (dir.path() / "twin.map").string();
    int maps = 0, checked = 0;
    for (const auto& file : testsupport::RealMaps()) {
        SCOPED_TRACE(file.filename().string());
        auto original = CreateMapFile();
        try {
            original->LoadFile(file.string());
        } catch (const Error&) {
            continue;
        }
        ++maps;
        for (const auto& twin : twins) {
            SCOPED_TRACE(twin.name);
            auto copy = CreateMapFile();
            copy->LoadFile(file.string());
            MirrorTools tools;
            if (twin.flip)
                tools.FlipMap(*copy, twin.axis, false, {});
            else
                tools.RotateMap(*copy, twin.axis, 180, false, {});
            ConversionProperties cp;
            cp.AdjustTeamItems = true;
            tools.CTFConversion(*copy, cp);
            copy->SaveFile(written);
            auto back = CreateMapFile();
            back->LoadFile(written);
            const auto before = original->Entities();
            const auto after = back->Entities();
            ASSERT_EQ(after->Count(), before->Count());
            for (std::int32_t i = 1; i <= before->Count(); ++i) {
                const Entity& a = *before->Item(i);
                const Check check = checkOf(a);
                if (check == Check::None) continue;
                ++checked;
                const auto was = facingreader::Read(a);
                const auto is = facingreader::Read(*after->Item(i));
                EXPECT_TRUE(near(is.forward, twin.move(was.forward)))
                    << "entity " << i << " " << a.Classname() << ": " << is.forward << " for " << was.forward;
                if (check == Check::ForwardAndUp) {
                    EXPECT_TRUE(near(is.up, twin.move(was.up)))
                        << "entity " << i << " " << a.Classname() << ": up " << is.up << " for " << was.up;
                }
            }
        }
    }
    EXPECT_GE(maps, LoadingRealMaps());
    EXPECT_GT(checked, 0);
}

// What a save writes of the committed real maps, read in the editors' forms as the command line reads them,
// as saved and as turned with texture lock (duvra-cli resave and rotate --axis z --degrees 30 --texture-lock),
// recorded before the faces moved into their compact store: a store that lost a bit of any value, or a plane a
// transform set, would change these files. The header line carries the library's version and is left out.
TEST(RealMaps, SaveWritesWhatItWroteBeforeTheCompactStore) {
    struct Expected {
        const char* map;
        std::uint64_t saved;
        std::uint64_t turned;
    };
    const Expected expected[] = {
        {"akom1-akomcoffin.map", 0x37969d24617d6790ull, 0xc6ce72f691df8d81ull},
        {"batka.map", 0x41f24755a5ef7c52ull, 0x02a541f9c204e28eull},
        {"lights_model.map", 0x5afaa46bf63cfea9ull, 0x3b8151792208e33eull},
        {"oacmpctf1.map", 0xb5a8bea08b361bc8ull, 0xfd6c3ef93bfc9652ull},
        {"test_bigbox_converted.map", 0xb13a0a1948977c41ull, 0xa242002c2b01c0b3ull},
        {"brushdef/fan.map", 0xfb5ff9e52f8dc4fbull, 0x95644f70e0308205ull},
        {"brushdef/tiny_structural_brush.map", 0xb8f226599919bfacull, 0xf89549f91b4f4f47ull},
    };
    // FNV-1a, 64 bits, of what follows the header line, whose version the major raise changed.
    const auto hash = [](const std::string& bytes) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        const std::size_t body = bytes.find('\n');
        for (std::size_t i = body == std::string::npos ? 0 : body + 1; i < bytes.size(); ++i)
            h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ull;
        return h;
    };
    testsupport::TempDir dir;
    const auto out = (dir.path() / "out.map").string();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.map);
        const auto path = testsupport::RealMap(e.map);
        ASSERT_TRUE(path);
        auto map = CreateMapFile();
        map->ExtendedReading(true);
        map->LoadFile(path->string());
        map->SaveFile(out);
        EXPECT_EQ(hash(testsupport::ReadFile(out)), e.saved);
        MirrorTools tools;
        tools.RotateMap(*map, zAxis, 30, true, vec3_t{});
        map->SaveFile(out);
        EXPECT_EQ(hash(testsupport::ReadFile(out)), e.turned);
    }
}
