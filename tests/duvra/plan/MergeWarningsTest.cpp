// The merge report's plan: each warning ringed where its entity stands in the merged level.
#include <algorithm>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <string>
#include <vector>

#include "duvra/plan/MergeWarnings.h"
#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"

using duvra::plan::WarningMark;
using Kind = duvra::plan::WarningMark::Kind;

namespace {

// Writes an axis-aligned box brush from corner (x0,y0,z0) to (x1,y1,z1) as map text: six faces,
// each a plane through three corners, all textured common/caulk. For example,
// Box(0,0,0,512,512,16) is a 512-unit square floor 16 units thick.
std::string Box(int x0, int y0, int z0, int x1, int y1, int z1) {
    const auto p = [](int x, int y, int z) {
        return std::to_string(x) + ' ' + std::to_string(y) + ' ' + std::to_string(z);
    };
    const auto face = [](const std::string& a, const std::string& b, const std::string& c) {
        return "( " + a + " ) ( " + b + " ) ( " + c + " ) common/caulk 0 0 0 0.5 0.5 0 0 0\n";
    };
    return "{\n" + face(p(x0, y0, z0), p(x0, y1, z0), p(x0, y0, z1)) + face(p(x1, y0, z0), p(x1, y0, z1), p(x1, y1, z0)) +
           face(p(x0, y0, z0), p(x0, y0, z1), p(x1, y0, z0)) + face(p(x0, y1, z0), p(x1, y1, z0), p(x0, y1, z1)) +
           face(p(x0, y0, z0), p(x1, y0, z0), p(x0, y1, z0)) + face(p(x0, y0, z1), p(x0, y1, z1), p(x1, y0, z1)) + "}\n";
}

// Writes a point entity. extra goes in verbatim before the closing brace, so each key line it
// holds must end with a newline.
std::string Point(const std::string& classname, const std::string& origin, const std::string& extra = "") {
    return "{\n\"classname\" \"" + classname + "\"\n\"origin\" \"" + origin + "\"\n" + extra + "}\n";
}

// Two halves of a level that both put a flag at the same place; the first has a relay whose target exists
// nowhere, the second a door whose killtarget exists nowhere.
struct MergedHalves {
    // Kept as a member so the written .map files stay on disk for as long as the fixture lives.
    testsupport::TempDir dir;
    std::vector<std::shared_ptr<velkor::MapFile>> maps;
    velkor::MergeResult result;

    // The halves' floors meet at x = 0. Both carry a red flag at 256 256 24, which the merge
    // reports as one doubled entity. The relay's target and the door's killtarget name nothing,
    // which gives the two dangling links.
    MergedHalves() {
        const std::string first = "{\n\"classname\" \"worldspawn\"\n" + Box(0, 0, 0, 512, 512, 16) + "}\n" +
                                  Point("team_CTF_redflag", "256 256 24") +
                                  Point("target_relay", "64 448 24", "\"target\" \"nowhere\"\n");
        const std::string second = "{\n\"classname\" \"worldspawn\"\n" + Box(-512, 0, 0, 0, 512, 16) + "}\n" +
                                   Point("team_CTF_redflag", "256 256 24") +
                                   "{\n\"classname\" \"func_door\"\n\"killtarget\" \"gone\"\n" +
                                   Box(-384, 64, 16, -256, 192, 144) + "}\n";
        for (const auto& text : {first, second}) {
            auto map = velkor::CreateMapFile();
            // maps.size() is read before the push, so the files are named half0.map and half1.map.
            map->LoadFile(dir.Write("half" + std::to_string(maps.size()) + ".map", text));
            maps.push_back(std::move(map));
        }
        result = velkor::MergeMaps(maps, {});
    }
};

// Returns the first mark of that kind whose text contains word, or null. The pointer points into
// marks, so it is good only while that vector lives.
const WarningMark* Find(const std::vector<WarningMark>& marks, Kind kind, const std::string& word) {
    for (const auto& mark : marks)
        if (mark.kind == kind && mark.what.find(word) != std::string::npos) return &mark;
    return nullptr;
}

}  // namespace

TEST(MergeWarnings, EachWarningIsMarkedWhereItsEntityStands) {
    MergedHalves merged;
    ASSERT_EQ(merged.result.Findings.DoubledEntities.size(), 1u);
    ASSERT_EQ(merged.result.Findings.DanglingLinks.size(), 2u);
    // From the top a mark's plan point is its x and y, so the flag at 256 256 24 lands at (256,
    // 256).
    const auto marks = duvra::plan::WarningMarksOf(*merged.result.Map->Entities(), merged.result.EntityEntries,
                                                   merged.result.Findings, duvra::plan::View::top);
    ASSERT_EQ(marks.size(), 3u);

    const WarningMark* flag = Find(marks, Kind::doubledEntity, "team_CTF_redflag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->at, QPointF(256, 256));
    EXPECT_EQ(flag->what, "team_CTF_redflag placed 2 times at 256 256 24");

    const WarningMark* relay = Find(marks, Kind::danglingLink, "target_relay");
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->at, QPointF(64, 448));
    EXPECT_EQ(relay->what, "target_relay target \"nowhere\" points nowhere");

    // A brush entity has no origin: its mark is the middle of its brushes.
    const WarningMark* door = Find(marks, Kind::danglingLink, "func_door");
    ASSERT_NE(door, nullptr);
    // The door's brush spans x -384 to -256 and y 64 to 192, so its middle is (-320, 128).
    EXPECT_EQ(door->at, QPointF(-320, 128));

    // From the front the same flag stands at its x and height.
    const auto front = duvra::plan::WarningMarksOf(*merged.result.Map->Entities(), merged.result.EntityEntries,
                                                   merged.result.Findings, duvra::plan::View::front);
    EXPECT_EQ(Find(front, Kind::doubledEntity, "redflag")->at, QPointF(256, 24));
}

TEST(MergeWarnings, ALevelWithoutWarningsGetsNoMarks) {
    testsupport::TempDir dir;
    auto map = velkor::CreateMapFile();
    map->LoadFile(dir.Write("a.map", "{\n\"classname\" \"worldspawn\"\n" + Box(0, 0, 0, 64, 64, 64) + "}\n" +
                                         Point("team_CTF_blueflag", "32 32 80")));
    // A single map holding only one flag has no doubled entity and no dangling link, so there is
    // nothing to mark.
    const auto result = velkor::MergeMaps({map}, {});
    EXPECT_TRUE(duvra::plan::WarningMarksOf(*result.Map->Entities(), result.EntityEntries, result.Findings,
                                            duvra::plan::View::top)
                    .empty());
    // The drawing's progress runs up to 100.
    std::vector<int> heard;
    // The callback records each percent the drawing reports; the checks below need only that the
    // values never fall and end at 100.
    const auto control =
        std::make_shared<velkor::OperationControl>([&heard](std::uint8_t percent) { heard.push_back(percent); });
    EXPECT_FALSE(duvra::plan::DrawMergedPlan(result, 400, control).picture.isNull());
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(heard.back(), 100);
    // An abort heard while drawing leaves no picture.
    control->Cancel();
    EXPECT_TRUE(duvra::plan::DrawMergedPlan(result, 400, control).picture.isNull());
}

// The ring is drawn round the mark, in the colour of its kind, and the team mark inside stays visible.
TEST(MergeWarnings, TheMergedPlanRingsTheWarnings) {
    MergedHalves merged;
    const int width = 600;
    const auto plan = duvra::plan::DrawMergedPlan(merged.result, width);
    ASSERT_EQ(plan.marks.size(), 3u);
    const std::vector<duvra::plan::PlanShapes> shapes{
        duvra::plan::ShapesOf(*merged.result.Map->Entities(), duvra::plan::View::top, 0)};
    // The frame is rebuilt from the same top-view shapes at the same width, so ToPixel here gives
    // the pixels the drawing used; the size check confirms the two frames agree.
    const duvra::plan::PlanFrame frame(shapes, width);
    ASSERT_EQ(plan.picture.size(), QSize(frame.Width(), frame.Height()));
    const double ring = duvra::plan::RingRadius(frame);
    for (const auto& mark : plan.marks) {
        SCOPED_TRACE(mark.what);
        const QPointF centre = frame.ToPixel(mark.at);
        const QColor expected = duvra::plan::WarningColour(mark.kind);
        // Somewhere on the ring's right side the pixel is the warning's colour.
        bool found = false;
        // Five pixels across the ring's rightmost point are tried, and 24 per channel is allowed,
        // so a centre off by rounding or an edge shaded away from the exact colour still counts.
        for (int dx = -2; dx <= 2 && !found; ++dx) {
            const QColor seen = plan.picture.pixelColor(static_cast<int>(std::lround(centre.x() + ring)) + dx,
                                                        static_cast<int>(std::lround(centre.y())));
            found = std::abs(seen.red() - expected.red()) < 24 && std::abs(seen.green() - expected.green()) < 24 &&
                    std::abs(seen.blue() - expected.blue()) < 24;
        }
        EXPECT_TRUE(found);
    }
    const WarningMark* flag = Find(plan.marks, Kind::doubledEntity, "redflag");
    const QPointF centre = frame.ToPixel(flag->at);
    // The centre pixel keeps the red mark's colour, so the ring leaves the flag's own mark
    // uncovered.
    EXPECT_EQ(plan.picture.pixelColor(centre.toPoint()), duvra::plan::MarkColour(duvra::plan::Team::red));
}
