// The plan's fast path: a map's cached geometry placed by an entry's options must give the shapes that the
// conversion's own transform of the whole map gives, and the drawing tints where two entries overlap.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "duvra/project/File.h"
#include "duvra/plan/MapGeometry.h"
#include "duvra/plan/PlanDrawing.h"
#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

using duvra::File;
using duvra::plan::PlanShapes;
using duvra::plan::Team;
using duvra::plan::View;

namespace {

constexpr double kTolerance = 0.01;

std::shared_ptr<velkor::MapFile> Load(const std::filesystem::path& path) {
    auto map = velkor::CreateMapFile();
    map->ExtendedReading(true);
    map->LoadFile(path.string());
    return map;
}

// What duvra-cli plan draws of an entry: the whole map transformed by the library, then projected.
PlanShapes Converted(const std::filesystem::path& path, const File& entry, View view) {
    auto map = Load(path);
    auto tools = velkor::CreateMirrorTools();
    if (entry.RotateMap())
        tools->RotateMap(*map, static_cast<velkor::AxisConstants>(entry.RotateAxis()), entry.RotateDegrees(),
                         false, entry.RotateOrigin());
    if (entry.FlipMap())
        tools->FlipMap(*map, static_cast<velkor::AxisConstants>(entry.FlipAxis()), false, entry.FlipOrigin());
    tools->CTFConversion(*map, duvra::ConversionPropertiesOf(entry));
    return duvra::plan::ShapesOf(*map->Entities(), view, 0);
}

bool Near(QPointF a, QPointF b) {
    return std::fabs(a.x() - b.x()) <= kTolerance && std::fabs(a.y() - b.y()) <= kTolerance;
}

// The same polygon, whichever corner it starts at and whichever way it runs (a mirror reverses the faces).
bool SamePolygon(const QPolygonF& a, const QPolygonF& b) {
    const qsizetype n = a.size();
    if (n != b.size()) return false;
    if (n == 0) return true;
    for (qsizetype start = 0; start < n; ++start) {
        for (const int step : {1, -1}) {
            bool all = true;
            for (qsizetype i = 0; i < n && all; ++i) all = Near(a[i], b[((start + step * i) % n + n) % n]);
            if (all) return true;
        }
    }
    return false;
}

void ExpectSameShapes(const PlanShapes& fast, const PlanShapes& slow) {
    ASSERT_EQ(fast.brushFaces.size(), slow.brushFaces.size());
    ASSERT_EQ(fast.patches.size(), slow.patches.size());
    ASSERT_EQ(fast.marks.size(), slow.marks.size());
    for (std::size_t i = 0; i < fast.brushFaces.size(); ++i)
        ASSERT_TRUE(SamePolygon(fast.brushFaces[i], slow.brushFaces[i])) << "face " << i;
    for (std::size_t i = 0; i < fast.patches.size(); ++i)
        ASSERT_TRUE(SamePolygon(fast.patches[i], slow.patches[i])) << "patch " << i;
    for (std::size_t i = 0; i < fast.marks.size(); ++i) {
        EXPECT_TRUE(Near(fast.marks[i].at, slow.marks[i].at)) << "mark " << i;
        EXPECT_EQ(fast.marks[i].team, slow.marks[i].team) << "mark " << i;
    }
}

// One convex outline per brush (the window's cheap picture) covers what the faces cover: the same bounds, marks
// and patches; a turn across the view works the hulls out again, a turn in its plane moves the cached ones.
void ExpectOutlinesCoverTheFaces(const PlanShapes& outlines, const PlanShapes& faces) {
    EXPECT_TRUE(Near(outlines.bounds.topLeft(), faces.bounds.topLeft()));
    EXPECT_TRUE(Near(outlines.bounds.bottomRight(), faces.bounds.bottomRight()));
    EXPECT_LT(outlines.brushFaces.size(), faces.brushFaces.size());
    EXPECT_FALSE(outlines.brushFaces.empty());
    for (const QPolygonF& outline : outlines.brushFaces) {
        ASSERT_GE(outline.size(), 3);
        // Turning the same way at every corner: convex (a mirror in the view turns the other way).
        int turns = 0;
        for (qsizetype i = 0; i < outline.size(); ++i) {
            const QPointF a = outline[i], b = outline[(i + 1) % outline.size()], c = outline[(i + 2) % outline.size()];
            turns += (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x()) > 0 ? 1 : -1;
        }
        ASSERT_EQ(std::abs(turns), outline.size());
    }
    ASSERT_EQ(outlines.patches.size(), faces.patches.size());
    for (std::size_t i = 0; i < faces.patches.size(); ++i)
        EXPECT_TRUE(SamePolygon(outlines.patches[i], faces.patches[i])) << "patch " << i;
    ASSERT_EQ(outlines.marks.size(), faces.marks.size());
    for (std::size_t i = 0; i < faces.marks.size(); ++i) EXPECT_TRUE(Near(outlines.marks[i].at, faces.marks[i].at));
}

File Entry(bool rotate, int rotateAxis, double degrees, velkor::vec3_t rotateOrigin, bool flip, int flipAxis,
           velkor::vec3_t flipOrigin, bool teamItems = false) {
    File f;
    f.RotateMap(rotate);
    f.RotateAxis(rotateAxis);
    f.RotateDegrees(degrees);
    f.RotateOrigin(rotateOrigin);
    f.FlipMap(flip);
    f.FlipAxis(flipAxis);
    f.FlipOrigin(flipOrigin);
    f.AdjustTeamItems(teamItems);
    return f;
}

}  // namespace

// For a real CTF level (and a level in the editors' brush form), every view of every option set: the placed
// cache equals the library's transform of the whole map.
TEST(PlanPlacement, MatchesTheConversionsTransformOfTheWholeMap) {
    struct Case {
        const char* name;
        File entry;
    };
    const velkor::vec3_t origin{1024, -256, 64};
    const std::vector<Case> cases{
        {"as it is", Entry(false, 2, 0, {}, false, 0, {})},
        {"z 90", Entry(true, 2, 90, origin, false, 0, {})},
        {"z 180 with team items", Entry(true, 2, 180, origin, false, 0, {}, true)},
        {"z -45", Entry(true, 2, -45, origin, false, 0, {})},
        {"x 30", Entry(true, 0, 30, origin, false, 0, {})},
        {"y 120", Entry(true, 1, 120, {}, false, 0, {})},
        {"flip x", Entry(false, 2, 0, {}, true, 0, {512, 0, 0})},
        {"flip y", Entry(false, 2, 0, {}, true, 1, {0, -300, 0})},
        {"flip z", Entry(false, 2, 0, {}, true, 2, {0, 0, 40})},
        {"z 90 then flip y", Entry(true, 2, 90, origin, true, 1, {0, 128, 0}, true)},
    };
    for (const char* name : {"oacmpctf1.map", "brushdef/fan.map"}) {
        const auto path = testsupport::RealMap(name);
        ASSERT_TRUE(path) << name;
        const auto geometry = duvra::plan::GeometryOf(*Load(*path)->Entities());
        ASSERT_FALSE(geometry.ends.empty());
        for (const Case& c : cases) {
            for (const View view : {View::top, View::front, View::side}) {
                SCOPED_TRACE(std::string(name) + ", " + c.name + ", view " +
                             std::to_string(static_cast<int>(view)));
                const PlanShapes faces = duvra::plan::PlacedShapes(geometry, c.entry, view, 0);
                ExpectSameShapes(faces, Converted(*path, c.entry, view));
                ExpectOutlinesCoverTheFaces(duvra::plan::PlacedOutlines(geometry, c.entry, view, 0), faces);
            }
        }
    }
}

// The team switches recolour marks as the conversion renames them: the flags swap with the team items, and a
// "_duvra" key's class name wins with the author's overrides honoured.
TEST(PlanPlacement, MarksTakeTheTeamTheConversionGivesThem) {
    testsupport::TempDir dir;
    const std::string text =
        "{\n\"classname\" \"worldspawn\"\n}\n"
        "{\n\"classname\" \"team_CTF_redflag\"\n\"origin\" \"0 0 0\"\n}\n"
        "{\n\"classname\" \"team_CTF_bluespawn\"\n\"origin\" \"64 0 0\"\n}\n"
        "{\n\"classname\" \"item_armor_body\"\n\"origin\" \"128 0 0\"\n}\n"
        "{\n\"classname\" \"team_CTF_redplayer\"\n\"classname_duvra\" \"team_CTF_redplayer\"\n"
        "\"origin\" \"192 0 0\"\n}\n";
    const auto geometry = duvra::plan::GeometryOf(*Load(dir.Write("teams.map", text))->Entities());
    struct Case {
        bool teamItems, honor;
        std::vector<Team> teams;
    };
    for (const Case& c : {Case{false, false, {Team::red, Team::blue, Team::none, Team::red}},
                          Case{true, false, {Team::blue, Team::red, Team::none, Team::blue}},
                          Case{false, true, {Team::red, Team::blue, Team::none, Team::red}},
                          Case{true, true, {Team::blue, Team::red, Team::none, Team::red}}}) {
        SCOPED_TRACE(std::to_string(c.teamItems) + std::to_string(c.honor));
        File entry;
        entry.AdjustTeamItems(c.teamItems);
        entry.HonorDuvraKeyValue(c.honor);
        const PlanShapes shapes = duvra::plan::PlacedShapes(geometry, entry, View::top, 0);
        ASSERT_EQ(shapes.marks.size(), c.teams.size());
        for (std::size_t i = 0; i < c.teams.size(); ++i) EXPECT_EQ(shapes.marks[i].team, c.teams[i]) << i;
    }
}

// The rotation's axis and the mirror's plane are drawn where they are: a point where the view looks along the
// axis, a line otherwise; a mirror plane facing the view is not drawn.
TEST(PlanPlacement, GuidesShowTheRotationAxisAndTheMirrorPlane) {
    duvra::plan::MapGeometry none;
    using Kind = PlanShapes::Guide::Kind;
    const File both = Entry(true, 2, 90, {100, 200, 300}, true, 0, {50, 60, 70});
    const PlanShapes top = duvra::plan::PlacedShapes(none, both, View::top, 0);
    ASSERT_EQ(top.guides.size(), 2U);
    EXPECT_EQ(top.guides[0].kind, Kind::rotation);
    EXPECT_EQ(top.guides[0].at, QPointF(100, 200));
    EXPECT_FALSE(top.guides[0].direction);
    EXPECT_EQ(top.guides[1].kind, Kind::flip);
    EXPECT_EQ(top.guides[1].at, QPointF(50, 60));
    EXPECT_EQ(top.guides[1].direction, QPointF(0, 1));  // x = 50, running along y

    const PlanShapes front = duvra::plan::PlacedShapes(none, both, View::front, 0);
    ASSERT_EQ(front.guides.size(), 2U);
    EXPECT_EQ(front.guides[0].at, QPointF(100, 300));
    EXPECT_EQ(front.guides[0].direction, QPointF(0, 1));  // the z axis, upright
    EXPECT_EQ(front.guides[1].direction, QPointF(0, 1));

    // From the side, the x mirror plane faces the viewer.
    const PlanShapes side = duvra::plan::PlacedShapes(none, both, View::side, 0);
    ASSERT_EQ(side.guides.size(), 1U);
    EXPECT_EQ(side.guides[0].kind, Kind::rotation);

    EXPECT_TRUE(duvra::plan::PlacedShapes(none, File(), View::top, 0).guides.empty());
    EXPECT_THROW(duvra::plan::PlacedShapes(none, Entry(true, 5, 90, {}, false, 0, {}), View::top, 0),
                 std::invalid_argument);
    EXPECT_THROW(
        duvra::plan::PlacedShapes(
            none, Entry(true, 2, std::numeric_limits<double>::quiet_NaN(), {}, false, 0, {}), View::top, 0),
        std::invalid_argument);
}

// Two entries' squares overlapping in their middle third: the overlap is tinted, what one covers alone has
// its entry's colour; a single map's own faces over each other are never tinted.
TEST(PlanDrawing, OverlapOfTwoEntriesIsTinted) {
    const auto square = [](double x0, double y0, double x1, double y1) {
        return QPolygonF({QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)});
    };
    PlanShapes first, second;
    first.layer = 0;
    first.brushFaces = {square(0, 0, 300, 300), square(0, 0, 300, 300)};  // a floor under its ceiling
    first.bounds = QRectF(0, 0, 300, 300);
    second.layer = 1;
    second.brushFaces = {square(200, 0, 500, 300)};
    second.bounds = QRectF(200, 0, 300, 300);
    const std::vector<PlanShapes> both{first, second};
    const duvra::plan::PlanFrame frame(both, 500);
    const QImage image = duvra::plan::DrawImage(both, 500);
    const auto at = [&](double x, double y) {
        return image.pixelColor(frame.Transform().map(QPointF(x, y)).toPoint());
    };
    EXPECT_EQ(at(250, 150), duvra::plan::OverlapTint());
    EXPECT_EQ(at(100, 150), duvra::plan::BrushColour(0));
    EXPECT_EQ(at(400, 150), duvra::plan::BrushColour(1));
    EXPECT_NE(duvra::plan::OverlapTint(), duvra::plan::BrushColour(0));

    const QImage alone = duvra::plan::DrawImage({first}, 500);
    const duvra::plan::PlanFrame aloneFrame({first}, 500);
    EXPECT_EQ(alone.pixelColor(aloneFrame.Transform().map(QPointF(150, 150)).toPoint()),
              duvra::plan::BrushColour(0));
}

// The picture a window draws is cut into bands of rows drawn on threads of their own: whatever the cut, at the
// level seen whole and zoomed in past its edges, each pixel comes out as in the picture drawn in one piece.
TEST(PlanDrawing, BandsDrawThePictureOfOnePiece) {
    const auto path = testsupport::RealMap("oacmpctf1.map");
    ASSERT_TRUE(path);
    const auto geometry = duvra::plan::GeometryOf(*Load(*path)->Entities());
    const std::vector<PlanShapes> maps{
        duvra::plan::PlacedOutlines(geometry, Entry(false, 2, 0, {}, false, 0, {}), View::top, 0),
        duvra::plan::PlacedOutlines(geometry, Entry(true, 2, 37, {256, 0, 0}, false, 0, {}, true), View::top, 1)};
    const QSize size(401, 333);
    const duvra::plan::PlanFrame whole(maps, size.width());
    const QTransform zoomed = whole.Transform() * QTransform::fromScale(6, 6) * QTransform::fromTranslate(-900, -700);
    for (const QTransform& toPixels : {whole.Transform(), zoomed}) {
        const QImage onePiece = duvra::plan::DrawPicture(maps, toPixels, size, 10, {}, 1);
        ASSERT_FALSE(onePiece.isNull());
        for (const int bands : {2, 3, 4}) {
            SCOPED_TRACE(std::to_string(bands) + " bands");
            EXPECT_EQ(duvra::plan::DrawPicture(maps, toPixels, size, 10, {}, bands), onePiece);
        }
    }
    // A speck smaller than a pixel across the rows where the picture is cut, with most of its corners above:
    // it covers a pixel centre only below the cut, so it is drawn there, not as the pixel its middle falls in.
    PlanShapes sliver;
    sliver.brushFaces = {QPolygonF({QPointF(2.3, 49.6), QPointF(2.4, 49.55), QPointF(2.6, 49.55), QPointF(2.7, 49.6),
                                    QPointF(2.7, 50.6), QPointF(2.3, 50.6)})};
    sliver.bounds = sliver.brushFaces[0].boundingRect();
    const QImage onePiece = duvra::plan::DrawPicture({sliver}, QTransform(), QSize(10, 100), 10, {}, 1);
    EXPECT_EQ(duvra::plan::DrawPicture({sliver}, QTransform(), QSize(10, 100), 10, {}, 2), onePiece);
}

namespace {

PlanShapes MarksAt(std::vector<std::pair<QPointF, Team>> marks) {
    PlanShapes shapes;
    for (const auto& [at, team] : marks) shapes.marks.push_back({at, team});
    shapes.bounds = QRectF(-4096, -4096, 8192, 8192);
    return shapes;
}

// From map units to pixels at a scale, y up, the map's origin at the middle of a 1000-pixel square.
QTransform AtScale(double pixelsPerUnit) { return {pixelsPerUnit, 0, 0, -pixelsPerUnit, 500, 500}; }

const QRectF kArea(0, 0, 1000, 1000);

}  // namespace

// A mark covers about its entity's footprint: a few pixels with the level seen whole (fixed-size marks covered
// the rooms of a crowded level), growing as the view zooms in, up to the largest radius.
TEST(PlanMarks, GrowWithTheZoomBetweenTheirSmallestAndLargestSize) {
    const PlanShapes one = MarksAt({{QPointF(-400, 0), Team::none}, {QPointF(400, 0), Team::red}});
    const QRectF everywhere(-1e6, -1e6, 2e6, 2e6);
    const struct {
        double pixelsPerUnit;
        double grey, team;
    } cases[] = {{0.01, 2, 3}, {0.05, 2, 3}, {0.1, 2, 3}, {0.15, 2.4, 3.6}, {0.2, 3.2, 4.8}, {1, 7.5, 10}, {4, 7.5, 10}};
    for (const auto& c : cases) {
        const auto marks = duvra::plan::LayOutMarks({one}, AtScale(c.pixelsPerUnit), everywhere, 10);
        ASSERT_EQ(marks.size(), 2U) << c.pixelsPerUnit;
        EXPECT_NEAR(marks.front().radius, c.grey, 1e-9) << c.pixelsPerUnit;
        EXPECT_NEAR(marks.back().radius, c.team, 1e-9) << c.pixelsPerUnit;
    }
}

// Team marks are drawn last, whichever map or order they come in; a grey mark gives way where it would overlap
// a mark placed before it, a team mark first of all, and grey marks never overlap each other.
TEST(PlanMarks, TeamMarksLastAndGreyOnesGiveWayWhenCrowded) {
    // A light over the red flag, an item beside the blue one in another map, and a row of grey items 4 units
    // apart: at 0.1 pixels a unit, 0.4 pixels apart, where a grey mark's radius is 2.
    std::vector<std::pair<QPointF, Team>> crowded{{QPointF(0, 0), Team::none},
                                                  {QPointF(0, 0), Team::red},
                                                  {QPointF(1000, 0), Team::none}};
    for (int i = 0; i < 200; ++i) crowded.push_back({QPointF(-1000 + 4 * i, 1000), Team::none});
    const std::vector<PlanShapes> maps{MarksAt(crowded), MarksAt({{QPointF(1010, 0), Team::blue}})};
    const auto marks = duvra::plan::LayOutMarks(maps, AtScale(0.1), kArea, 10);

    ASSERT_GE(marks.size(), 2U);
    EXPECT_EQ(marks[marks.size() - 2].team, Team::red);
    EXPECT_EQ(marks.back().team, Team::blue);
    std::size_t greys = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i].team == Team::none) ++greys;
        if (i + 2 < marks.size()) {
            EXPECT_EQ(marks[i].team, Team::none) << i;
        }
        for (std::size_t j = i + 1; j < marks.size(); ++j) {
            if (marks[i].team != Team::none && marks[j].team != Team::none) continue;
            const QPointF d = marks[i].at - marks[j].at;
            EXPECT_GE(std::hypot(d.x(), d.y()), marks[i].radius + marks[j].radius) << i << " and " << j;
        }
    }
    // Neither grey mark beside a flag is drawn; the row keeps one mark in every 4 pixels or so of its 80.
    EXPECT_GE(greys, 18U);
    EXPECT_LE(greys, 21U);

    // Zoomed in, every item has room but the light right over the flag.
    EXPECT_EQ(duvra::plan::LayOutMarks(maps, AtScale(5), QRectF(-1e6, -1e6, 2e6, 2e6), 10).size(), 203U);
    // Outside the area painted, nothing.
    EXPECT_TRUE(duvra::plan::LayOutMarks(maps, AtScale(0.1), QRectF(2000, 2000, 100, 100), 10).empty());

    // Drawn: the flag shows above the light that stood over it, in either order of the two.
    for (const bool lightFirst : {true, false}) {
        const PlanShapes flagAndLight = lightFirst ? MarksAt({{QPointF(0, 0), Team::none}, {QPointF(0, 0), Team::red}})
                                                   : MarksAt({{QPointF(0, 0), Team::red}, {QPointF(0, 0), Team::none}});
        QImage image(1000, 1000, QImage::Format_RGB32);
        image.fill(duvra::plan::Background());
        QPainter painter(&image);
        duvra::plan::PaintPlan(painter, {flagAndLight}, AtScale(0.1), image.rect(), 10);
        painter.end();
        EXPECT_EQ(image.pixelColor(500, 500), duvra::plan::MarkColour(Team::red)) << lightFirst;
    }
}

// Fit shows what the user places along with the level: the rotation origin and the mirror plane, where it
// passes nearest the level, however far from the level they lie.
TEST(PlanMarks, TheExtentToShowHoldsTheGuides) {
    using Guide = PlanShapes::Guide;
    const struct {
        const char* what;
        std::vector<Guide> guides;
        QRectF extent;
    } cases[] = {
        {"no guides", {}, QRectF(0, 0, 512, 256)},
        {"rotation origin far off", {{Guide::Kind::rotation, QPointF(4096, -1024), std::nullopt}},
         QRectF(QPointF(0, -1024), QPointF(4096, 256))},
        {"rotation axis seen side-on", {{Guide::Kind::rotation, QPointF(-2048, 0), QPointF(1, 0)}},
         QRectF(QPointF(-2048, 0), QPointF(512, 256))},
        {"mirror plane far off", {{Guide::Kind::flip, QPointF(3000, -50000), QPointF(0, 1)}},
         QRectF(QPointF(0, 0), QPointF(3000, 256))},
        {"mirror plane through the level", {{Guide::Kind::flip, QPointF(100, 9999), QPointF(0, 1)}},
         QRectF(0, 0, 512, 256)},
        {"slanted mirror plane", {{Guide::Kind::flip, QPointF(1256, 0), QPointF(-1, 1)}},
         QRectF(QPointF(0, 0), QPointF(692, 564))},
    };
    for (const auto& c : cases) {
        PlanShapes level;
        level.brushFaces = {QPolygonF({QPointF(0, 0), QPointF(512, 0), QPointF(512, 256), QPointF(0, 256)})};
        level.bounds = QRectF(0, 0, 512, 256);
        level.guides = c.guides;
        const auto extent = duvra::plan::ExtentToShow({level});
        ASSERT_TRUE(extent) << c.what;
        EXPECT_NEAR(extent->left(), c.extent.left(), 1e-6) << c.what;
        EXPECT_NEAR(extent->top(), c.extent.top(), 1e-6) << c.what;
        EXPECT_NEAR(extent->right(), c.extent.right(), 1e-6) << c.what;
        EXPECT_NEAR(extent->bottom(), c.extent.bottom(), 1e-6) << c.what;
    }
    EXPECT_FALSE(duvra::plan::ExtentToShow({PlanShapes{}}));
}
