// duvra-cli project new, add and show: the file is the one the core's project model saves, and what cannot be
// meant is refused without touching it.
#include <gtest/gtest.h>

#include <filesystem>

#include "duvra/project/DuvraFile.h"
#include "duvra/project/TeamSwitches.h"
#include "support/TestSupport.h"

using testsupport::LastLine;
using testsupport::ReadFile;
using testsupport::RunCli;
using testsupport::TempDir;

namespace {

// A worldspawn with no brushes: the smallest input that "project add" takes as a map.
const char* const kMap = "{\n\"classname\" \"worldspawn\"\n}\n";

}  // namespace

TEST(CliProject, WritesWhatTheCoresProjectModelSaves) {
    TempDir dir;
    const std::string half = dir.Write("half.map", kMap);
    const std::string project = (dir.path() / "p.dvr").string();
    auto created = RunCli({"project", "new", project, "--target", (dir.path() / "sub" / ".." / "out.map").string()});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(created.out, "project " + project + ": target " + (dir.path() / "out.map").string() + ", no map files\n");
    auto first = RunCli({"project", "add", project, half, "--rotate=z:180", "--origin", "-128 64 0.5",
                         "--texture-lock", "--team-all", "--swap-textures"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "project " + project + ": added " + half + " as map 1\n");
    // The flip axis is taken in upper case: Y is saved as axis 1 (x 0, y 1, z 2).
    auto second = RunCli({"project", "add", project, half, "--flip", "Y", "--team-items", "--lighting", "--swap-models"});
    ASSERT_EQ(second.status, 0) << second.err;

    duvra::DuvraFile expected;
    expected.TargetMapFile((dir.path() / "out.map").string());
    duvra::File& a = *expected.Files()->Add(half);
    a.RotateMap(true);
    a.RotateAxis(2);
    a.RotateDegrees(180);
    a.RotateOrigin({-128, 64, 0.5});
    a.RotateLockTextures(true);
    a.AdjustTeamItems(true);
    a.AdjustSpawnFlags(true);
    a.AdjustRedBlueLighting(true);
    a.Adjust3WAllianceSpawnFlags(true);
    a.AdjustRedBlueMessage(true);
    a.HonorDuvraKeyValue(true);
    a.SwapTextures(true);
    duvra::File& b = *expected.Files()->Add(half);
    b.FlipMap(true);
    b.FlipAxis(1);
    b.AdjustTeamItems(true);
    b.AdjustRedBlueLighting(true);
    b.SwapModels(true);
    const std::string saved = (dir.path() / "saved.dvr").string();
    expected.SaveFile(saved);
    EXPECT_EQ(ReadFile(project), ReadFile(saved));

    auto shown = RunCli({"project", "show", project});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // A flip given without --origin is shown with origin 0 0 0.
    EXPECT_EQ(shown.out, "target: " + (dir.path() / "out.map").string() + "\nmap 1: " + half +
                             "\n  rotate z:180 origin -128 64 0.5 texture-lock\n"
                             "  ctf team-items spawnflags lighting 3w-alliance messages honor-duvra-keys swap-textures\n"
                             "map 2: " + half + "\n  flip y origin 0 0 0\n  ctf team-items lighting swap-models\n");
    EXPECT_EQ(shown.err, "");
}

// Each refused command must leave stdout empty, leave the project's text as it was and not create
// none.dvr. Status 2 marks a usage error and 1 a failure to carry out the command.
TEST(CliProject, RefusesWhatCannotBeMeantAndLeavesTheProject) {
    TempDir dir;
    const std::string half = dir.Write("half.map", kMap);
    const std::string project = dir.Write("p.dvr", "[Global]\r\nTargetMapfile=/t.map\r\n");
    const std::string none = (dir.path() / "none.dvr").string();
    // What the reader refuses as no map is refused as one.
    const std::string png = dir.Write("plan.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20));
    // Braces alone do not make a map: a text file with them is still refused.
    const std::string text = dir.Write("notes.map", "// notes\nbuy milk\n{\n}\n");
    const std::string folder = (dir.path() / "maps").string();
    std::filesystem::create_directory(folder);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string last;  // the last line on stderr
    };
    // The cases test range limits as well: degrees must be within ±360, and the origin within
    // ±131072 on each axis.
    for (const Case& c : std::vector<Case>{
             {{"project", "add", project, png}, 1, "duvra-cli: " + png + " is not a map file"},
             {{"project", "add", project, text}, 1, "duvra-cli: " + text + " is not a map file"},
             // A target that is a folder, or names one, is refused before any map is added.
             {{"project", "new", none, "--target", folder}, 2, "duvra-cli: --target must name a map file, not a folder"},
             {{"project", "new", none, "--target", "out/"}, 2, "duvra-cli: --target must name a map file, not a folder"},
             {{"project", "new", project, "--target", "x.map"}, 1, "duvra-cli: " + project + " exists; --yes replaces it"},
             {{"project", "new", none}, 2, "duvra-cli: --target is required"},
             {{"project"}, 2, "duvra-cli: missing project command"},
             {{"project", "remove", project}, 2, "duvra-cli: unknown project command remove"},
             {{"project", "add", none, half}, 1, "duvra-cli: no project file " + none},
             {{"project", "add", project, (dir.path() / "gone.map").string()}, 1,
              "duvra-cli: no map file " + (dir.path() / "gone.map").string()},
             {{"project", "add", project}, 2, "duvra-cli: missing MAP"},
             {{"project", "add", project, half, "--rotate", "z"}, 2,
              "duvra-cli: --rotate must be AXIS:DEGREES such as z:180, not \"z\""},
             {{"project", "add", project, half, "--rotate", "w:90"}, 2,
              "duvra-cli: --rotate must be AXIS:DEGREES such as z:180, not \"w:90\""},
             {{"project", "add", project, half, "--rotate", "z:half"}, 2,
              "duvra-cli: --rotate must be AXIS:DEGREES such as z:180, not \"z:half\""},
             {{"project", "add", project, half, "--flip", "2"}, 2, "duvra-cli: --flip must be x, y or z, not \"2\""},
             {{"project", "add", project, half, "--rotate", "z:1e300"}, 2,
              "duvra-cli: --rotate must be between -360 and 360 degrees, not \"z:1e300\""},
             {{"project", "add", project, half, "--flip", "x", "--origin", "1e308 0 0"}, 2,
              "duvra-cli: --origin must lie within the map compiler's world, -131072 to 131072 on each axis, "
              "not \"1e308 0 0\""},
             {{"project", "add", project, half, "--origin", "1 2 3"}, 2, "duvra-cli: --origin needs --rotate or --flip"},
             {{"project", "add", project, half, "--texture-lock"}, 2,
              "duvra-cli: --texture-lock needs --rotate or --flip"},
             {{"project", "add", project, half, "--team-all", "--messages"}, 2,
              "duvra-cli: --team-all excludes --messages"},
             {{"project", "show", none}, 1, "duvra-cli: no project file " + none},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(LastLine(r.err), c.last);
        EXPECT_EQ(r.out, "");
        // The file's exact text is compared, so even a rewrite that changed nothing would fail
        // here.
        EXPECT_EQ(ReadFile(project), "[Global]\r\nTargetMapfile=/t.map\r\n");
        EXPECT_FALSE(std::filesystem::exists(none));
    }
    // A map that begins with a byte-order mark, or is empty, is a map.
    for (const std::string& map : {dir.Write("marked.map", "\xEF\xBB\xBF// half\r\n{\r\n}\r\n"), dir.Write("empty.map", "")}) {
        auto added = RunCli({"project", "add", project, map});
        EXPECT_EQ(added.status, 0) << added.err;
    }
    // --yes replaces the existing project. The maps added above are dropped, and only the new
    // target is left.
    auto replaced = RunCli({"project", "new", project, "--target", "/u.map", "--yes"});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(ReadFile(project), "[Global]\r\nTargetMapfile=/u.map\r\n");
}

// Every row of the team switch table is a switch of "project add" with the row's help text, read back under
// the row's key and named by "project show" with the switch's word; the team rules are switches of ctf too,
// and --team-all turns on exactly those.
TEST(CliProject, TheTeamSwitchTableGivesTheSwitchesTheirHelpAndWords) {
    // Help rows may wrap; compare them with the spaces and line breaks run together.
    const auto flat = [](const std::string& text) {
        // Collapses each run of spaces and line breaks into one space and drops any at the start,
        // so "  a\n  b" becomes "a b".
        std::string out;
        for (char c : text)
            if (!(c == ' ' || c == '\n') || (!out.empty() && out.back() != ' ')) out += c == '\n' ? ' ' : c;
        return out;
    };
    const std::string addHelp = flat(RunCli({"project", "add", "--help"}).out);
    const std::string ctfHelp = flat(RunCli({"ctf", "--help"}).out);
    TempDir dir;
    const std::string half = dir.Write("half.map", kMap);
    const std::string project = (dir.path() / "p.dvr").string();
    ASSERT_EQ(RunCli({"project", "new", project, "--target", (dir.path() / "out.map").string()}).status, 0);
    for (const duvra::TeamSwitch& row : duvra::kTeamSwitches) {
        SCOPED_TRACE(row.Option);
        const std::string option = std::string("--") + row.Option;
        // Padded with spaces on both sides so one option cannot match inside the help of another
        // option that it is the start of.
        const std::string described = " " + option + " " + row.Help + " ";
        EXPECT_NE(addHelp.find(described), std::string::npos) << addHelp;
        // The ctf help lists the row only when it is a team rule, and lists every row that is.
        EXPECT_EQ(ctfHelp.find(described) != std::string::npos, row.TeamRule) << ctfHelp;

        // The project is replaced for every row, so the row's switch always lands on map 1 and no
        // earlier switch carries over.
        ASSERT_EQ(RunCli({"project", "new", project, "--target", "/out.map", "--yes"}).status, 0);
        auto added = RunCli({"project", "add", project, half, option});
        ASSERT_EQ(added.status, 0) << added.err;
        duvra::DuvraFile saved;
        saved.OpenFile(project);
        for (const duvra::TeamSwitch& other : duvra::kTeamSwitches)
            EXPECT_EQ((saved.Files()->Item(1).get()->*other.Get)(), &other == &row) << other.Option;
        // show names the switch with the table's word for it, under a "ctf" line.
        EXPECT_EQ(RunCli({"project", "show", project}).out,
                  "target: /out.map\nmap 1: " + half + "\n  ctf " + row.Option + "\n");
    }
    ASSERT_EQ(RunCli({"project", "new", project, "--target", "/out.map", "--yes"}).status, 0);
    ASSERT_EQ(RunCli({"project", "add", project, half, "--team-all"}).status, 0);
    duvra::DuvraFile all;
    all.OpenFile(project);
    for (const duvra::TeamSwitch& row : duvra::kTeamSwitches)
        EXPECT_EQ((all.Files()->Item(1).get()->*row.Get)(), row.TeamRule) << row.Option;
}
