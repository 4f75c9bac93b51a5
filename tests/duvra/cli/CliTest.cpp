#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support/TestSupport.h"

using testsupport::LastLine;
using testsupport::RunCli;
using testsupport::TempDir;

namespace {


struct Expected {
    std::string file;
    std::string info;  // "entities: ...; ..." or "error ..."
    std::filesystem::path path;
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
        rows.push_back({file, info, path.parent_path() / file});
    }
    return rows;
}

// "entities: 1; brush items: 2; ..." in the tool's one-figure-per-line form. A whole file is read to its size:
// tables measured when every line break counted two bytes give the file size there instead.
std::string AsLinesOf(const std::string& info);

std::string AsLines(const std::string& info) {
    static const std::regex bytesRead(R"(bytes read: \d+; file size: (\d+))");
    return AsLinesOf(std::regex_replace(info, bytesRead, "bytes read: $1; file size: $1"));
}

std::string AsLinesOf(const std::string& info) {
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
    // Each folder's own figures; a map in more than one folder is read from the first.
    std::vector<Expected> rows;
    std::set<std::string> files;
    for (const auto& folder : testsupport::RealMapFolders()) {
        const auto listed = ReadExpected(folder / "EXPECTED.md");
        EXPECT_FALSE(listed.empty()) << folder;
        for (const auto& row : listed)
            if (files.insert(row.file).second) rows.push_back(row);
    }
    // Every map of the folders has its figures.
    for (const auto& folder : testsupport::RealMapFolders()) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".map") continue;
            EXPECT_TRUE(files.contains(entry.path().lexically_relative(folder).generic_string())) << entry.path();
        }
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string path = row.path.string();
        // The figures are those of the classic reader; the default reading differs only where it reads a form
        // of today's editors that the classic one refuses.
        auto r = RunCli({"--classic-only", "info", path});
        auto extended = RunCli({"info", path});
        if (row.file == "malformed/worker.map") {
            // Cut off mid-line inside its 34th brush. The figures above it are those of a reader that kept the
            // cut brush with the faces before the cut; ours refuses the file, as the map compiler does.
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(LastLine(r.err), "error -2147220496 (Velkor: LoadBrush): Unexpected end of file inside the "
                                       "brush beginning at Line.nr: 316");
            EXPECT_EQ(LastLine(extended.err), LastLine(r.err));
            continue;
        }
        if (row.info.rfind("error ", 0) == 0) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(LastLine(r.err), row.info);
            EXPECT_EQ(r.out, "");
            if (row.info.find("Brush primitives not supported") != std::string::npos) {
                EXPECT_EQ(extended.status, 0) << extended.err;
            }
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            const std::string expected = AsLines(row.info);
            if (row.info.find("bounds min: ") != std::string::npos || row.info.find("entities: 0;") == 0) {
                EXPECT_EQ(r.out, expected);
            } else {
                // A row measured before the bounds were printed pins the seven figures; the bounds follow them.
                EXPECT_EQ(r.out.substr(0, expected.size()), expected);
                EXPECT_TRUE(std::regex_match(r.out.substr(std::min(expected.size(), r.out.size())),
                                             std::regex(R"(bounds min: \S+ \S+ \S+\nbounds max: \S+ \S+ \S+\n)")))
                    << r.out;
            }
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

TEST(CliInfo, PrintsTheBoundsOfBrushesAndOriginsOrNoneAtAll) {
    TempDir dir;
    const std::string box = "{\n( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) t 0 0 0 1 1 0 0 0\n"
                            "( 0 0 -8 ) ( 1 0 -8 ) ( 0 1 -8 ) t 0 0 0 1 1 0 0 0\n"
                            "( 32 0 0 ) ( 32 0 1 ) ( 32 1 0 ) t 0 0 0 1 1 0 0 0\n"
                            "( -16 0 0 ) ( -16 1 0 ) ( -16 0 1 ) t 0 0 0 1 1 0 0 0\n"
                            "( 0 48 0 ) ( 1 48 0 ) ( 0 48 1 ) t 0 0 0 1 1 0 0 0\n"
                            "( 0 -0.5 0 ) ( 0 -0.5 1 ) ( 1 -0.5 0 ) t 0 0 0 1 1 0 0 0\n}\n";
    struct Case {
        const char* name;
        std::string text;
        std::string bounds;  // the lines after the seven figures
    };
    const Case cases[] = {
        {"no entities", "", ""},
        {"entities without place", "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"target_score\"\n}\n", ""},
        {"a world brush", "{\n\"classname\" \"worldspawn\"\n" + box + "}\n",
         "bounds min: -16 -0.5 -8\nbounds max: 32 48 64\n"},
        {"origins only", "{\n\"classname\" \"worldspawn\"\n}\n{\n\"origin\" \"-0 2.25 -300\"\n}\n"
                         "{\n\"origin\" \"10 -4 0\"\n}\n",
         "bounds min: 0 -4 -300\nbounds max: 10 2.25 0\n"},
        {"a brush entity and a point entity",
         "{\n\"classname\" \"func_door\"\n" + box + "}\n{\n\"origin\" \"0 0 100\"\n}\n",
         "bounds min: -16 -0.5 -8\nbounds max: 32 48 100\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = RunCli({"info", dir.Write("m.map", c.text)});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto seventh = r.out.find("file size: ");
        ASSERT_NE(seventh, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(r.out.find('\n', seventh) + 1), c.bounds);
    }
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

// A switch takes no value: one given a value the parser refuses, or a short switch run together with more
// letters, is a usage error in the program's words, not the parser's; nothing is read or written.
TEST(CliUsage, SwitchGivenAValueIsRefusedInTheProgramsWords) {
    TempDir dir;
    const std::string in = dir.Write("in.map", "{\n\"classname\" \"worldspawn\"\n}\n");
    const std::string out = (dir.path() / "out.map").string();
    const std::string project = (dir.path() / "p.dvr").string();
    struct Case {
        std::vector<std::string> args;
        std::string usage;  // the command whose usage opens stderr; empty for the overall one
        std::string problem;
    };
    for (const Case& c : std::vector<Case>{
             {{"ctf", "--team-items=banana", in, out}, "ctf", "--team-items takes no value, not \"banana\""},
             {{"ctf", "--messages=", in, out}, "ctf", "--messages takes no value"},
             {{"flip", "--axis", "x", "--texture-lock=maybe", in, out}, "flip",
              "--texture-lock takes no value, not \"maybe\""},
             {{"convert", project, "--yes=banana"}, "convert", "--yes takes no value, not \"banana\""},
             {{"convert", project, "--yes="}, "convert", "--yes takes no value"},
             {{"convert", project, "-y=1"}, "convert", "-y takes no value, not \"1\""},
             {{"convert", project, "-yes"}, "convert", "unknown option -yes"},
             {{"project", "new", project, "--target", out, "-y=please"}, "project new",
              "-y takes no value, not \"please\""},
             // In a project entry the swap switches take the lists folder's lists, not a file.
             {{"project", "add", project, in, "--swap-textures=textures.txt"}, "project add",
              "--swap-textures takes no value, not \"textures.txt\""},
             {{"--classic-only=maybe", "info", in}, "info", "--classic-only takes no value, not \"maybe\""},
             {{"--version=banana"}, "", "--version takes no value, not \"banana\""},
             // Not even a value the parser would read as off.
             {{"ctf", "--team-items=0", in, out}, "ctf", "--team-items takes no value, not \"0\""},
             {{"flip", "--axis", "x", "--texture-lock=1", in, out}, "flip", "--texture-lock takes no value, not \"1\""},
             {{"convert", project, "--yes=false"}, "convert", "--yes takes no value, not \"false\""},
             {{"project", "add", project, in, "--swap-textures=no"}, "project add",
              "--swap-textures takes no value, not \"no\""},
             {{"project", "new", project, "--target", out, "--yes=true"}, "project new",
              "--yes takes no value, not \"true\""},
             {{"--classic-only=false", "info", in}, "info", "--classic-only takes no value, not \"false\""},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto r = RunCli(c.args);
        EXPECT_EQ(r.status, 2);
        const std::string usage = "usage: duvra-cli [--classic-only] " + (c.usage.empty() ? "<command>" : c.usage) + " ";
        EXPECT_EQ(r.err.rfind(usage, 0), 0u) << r.err;
        EXPECT_EQ(LastLine(r.err), "duvra-cli: " + c.problem);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(project));
    }
    // A value option keeps its own complaint.
    EXPECT_EQ(LastLine(RunCli({"ctf", "--notices=", in, out}).err), "duvra-cli: --notices needs a value");
}

// Every help text and short usage fits a terminal of 80 columns.
TEST(CliUsage, HelpAndUsageLinesFitEightyColumns) {
    auto overview = RunCli({"--help"});
    ASSERT_EQ(overview.status, 0);
    // Each command the overview lists, and each group ("project") of them.
    std::set<std::string> commands;
    std::smatch m;
    std::istringstream lines(overview.out);
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_search(line, m, std::regex(R"(^  ([a-z]+)( [a-z]+)?( |$))"))) continue;
        commands.insert(m[1]);
        commands.insert(m.str(1) + m.str(2));
    }
    ASSERT_TRUE(commands.count("project add")) << overview.out;
    std::vector<std::pair<std::string, std::string>> texts{{"--help", overview.out}, {"(nothing)", RunCli({}).err}};
    for (const auto& command : commands) {
        std::vector<std::string> words;
        std::istringstream split(command);
        for (std::string word; split >> word;) words.push_back(word);
        auto misuse = RunCli(words);
        words.push_back("--help");
        auto help = RunCli(words);
        EXPECT_EQ(help.status, 0) << command;
        texts.emplace_back(command + " --help", help.out);
        texts.emplace_back(command + " (misused)", misuse.err);
    }
    for (const auto& [what, text] : texts) {
        SCOPED_TRACE(what);
        EXPECT_NE(text, "");
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) EXPECT_LE(line.size(), 80u) << line;
    }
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
