#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::LastLine;
using testsupport::RunCli;
using testsupport::TempDir;

namespace {


// The map text as the writer lays it out, for byte-exact comparisons.
std::string Resaved(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::string in = dir.Write(name + ".in.map", text);
    const std::string out = (dir.path() / (name + ".map")).string();
    auto r = RunCli({"resave", in, out});
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(out);
}

std::set<std::string> Names(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

const char* const kMap =
    "{\n\"classname\" \"worldspawn\"\n"
    "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) base/floor 16 8 0 0.5 0.5 0 0 0\n}\n"
    "}\n"
    "{\n\"classname\" \"team_CTF_redspawn\"\n\"origin\" \"64 32 16\"\n\"angle\" \"0\"\n}\n";

}  // namespace

TEST(CliFlip, MirrorsTheMapAndListsItsNotices) {
    TempDir dir;
    const std::string in = dir.Write("in.map", kMap);
    const std::string out = (dir.path() / "out.map").string();
    const std::string notices = dir.Write("notices.txt", "old notices\n");
    auto r = RunCli({"flip", "--axis", "x", "--origin", "8 0 0", "--texture-lock", "--notices", notices, in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");  // no progress bar off a terminal
    EXPECT_EQ(ReadFile(out),
              Resaved(dir, "expected",
                      "{\n\"classname\" \"worldspawn\"\n"
                      "{\n( -48 0 64 ) ( 16 64 64 ) ( 16 0 64 ) base/floor 48 8 0 -0.5 0.5 0 0 0\n}\n"
                      "}\n"
                      "{\n\"classname\" \"team_CTF_redspawn\"\n\"origin\" \"-48 32 16\"\n\"angle\" \"180\"\n}\n"));
    EXPECT_EQ(ReadFile(notices), "4\t67\tChanged angle \"0\" to \"180\" on entity \"team_CTF_redspawn\".\n");
}

TEST(CliRotate, TurnsTheMapWithTextureLockAboutAnOrigin) {
    TempDir dir;
    const std::string in = dir.Write("in.map", kMap);
    const std::string out = (dir.path() / "out.map").string();
    const std::string notices = (dir.path() / "notices.txt").string();
    auto r = RunCli({"rotate", "--axis=z", "--degrees=90", "--origin=32 0 0", "--texture-lock", "--notices=" + notices,
                     in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(out),
              Resaved(dir, "expected",
                      "{\n\"classname\" \"worldspawn\"\n"
                      "{\n( 32 32 64 ) ( 96 32 64 ) ( 32 -32 64 ) base/floor 80 72 -90 0.5 0.5 0 0 0\n}\n"
                      "}\n"
                      "{\n\"classname\" \"team_CTF_redspawn\"\n\"origin\" \"64 -32 16\"\n\"angle\" \"270\"\n}\n"));
    EXPECT_EQ(ReadFile(notices), "4\t67\tChanged angle \"0\" to \"270\" on entity \"team_CTF_redspawn\".\n");
}

TEST(CliRotate, NamesAFaceWhoseTextureCannotBeLocked) {
    TempDir dir;
    const std::string in = dir.Write("in.map",
                                     "{\n\"classname\" \"worldspawn\"\n"
                                     "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n}\n"
                                     "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
                                     "( 0 0 0 ) ( 0 0 64 ) ( 64 0 0 ) base/wall 16 0 0 0 0.5 0 0 0\n}\n}\n");
    const std::string out = (dir.path() / "out.map").string();
    const std::string notices = (dir.path() / "notices.txt").string();
    auto r = RunCli({"rotate", "--axis", "z", "--degrees", "90", "--texture-lock", "--notices", notices, in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(notices),
              "10\t33\tLeft texture \"base/wall\" unlocked on entity 0, brush 1, face 1: it cannot be locked.\n");
    EXPECT_NE(ReadFile(out).find("( 0 0 0 ) ( 0 0 64 ) ( 0 -64 0 ) base/wall 16 0 0 0 0.5 0 0 0"), std::string::npos);
}

TEST(CliTransforms, RoundTripsGiveTheMapBackByteForByte) {
    TempDir dir;
    const std::string example = std::string(EXAMPLES_DIR) + "/ctf_half.map";
    const auto path = [&dir](const char* name) { return (dir.path() / name).string(); };
    ASSERT_EQ(RunCli({"resave", example, path("a.map")}).status, 0);
    ASSERT_EQ(RunCli({"flip", "--axis", "y", "--origin", "0 100 0", example, path("b.map")}).status, 0);
    ASSERT_EQ(RunCli({"flip", "--axis", "y", "--origin", "0 100 0", path("b.map"), path("c.map")}).status, 0);
    EXPECT_NE(ReadFile(path("b.map")), ReadFile(path("a.map")));
    EXPECT_EQ(ReadFile(path("c.map")), ReadFile(path("a.map")));
    std::string from = example;
    for (const char* to : {"r1.map", "r2.map", "r3.map", "r4.map"}) {
        ASSERT_EQ(RunCli({"rotate", "--axis", "z", "--degrees", "90", "--origin", "8 8 0", from, path(to)}).status, 0);
        from = path(to);
    }
    EXPECT_EQ(ReadFile(path("r4.map")), ReadFile(path("a.map")));
}

TEST(CliTransforms, FailuresLeaveNeitherMapNorNoticesBehind) {
    TempDir dir;
    const std::string good = dir.Write("good.map", kMap);
    const std::string bad = dir.Write("bad.map",
                                      "{\n\"classname\" \"worldspawn\"\n\"angle\" \"90\"\n"
                                      "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) base/floor 0 0 0 0 0.5 0 0 0\n}\n}\n");
    const std::string notices = dir.Write("notices.txt", "old notices\n");
    const std::string out = (dir.path() / "out.map").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string lastLine;
    };
    for (const Case& c : std::vector<Case>{
             {"transform overflows the coordinates",
              {"rotate", "--axis", "z", "--degrees", "90", "--origin", "1e308 1e308 0", "--texture-lock", "--notices",
               notices, bad, out},
              "error 6 (Velkor): Overflow"},
             {"load fails",
              {"flip", "--axis", "x", "--notices", notices, (dir.path() / "missing.map").string(), out},
              "error 2 (System): No such file or directory"},
             {"save fails",
              {"flip", "--axis", "x", "--notices", notices, good, (dir.path() / "no" / "out.map").string()},
              "error 2 (System): No such file or directory"},
             {"notices cannot be written",
              {"flip", "--axis", "x", "--notices", (dir.path() / "no" / "n.txt").string(), good, out},
              "error 2 (System): No such file or directory"},
         }) {
        SCOPED_TRACE(c.name);
        auto r = RunCli(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(LastLine(r.err), c.lastLine);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(notices), "old notices\n");
        // No output map, no half-written temporary files.
        EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"good.map", "bad.map", "notices.txt"}));
    }
}

TEST(CliTransforms, MisuseExitsTwo) {
    TempDir dir;
    const std::string in = dir.Write("in.map", kMap);
    const std::string out = (dir.path() / "out.map").string();
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"flip", in, out},                                       // no axis
             {"flip", "--axis", "w", in, out},                        // bad axis
             {"flip", "--axis", "x", "--axis", "y", in, out},         // twice
             {"flip", "--axis", "x", "--degrees", "90", in, out},     // flip takes no degrees
             {"flip", "--axis", "x", "--origin", "1 2", in, out},     // two numbers
             {"flip", "--axis", "x", "--origin", "1 2 3 4", in, out},
             {"flip", "--axis", "x", "--origin", "1,5 2 3", in, out},
             {"flip", "--axis", "x", "--notices", "", in, out},
             {"flip", "--axis", "x", "--notices", in, in, out},       // would replace the input map
             {"flip", "--axis", "x", "--notices", out, in, out},
             {"flip", "--axis", "x", "--mirror", in, out},            // unknown option
             {"flip", "--axis", "x", in},                             // one file
             {"flip", "--axis", "x", in, out, out},                   // three files
             {"flip", "--axis"},                                      // value missing
             {"rotate", "--axis", "z", in, out},                      // no degrees
             {"rotate", "--axis", "z", "--degrees", "ninety", in, out},
             {"rotate", "--axis", "z", "--degrees", "inf", in, out},
             {"rotate", "--axis", "z", "--degrees", "nan", in, out},
         }) {
        SCOPED_TRACE(testing::PrintToString(args));
        auto r = RunCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: duvra-cli"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(ReadFile(in), kMap);
    }
    for (const char* command : {"flip", "rotate"}) {
        auto r = RunCli({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("rotate --axis x|y|z --degrees D"), std::string::npos);
    }
}

TEST(CliTransforms, NegativeNumbersAndOptionsAfterTheFiles) {
    TempDir dir;
    const std::string in = dir.Write("in.map", "{\n\"origin\" \"64 0 0\"\n}\n");
    const std::string out = (dir.path() / "out.map").string();
    auto r = RunCli({"rotate", in, out, "--degrees", "-90", "--axis", "Z", "--origin", "-1 0 0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(out), Resaved(dir, "expected", "{\n\"origin\" \"-1 65 0\"\n}\n"));
}
