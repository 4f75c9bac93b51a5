// Texture lock on faces at and near 45 degrees between two world axes, where the projection axis is decided
// by the compiler's 0.0001 margin: every point keeps the texture coordinates the game gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TextureDrift.h"
#include "velkor/transforms/TransformTestSupport.h"

using namespace velkor;
using namespace velkor::vecmath;
using namespace transformtest;

namespace {

struct TieFace {
    std::string name;
    face_t face;
    bool exact;
};

// Faces on the planes si * x_i + sj * (1 + d) * x_j = 64 for every pair of axes (i, j) and both signs of
// each, wound both ways: pairs with z are slopes, the x/y pair walls. d = 0 is an exact tie, 3e-5 a tie to
// the compiler (within 0.0001), 1e-3 a clear winner.
std::vector<TieFace> TieFaces(const texdef_t& tex) {
    std::vector<TieFace> faces;
    const char* names = "xyz";
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            const int k = 3 - i - j;
            for (double si : {1.0, -1.0}) {
                for (double sj : {1.0, -1.0}) {
                    for (double d : {0.0, 3e-5, -3e-5, 1e-3, -1e-3}) {
                        double p0[3] = {0, 0, 0}, p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
                        p0[i] = 64 * si;
                        p1[j] = 64 * sj / (1 + d);
                        p2[i] = 64 * si;
                        p2[k] = 64;
                        const vec3_t a{p0[0], p0[1], p0[2]}, b{p1[0], p1[1], p1[2]}, c{p2[0], p2[1], p2[2]};
                        const std::string name = std::string(si > 0 ? "+" : "-") + names[i] + (sj > 0 ? "+" : "-") +
                                                 names[j] + " d=" + testing::PrintToString(d);
                        faces.push_back({name, Face(a, b, c, tex), d == 0});
                        faces.push_back({name + " reversed", Face(c, b, a, tex), d == 0});
                    }
                }
            }
        }
    }
    return faces;
}

struct Move {
    std::string name;
    bool flip;
    int axis;
    double degrees;
};

std::vector<Move> Moves() {
    std::vector<Move> moves;
    for (int axis : {xAxis, yAxis, zAxis}) {
        const std::string a(1, "xyz"[axis]);
        moves.push_back({"flip " + a, true, axis, 0});
        for (double degrees : {90.0, 180.0, 270.0, 45.0})
            moves.push_back({"turn " + testing::PrintToString(degrees) + " about " + a, false, axis, degrees});
    }
    return moves;
}

}  // namespace

TEST(TextureLockAtTies, EveryPointKeepsTheTextureCoordinatesTheGameGivesIt) {
    const vec3_t origin{8, -16, 24};
    for (const texdef_t& tex : {Tex(16, 8, 0, 0.5, 0.5), Tex(-3.25, 100, 30, 0.25, 2), Tex(5, 7, -90, 1, -0.5)}) {
        const std::vector<TieFace> tie = TieFaces(tex);
        std::vector<face_t> faces;
        for (const TieFace& f : tie) faces.push_back(f.face);
        for (const Move& m : Moves()) {
            SCOPED_TRACE(m.name + " of " + testing::PrintToString(tex));
            std::vector<face_t> moved = faces;
            const auto unlocked = m.flip ? FlipBrushFaces(moved, m.axis, true, origin)
                                         : RotateBrushFaces(moved, m.axis, m.degrees, true, origin);
            EXPECT_TRUE(unlocked.empty());
            const bool quarterTurns = m.flip || m.degrees != 45;
            for (const auto& drift : testsupport::MovedTextures(faces, moved, m.flip, 1e-6)) {
                // The classic form cannot carry every mapping after a turn: a face whose projection axis
                // changes against the face (a 45-degree turn, or a near tie turned) may need a shear.
                if (drift.shear && !(quarterTurns && tie[drift.index].exact)) continue;
                ADD_FAILURE() << tie[drift.index].name << (drift.shear ? " (a shear)" : "") << " off by "
                              << drift.offset << " texels: " << faces[drift.index] << " became "
                              << moved[drift.index];
            }
        }
    }
}
