/*
 * Runs the tool's convert and ctf commands as child processes on a fresh copy of the bundled
 * example project, then checks the exit status, stdout, stderr and the files they leave: the map,
 * the HTML log with its style sheet, and the notices list. Each test gets its own TempDir, so no
 * run sees another's output. The interrupt test skips RunCli and forks the tool itself. It reads
 * its stdout through a pipe, so the signal lands only after the first line shows the job has
 * started.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "support/SmallMaps.h"
#include "support/TestSupport.h"
#include "duvra/text/TextEncoding.h"
#include "velkor/io/MapFile.h"

using testsupport::LastLine;
using testsupport::ReadFile;
using testsupport::RunCli;
using testsupport::TempDir;

namespace {

// The bundled example project in a scratch folder of its own.
std::filesystem::path CopyExample(const TempDir& dir) {
    // copy_file with default options throws if the name already exists, so each TempDir can take
    // the example only once.
    for (const char* name : {"ctf_half.map", "ctf_twin.dvr", "textures.txt", "models.txt"})
        std::filesystem::copy_file(std::filesystem::path(EXAMPLES_DIR) / name, dir.path() / name);
    // The map and both lists sit beside the returned project file, in the same folder.
    return dir.path() / "ctf_twin.dvr";
}

// Counts overlapping hits, because the search resumes one byte past each match: "aa" occurs 3
// times in "aaaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

}  // namespace

TEST(CliConvert, BuildsTheSymmetricExampleLevel) {
    TempDir dir;
    const auto project = CopyExample(dir);
    // A UTF-8 terminal shows the degree sign as one character.
    auto r = RunCli({"convert", project.string()}, {"LC_ALL=C.UTF-8"});
    // Both streams go into the failure message, since a failed conversion may explain itself on
    // either one.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // rfind at position 0 only matches at the start, so stdout must open with this Loading line.
    EXPECT_EQ(r.out.rfind("Loading " + (dir.path() / "ctf_half.map").string() + "\n", 0), 0u) << r.out;
    // The bytes C2 B0 are the UTF-8 encoding of the degree sign, which the C.UTF-8 locale shows as
    // one character.
    EXPECT_NE(r.out.find("Performing map-rotation (180\xC2\xB0 around Z-axis"), std::string::npos) << r.out;
    // The merge report follows, before the closing paths.
    EXPECT_NE(r.out.find("\nConversion complete\nMerge report\n"
                         "Red team: 1 flag, 2 team spawn points, 2 team player starts\n"
                         "Blue team: 1 flag, 2 team spawn points, 2 team player starts\n"
                         "Link names renamed: 2 (4 keys changed)\n"),
              std::string::npos)
        << r.out;
    // The warnings line must be followed at once by the line giving the map path.
    EXPECT_NE(r.out.find("\nWarnings: none\nmap: "), std::string::npos) << r.out;

    const std::string target = (dir.path() / "ctf_twin.map").string();
    auto map = velkor::CreateMapFile();
    // Loading the written map through the library confirms it parses, and the entity count below
    // comes from that parse rather than from a text search.
    map->LoadFile(target);
    const std::string text = ReadFile(target);
    // Quoting the names stops a longer classname that only starts with them from being counted.
    EXPECT_EQ(Count(text, "\"team_CTF_redflag\""), 1);
    EXPECT_EQ(Count(text, "\"team_CTF_blueflag\""), 1);
    EXPECT_EQ(Count(text, "\"worldspawn\""), 1);
    // The blue texture only appears if the texture list was applied to the copied half.
    EXPECT_GT(Count(text, "base_wall/bluemet"), 0);
    EXPECT_EQ(map->Entities()->Count(), 29);

    const std::string log = ReadFile(dir.path() / "ctf_twin-conversionlog.html");
    // The log holds the same UTF-8 bytes as stdout.
    EXPECT_NE(log.find("Performing map-rotation (180\xC2\xB0 around Z-axis"), std::string::npos);  // UTF-8 too
    // The page ends at "</html>", and the style sheet it links is beside it.
    EXPECT_TRUE(log.ends_with("Warnings: none<br>\r\n</body>\r\n</html>\r\n")) << log.substr(log.size() - 100);
    // The page links this style sheet, so the test checks that it is written next to the log.
    EXPECT_NE(ReadFile(dir.path() / "styles.css").find("body {"), std::string::npos);
}

// The status lines are UTF-8 under every locale: a tool reading stdout never meets a lone 0xB0.
TEST(CliConvert, StatusLinesAreUtf8InEveryLocale) {
    // Empty LC_ALL together with empty LANG or LC_CTYPE=C tests the fallback locales;
    // locale.back() names the case in each message.
    const std::vector<std::string> locales[] = {
        {"LC_ALL=C"}, {"LC_ALL=POSIX"}, {"LC_ALL=C.UTF-8"}, {"LC_ALL=", "LANG="}, {"LC_ALL=", "LC_CTYPE=C"}};
    for (const auto& locale : locales) {
        TempDir dir;
        auto r = RunCli({"convert", CopyExample(dir).string()}, locale);
        ASSERT_EQ(r.status, 0) << locale.back() << r.err;
        EXPECT_NE(r.out.find("Performing map-rotation (180\xC2\xB0 around Z-axis"), std::string::npos) << locale.back();
        // This checks all of stdout, not only the rotation line.
        EXPECT_TRUE(duvra::textencoding::IsValidUtf8(r.out)) << locale.back();
    }
}

TEST(CliConvert, AnExistingTargetIsReplacedOnlyWhenAnswered) {
    TempDir dir;
    const auto project = CopyExample(dir);
    // A target that already exists makes the command ask before replacing it; with no answer
    // given, the file is kept.
    const std::string target = dir.Write("ctf_twin.map", "keep me");
    auto no = RunCli({"convert", project.string()});
    EXPECT_EQ(no.status, 1);
    EXPECT_NE(no.out.find("The file \"" + target + "\" allready exists. Do you want to overwrite it?"),
              std::string::npos);
    EXPECT_EQ(LastLine(no.err), "duvra-cli: " + target + " exists and was kept; --yes replaces it");
    EXPECT_EQ(no.out.find("map: "), std::string::npos);
    EXPECT_EQ(ReadFile(target), "keep me");
    // No log either, so a refusal leaves the folder exactly as it was.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ctf_twin-conversionlog.html"));

    const std::string log = (dir.path() / "my.html").string();
    // --log and --lists redirect the log and the list folder; --yes answers the overwrite question
    // in advance.
    auto yes = RunCli({"convert", "--yes", "--log", log, "--lists", dir.path().string(), project.string()});
    EXPECT_EQ(yes.status, 0) << yes.out << yes.err;
    EXPECT_EQ(yes.out.find("Do you want to overwrite it?"), std::string::npos) << "--yes answered it";
    EXPECT_NE(ReadFile(target), "keep me");
    EXPECT_TRUE(std::filesystem::exists(log));
}

TEST(CliConvert, ProjectErrorsAndMisuse) {
    TempDir dir;
    const std::string none = (dir.path() / "none.dvr").string();
    auto missing = RunCli({"convert", none});
    EXPECT_EQ(missing.status, 1);
    // The path in the message is the one given on the command line.
    EXPECT_EQ(LastLine(missing.err), "duvra-cli: no project file " + none);

    // A braced first line marks the older project format, which is refused with status 1 rather
    // than as misuse.
    auto old = RunCli({"convert", dir.Write("old.dvr", "{ \"old\" }\r\n")});
    EXPECT_EQ(old.status, 1);
    EXPECT_NE(old.err.find("older format"), std::string::npos);

    // A SwapTextures value the reader cannot take is a load error with status 1, not a warning.
    auto bad = RunCli({"convert", dir.Write("bad.dvr", "[Global]\r\nTargetMapfile=x.map\r\n[File1]\r\nFilename=a.map\r\n"
                                                       "SwapTextures=maybe\r\n")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("error 13"), std::string::npos) << bad.err;

    // A missing project argument or an unknown option is misuse, reported with status 2.
    EXPECT_EQ(RunCli({"convert"}).status, 2);
    EXPECT_EQ(RunCli({"convert", "a.dvr", "--bogus"}).status, 2);
}

// Ctrl-C, a hang-up and a polite kill abort like the Abort button: no target, no temporary file left beside it,
// the status a shell expects of a program a signal ended.
TEST(CliConvert, InterruptAbortsLikeTheAbortButton) {
    TempDir dir;
    // Ten entries of one large map make the job last long enough to be signalled while it runs.
    const std::string big = RepeatedBrushMap(40000);
    dir.Write("big.map", big);
    std::string project = "[Global]\r\nTargetMapfile=out.map\r\n";
    for (int i = 1; i <= 10; ++i) project += "[File" + std::to_string(i) + "]\r\nFilename=big.map\r\n";
    const std::string projectPath = dir.Write("p.dvr", project);
    // The entry count before the run lets the test show that no temporary file is left behind.
    const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});

    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        // The child sends its stdout into the pipe and runs the tool; _exit(127) is reached only
        // if execl fails.
        if (child == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execl(DUVRA_CLI_PATH, DUVRA_CLI_PATH, "convert", projectPath.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::FILE* stream = ::fdopen(out[0], "r");
        char line[4096];
        // Blocking on the first line ensures the signal arrives after loading has begun, not
        // before the tool is ready.
        ASSERT_NE(std::fgets(line, sizeof line, stream), nullptr);  // the first "Loading" line: the job runs
        ::kill(child, signal);
        std::string rest;
        while (std::fgets(line, sizeof line, stream)) rest += line;
        std::fclose(stream);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // The shell convention is 128 plus the signal number: SIGINT, which is 2, gives 130. The
        // tool must exit itself, not die by the signal.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_NE(rest.find("Aborted...: Aborted action..."), std::string::npos) << rest;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.map"));
        // The log says so last, and is a whole page.
        const std::string log = ReadFile(dir.path() / "out-conversionlog.html");
        EXPECT_TRUE(log.ends_with("<b>Aborted...: Aborted action...</b><br>\r\n</body>\r\n</html>\r\n"))
            << log.substr(log.size() - std::min<std::size_t>(log.size(), 200));
        EXPECT_NE(rest.find("log: " + (dir.path() / "out-conversionlog.html").string()), std::string::npos);
        std::filesystem::remove(dir.path() / "out-conversionlog.html");
        std::filesystem::remove(dir.path() / "styles.css");
        // Once the expected log and style sheet are removed, the count must match the one from
        // before the run.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before);
    }
}

TEST(CliCtf, ConvertsTheTeamAndListsTheNotices) {
    TempDir dir;
    CopyExample(dir);
    const std::string in = (dir.path() / "ctf_half.map").string();
    const std::string out = (dir.path() / "blue.map").string();
    const std::string notices = (dir.path() / "notices.txt").string();
    // Only the switches given are applied; --swap-models is left out, so no model pass runs.
    auto r = RunCli({"ctf", "--team-items", "--lighting", "--swap-textures", (dir.path() / "textures.txt").string(),
                     "--notices", notices, in, out});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadFile(out);
    EXPECT_EQ(Count(text, "team_CTF_red"), 0);
    EXPECT_EQ(Count(text, "\"team_CTF_blueflag\""), 1);
    EXPECT_EQ(Count(text, "base_wall/redmet"), 0);
    // This origin is unchanged, showing that ctf alters names and textures but moves nothing.
    EXPECT_NE(text.find("\"origin\" \"128 0 24\""), std::string::npos);  // nothing moves
    const std::string list = ReadFile(notices);
    // Each notice line starts with a number and a tab; the first line starts with 1.
    EXPECT_EQ(list.rfind("1\t", 0), 0u) << list;
    EXPECT_NE(list.find("\tChanged team item \"team_CTF_redflag\" to \"team_CTF_blueflag\".\n"), std::string::npos);
    EXPECT_NE(list.find("3\t"), std::string::npos);
    EXPECT_NE(list.find("0\t"), std::string::npos);
    EXPECT_EQ(Count(list, "Checking models"), 0);  // the model pass was not asked for

    auto missingList = RunCli({"ctf", "--swap-models", (dir.path() / "nope.txt").string(), in, out});
    EXPECT_EQ(missingList.status, 1);
    EXPECT_NE(missingList.err.find("cannot read substitution list"), std::string::npos);
    // A missing output path and an unknown switch are both misuse.
    EXPECT_EQ(RunCli({"ctf", "--team-items", in}).status, 2);
    EXPECT_EQ(RunCli({"ctf", "--red", in, out}).status, 2);
}

// What a project file does not say clearly is warned about on stderr, with section and key; the project runs
// as it reads.
TEST(CliConvert, WarnsAboutWhatTheProjectFileDoesNotSayClearly) {
    TempDir dir;
    CopyExample(dir);
    const std::string project = dir.Write("p.dvr",
                                          "[Global]\r\nTargetMapfile=out.map\r\n[File1]\r\nFilename=ctf_half.map\r\n"
                                          "RotateMap=1\r\nRotateDegrees=180\r\nRotateOrigin=1024,0,0\r\nFlipAxes=1\r\n");
    auto r = RunCli({"convert", project});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Each warning names the project path, the section and the key, and the run still succeeds.
    EXPECT_EQ(r.err, "duvra-cli: warning: " + project +
                         " [File1] RotateOrigin: \"1024,0,0\" is not three numbers separated by spaces; read as 0 0 0\n"
                         "duvra-cli: warning: " + project + " [File1] FlipAxes: unknown key\n");
    // The rejected origin is used as 0,0,0, as the warning said.
    EXPECT_NE(r.out.find("origin 0,0,0)"), std::string::npos) << r.out;
}
