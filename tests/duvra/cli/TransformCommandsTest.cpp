/*
 * Runs duvra-cli's flip, rotate and ctf commands as child processes through RunCli on small maps
 * in a TempDir, and checks the output map, the notices file, stdout, stderr, the exit status and
 * the folder's listing. Expected maps are not compared as literal text: Resaved passes them
 * through "resave" first, so only the transform's numbers are compared and not the writer's
 * layout. Exit statuses follow one scheme: 0 for success, 1 when loading, transforming or writing
 * fails, 2 for misuse, and 128 plus the signal number when a stop signal ends a run.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "support/SmallMaps.h"
#include "support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::LastLine;
using testsupport::RunCli;
using testsupport::TempDir;

namespace {


// The map text as the writer lays it out, for byte-exact comparisons.
std::string Resaved(const TempDir& dir, const std::string& name, const std::string& text) {
    // Both the input copy and the resaved file stay in dir, so a test that later compares Names of
    // the folder must not call this.
    const std::string in = dir.Write(name + ".in.map", text);
    const std::string out = (dir.path() / (name + ".map")).string();
    auto r = RunCli({"resave", in, out});
    // EXPECT rather than ASSERT because the helper returns a value; a failed resave is reported
    // and the read still runs.
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(out);
}

// Only the folder's direct entries, hidden ones included, so a leftover temporary file beside OUT
// shows up as an extra name.
std::set<std::string> Names(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// One worldspawn with a one-face brush, and a red spawn at 64 32 16 with angle 0; the flip and
// rotate expectations below are worked from these numbers.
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
    // Mirroring x about 8 maps x to 16 - x: the spawn's 64 becomes -48 and the brush's 0 and 64
    // become 16 and -48, while angle 0 turns to 180. With texture lock, the x offset 16 becomes 48
    // and the x scale 0.5 becomes -0.5. The points come out in a different order than they went
    // in.
    auto r = RunCli({"flip", "--axis", "x", "--origin", "8 0 0", "--texture-lock", "--notices", notices, in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    // Off a terminal only the summary, no progress bar.
    EXPECT_EQ(r.out, "saved " + out + ": 2 entities, 1 brush items; notices: 1 angle changed\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(out),
              Resaved(dir, "expected",
                      "{\n\"classname\" \"worldspawn\"\n"
                      "{\n( -48 0 64 ) ( 16 64 64 ) ( 16 0 64 ) base/floor 48 8 0 -0.5 0.5 0 0 0\n}\n"
                      "}\n"
                      "{\n\"classname\" \"team_CTF_redspawn\"\n\"origin\" \"-48 32 16\"\n\"angle\" \"180\"\n}\n"));
    // The notices file held "old notices" before the run; it is overwritten, not appended to.
    EXPECT_EQ(ReadFile(notices), "4\t67\tChanged angle \"0\" to \"180\" on entity \"team_CTF_redspawn\".\n");
}

TEST(CliRotate, TurnsTheMapWithTextureLockAboutAnOrigin) {
    TempDir dir;
    const std::string in = dir.Write("in.map", kMap);
    const std::string out = (dir.path() / "out.map").string();
    const std::string notices = (dir.path() / "notices.txt").string();
    // The same options in their --name=value form. A turn of 90 about z maps a point's offset (dx,
    // dy) from the origin to (dy, -dx): the spawn's offset (32, 32) from 32 0 0 becomes (32, -32),
    // so 64 -32, and the angle drops by 90 from 0 to 270.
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

// The second brush's second face has an x scale of 0; the notice counts from zero, so it names
// brush 1, face 1.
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
    // The face's points still turn, with (64, 0) going to (0, -64), while its texture values stay
    // exactly as they were.
    EXPECT_NE(ReadFile(out).find("( 0 0 0 ) ( 0 0 64 ) ( 0 -64 0 ) base/wall 16 0 0 0 0.5 0 0 0"), std::string::npos);
}

// One rule for both transforms: a face with a zero scale cannot be locked; it is left as it was and named, by the
// notices and the summary.
TEST(CliTransforms, NameAFaceWithAZeroScaleThatNeitherCanLock) {
    TempDir dir;
    const std::string in = dir.Write("in.map",
                                     "{\n\"classname\" \"worldspawn\"\n"
                                     "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n}\n"
                                     "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
                                     "( 0 0 0 ) ( 0 0 64 ) ( 64 0 0 ) base/wall 16 0 0 0 0.5 0 0 0\n}\n}\n");
    // The text after the notice's second field; the first field is checked as "10" and the second
    // may differ from one transform to another.
    const std::string notice =
        "\tLeft texture \"base/wall\" unlocked on entity 0, brush 1, face 1: it cannot be locked.\n";
    for (const std::vector<std::string>& transform :
         {std::vector<std::string>{"rotate", "--axis", "z", "--degrees", "90"},
          std::vector<std::string>{"flip", "--axis", "x"}, std::vector<std::string>{"flip", "--axis", "y"}}) {
        SCOPED_TRACE(testing::PrintToString(transform));
        const std::string out = (dir.path() / "out.map").string();
        const std::string notices = (dir.path() / "notices.txt").string();
        auto args = transform;
        // The common options are appended to each transform's own arguments, and the same OUT and
        // notices file are reused each time.
        args.insert(args.end(), {"--texture-lock", "--notices", notices, in, out});
        auto r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string written = ReadFile(notices);
        ASSERT_EQ(written.rfind("10\t", 0), 0u) << written;
        // The search starts at index 3, just past "10\t", so it finds the tab that ends the second
        // field.
        EXPECT_EQ(written.substr(written.find('\t', 3)), notice);
        EXPECT_NE(r.out.find("notices: 1 texture not locked"), std::string::npos) << r.out;
        // The face's texture values as they were.
        EXPECT_NE(ReadFile(out).find("base/wall 16 0 0 0 0.5 0 0 0"), std::string::npos);
    }
}

// Two flips across the same plane, or four quarter turns about the same point, must give back the
// resaved example exactly, with no rounding drift.
TEST(CliTransforms, RoundTripsGiveTheMapBackByteForByte) {
    TempDir dir;
    const std::string example = std::string(EXAMPLES_DIR) + "/ctf_half.map";
    const auto path = [&dir](const char* name) { return (dir.path() / name).string(); };
    // a.map, the example as the writer lays it out, is the reference, rather than the example file
    // itself.
    ASSERT_EQ(RunCli({"resave", example, path("a.map")}).status, 0);
    ASSERT_EQ(RunCli({"flip", "--axis", "y", "--origin", "0 100 0", example, path("b.map")}).status, 0);
    ASSERT_EQ(RunCli({"flip", "--axis", "y", "--origin", "0 100 0", path("b.map"), path("c.map")}).status, 0);
    // b must differ from a, or the round trip would prove nothing.
    EXPECT_NE(ReadFile(path("b.map")), ReadFile(path("a.map")));
    EXPECT_EQ(ReadFile(path("c.map")), ReadFile(path("a.map")));
    std::string from = example;
    for (const char* to : {"r1.map", "r2.map", "r3.map", "r4.map"}) {
        ASSERT_EQ(RunCli({"rotate", "--axis", "z", "--degrees", "90", "--origin", "8 8 0", from, path(to)}).status, 0);
        from = path(to);
    }
    EXPECT_EQ(ReadFile(path("r4.map")), ReadFile(path("a.map")));
}

// Each failing run must leave the folder's listing and the notices file exactly as they were
// before it.
TEST(CliTransforms, FailuresLeaveNeitherMapNorNoticesBehind) {
    TempDir dir;
    const std::string good = dir.Write("good.map", kMap);
    // Points so far out that a turn of 45 degrees takes them beyond the largest number.
    const std::string huge = dir.Write("huge.map",
                                       "{\n\"classname\" \"worldspawn\"\n\"angle\" \"90\"\n"
                                       "{\n( 1.5e308 1.5e308 64 ) ( 0 64 64 ) ( 64 0 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
                                       "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) T 0 0 0 0.5 0.5 0 0 0\n}\n}\n");
    // This notices file is the one given in the first three cases; the fourth names one in a
    // missing folder, so this file is untouched there too.
    const std::string notices = dir.Write("notices.txt", "old notices\n");
    const std::string out = (dir.path() / "out.map").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string lastLine;
    };
    // Cases cover a failure in the transform itself, in loading IN, in saving OUT, and in writing
    // the notices file.
    for (const Case& c : std::vector<Case>{
             {"transform overflows the coordinates",
              {"rotate", "--axis", "z", "--degrees", "45", "--texture-lock", "--notices", notices, huge, out},
              "error 6 (Velkor): Overflow"},
             {"load fails",
              {"flip", "--axis", "x", "--notices", notices, (dir.path() / "missing.map").string(), out},
              "error 2 (System): No such file or directory: " + (dir.path() / "missing.map").string()},
             {"save fails",
              {"flip", "--axis", "x", "--notices", notices, good, (dir.path() / "no" / "out.map").string()},
              "error 2 (System): No such file or directory: " + (dir.path() / "no" / "out.map").string()},
             {"notices cannot be written",
              {"flip", "--axis", "x", "--notices", (dir.path() / "no" / "n.txt").string(), good, out},
              "error 2 (System): No such file or directory: " + (dir.path() / "no" / "n.txt").string()},
         }) {
        SCOPED_TRACE(c.name);
        auto r = RunCli(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(LastLine(r.err), c.lastLine);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(notices), "old notices\n");
        // No output map, no half-written temporary files.
        EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"good.map", "huge.map", "notices.txt"}));
    }
}

// A misuse gives the command's short usage and, last, one line of what is wrong; nothing is read or written.
TEST(CliTransforms, MisuseExitsTwoWithTheCommandsUsageAndTheProblem) {
    TempDir dir;
    const std::string in = dir.Write("in.map", kMap);
    const std::string out = (dir.path() / "out.map").string();
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // Every case is refused while the options are parsed, before IN is read.
    for (const Case& c : std::vector<Case>{
             {{"flip", in, out}, "--axis is required"},
             {{"flip", "--axis", "w", in, out}, "--axis must be x, y or z, not \"w\""},
             {{"flip", "--axis", "x", "--axis", "y", in, out}, "--axis given twice"},
             {{"flip", "--axis", "x", "--degrees", "90", in, out}, "unknown option --degrees"},
             {{"flip", "--axis", "x", "--origin", "1 2", in, out}, "--origin must be three numbers \"X Y Z\", not \"1 2\""},
             {{"flip", "--axis", "x", "--origin", "1 2 3 4", in, out},
              "--origin must be three numbers \"X Y Z\", not \"1 2 3 4\""},
             {{"flip", "--axis", "x", "--origin", "1,5 2 3", in, out},
              "--origin must be three numbers \"X Y Z\", not \"1,5 2 3\""},
             {{"flip", "--axis", "x", "--notices", "", in, out}, "--notices needs a file name"},
             {{"flip", "--axis", "x", "--notices", in, in, out}, "--notices must name a file other than IN and OUT"},
             {{"flip", "--axis", "x", "--notices", out, in, out}, "--notices must name a file other than IN and OUT"},
             {{"flip", "--axis", "x", "--mirror", in, out}, "unknown option --mirror"},
             {{"flip", "--axis", "x", in}, "missing OUT"},
             {{"flip", "--axis", "x", in, out, out}, "unexpected argument \"" + out + "\""},
             {{"flip", "--axis"}, "--axis needs a value"},
             {{"rotate", "--axis", "z", in, out}, "--degrees is required"},
             {{"rotate", "--axis", "z", "--degrees", "ninety", in, out}, "--degrees must be a number, not \"ninety\""},
             {{"rotate", "--axis", "z", "--degrees", "inf", in, out}, "--degrees must be a number, not \"inf\""},
             {{"rotate", "--axis", "z", "--degrees", "nan", in, out}, "--degrees must be a number, not \"nan\""},
             {{"rotate", "--axis=z", "--degrees=1", "--degrees=2", in, out}, "--degrees given twice"},
             // Beyond one turn, or with the map beyond the map compiler's world.
             {{"rotate", "--axis", "z", "--degrees", "1e300", in, out},
              "--degrees must be between -360 and 360 degrees, not \"1e300\""},
             {{"rotate", "--axis", "z", "--degrees", "-360.5", in, out},
              "--degrees must be between -360 and 360 degrees, not \"-360.5\""},
             {{"flip", "--axis", "x", "--origin", "1e308 0 0", in, out},
              "--origin must lie within the map compiler's world, -131072 to 131072 on each axis, not \"1e308 0 0\""},
             {{"rotate", "--axis", "z", "--degrees", "90", "--origin", "0 0 -131072.5", in, out},
              "--origin must lie within the map compiler's world, -131072 to 131072 on each axis, not \"0 0 -131072.5\""},
             {{"ctf", "--swap-models=", in, out}, "--swap-models needs a value"},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto r = RunCli(c.args);
        EXPECT_EQ(r.status, 2);
        // rfind with position 0 is a prefix check: stderr must begin with the usage line of the
        // command that was given.
        EXPECT_EQ(r.err.rfind("usage: duvra-cli [--classic-only] " + c.args[0] + " ", 0), 0u) << r.err;
        EXPECT_EQ(LastLine(r.err), "duvra-cli: " + c.problem);
        EXPECT_EQ(r.out, "");
        // OUT absent and IN unchanged show that nothing was read or written.
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(ReadFile(in), kMap);
    }
}

TEST(CliTransforms, EachCommandHasItsOwnHelp) {
    for (const char* command : {"flip", "rotate", "ctf"}) {
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(command) + " " + flag);
            // "--bogus" comes before the help flag, yet help still wins: status 0, empty stderr,
            // and usage on stdout.
            auto r = RunCli({command, "--bogus", flag});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out.rfind(std::string("usage: duvra-cli [--classic-only] ") + command + " ", 0), 0u) << r.out;
            EXPECT_NE(r.out.find("\n  --notices FILE "), std::string::npos) << r.out;
        }
    }
    // flip's help is its own and does not offer rotate's --degrees.
    EXPECT_EQ(RunCli({"flip", "--help"}).out.find("--degrees"), std::string::npos);
}

// The bounds are inclusive: -360 and ±131072 pass, where -360.5 and -131072.5 are refused above.
TEST(CliTransforms, TheBoundsThemselvesAreAccepted) {
    TempDir dir;
    const std::string in = dir.Write("in.map", "{\n\"origin\" \"64 0 0\"\n}\n");
    const std::string out = (dir.path() / "out.map").string();
    EXPECT_EQ(RunCli({"rotate", "--axis", "z", "--degrees", "-360", "--origin", "131072 -131072 0", in, out}).status, 0);
    EXPECT_EQ(RunCli({"flip", "--axis", "x", "--origin", "-131072 0 131072", in, out}).status, 0);
}

TEST(CliTransforms, NegativeNumbersAndOptionsAfterTheFiles) {
    TempDir dir;
    const std::string in = dir.Write("in.map", "{\n\"origin\" \"64 0 0\"\n}\n");
    const std::string out = (dir.path() / "out.map").string();
    // Options follow the files, "-90" and "-1 0 0" are taken as values rather than options, and
    // the axis may be upper case. A turn of -90 maps the offset (65, 0) from -1 0 0 to (0, 65), so
    // the entity ends at -1 65 0.
    auto r = RunCli({"rotate", in, out, "--degrees", "-90", "--axis", "Z", "--origin", "-1 0 0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(out), Resaved(dir, "expected", "{\n\"origin\" \"-1 65 0\"\n}\n"));
}

namespace {

// Whether the process has the file open: it is reading it.
bool HasOpen(pid_t pid, const std::filesystem::path& file) {
    // The error_code overload keeps this from throwing when the process has ended and its /proc
    // folder is gone; it then returns false.
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        // A descriptor may close between the listing and the read; such a link is skipped rather
        // than throwing.
        std::error_code linkError;
        if (std::filesystem::read_symlink(fd.path(), linkError) == file) return true;
    }
    return false;
}

}  // namespace

// Ctrl-C, a hang-up and a polite kill stop a transform at the library's next check point: the output and the
// notices file stay as they were, no temporary file is left, and the status is the one shells expect.
TEST(CliTransforms, StopSignalsLeaveTheOutputAsItWas) {
    TempDir dir;
    // A map of 100000 brushes, so the load lasts long enough to be caught while it runs.
    const std::string big = RepeatedBrushMap(100000);
    // Canonical, because the /proc links are resolved absolute paths and are compared with ==.
    const std::filesystem::path in = std::filesystem::canonical(dir.Write("big.map", big));
    const std::string out = dir.Write("out.map", "the previous map\n");
    const std::string notices = dir.Write("notices.txt", "old notices\n");
    const auto before = Names(dir.path());
    // One child per signal, each running the same rotate, with its stderr on the pipe.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        int err[2];
        ASSERT_EQ(::pipe(err), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(err[1], 2);
            ::close(err[0]);
            ::execl(DUVRA_CLI_PATH, DUVRA_CLI_PATH, "rotate", "--axis", "z", "--degrees", "90", "--notices",
                    notices.c_str(), in.c_str(), out.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(err[1]);
        while (!HasOpen(child, in) && ::waitpid(child, nullptr, WNOHANG) == 0) ::usleep(1000);
        ::kill(child, signal);
        // The parent closed its own write end, so this read reaches end of file once the child
        // exits.
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        ::close(err[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The signal must be handled and turned into an ordinary exit; a process killed by the
        // signal itself fails here.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        // The status shells expect, for example 130 for SIGINT (2) and 143 for SIGTERM (15).
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << text;
        const char* name = signal == SIGINT ? "Ctrl-C" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
        EXPECT_EQ(LastLine(text), std::string("duvra-cli: interrupted by ") + name + "; " + out + " was left as it was");
        EXPECT_EQ(ReadFile(out), "the previous map\n");
        EXPECT_EQ(ReadFile(notices), "old notices\n");
        // The listing must match the one taken before the first signal: no temporary file and
        // nothing new.
        EXPECT_EQ(Names(dir.path()), before);
    }
}
