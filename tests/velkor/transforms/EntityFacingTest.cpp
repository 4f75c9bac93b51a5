// Entity facing through every transform, checked against the game's own reading of the keys and against
// directions turned here independently (Rodrigues' formula), not by the library's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>

#include "TransformTestSupport.h"
#include "support/FacingReader.h"
#include "velkor/model/MessageTable.h"

using namespace velkor;
using transformtest::LoadedMap;
using transformtest::Notice;

namespace {

struct Move {
    bool mirror;
    AxisConstants axis;
    double degrees;
};

std::ostream& operator<<(std::ostream& os, const Move& m) {
    return os << (m.mirror ? "flip " : "turn ") << "xyz"[m.axis] << ' ' << m.degrees;
}

void Apply(const Move& m, MirrorTools& tools, MapFile& map) {
    if (m.mirror)
        tools.FlipMap(map, m.axis, false, {});
    else
        tools.RotateMap(map, m.axis, m.degrees, false, {});
}

// The move applied to a direction: a mirror negates one component; a turn by Degrees is clockwise seen from
// the axis's positive end, the right-handed turn by -Degrees.
vec3_t Moved(const Move& m, vec3_t v) {
    if (m.mirror) {
        (m.axis == xAxis ? v.x : m.axis == yAxis ? v.y : v.z) *= -1;
        return v;
    }
    const vec3_t k{m.axis == xAxis ? 1.0 : 0.0, m.axis == yAxis ? 1.0 : 0.0, m.axis == zAxis ? 1.0 : 0.0};
    const double a = -m.degrees * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a), d = k.x * v.x + k.y * v.y + k.z * v.z;
    const vec3_t kxv{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    return {v.x * c + kxv.x * s + k.x * d * (1 - c), v.y * c + kxv.y * s + k.y * d * (1 - c),
            v.z * c + kxv.z * s + k.z * d * (1 - c)};
}

std::string EntityText(const std::string& classname, const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string text = "{\n\"classname\" \"" + classname + "\"\n";
    for (const auto& [k, v] : keys) text += "\"" + k + "\" \"" + v + "\"\n";
    return text + "}\n";
}

std::optional<std::string> KeyOf(const LoadedMap& m, const char* name) {
    const auto k = m.entity(1)->Keys()->Item(name);
    if (!k) return std::nullopt;
    return k->Value();
}

}  // namespace

// "angle" -1 and -2 are a mover's up and down: kept by turns about z and mirrors in x and y, swapped by a
// mirror in z, and turned into the horizontal direction (or back) by turns about x and y.
TEST(EntityFacing, MoversUpAndDownUnderEveryAxis) {
    struct Case {
        const char* angle;
        Move move;
        const char* result;  // the "angle" afterwards
        bool notice;
    };
    const Case cases[] = {
        {"-1", {true, xAxis, 0}, "-1", false},
        {"-2", {true, yAxis, 0}, "-2", false},
        {"-1", {true, zAxis, 0}, "-2", true},
        {"-2", {true, zAxis, 0}, "-1", true},
        {"-1", {false, zAxis, 90}, "-1", false},
        {"-2", {false, zAxis, 180}, "-2", false},
        {"-1", {false, xAxis, 90}, "90", true},
        {"-2", {false, xAxis, 90}, "270", true},
        {"-1", {false, xAxis, 180}, "-2", true},
        {"-1", {false, yAxis, 90}, "180", true},
        {"-2", {false, yAxis, -90}, "180", true},
        // A horizontal direction turned upright becomes up or down again.
        {"90", {false, xAxis, 90}, "-2", true},
        {"270", {false, xAxis, 90}, "-1", true},
        {"0", {false, yAxis, 90}, "-1", true},
        {"180", {false, yAxis, 90}, "-2", true},
        {"0", {false, xAxis, 90}, "0", false},  // along the axis: untouched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.angle) + ", " + (std::ostringstream() << c.move).str());
        LoadedMap m(EntityText("func_door", {{"angle", c.angle}}));
        MirrorTools tools;
        std::vector<Notice> notices;
        transformtest::Record(tools, notices);
        Apply(c.move, tools, *m.map);
        EXPECT_EQ(KeyOf(m, "angle"), c.result);
        EXPECT_FALSE(KeyOf(m, "angles"));
        std::vector<Notice> expected;
        if (c.notice)
            expected.push_back({"Changed angle \"" + std::string(c.angle) + "\" to \"" + c.result +
                                    "\" on entity \"func_door\".",
                                0, ntChangedEntityAngle});
        EXPECT_EQ(transformtest::WithoutProgress(notices), expected);
        // And the game moves the door where the turned original would go.
        const auto before = facingreader::Read("func_door", {{"angle", c.angle}});
        const auto after = facingreader::Read(*m.entity(1));
        EXPECT_TRUE(transformtest::Near(after.forward, Moved(c.move, before.forward), 1e-6));
    }
}

// A missing "angle" faces +x for the classes the game or the compiler turns by it; a transform that turns
// that facing writes it, with the notice of a changed angle. Other entities keep their keys.
TEST(EntityFacing, MissingFacingIsWrittenPerClassKind) {
    struct Case {
        const char* classname;
        std::vector<std::pair<std::string, std::string>> keys;
        Move move;
        std::optional<std::string> angle;
        int message;  // 0: none
    };
    const std::vector<Case> cases{
        {"info_player_deathmatch", {}, {true, xAxis, 0}, "180", 212},
        {"info_player_start", {}, {false, zAxis, 180}, "180", 212},
        {"team_CTF_redspawn", {}, {false, zAxis, 90}, "270", 212},
        {"team_CTF_blueplayer", {}, {true, yAxis, 0}, std::nullopt, 0},  // +x mirrored in y is still +x
        {"info_player_dd_red", {}, {false, zAxis, 180}, "180", 212},
        {"info_player_dom_blue", {}, {true, xAxis, 0}, "180", 212},
        {"misc_teleporter_dest", {}, {false, zAxis, 180}, "180", 212},
        {"info_player_intermission", {}, {false, zAxis, 180}, "180", 212},
        {"info_player_intermission", {{"target", "t1"}}, {false, zAxis, 180}, std::nullopt, 0},
        {"misc_portal_camera", {}, {true, xAxis, 0}, "180", 212},
        {"shooter_rocket", {}, {false, zAxis, 90}, "270", 212},
        {"shooter_plasma", {{"target", "t2"}}, {false, zAxis, 90}, std::nullopt, 0},
        {"target_push", {}, {true, xAxis, 0}, "180", 212},
        {"target_laser", {}, {false, zAxis, 180}, "180", 212},
        {"func_door", {}, {false, zAxis, 180}, "180", 212},
        {"func_button", {}, {false, yAxis, 90}, "-1", 212},
        {"misc_model", {}, {true, xAxis, 0}, "180", 233},
        {"misc_model", {}, {false, zAxis, 360}, std::nullopt, 0},  // a whole turn changes nothing
        {"light", {}, {true, xAxis, 0}, std::nullopt, 0},
        {"target_position", {}, {false, zAxis, 90}, std::nullopt, 0},
        {"item_health", {}, {false, zAxis, 90}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.classname) + ", " + (std::ostringstream() << c.move).str());
        LoadedMap m(EntityText(c.classname, c.keys));
        MirrorTools tools;
        std::vector<Notice> notices;
        transformtest::Record(tools, notices);
        Apply(c.move, tools, *m.map);
        EXPECT_EQ(KeyOf(m, "angle"), c.angle);
        std::vector<Notice> expected;
        if (c.message)
            expected.push_back({messages::LibraryMessages().Format(c.message, {"", *c.angle, c.classname}), 0,
                                ntChangedEntityAngle});
        EXPECT_EQ(transformtest::WithoutProgress(notices), expected);
    }
}

// "angles" (and "angle" where the turn tilts it) turned by every rotation and mirror: the game's forward (and,
// for a model, up) of the result are the original's turned. Level facings stay "angle"; tilted ones become
// "angles"; a mirrored model is turned, not mirrored, and the notice says so.
TEST(EntityFacing, AnglesFollowRotationsAndMirrorsOfEveryAxis) {
    struct Entity {
        const char* classname;
        const char* key;
        const char* value;
    };
    const Entity entities[] = {
        {"misc_model", "angles", "30 45 10"},   {"misc_model", "angles", "0 90 0"},
        {"misc_model", "angles", "-20 200 0"},  {"misc_model", "angle", "135"},
        {"info_player_intermission", "angles", "20 135 0"}, {"info_player_deathmatch", "angle", "90"},
        {"team_CTF_bluespawn", "angles", "0 270 0"},        {"misc_portal_camera", "angles", "10 30 45"},
    };
    const Move moves[] = {
        {false, xAxis, 90}, {false, xAxis, 30}, {false, yAxis, 90}, {false, yAxis, -60}, {false, zAxis, 45},
        {false, zAxis, 180}, {true, xAxis, 0},  {true, yAxis, 0},   {true, zAxis, 0},
    };
    for (const auto& e : entities) {
        for (const auto& move : moves) {
            SCOPED_TRACE(std::string(e.classname) + " " + e.key + " " + e.value + ", " +
                         (std::ostringstream() << move).str());
            LoadedMap m(EntityText(e.classname, {{e.key, e.value}}));
            MirrorTools tools;
            std::vector<Notice> notices;
            transformtest::Record(tools, notices);
            Apply(move, tools, *m.map);
            const auto before = facingreader::Read(e.classname, {{e.key, e.value}});
            const auto after = facingreader::Read(*m.entity(1));
            EXPECT_TRUE(transformtest::Near(after.forward, Moved(move, before.forward), 1e-6));
            const bool whole = std::string(e.classname) == "misc_model" || before.roll != 0;
            if (whole) {
                EXPECT_TRUE(transformtest::Near(after.up, Moved(move, before.up), 1e-6));
            }
            // The key stays an "angle" only while the facing stays level.
            if (std::string(e.key) == "angles") {
                EXPECT_TRUE(KeyOf(m, "angles"));
            } else {
                EXPECT_EQ(KeyOf(m, "angles").has_value(), after.pitch != 0 || after.roll != 0);
                EXPECT_NE(KeyOf(m, "angle").has_value(), KeyOf(m, "angles").has_value());
            }
            const auto told = transformtest::WithoutProgress(notices);
            ASSERT_LE(told.size(), 1u);
            if (!told.empty()) {
                EXPECT_EQ(told[0].nt, ntChangedEntityAngle);
                const bool mirroredModel = move.mirror && std::string(e.classname) == "misc_model";
                EXPECT_EQ(told[0].text.find("a model cannot be mirrored") != std::string::npos, mirroredModel)
                    << told[0].text;
            }
        }
    }
}

TEST(EntityFacing, WrittenAnglesKeepTheCompilersOrder) {
    // A spawn point facing +y turned 90 about x looks straight down: pitch 90, written as pitch yaw roll.
    LoadedMap m(EntityText("info_player_deathmatch", {{"angle", "90"}, {"origin", "0 64 0"}}));
    MirrorTools tools;
    std::vector<Notice> notices;
    transformtest::Record(tools, notices);
    tools.RotateMap(*m.map, xAxis, 90, false, {});
    EXPECT_EQ(KeyOf(m, "angles"), "90 0 0");
    EXPECT_FALSE(KeyOf(m, "angle"));
    EXPECT_EQ(transformtest::WithoutProgress(notices),
              (std::vector<Notice>{{"Changed angles \"90\" to \"90 0 0\" on entity \"info_player_deathmatch\".", 0,
                                    ntChangedEntityAngle}}));

    // A model mirrored in z stands on its head: roll 180.
    LoadedMap model(EntityText("misc_model", {{"angles", "0 30 0"}}));
    notices.clear();
    transformtest::Record(tools, notices);
    tools.FlipMap(*model.map, zAxis, false, {});
    EXPECT_EQ(KeyOf(model, "angles"), "0 30 180");
    EXPECT_EQ(transformtest::WithoutProgress(notices),
              (std::vector<Notice>{{"Changed angles \"0 30 0\" to \"0 30 180\" on entity \"misc_model\"; a model "
                                    "cannot be mirrored, so it was turned to face the mirrored way.",
                                    0, ntChangedEntityAngle}}));
}

// Any entity a teleporter targets is a destination: the game gives the arriving player its facing.
TEST(EntityFacing, TeleporterDestinationsOfAnyClassAreTurned) {
    LoadedMap m(EntityText("target_position", {{"targetname", "Dest"}}) +
                EntityText("trigger_teleport", {{"target", "dest"}}) +
                EntityText("target_position", {{"targetname", "jump"}}));
    MirrorTools tools;
    tools.RotateMap(*m.map, zAxis, 180, false, {});
    EXPECT_EQ(m.key(1, "angle"), "180");
    EXPECT_EQ(m.key(3, "angle"), "<none>");
}

// Where an entity has both keys, "angles" is turned and the "angle" beside it goes, so that the game (which takes
// the later key) and the compiler (which takes "angles") read the same facing.
TEST(EntityFacing, AnAngleBesideAnglesGoes) {
    LoadedMap m(EntityText("misc_model", {{"angles", "0 30 0"}, {"angle", "30"}}));
    MirrorTools tools;
    tools.RotateMap(*m.map, zAxis, 90, false, {});
    EXPECT_EQ(KeyOf(m, "angles"), "0 300 0");
    EXPECT_FALSE(KeyOf(m, "angle"));
}

// The game reads an origin's three numbers apart by any white space; every transform reads it so and writes
// it back with single spaces.
TEST(EntityFacing, SpacedOriginsAreMovedByEveryTransform) {
    struct Case {
        const char* origin;
        Move move;
        const char* result;
    };
    const Case cases[] = {
        {"100  0  24", {false, zAxis, 180}, "-100 0 24"},
        {"100\t0\t24", {false, zAxis, 180}, "-100 0 24"},
        {" 100 0 24 ", {true, xAxis, 0}, "-100 0 24"},
        {"100 \t 8   24", {true, yAxis, 0}, "100 -8 24"},
        {"100  0  24", {false, xAxis, 180}, "100 0 -24"},
        {"100  0", {false, zAxis, 180}, "100  0"},  // two numbers: the game reads no origin either
        {"a b c", {true, xAxis, 0}, "a b c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + ", " + (std::ostringstream() << c.move).str());
        LoadedMap m(EntityText("item_health", {{"origin", c.origin}}));
        MirrorTools tools;
        Apply(c.move, tools, *m.map);
        EXPECT_EQ(KeyOf(m, "origin"), c.result);
    }
}
