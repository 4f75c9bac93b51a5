#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "support/TestSupport.h"

using testsupport::LastLine;
using testsupport::RunCli;
using testsupport::TempDir;

namespace {


struct Expected {
    std::string file;
    std::string info;  // "entities: ...; ..." or "error ..."
};

std::vector<Expected> ReadExpected(const std::filesystem::path& path) {
    std::vector<Expected> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0 || line.find(".map |") == std::string::npos) continue;
        auto sep = line.find(" | ");
        std::string file = line.substr(2, sep - 2);
        std::string info = line.substr(sep + 3);
        if (info.size() >= 2 && info.compare(info.size() - 2, 2, " |") == 0) info.resize(info.size() - 2);
        rows.push_back({file, info});
    }
    return rows;
}

// "entities: 1; brush items: 2; ..." in the tool's one-figure-per-line form.
std::string AsLines(const std::string& info) {
    std::string out;
    std::size_t pos = 0;
    while (pos <= info.size()) {
        auto semi = info.find("; ", pos);
        out += info.substr(pos, semi - pos) + "\n";
        if (semi == std::string::npos) break;
        pos = semi + 2;
    }
    return out;
}

}  // namespace

TEST(CliInfo, AgreesWithTheExpectedFiguresOfEveryRealMap) {
    auto shared = testsupport::SharedMapsDir();
    if (!shared) GTEST_SKIP() << testsupport::NoSharedMaps();
    auto rows = ReadExpected(*shared / "real" / "EXPECTED.md");
    ASSERT_GE(rows.size(), 20u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = (*shared / "real" / row.file).string();
        // The figures are those of the classic reader; the default reading differs only where it reads a form
        // of today's editors that the classic one refuses.
        auto r = RunCli({"--classic-only", "info", path});
        auto extended = RunCli({"info", path});
        if (row.info.rfind("error ", 0) == 0) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(LastLine(r.err), row.info);
            EXPECT_EQ(r.out, "");
            if (row.info.find("Brush primitives not supported") != std::string::npos) {
                EXPECT_EQ(extended.status, 0) << extended.err;
            }
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, AsLines(row.info));
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(extended.out, r.out);
        }
    }
}

TEST(CliInfo, PrintsTheSummaryOfTheBundledExample) {
    auto r = RunCli({"info", std::string(EXAMPLES_DIR) + "/ctf_half.map"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("^entities: [0-9]+\nbrush items: [0-9]+\nworldspawn: true\n")))
        << r.out;
}

TEST(CliInfo, ReportsLoadErrorsAsTheLastLineWithStatusOne) {
    TempDir dir;
    auto missing = RunCli({"info", (dir.path() / "nope.map").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(LastLine(missing.err),
              "error 2 (System): No such file or directory: " + (dir.path() / "nope.map").string());

    auto dup = RunCli({"info", dir.Write("d.map", "{\n\"a\" \"1\"\n\"A\" \"2\"\n}\n")});
    EXPECT_EQ(dup.status, 1);
    EXPECT_EQ(LastLine(dup.err), "error -2147220498 (Velkor: LoadEntity): Entity with duplicate key. Line.nr: 3, Data: \"A\" \"2\"");
}

// What is no map is said so; an empty map is shown as one, with the file's size whatever it holds.
TEST(CliInfo, FilesThatAreEmptyOrNoMaps) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        std::string shown;  // a line of the output, or the last line on stderr
    };
    const std::string notAMap = "error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: ";
    for (const Case& c : std::vector<Case>{
             {"empty", "", 0, "entities: 0\n"},
             {"a comment without line break", "// " + std::string(100000, 'c'), 0, "file size: 100003\n"},
             {"a project", "[Global]\r\nTargetMapfile=out.map\r\n", 1, notAMap + "1"},
             {"junk without line break", std::string(100000, 'x'), 1, notAMap + "1"},
             {"a NUL after a good entity", std::string("{\n}\n\0\n", 6), 1, notAMap + "3"},
         }) {
        SCOPED_TRACE(c.name);
        auto r = RunCli({"info", dir.Write("m.map", c.bytes)});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0)
            EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
        else
            EXPECT_EQ(LastLine(r.err), c.shown);
    }
}

TEST(CliUsage, MisuseExitsTwoWithAShortUsageAndTheProblem) {
    struct Case {
        std::vector<std::string> args;
        std::string usage;    // the first line on stderr
        std::string problem;  // the last line on stderr
    };
    const std::string overall = "usage: duvra-cli [--classic-only] <command> [options]";
    for (const Case& c : std::vector<Case>{
             {{}, overall, "no command given"},
             {{"frobnicate"}, overall, "unknown command frobnicate"},
             {{"--frobnicate", "info", "a.map"}, overall, "unknown option --frobnicate"},
             {{"info"}, "usage: duvra-cli [--classic-only] info MAP", "missing MAP"},
             {{"info", "a", "b"}, "usage: duvra-cli [--classic-only] info MAP", "unexpected argument \"b\""},
             {{"info", "--classic-only", "a"}, "usage: duvra-cli [--classic-only] info MAP",
              "--classic-only goes before the command"},
             {{"--version", "info", "a"}, "usage: duvra-cli [--classic-only] info MAP", "--version stands alone"},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto r = RunCli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.usage);
        EXPECT_EQ(LastLine(r.err), "duvra-cli: " + c.problem);
        EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 3) << "a short usage, not the whole help:\n" << r.err;
        EXPECT_EQ(r.out, "");
    }
    auto help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(overall + "\n", 0), 0u);
    EXPECT_NE(help.out.find("\ncommands:\n"), std::string::npos);
    auto info = RunCli({"info", "--help"});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out.rfind("usage: duvra-cli [--classic-only] info MAP\n", 0), 0u) << info.out;
}

TEST(CliResave, ReachesAFixedPointAndReportsSaveErrors) {
    TempDir dir;
    const auto first = (dir.path() / "1.map").string();
    const auto second = (dir.path() / "2.map").string();
    auto r1 = RunCli({"resave", std::string(EXAMPLES_DIR) + "/ctf_half.map", first});
    ASSERT_EQ(r1.status, 0) << r1.err;
    EXPECT_EQ(r1.out + r1.err, "");  // silent when stderr is no terminal
    ASSERT_EQ(RunCli({"resave", first, second}).status, 0);
    EXPECT_EQ(testsupport::ReadFile(first), testsupport::ReadFile(second));

    auto bad = RunCli({"resave", first, (dir.path() / "missing" / "x.map").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(LastLine(bad.err),
              "error 2 (System): No such file or directory: " + (dir.path() / "missing" / "x.map").string());
    EXPECT_EQ(RunCli({"resave", first}).status, 2);
}
