// The command line given broken and hostile input: it ends with status 1 and the error as its last line,
// never with a crash or a wait without end, and leaves the files it was to replace as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::RunCli;
using testsupport::TempDir;

namespace {

std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    auto nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

const std::string kGood =
    "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
    "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/floor 0 0 0 0.5 0.5 0 0 0\n}\n}\n"
    "{\n\"classname\" \"team_CTF_redflag\"\n\"origin\" \"16 0 24\"\n}\n";

// The start of an executable, then the shape of an entity with a brush of binary bytes.
const char kBinary[] = "\x7f" "ELF\x02\x01\x01\0\0\0\n{\n{\n\x01\x02\xff\n}\n}\n";

}  // namespace

// Every command that reads a map, given maps that are broken, binary or no file at all.
TEST(CliFaults, MapCommandsOnBrokenMaps) {
    TempDir dir;
    struct Input {
        const char* name;
        std::string path;
        std::string error;  // the last line of the error output
    };
    std::vector<Input> inputs = {
        {"cut after a brush's brace", dir.Write("cut.map", testsupport::WithBreaks(kGood, "\r\n").substr(0, 32)),
         "error -2147220496 (Velkor: LoadEntity): Unexpected end of file inside the brush beginning at Line.nr: 3"},
        {"binary", dir.Write("binary.map", std::string(kBinary, sizeof kBinary - 1)),
         "error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: 1"},
        {"a folder", dir.path().string(), "error 21 (System): Is a directory: " + dir.path().string()},
    };
    struct stat st{};
    if (::stat("/dev/zero", &st) == 0 && S_ISCHR(st.st_mode))
        inputs.push_back({"an endless device", "/dev/zero", "error 22 (System): Invalid argument: /dev/zero"});
    const auto before = Names(dir.path());
    const std::string out = (dir.path() / "out.map").string();
    for (const Input& in : inputs) {
        for (const std::vector<std::string>& command :
             std::vector<std::vector<std::string>>{{"info", in.path},
                                                   {"resave", in.path, out},
                                                   {"flip", "--axis", "x", in.path, out},
                                                   {"rotate", "--axis", "z", "--degrees", "90", in.path, out},
                                                   {"ctf", "--team-items", in.path, out}}) {
            SCOPED_TRACE(std::string(in.name) + ": " + command[0]);
            auto r = RunCli(command);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(LastLine(r.err), in.error);
            EXPECT_EQ(Names(dir.path()), before);
        }
    }
}

// A substitution list that never ends is refused, not read until memory runs out.
TEST(CliFaults, EndlessSubstitutionList) {
    struct stat st{};
    if (::stat("/dev/zero", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/zero";
    TempDir dir;
    auto r = RunCli({"ctf", "--swap-textures", "/dev/zero", dir.Write("in.map", kGood), (dir.path() / "out.map").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(LastLine(r.err), "duvra-cli: cannot read substitution list /dev/zero: Not a regular file");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.map"));
}

// A list that cannot be read says why, as every other failure does; --lists naming a file says it is no folder.
TEST(CliFaults, UnreadableSubstitutionListSaysWhy) {
    TempDir dir;
    const std::string in = dir.Write("in.map", kGood);
    const std::string out = (dir.path() / "out.map").string();
    std::filesystem::create_directory(dir.path() / "folder.txt");
    const std::string locked = dir.Write("locked.txt", "a\tb\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    struct Case {
        std::string list, reason;
    };
    for (const Case& c : {Case{(dir.path() / "nolist.txt").string(), "No such file or directory"},
                          Case{(dir.path() / "folder.txt").string(), "Is a directory"}}) {
        SCOPED_TRACE(c.list);
        auto r = RunCli({"ctf", "--swap-textures", c.list, in, out});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(LastLine(r.err), "duvra-cli: cannot read substitution list " + c.list + ": " + c.reason);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Root reads any file: the permission case is tried without that right.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const auto denied = testsupport::RunWithoutOverrideRights([&] {
        return LastLine(RunCli({"ctf", "--swap-models", locked, in, out}).err);
    });
    if (denied) {
        EXPECT_EQ(*denied, "duvra-cli: cannot read substitution list " + locked + ": Permission denied");
    }

    const std::string project = (dir.path() / "p.dvr").string();
    ASSERT_EQ(RunCli({"project", "new", project, "--target", (dir.path() / "t.map").string()}).status, 0);
    ASSERT_EQ(RunCli({"project", "add", project, in}).status, 0);
    auto r = RunCli({"convert", project, "--lists", locked});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(LastLine(r.err), "duvra-cli: --lists " + locked + " is not a folder");
}

// Projects that are garbage, cut short or no file; projects whose maps are broken. An existing target stays.
TEST(CliFaults, ConvertWithBrokenProjectsAndMaps) {
    TempDir dir;
    const std::string target = dir.Write("target.map", "the previous target\r\n");
    dir.Write("good.map", kGood);
    dir.Write("broken.map", "{\n{\n( 0 0 x ) ( 64 0 64 ) ( 0 64 64 ) T\n}\n}\n");
    auto project = [&](const std::string& name, const std::string& text) { return dir.Write(name, text); };
    const std::string head = "[Global]\r\nTargetMapfile=target.map\r\n[File1]\r\nFilename=good.map\r\n";
    struct Case {
        const char* name;
        std::string path;
        std::string expected;  // in the output
    };
    std::vector<Case> cases = {
        {"binary", project("binary.dvr", std::string("\0\x01\x02[\xff]\r\n=\0\0", 11)),
         (dir.path() / "binary.dvr").string() + " is not a project file"},
        {"cut in a value", project("cut.dvr", head + "SwapTextures="), "error 13 (Duvra): Type mismatch"},
        {"a value beyond 32 bits", project("big.dvr", head + "RotateAxis=99999999999999999999\r\n"),
         "error 6 (Duvra): Overflow"},
        {"a folder", dir.path().string(), "error 21 (System): Is a directory"},
        // The map that failed is named.
        {"a broken map", project("broken.dvr", head + "[File2]\r\nFilename=broken.map\r\n"),
         "Aborted...: " + (dir.path() / "broken.map").string() +
             ": Unexpected data. Line.nr: 3, Data: ( 0 0 x ) ( 64 0 64 ) ( 0 64 64 ) T"},
        // Found before the first map is loaded.
        {"a missing map", project("missing.dvr", head + "[File2]\r\nFilename=gone.map\r\n"),
         "cannot read map 2 of the project, " + (dir.path() / "gone.map").string() + ": No such file or directory"},
    };
    struct stat st{};
    if (::stat("/dev/zero", &st) == 0 && S_ISCHR(st.st_mode))
        cases.push_back({"an endless device", "/dev/zero", "error 22 (System): Invalid argument"});
    const auto before = Names(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = RunCli({"convert", "--yes", "--log", (dir.path() / "log.html").string(), c.path});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.expected), std::string::npos) << r.out << r.err;
        // Every failure says so last on stderr, and no closing line names a map that was not written.
        const std::string last = LastLine(r.err);
        EXPECT_TRUE(last.rfind("error ", 0) == 0 || last.rfind("duvra-cli: ", 0) == 0) << r.err;
        EXPECT_EQ(r.out.find("\nmap: "), std::string::npos) << r.out;
        EXPECT_EQ(ReadFile(target), "the previous target\r\n");
        auto names = Names(dir.path());
        names.erase("log.html");
        names.erase("styles.css");
        EXPECT_EQ(names, before);
    }
}

// The log is deleted when a conversion starts: a log named like a file of the project is refused before
// anything is touched.
TEST(CliFaults, ALogNamedLikeAFileOfTheProjectIsRefused) {
    TempDir dir;
    const std::string map = dir.Write("half.map", kGood);
    const std::string target = dir.Write("target.map", "the previous target\r\n");
    const std::string project =
        dir.Write("p.dvr", "[Global]\r\nTargetMapfile=target.map\r\n[File1]\r\nFilename=half.map\r\n");
    for (const std::string& log : {map, target, project, (dir.path() / "sub" / ".." / "half.map").string()}) {
        SCOPED_TRACE(log);
        auto r = RunCli({"convert", "--yes", "--log", log, project});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(LastLine(r.err), "duvra-cli: --log must name a file other than the project, its maps and its target");
        EXPECT_EQ(ReadFile(map), kGood);
        EXPECT_EQ(ReadFile(target), "the previous target\r\n");
    }
    auto r = RunCli({"convert", "--yes", "--log", (dir.path() / "log.html").string(), project});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// What can be known before any map is loaded is refused at once, and nothing is written.
TEST(CliFaults, ConvertRefusesBeforeWorking) {
    TempDir dir;
    const std::string half = dir.Write("half.map", kGood);
    const auto project = [&](const std::string& target) {
        return dir.Write("p.dvr", "[Global]\r\nTargetMapfile=" + target + "\r\n[File1]\r\nFilename=half.map\r\n");
    };
    const std::string missing = (dir.path() / "missing").string();
    std::filesystem::create_directory(dir.path() / "folder");
    struct Case {
        const char* name;
        std::string target;
        std::vector<std::string> options;
        std::string why;  // the last line on stderr
    };
    const Case cases[] = {
        // Found before the maps are loaded and merged, and before a log is named after it.
        {"the target is a folder", "folder", {"--yes"},
         "duvra-cli: the target " + (dir.path() / "folder").string() + " is a folder, not a map file"},
        {"the target ends in a slash", "new/", {},
         "duvra-cli: the target " + (dir.path() / "new").string() + "/ is a folder, not a map file"},
        {"the target is the root folder", "/", {"--yes"}, "duvra-cli: the target / is a folder, not a map file"},
        {"the target is a map of the project", "half.map", {"--yes"},
         "duvra-cli: the target " + half + " is also map 1 of the project; converting would replace it"},
        {"the target is the project itself", "p.dvr", {"--yes"},
         "duvra-cli: the target " + (dir.path() / "p.dvr").string() +
             " is the project itself; converting would replace it"},
        {"the target's folder is missing", "missing/out.map", {},
         "duvra-cli: the target's folder " + missing + " does not exist"},
        {"the log's folder is missing", "out.map", {"--log", missing + "/log.html"},
         "duvra-cli: the folder of --log " + missing + "/log.html does not exist"},
        {"the lists folder is missing", "out.map", {"--lists", missing},
         "duvra-cli: the --lists folder " + missing + " does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"convert"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(project(c.target));
        const auto before = Names(dir.path());
        auto r = RunCli(args);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(LastLine(r.err), c.why);
        EXPECT_EQ(r.out, "");  // refused before the job started
        EXPECT_EQ(Names(dir.path()), before);
        EXPECT_EQ(ReadFile(half), kGood);
    }
}

// Every map must be there and readable before the first is loaded; which one is not is said, with why.
TEST(CliFaults, ConvertChecksEveryMapBeforeTheFirstLoad) {
    TempDir dir;
    dir.Write("half.map", kGood);
    std::filesystem::create_directory(dir.path() / "folder.map");
    const std::string log = (dir.path() / "out-conversionlog.html").string();
    struct Case {
        std::string second;  // the project's second map
        std::string reason;
    };
    for (const Case& c : {Case{"gone.map", "No such file or directory"}, Case{"folder.map", "Is a directory"}}) {
        SCOPED_TRACE(c.second);
        const std::string project = dir.Write("p.dvr", "[Global]\r\nTargetMapfile=out.map\r\n[File1]\r\nFilename=half.map"
                                                       "\r\n[File2]\r\nFilename=" + c.second + "\r\n");
        auto r = RunCli({"convert", project});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(LastLine(r.err), "duvra-cli: cannot read map 2 of the project, " + (dir.path() / c.second).string() +
                                       ": " + c.reason);
        EXPECT_EQ(r.out, "");  // nothing loaded
        EXPECT_FALSE(std::filesystem::exists(log));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.map"));
    }
}

// No output (map, log, notices) may be a file the command reads (project, maps, lists), whatever name reaches
// it: the same name, a symbolic link or a hard link. Nothing read is changed.
TEST(CliFaults, OutputsNeverReplaceWhatTheCommandReads) {
    TempDir dir;
    const std::string map = dir.Write("half.map", kGood);
    const std::string textures = dir.Write("textures.txt", "red\tblue\n");
    const std::string out = (dir.path() / "out.map").string();
    const std::string project =
        dir.Write("p.dvr", "[Global]\r\nTargetMapfile=out.map\r\n[File1]\r\nFilename=half.map\r\nSwapTextures=1\r\n");
    const std::string textureTarget =
        dir.Write("t.dvr", "[Global]\r\nTargetMapfile=textures.txt\r\n[File1]\r\nFilename=half.map\r\n");
    const auto symlink = (dir.path() / "symlink.txt").string();
    std::filesystem::create_symlink(textures, symlink);
    const auto hardlink = (dir.path() / "hardlink.txt").string();
    std::filesystem::create_hard_link(textures, hardlink);
    const auto mapLink = (dir.path() / "maplink.map").string();
    std::filesystem::create_hard_link(map, mapLink);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string last;
    };
    const std::string listLog = "duvra-cli: --log must name a file other than the substitution lists";
    const std::string listOut = "duvra-cli: OUT must name a file other than the substitution lists";
    const std::string listNotices = "duvra-cli: --notices must name a file other than the substitution lists";
    for (const Case& c : std::vector<Case>{
             {{"convert", project, "--yes", "--log", textures}, 2, listLog},
             {{"convert", project, "--yes", "--log", symlink}, 2, listLog},
             {{"convert", project, "--yes", "--log", hardlink}, 2, listLog},
             {{"convert", textureTarget, "--yes"}, 1,
              "duvra-cli: the target " + textures + " is the substitution list " + textures +
                  "; converting would replace it"},
             {{"ctf", "--swap-textures", textures, "--notices", textures, map, out}, 2, listNotices},
             {{"ctf", "--swap-textures", textures, "--notices", hardlink, map, out}, 2, listNotices},
             {{"ctf", "--swap-models", symlink, map, textures}, 2, listOut},
             {{"ctf", "--swap-textures", textures, map, hardlink}, 2, listOut},
             {{"flip", "--axis", "x", map, mapLink}, 2, "duvra-cli: OUT must name a file other than IN"},
             {{"rotate", "--axis", "z", "--degrees", "90", "--notices", mapLink, map, out}, 2,
              "duvra-cli: --notices must name a file other than IN and OUT"},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(LastLine(r.err), c.last);
        EXPECT_EQ(ReadFile(textures), "red\tblue\n");
        EXPECT_EQ(ReadFile(map), kGood);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST(CliFaults, TransformsRefuseToWriteOverTheirSource) {
    TempDir dir;
    const std::string map = dir.Write("half.map", kGood);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"flip", "--axis", "x"}, {"rotate", "--axis", "z", "--degrees", "90"}, {"ctf"}}) {
        SCOPED_TRACE(command.front());
        auto args = command;
        args.push_back(map);
        args.push_back((dir.path() / "." / "half.map").string());
        auto r = RunCli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("OUT must name a file other than IN"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(map), kGood);
    }
}
