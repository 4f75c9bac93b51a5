// convert's log given each kind of target, its failures said, and the warnings of a conversion: what is not a
// file of the log's own is refused before any work, a log that cannot be written is a warning and the map is
// written, and the closing "log:" line names only a log that was written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "support/TestSupport.h"

using testsupport::LastLine;
using testsupport::ReadFile;
using testsupport::RunCli;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string kHalf =
    "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
    "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/floor 0 0 0 0.5 0.5 0 0 0\n}\n}\n"
    "{\n\"classname\" \"team_CTF_redflag\"\n\"origin\" \"16 0 24\"\n}\n";

const std::string kFooter = "</body>\r\n</html>\r\n";

// A project of one map in a scratch folder.
struct Project {
    TempDir dir;
    std::string map = dir.Write("half.map", kHalf);
    std::string path = dir.Write("p.dvr", "[Global]\r\nTargetMapfile=out.map\r\n[File1]\r\nFilename=half.map\r\n");
    std::string target = (dir.path() / "out.map").string();
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
};

bool IsKind(const fs::path& path, fs::file_type kind) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == kind;
}

}  // namespace

// Each kind of --log target: a file, or a link to one, is written (through the link); anything else is refused
// before a map is loaded, and left as it was.
TEST(CliConvertLog, TargetsByKind) {
    struct Target {
        const char* name;
        std::function<std::optional<std::string>(Project&)> make;  // the --log given; nothing skips the row
        std::string refusal;   // the last line on stderr after "duvra-cli: --log <path>"; empty: written
        const char* pageName;  // where the page is when written
        fs::file_type left;
    };
    const Target targets[] = {
        {"a regular file", [](Project& p) { return p.dir.Write("log.html", "the old log"); }, "", "log.html",
         fs::file_type::regular},
        {"a link to a file",
         [](Project& p) {
             p.dir.Write("real.html", "the old log");
             fs::create_symlink("real.html", p.Path("log.html"));
             return p.Path("log.html");
         },
         "", "real.html", fs::file_type::symlink},
        {"a dangling link in an existing folder",
         [](Project& p) {
             fs::create_symlink("made.html", p.Path("log.html"));
             return p.Path("log.html");
         },
         "", "made.html", fs::file_type::symlink},
        {"a pipe",
         [](Project& p) {
             ::mkfifo(p.Path("log.html").c_str(), 0666);
             return p.Path("log.html");
         },
         " is not a regular file (a pipe or a device); the log is written to files only", "", fs::file_type::fifo},
        // A device like /dev/null, made here: a fault must never replace the system's own.
        {"a character device",
         [](Project& p) -> std::optional<std::string> {
             if (!testsupport::MakeDevice(p.dir.path(), "null", 1, 3)) return std::nullopt;
             return p.Path("null");
         },
         " is not a regular file (a pipe or a device); the log is written to files only", "",
         fs::file_type::character},
        {"a folder",
         [](Project& p) {
             fs::create_directory(p.Path("logs"));
             return p.Path("logs");
         },
         " is a folder, not a file", "", fs::file_type::directory},
        {"a name in a missing folder", [](Project& p) { return p.Path("missing/log.html"); }, " does not exist", "",
         fs::file_type::not_found},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        Project p;
        const auto log = t.make(p);
        if (!log) {
            std::cout << "[  SKIPPED ] " << t.name << ": cannot be made here\n";
            continue;
        }
        auto r = RunCli({"convert", "--log", *log, p.path});
        EXPECT_TRUE(IsKind(*log, t.left));
        if (t.refusal.empty()) {
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(r.out.ends_with("map: " + p.target + "\nlog: " + *log + "\n")) << r.out;
            const std::string page = ReadFile(p.Path(t.pageName));
            EXPECT_TRUE(page.ends_with(kFooter));
            EXPECT_EQ(page.find("the old log"), std::string::npos);
            EXPECT_TRUE(fs::is_regular_file(p.Path("styles.css")));
        } else {
            EXPECT_EQ(r.status, 1);
            const std::string expected = t.left == fs::file_type::not_found
                                             ? "duvra-cli: the folder of --log " + *log + t.refusal
                                             : "duvra-cli: --log " + *log + t.refusal;
            EXPECT_EQ(LastLine(r.err), expected);
            EXPECT_EQ(r.out, "");  // refused before the job started
            EXPECT_FALSE(fs::exists(p.target));
            EXPECT_FALSE(fs::exists(p.Path("styles.css")));
        }
    }
}

// A log the user may not write, run as an ordinary user (root ignores file modes): a warning, the map is
// written, and no closing line names the log.
TEST(CliConvertLog, ALogInAReadOnlyFolderIsAWarning) {
    Project p;
    fs::create_directory(p.Path("locked"));
    ::chmod(p.Path("locked").c_str(), 0555);
    fs::permissions(p.dir.path(), fs::perms::all);
    const std::string log = p.Path("locked/log.html");
    auto outcome = testsupport::RunWithoutOverrideRights([&] {
        auto r = RunCli({"convert", "--log", log, p.path});
        return std::to_string(r.status) + "\n" + r.err + "--\n" + r.out;
    });
    if (!outcome) GTEST_SKIP() << "cannot run as an ordinary user here (no right to change the user id)";
    EXPECT_EQ(outcome->substr(0, outcome->find("--\n") + 3),
              "0\nduvra-cli: warning: cannot write the log " + log +
                  ": Permission denied; the conversion goes on without it\n--\n");
    EXPECT_TRUE(outcome->ends_with("map: " + p.target + "\n")) << *outcome;
    EXPECT_TRUE(fs::is_regular_file(p.target));
    EXPECT_TRUE(fs::is_empty(p.Path("locked")));
}

// A conversion that fails closes its log with the reason the status shows, and names the log it wrote.
TEST(CliConvertLog, AFailedConversionClosesItsLog) {
    struct Failure {
        const char* name;
        std::string project;  // after [Global]
        std::function<void(Project&)> arrange;
    };
    const Failure failures[] = {
        {"a map that cannot be loaded", "TargetMapfile=out.map\r\n[File1]\r\nFilename=cut.map\r\n",
         [](Project& p) { p.dir.Write("cut.map", "{\n\"classname\" \"worldspawn\"\n"); }},
        // (A target that is a folder is refused before any work.)
        {"a save that fails: the target links into a missing folder",
         "TargetMapfile=out.map\r\n[File1]\r\nFilename=half.map\r\n",
         [](Project& p) { fs::create_symlink(p.Path("missing/out.map"), p.target); }},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        Project p;
        p.dir.Write("p.dvr", "[Global]\r\n" + f.project);
        if (f.arrange) f.arrange(p);
        auto r = RunCli({"convert", "--yes", "--log", p.Path("log.html"), p.path});
        EXPECT_EQ(r.status, 1);
        const auto aborted = r.out.find("Aborted...: ");
        ASSERT_NE(aborted, std::string::npos) << r.out;
        const std::string status = r.out.substr(aborted, r.out.find('\n', aborted) - aborted);
        const std::string page = ReadFile(p.Path("log.html"));
        EXPECT_TRUE(page.ends_with("<b>" + status + "</b><br>\r\n" + kFooter)) << page;
        EXPECT_TRUE(r.out.ends_with("log: " + p.Path("log.html") + "\n")) << r.out;
    }
}

// Swap switches with no list to swap by are said on stderr and in the log; the map is converted all the same.
TEST(CliConvertLog, SwapsWithoutAListAreWarned) {
    Project p;
    p.dir.Write("p.dvr", "[Global]\r\nTargetMapfile=out.map\r\n[File1]\r\nFilename=half.map\r\nSwapTextures=1\r\n"
                         "SwapModels=1\r\n");
    p.dir.Write("models.txt", "// only comments\r\n");
    auto r = RunCli({"convert", p.path});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string textures = "the texture list " + p.Path("textures.txt") +
                                 " cannot be read (No such file or directory); no textures are swapped";
    const std::string models = "the model list " + p.Path("models.txt") + " holds no pairs; no models are swapped";
    EXPECT_EQ(r.err, "duvra-cli: warning: " + textures + "\nduvra-cli: warning: " + models + "\n");
    const std::string page = ReadFile(p.Path("out-conversionlog.html"));
    EXPECT_NE(page.find("<b>Warning: " + textures + "</b><br>\r\n<b>Warning: " + models + "</b><br>\r\n"),
              std::string::npos)
        << page;
    EXPECT_TRUE(fs::is_regular_file(p.target));

    // A list named on ctf's command line that is not there stays a failure.
    auto ctf = RunCli({"ctf", "--swap-textures", p.Path("textures.txt"), p.map, p.Path("blue.map")});
    EXPECT_EQ(ctf.status, 1);
    EXPECT_EQ(LastLine(ctf.err),
              "duvra-cli: cannot read substitution list " + p.Path("textures.txt") + ": No such file or directory");
    EXPECT_FALSE(fs::exists(p.Path("blue.map")));
}

// A project that lists itself as one of its maps is refused before any work, however it is named.
TEST(CliConvertLog, AProjectThatListsItselfIsRefused) {
    for (const std::string self : {"p.dvr", "./p.dvr", "sub/../p.dvr"}) {
        SCOPED_TRACE(self);
        Project p;
        fs::create_directory(p.Path("sub"));
        p.dir.Write("p.dvr", "[Global]\r\nTargetMapfile=out.map\r\n[File1]\r\nFilename=half.map\r\n[File2]\r\n"
                             "Filename=" + self + "\r\n");
        const std::string before = ReadFile(p.path);
        auto r = RunCli({"convert", "--yes", p.path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(LastLine(r.err), "duvra-cli: the project " + p.path + " lists itself as map 2; a project is not a map");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(p.path), before);
        EXPECT_FALSE(fs::exists(p.target));
    }
}

// A project's own turning line or mirror plane beyond the map compiler's world is refused before any work, as
// the switches of flip and rotate are; one on the world's edge, or a turn past a whole one, is converted.
TEST(CliConvertLog, OriginsBeyondTheWorldAreRefused) {
    struct Case {
        const char* options;
        const char* refusal;  // empty: converted
    };
    const Case cases[] = {
        {"RotateMap=1\r\nRotateDegrees=90\r\nRotateOrigin=1e308 0 0\r\n",
         "the rotation origin of map 1 lies beyond the map compiler's world, -131072 to 131072 on each axis"},
        {"FlipMap=1\r\nFlipAxis=2\r\nFlipOrigin=0 0 -131073\r\n",
         "the mirror origin of map 1 lies beyond the map compiler's world, -131072 to 131072 on each axis"},
        {"RotateMap=1\r\nRotateDegrees=720\r\nRotateOrigin=131072 -131072 0\r\n", ""},
        {"RotateMap=0\r\nRotateOrigin=1e308 0 0\r\nFlipMap=0\r\nFlipOrigin=0 1e308 0\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Project p;
        p.dir.Write("p.dvr", std::string("[Global]\r\nTargetMapfile=out.map\r\n[File1]\r\nFilename=half.map\r\n") +
                                 c.options);
        auto r = RunCli({"convert", "--yes", p.path});
        if (*c.refusal) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(LastLine(r.err), std::string("duvra-cli: ") + c.refusal);
            EXPECT_EQ(r.out, "");
            EXPECT_FALSE(fs::exists(p.target));
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(fs::exists(p.target));
        }
    }
}
