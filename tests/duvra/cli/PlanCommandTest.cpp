// duvra-cli plan: the pictures are checked by what they must show where, found within the drawn area, not
// against stored images.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include <filesystem>
#include <regex>
#include <string>

#include "duvra/plan/PlanDrawing.h"
#include "support/TestSupport.h"

using duvra::plan::BrushColour;
using duvra::plan::MarkColour;
using duvra::plan::Team;
using testsupport::LastLine;
using testsupport::ReadFile;
using testsupport::RunCli;
using testsupport::TempDir;

namespace {

// A classic brush of the box between the two corners.
std::string Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    const auto n = [](double v) { return std::to_string(static_cast<int>(v)); };
    const auto face = [&](std::string a, std::string b, std::string c) {
        return "( " + a + " ) ( " + b + " ) ( " + c + " ) common/caulk 0 0 0 0.5 0.5 0 0 0\n";
    };
    const auto p = [&](double x, double y, double z) { return n(x) + ' ' + n(y) + ' ' + n(z); };
    return "{\n" + face(p(x0, y0, z0), p(x0, y1, z0), p(x0, y0, z1)) + face(p(x1, y0, z0), p(x1, y0, z1), p(x1, y1, z0)) +
           face(p(x0, y0, z0), p(x0, y0, z1), p(x1, y0, z0)) + face(p(x0, y1, z0), p(x1, y1, z0), p(x0, y1, z1)) +
           face(p(x0, y0, z0), p(x1, y0, z0), p(x0, y1, z0)) + face(p(x0, y0, z1), p(x0, y1, z1), p(x1, y0, z1)) + "}\n";
}

std::string Point(const std::string& classname, const std::string& origin) {
    return "{\n\"classname\" \"" + classname + "\"\n\"origin\" \"" + origin + "\"\n}\n";
}

std::string World(const std::string& brushes) { return "{\n\"classname\" \"worldspawn\"\n" + brushes + "}\n"; }

// The box around every pixel that is not the background: the drawing's extent in the picture.
QRect Drawn(const QImage& image) {
    const QRgb background = duvra::plan::Background().rgb();
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The colour at a place given as fractions of the drawn extent, from its left and from its bottom.
QColor At(const QImage& image, const QRect& drawn, double right, double up) {
    const int x = drawn.left() + static_cast<int>(right * drawn.width());
    const int y = drawn.bottom() - static_cast<int>(up * drawn.height());
    return image.pixelColor(x, y);
}

}  // namespace

// A level from x -512 to 512, y -64 to 64, z 0 to 128: a red flag at its west end, a blue one at its east end, an
// item in the middle, all at three quarters of its height. From above and from the front, each mark lies in its
// team colour where it stands, with y (or z) up, on the brush colour around it.
TEST(CliPlan, MarksTeamsWhereTheyStandInEachView) {
    TempDir dir;
    const std::string map =
        dir.Write("level.map", World(Box(-512, -64, 0, 512, 64, 128)) + Point("team_CTF_redflag", "-448 32 96") +
                                   Point("team_CTF_blueflag", "448 32 96") + Point("item_armor_body", "0 32 96"));
    struct Case {
        const char* view;
        double up;  // the marks' height within the drawing: y for top, z for front
    };
    for (const Case& c : {Case{"top", 0.75}, Case{"front", 0.75}}) {
        SCOPED_TRACE(c.view);
        const std::string out = (dir.path() / (std::string(c.view) + ".png")).string();
        const auto r = RunCli({"plan", map, "--out", out, "--view", c.view, "--width", "512"});
        ASSERT_EQ(r.status, 0) << r.err;
        const QImage image(QString::fromStdString(out));
        ASSERT_EQ(image.width(), 512);
        const QRect drawn = Drawn(image);
        EXPECT_EQ(At(image, drawn, 1.0 / 16, c.up), MarkColour(Team::red));
        EXPECT_EQ(At(image, drawn, 15.0 / 16, c.up), MarkColour(Team::blue));
        EXPECT_EQ(At(image, drawn, 0.5, c.up), MarkColour(Team::none));
        // Below the marks, the brush alone.
        EXPECT_EQ(At(image, drawn, 1.0 / 16, 0.25), BrushColour(0));
        EXPECT_EQ(At(image, drawn, 0.25, c.up), BrushColour(0));
    }
}

// A base from x 256 to 512 with its red flag, and a project of it twice: as it is, and turned 180 degrees about
// z through x 640 with the team rules on. The turned copy lands at x 768 to 1024 in its own colour with its flag
// blue, and the gap between the two stays empty.
TEST(CliPlan, ProjectShowsEachEntryWhereItsTransformPutsIt) {
    TempDir dir;
    dir.Write("base.map", World(Box(256, -64, 0, 512, 64, 128)) + Point("team_CTF_redflag", "320 0 64"));
    const std::string project = (dir.path() / "twin.dvr").string();
    ASSERT_EQ(RunCli({"project", "new", project, "--target", "out.map"}).status, 0);
    ASSERT_EQ(RunCli({"project", "add", project, (dir.path() / "base.map").string()}).status, 0);
    const auto added = RunCli({"project", "add", project, (dir.path() / "base.map").string(), "--rotate", "z:180",
                               "--origin", "640 0 0", "--team-items"});
    ASSERT_EQ(added.status, 0) << added.err;

    const std::string out = (dir.path() / "twin.png").string();
    const auto r = RunCli({"plan", project, "--out", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage image(QString::fromStdString(out));
    ASSERT_EQ(image.width(), 1024);
    const QRect drawn = Drawn(image);
    // The drawing spans x 256 to 1024: the first entry is its left third, the turned one its right third.
    EXPECT_EQ(At(image, drawn, 1.0 / 6, 0.9), BrushColour(0));
    EXPECT_EQ(At(image, drawn, 5.0 / 6, 0.9), BrushColour(1));
    EXPECT_NE(BrushColour(0), BrushColour(1));
    EXPECT_EQ(At(image, drawn, 0.5, 0.5), duvra::plan::Background());
    // Flags at x 320 and, turned, 960; both at y 0.
    EXPECT_EQ(At(image, drawn, 64.0 / 768, 0.5), MarkColour(Team::red));
    EXPECT_EQ(At(image, drawn, 704.0 / 768, 0.5), MarkColour(Team::blue));
}

// From above, a box shows its top and bottom faces (its sides are edge-on); each mark is a circle in its colour.
TEST(CliPlan, SvgHoldsAPolygonPerFaceSeenAndACirclePerMark) {
    TempDir dir;
    const std::string map = dir.Write(
        "level.map", World(Box(0, 0, 0, 64, 64, 64) + Box(128, 0, 0, 192, 64, 32)) + Point("team_CTF_redspawn", "32 32 8") +
                         Point("team_CTF_blueplayer", "160 32 8") + Point("weapon_railgun", "96 32 8"));
    const std::string out = (dir.path() / "plan.svg").string();
    const auto r = RunCli({"plan", map, "--out", out, "--width=300"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = ReadFile(out);
    const auto count = [&svg](const std::string& pattern) {
        const std::regex re(pattern);
        return std::distance(std::sregex_iterator(svg.begin(), svg.end(), re), std::sregex_iterator());
    };
    EXPECT_EQ(count("<svg [^>]*width=\"300\""), 1);
    EXPECT_EQ(count("<polygon "), 4);
    EXPECT_EQ(count("<circle "), 3);
    for (const Team team : {Team::red, Team::blue, Team::none})
        EXPECT_EQ(count("<circle [^>]*fill=\"" + MarkColour(team).name().toStdString() + "\""), 1);
}

TEST(CliPlan, RefusesMisuseAndWritesNothing) {
    TempDir dir;
    const std::string map = dir.Write("level.map", World(Box(0, 0, 0, 64, 64, 64)));
    const std::string png = (dir.path() / "plan.png").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string lastLine;
    };
    const Case cases[] = {
        {{"plan", map}, 2, "duvra-cli: --out is required"},
        {{"plan", "--out", png}, 2, "duvra-cli: missing MAP"},
        {{"plan", map, map, "--out", png}, 2, "duvra-cli: unexpected argument \"" + map + "\""},
        {{"plan", map, "--out", (dir.path() / "plan.jpg").string()}, 2,
         "duvra-cli: --out must end in .png or .svg, not \"" + (dir.path() / "plan.jpg").string() + "\""},
        {{"plan", map, "--out", png, "--view", "below"}, 2,
         "duvra-cli: --view must be top, front or side, not \"below\""},
        {{"plan", map, "--out", png, "--width", "0"}, 2,
         "duvra-cli: --width must be a whole number from 16 to 16384, not \"0\""},
        {{"plan", map, "--out", png, "--width", "12.5e1"}, 2,
         "duvra-cli: --width must be a whole number from 16 to 16384, not \"12.5e1\""},
        {{"plan", map, "--out", png, "--width", "wide"}, 2,
         "duvra-cli: --width must be a whole number from 16 to 16384, not \"wide\""},
        {{"plan", (dir.path() / "missing.map").string(), "--out", png}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (!c.lastLine.empty()) {
            EXPECT_EQ(LastLine(r.err), c.lastLine);
        }
        if (c.status == 2) {
            EXPECT_NE(r.err.find("usage: duvra-cli [--classic-only] plan"), std::string::npos);
        }
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

// The plan shows shapes, not names: an entry that swaps textures or models is drawn without the lists, which the
// plan does not read (the bundled example's second entry swaps both, and no list lies beside a copy of it).
TEST(CliPlan, EntriesThatSwapNamesAreDrawnWithoutLists) {
    TempDir dir;
    std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/ctf_twin.dvr", dir.path() / "ctf_twin.dvr");
    std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/ctf_half.map", dir.path() / "ctf_half.map");
    dir.Write("base.map", World(Box(0, 0, 0, 64, 64, 64)) + Point("team_CTF_redflag", "32 32 8"));
    const std::string project = (dir.path() / "swaps.dvr").string();
    ASSERT_EQ(RunCli({"project", "new", project, "--target", "out.map"}).status, 0);
    ASSERT_EQ(RunCli({"project", "add", project, (dir.path() / "base.map").string(), "--swap-textures",
                      "--swap-models", "--team-all"})
                  .status,
              0);
    for (const std::string& in : {(dir.path() / "ctf_twin.dvr").string(), project,
                                  std::string(EXAMPLES_DIR) + "/ctf_twin.dvr"}) {
        SCOPED_TRACE(in);
        const std::string out = (dir.path() / "plan.png").string();
        std::filesystem::remove(out);
        const auto r = RunCli({"plan", in, "--out", out});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(std::filesystem::exists(out));
    }
}

// A light above a flag, listed after it: seen from above the flag's colour is what shows, in the picture and in
// the SVG's order of drawing.
TEST(CliPlan, TeamMarksAreDrawnAboveOtherMarks) {
    TempDir dir;
    const std::string map = dir.Write("level.map", World(Box(-512, -64, 0, 512, 64, 128)) +
                                                       Point("team_CTF_redflag", "-448 0 64") +
                                                       Point("light", "-448 0 120") +
                                                       Point("team_CTF_blueflag", "448 0 64") +
                                                       Point("info_notnull", "448 0 100"));
    const std::string png = (dir.path() / "top.png").string();
    const auto r = RunCli({"plan", map, "--out", png, "--width", "512"});
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage image(QString::fromStdString(png));
    const QRect drawn = Drawn(image);
    EXPECT_EQ(At(image, drawn, 1.0 / 16, 0.5), MarkColour(Team::red));
    EXPECT_EQ(At(image, drawn, 15.0 / 16, 0.5), MarkColour(Team::blue));

    const std::string svgPath = (dir.path() / "top.svg").string();
    ASSERT_EQ(RunCli({"plan", map, "--out", svgPath}).status, 0);
    const std::string svg = ReadFile(svgPath);
    const auto grey = svg.rfind("fill=\"" + MarkColour(Team::none).name().toStdString() + "\"");
    const auto red = svg.find("fill=\"" + MarkColour(Team::red).name().toStdString() + "\"");
    const auto blue = svg.find("fill=\"" + MarkColour(Team::blue).name().toStdString() + "\"");
    ASSERT_NE(grey, std::string::npos);
    EXPECT_GT(red, grey);
    EXPECT_GT(blue, grey);
}

// Nothing to draw is refused as convert refuses a project without maps: no blank picture, failure status.
TEST(CliPlan, RefusesAMapOrProjectWithNothingToDraw) {
    TempDir dir;
    const std::string empty = dir.Write("empty.map", "");
    const std::string bare = dir.Write("bare.map", "{\n\"classname\" \"worldspawn\"\n}\n");
    const std::string project = (dir.path() / "none.dvr").string();
    ASSERT_EQ(RunCli({"project", "new", project, "--target", "out.map"}).status, 0);
    const std::string withBare = (dir.path() / "bare.dvr").string();
    ASSERT_EQ(RunCli({"project", "new", withBare, "--target", "out.map"}).status, 0);
    ASSERT_EQ(RunCli({"project", "add", withBare, bare}).status, 0);
    struct Case {
        std::string in;
        std::string out;  // stdout
        std::string lastLine;
    };
    for (const Case& c : {Case{empty, "", "duvra-cli: nothing to draw: " + empty +
                                              " holds no brush, patch or entity with an origin"},
                          Case{bare, "", "duvra-cli: nothing to draw: " + bare +
                                             " holds no brush, patch or entity with an origin"},
                          Case{withBare, "", "duvra-cli: nothing to draw: " + withBare +
                                                 " holds no brush, patch or entity with an origin"},
                          Case{project, "Nothing to do...\n", "duvra-cli: the project lists no map files"}}) {
        SCOPED_TRACE(c.in);
        const std::string png = (dir.path() / "plan.png").string();
        const auto r = RunCli({"plan", c.in, "--out", png});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(LastLine(r.err), c.lastLine);
        EXPECT_FALSE(std::filesystem::exists(png));
    }
    // As convert refuses it (the same lines and status).
    const auto convert = RunCli({"convert", project});
    EXPECT_EQ(convert.status, 1);
    EXPECT_EQ(convert.out, "Nothing to do...\n");
    EXPECT_EQ(LastLine(convert.err), "duvra-cli: the project lists no map files");
}

// Words chosen from a list are taken in any letter case, the view's as the axis'.
TEST(CliPlan, ViewAndAxisTakeAnyLetterCase) {
    TempDir dir;
    const std::string map = dir.Write("level.map", World(Box(0, 0, 0, 64, 64, 64)));
    for (const std::string view : {"TOP", "Front", "sIdE"}) {
        SCOPED_TRACE(view);
        const auto r = RunCli({"plan", map, "--out", (dir.path() / (view + ".png")).string(), "--view", view});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    for (const std::string axis : {"X", "y"}) {
        SCOPED_TRACE(axis);
        const auto r = RunCli({"flip", "--axis", axis, map, (dir.path() / (axis + ".map")).string()});
        EXPECT_EQ(r.status, 0) << r.err;
    }
}
