// The files a user gives are never destroyed: a command checks where it writes before it works, never puts a
// project where a map was or a map where the project is, replaces its output only once everything it writes
// is whole, and leaves no temporary file behind whatever signal stops it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "support/SmallMaps.h"
#include "velkor/io/MapFile.h"
#include "support/TestSupport.h"

using testsupport::LastLine;
using testsupport::ReadFile;
using testsupport::RunCli;
using testsupport::TempDir;

namespace fs = std::filesystem;

namespace {

const std::string kMap =
    "// made by hand\n{\n\"classname\" \"worldspawn\"\n{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
    "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/floor 0 0 0 0.5 0.5 0 0 0\n}\n}\n";

bool IsCharacterDevice(const char* path) {
    struct stat st{};
    return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

// The hidden names in a folder: what a writer leaves when it is stopped before it renames its new file.
std::set<std::string> HiddenNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().front() == '.') names.insert(e.path().filename().string());
    return names;
}

// The commands that read IN and write OUT.
std::vector<std::vector<std::string>> MapCommands(const std::string& in, const std::string& out) {
    return {{"resave", in, out},
            {"flip", "--axis", "x", in, out},
            {"rotate", "--axis", "z", "--degrees", "90", in, out},
            {"ctf", "--team-items", in, out}};
}

}  // namespace

// Where OUT cannot be written is found before IN is read: IN is missing here, and the command names OUT.
TEST(CliUserFiles, MapCommandsCheckTheirOutputBeforeLoading) {
    TempDir dir;
    const std::string missingIn = (dir.path() / "gone.map").string();
    fs::create_directory(dir.path() / "folder");
    struct Target {
        const char* kind;
        std::string out;
        std::string error;
    };
    const Target targets[] = {
        {"a missing folder", (dir.path() / "none" / "out.map").string(), "error 2 (System): No such file or directory"},
        {"a folder", (dir.path() / "folder").string(), "error 21 (System): Is a directory"},
        {"a file where a folder should be", (dir.path() / "gone.map" / "out.map").string(),
         "error 2 (System): No such file or directory"},
    };
    for (const Target& t : targets) {
        for (const auto& command : MapCommands(missingIn, t.out)) {
            SCOPED_TRACE(std::string(t.kind) + ": " + command[0]);
            auto r = RunCli(command);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "duvra-cli: cannot save " + t.out + "\n" + t.error + ": " + t.out + "\n");
            EXPECT_TRUE(HiddenNames(dir.path()).empty());
        }
    }

    // A read-only folder, for a user that file modes bind.
    const fs::path readOnly = dir.path() / "read-only";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string out = (readOnly / "out.map").string();
    for (const auto& command : MapCommands(missingIn, out)) {
        SCOPED_TRACE("a read-only folder: " + command[0]);
        const auto outcome = testsupport::RunWithoutOverrideRights([&] {
            const auto r = RunCli(command);
            return std::to_string(r.status) + " " + r.err;
        });
        if (!outcome) GTEST_SKIP() << "cannot run as a user without override rights";
        // The folder refuses the new file: it is what is named.
        EXPECT_EQ(*outcome, "1 duvra-cli: cannot save " + out + "\nerror 13 (System): Permission denied: " +
                                readOnly.string() + "\n");
    }
}

// Targets that can be written: a symbolic link is written through and stays a link, a device is written in
// place and stays a device.
TEST(CliUserFiles, MapCommandsWriteThroughLinksAndIntoDevices) {
    TempDir dir;
    const std::string in = dir.Write("in.map", kMap);
    const std::string real = dir.Write("real.map", "the previous map\n");
    const fs::path link = dir.path() / "link.map";
    fs::create_symlink(real, link);
    for (const auto& command : MapCommands(in, link.string())) {
        SCOPED_TRACE(command[0]);
        fs::remove(real);
        dir.Write("real.map", "the previous map\n");
        auto r = RunCli(command);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_NE(ReadFile(real).find("\"worldspawn\""), std::string::npos);
        EXPECT_TRUE(HiddenNames(dir.path()).empty());
    }
    const auto null = testsupport::MakeDevice(dir.path(), "null", 1, 3);
    if (!null) GTEST_SKIP() << "no device can be made here";
    for (const auto& command : MapCommands(in, null->string())) {
        SCOPED_TRACE(command[0] + " to a device");
        auto r = RunCli(command);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(IsCharacterDevice(null->c_str()));
    }
}

// OUT is replaced only when everything the command writes succeeded: a notices file on a full disk leaves OUT
// as it was.
TEST(CliUserFiles, ANoticesFileThatCannotBeWrittenLeavesTheOutputAsItWas) {
    TempDir dir;
    const auto full = testsupport::MakeDevice(dir.path(), "full-device", 1, 7);
    if (!full) GTEST_SKIP() << "no device can be made here";
    const std::string in = dir.Write("in.map", "{\n\"classname\" \"worldspawn\"\n\"angle\" \"90\"\n}\n"
                                               "{\n\"classname\" \"team_CTF_redflag\"\n\"angle\" \"45\"\n}\n");
    const std::string out = dir.Write("out.map", "the previous map\n");
    fs::create_directory(dir.path() / "full");
    const fs::path notices = dir.path() / "full" / "notices.txt";
    fs::create_symlink(*full, notices);
    for (std::vector<std::string> command : {std::vector<std::string>{"flip", "--axis", "x"},
                                             {"rotate", "--axis", "z", "--degrees", "90"},
                                             {"ctf", "--team-items"}}) {
        SCOPED_TRACE(command[0]);
        command.insert(command.end(), {"--notices", notices.string(), in, out});
        auto r = RunCli(command);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(LastLine(r.err), "error 28 (System): No space left on device: " + notices.string());
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(out), "the previous map\n");
        EXPECT_TRUE(HiddenNames(dir.path()).empty());
    }
}

// A project is never written where a map or anything else that is not a project stands, nor a map where the
// project stands; a link to a project is written through.
TEST(CliUserFiles, ProjectCommandsWriteOnlyProjects) {
    TempDir dir;
    const std::string map = dir.Write("mymap.map", kMap);
    // A map whose first line is its first brace, as most editors write it.
    const std::string bareText = "{\n\"classname\" \"worldspawn\"\n}\n";
    const std::string bare = dir.Write("bare.map", bareText);
    const std::string projectText = "[Global]\r\nTargetMapfile=/t.map\r\n";
    const std::string project = dir.Write("p.dvr", projectText);
    const std::string other = dir.Write("other.dvr", projectText);
    const fs::path link = dir.path() / "link.dvr";
    fs::create_symlink(project, link);
    fs::create_directory(dir.path() / "folder");
    const std::string folder = (dir.path() / "folder").string();
    const std::string missing = (dir.path() / "none" / "p.dvr").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string last;  // the last line on stderr
    };
    const Case cases[] = {
        {"add with project and map swapped", {"project", "add", map, project}, 1,
         "duvra-cli: " + map + " is not a project file"},
        {"add a project as its own map", {"project", "add", project, (dir.path() / "." / "p.dvr").string()}, 2,
         "duvra-cli: MAP must name a file other than PROJECT.dvr"},
        {"add a project as a map", {"project", "add", project, other}, 1,
         "duvra-cli: " + other + " is a project file, not a map"},
        {"new over a map", {"project", "new", map, "--target", "x.map"}, 1,
         "duvra-cli: " + map + " exists and is not a project file; it is kept"},
        {"new over a map, answered", {"project", "new", map, "--target", "x.map", "--yes"}, 1,
         "duvra-cli: " + map + " exists and is not a project file; it is kept"},
        {"new over a map that starts with a brace, answered", {"project", "new", bare, "--target", "x.map", "--yes"},
         1, "duvra-cli: " + bare + " exists and is not a project file; it is kept"},
        {"new with the project as its target", {"project", "new", project, "--target", project, "--yes"}, 2,
         "duvra-cli: --target must name a file other than PROJECT.dvr"},
        {"new through a link to itself", {"project", "new", link.string(), "--target", project, "--yes"}, 2,
         "duvra-cli: --target must name a file other than PROJECT.dvr"},
        {"new in a missing folder", {"project", "new", missing, "--target", "x.map"}, 1,
         "error 2 (System): No such file or directory: " + missing},
        {"new over a folder", {"project", "new", folder, "--target", "x.map", "--yes"}, 1,
         "error 21 (System): Is a directory: " + folder},
        {"add to a folder", {"project", "add", folder, map}, 1, "error 21 (System): Is a directory: " + folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(LastLine(r.err), c.last);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(map), kMap);
        EXPECT_EQ(ReadFile(bare), bareText);
        EXPECT_EQ(ReadFile(project), projectText);
        EXPECT_EQ(ReadFile(other), projectText);
        EXPECT_FALSE(fs::exists(missing));
        EXPECT_TRUE(fs::is_directory(folder));
    }

    // Through a link the project is changed where it is, and the link stays.
    auto added = RunCli({"project", "add", link.string(), map});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(ReadFile(project).find("[File1]\r\nFilename=" + map + "\r\n"), std::string::npos) << ReadFile(project);
    auto replaced = RunCli({"project", "new", link.string(), "--target", "/u.map", "--yes"});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(project), "[Global]\r\nTargetMapfile=/u.map\r\n");

    if (const auto null = testsupport::MakeDevice(dir.path(), "null", 1, 3)) {
        auto device = RunCli({"project", "new", null->string(), "--target", "x.map", "--yes"});
        EXPECT_EQ(device.status, 1);
        EXPECT_EQ(LastLine(device.err), "duvra-cli: " + null->string() + " exists and is not a project file; it is kept");
        EXPECT_TRUE(IsCharacterDevice(null->c_str()));
    }
    EXPECT_TRUE(HiddenNames(dir.path()).empty());
}

// A project whose target is the project file itself is refused before anything is loaded.
TEST(CliUserFiles, ConvertRefusesATargetThatIsTheProject) {
    TempDir dir;
    dir.Write("half.map", kMap);
    const std::string text = "[Global]\r\nTargetMapfile=p.dvr\r\n[File1]\r\nFilename=half.map\r\n";
    const std::string project = dir.Write("p.dvr", text);
    auto r = RunCli({"convert", "--yes", project});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(LastLine(r.err), "duvra-cli: the target " + project +
                                   " is the project itself; converting would replace it");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(project), text);
}

// A new project named plainly in the current folder is not its own target however the target spells it, though
// neither file is there yet to compare.
TEST(CliUserFiles, NewProjectIsNotItsOwnTargetByAnyName) {
    TempDir dir;
    fs::create_directory(dir.path() / "sub");
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    for (const std::string& target : {std::string("new.dvr"), std::string("./new.dvr"), std::string("sub/../new.dvr"),
                                     (dir.path() / "new.dvr").string()}) {
        SCOPED_TRACE(target);
        auto r = RunCli({"project", "new", "new.dvr", "--target", target, "--yes"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(LastLine(r.err), "duvra-cli: --target must name a file other than PROJECT.dvr");
        EXPECT_FALSE(fs::exists(dir.path() / "new.dvr"));
        fs::remove(dir.path() / "new.dvr");
    }
    fs::current_path(before);
}

// What is not a project is said so, not shown or converted as a project without maps, nor has a map added to
// it. A project that begins with comments and blank lines is still one.
TEST(CliUserFiles, WhatIsNotAProjectIsSaidSo) {
    TempDir dir;
    const std::string map = dir.Write("half.map", kMap);
    std::string random;
    std::uint32_t seed = 2166136261u;
    for (int i = 0; i < 65536; ++i) {
        seed = seed * 1664525u + 1013904223u;
        random += static_cast<char>(seed >> 24);
    }
    const std::string path = (dir.path() / "input.dvr").string();
    const std::string notAProject = "duvra-cli: " + path + " is not a project file";
    struct Input {
        const char* kind;
        std::string bytes;
        std::string said;
    };
    const Input inputs[] = {
        {"empty", "", notAProject},
        {"random bytes", random, notAProject},
        {"a map", kMap, notAProject},
        // A brace on the first line is the mark of the older project format, and of a map.
        {"a map without comments", "{\n\"classname\" \"worldspawn\"\n}\n",
         "duvra-cli: " + path + " is a map or a project of an older format and cannot be opened"},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29), notAProject},
        {"blank lines and comments only", "\r\n; a project once\r\n\r\n", notAProject},
        {"a key before any section", "TargetMapfile=out.map\r\n[Global]\r\n", notAProject},
    };
    for (const Input& input : inputs) {
        dir.Write("input.dvr", input.bytes);
        for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
                 {"project", "show", path}, {"convert", "--yes", path}, {"project", "add", path, map}}) {
            SCOPED_TRACE(std::string(input.kind) + ": " + command[0] + " " + command[1]);
            auto r = RunCli(command);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(LastLine(r.err), input.said);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(ReadFile(path), input.bytes);
        }
    }

    const std::string commented =
        dir.Write("commented.dvr", "\xEF\xBB\xBF; made by hand\r\n\r\n[Global]\r\nTargetMapfile=/t.map\r\n");
    auto shown = RunCli({"project", "show", commented});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "target: /t.map\nno map files\n");
}

namespace {

// A moment of a long command, found by what can be seen of it from outside.
enum class Moment { Loading, Saving, SavingHalf };

const char* NameOf(Moment m) {
    return m == Moment::Loading ? "loading" : m == Moment::Saving ? "saving" : "half saved";
}

// Whether the process has the file open.
bool HasOpen(pid_t pid, const fs::path& file) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        if (fs::read_symlink(fd.path(), linkError) == file) return true;
    }
    return false;
}

// The size of the largest hidden file of the folder, -1 when there is none.
std::intmax_t LargestHidden(const fs::path& folder) {
    std::intmax_t largest = -1;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (e.path().filename().string().front() != '.') continue;
        std::error_code sizeError;
        const auto size = fs::file_size(e.path(), sizeError);
        if (!sizeError) largest = std::max(largest, static_cast<std::intmax_t>(size));
    }
    return largest;
}

}  // namespace

// Ctrl-C, a hang-up, a polite kill, and two of them, at moments of loading and saving a large map: the command
// stops with the status of the first signal (or, after a second, ends by it), the target stays as it was unless
// the command completed, and no temporary file is left.
TEST(CliUserFiles, NoSignalAtAnyMomentLeavesATemporaryFile) {
    TempDir dir;
    const std::string map = RepeatedBrushMap(100000);
    const fs::path in = fs::canonical(dir.Write("big.map", map));
    const std::string project = dir.Write("p.dvr", "[Global]\r\nTargetMapfile=out.map\r\n[File1]\r\nFilename=big.map\r\n");
    const std::string out = (dir.path() / "out.map").string();
    // The size of the saved map, to tell when a save is half done.
    ASSERT_EQ(RunCli({"resave", in.string(), out}).status, 0);
    const auto savedSize = static_cast<std::intmax_t>(fs::file_size(out));

    struct Case {
        const char* command;
        Moment moment;
        std::vector<int> signals;
    };
    const Case cases[] = {
        {"resave", Moment::Loading, {SIGINT}},
        {"resave", Moment::Loading, {SIGINT, SIGTERM}},
        {"resave", Moment::Saving, {SIGINT}},
        {"resave", Moment::Saving, {SIGHUP}},
        {"resave", Moment::Saving, {SIGINT, SIGINT}},
        {"resave", Moment::Saving, {SIGINT, SIGTERM}},
        {"resave", Moment::SavingHalf, {SIGTERM}},
        {"resave", Moment::SavingHalf, {SIGTERM, SIGHUP}},
        {"convert", Moment::Loading, {SIGINT, SIGTERM}},
        {"convert", Moment::Saving, {SIGINT}},
        {"convert", Moment::Saving, {SIGINT, SIGINT}},
        {"convert", Moment::SavingHalf, {SIGINT, SIGTERM}},
    };
    for (const Case& c : cases) {
        std::string trace = std::string(c.command) + " while " + NameOf(c.moment) + ", signals";
        for (int s : c.signals) trace += " " + std::to_string(s);
        SCOPED_TRACE(trace);
        dir.Write("out.map", "the previous map\n");
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (std::string(c.command) == "resave")
                ::execl(DUVRA_CLI_PATH, DUVRA_CLI_PATH, "resave", in.c_str(), out.c_str(), static_cast<char*>(nullptr));
            else
                ::execl(DUVRA_CLI_PATH, DUVRA_CLI_PATH, "convert", "--yes", project.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(child, 0);
        const auto reached = [&] {
            switch (c.moment) {
                case Moment::Loading: return HasOpen(child, in);
                case Moment::Saving: return LargestHidden(dir.path()) >= 0;
                case Moment::SavingHalf: return LargestHidden(dir.path()) >= savedSize / 2;
            }
            return true;
        };
        int status = 0;
        bool ended = false;
        while (!reached()) {
            if (::waitpid(child, &status, WNOHANG) == child) {
                ended = true;
                break;
            }
            ::usleep(200);
        }
        if (!ended) {
            for (int s : c.signals) ::kill(child, s);
            ::waitpid(child, &status, 0);
        }

        EXPECT_TRUE(HiddenNames(dir.path()).empty()) << testing::PrintToString(HiddenNames(dir.path()));
        const bool completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (completed) {
            // The signals came after the save: the map is whole.
            EXPECT_EQ(fs::file_size(out), static_cast<std::uintmax_t>(savedSize));
        } else {
            EXPECT_EQ(ReadFile(out), "the previous map\n");
            // Signals sent together are the one request to stop, whichever the system hands over first.
            bool stopped = false;
            for (const int s : c.signals) stopped = stopped || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + s);
            EXPECT_TRUE(stopped) << "status " << status;
        }
        fs::remove(dir.path() / "out-conversionlog.html");
    }
}

namespace {

// Runs duvra-cli with args in a child whose stderr goes to errFile; its pid.
pid_t StartCli(const std::vector<std::string>& args, const std::string& errFile) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null, 1);
        ::dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(DUVRA_CLI_PATH)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(DUVRA_CLI_PATH, argv.data());
        ::_exit(127);
    }
    return child;
}

}  // namespace

// A second signal a millisecond after the first is the same request to stop: the conversion still ends with its
// message and a closed log ("Aborted..." and the page's end), with the first signal's status.
TEST(CliUserFiles, ASecondSignalRightAfterTheFirstStillClosesTheLog) {
    TempDir dir;
    const fs::path in = fs::canonical(dir.Write("big.map", RepeatedBrushMap(100000)));
    const std::string project = dir.Write("p.dvr", "[Global]\r\nTargetMapfile=out.map\r\n[File1]\r\nFilename=big.map\r\n");
    const std::string log = (dir.path() / "log.html").string();
    const std::string errFile = (fs::path(dir.path()).parent_path() / (dir.path().filename().string() + ".err")).string();
    const pid_t child = StartCli({"convert", "--yes", "--log", log, project}, errFile);
    ASSERT_GT(child, 0);
    int status = 0;
    bool ended = false;
    while (!HasOpen(child, in)) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        ::usleep(200);
    }
    ASSERT_FALSE(ended) << "the load ended before it was seen";
    ::kill(child, SIGINT);
    ::usleep(1000);
    ::kill(child, SIGTERM);
    ::waitpid(child, &status, 0);
    const std::string err = ReadFile(errFile);
    fs::remove(errFile);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << status;
    // The status of the signal taken as the request: the first, unless both were pending when the process next
    // ran (the system then hands the later one over first).
    const bool first = WEXITSTATUS(status) == 130;
    EXPECT_TRUE(first || WEXITSTATUS(status) == 143) << WEXITSTATUS(status);
    EXPECT_EQ(LastLine(err), std::string("duvra-cli: interrupted by ") + (first ? "Ctrl-C" : "SIGTERM") + "; " +
                                 (dir.path() / "out.map").string() + " was left as it was");
    const std::string page = ReadFile(log);
    EXPECT_NE(page.find("<b>Aborted...: "), std::string::npos) << page;
    EXPECT_TRUE(page.ends_with("</body>\r\n</html>\r\n")) << page;
    EXPECT_FALSE(fs::exists(dir.path() / "out.map"));
    EXPECT_TRUE(HiddenNames(dir.path()).empty());
}

// A signal that comes once OUT has taken its place is too late to stop anything: the command reports what it did,
// a success, and OUT is whole.
TEST(CliUserFiles, ASignalAfterTheTargetWasReplacedIsReportedAsTheSuccessItIs) {
    TempDir dir;
    const fs::path in = fs::canonical(dir.Write("big.map", RepeatedBrushMap(60000)));
    const std::string project = dir.Write("p.dvr", "[Global]\r\nTargetMapfile=out.map\r\n[File1]\r\nFilename=big.map\r\n");
    const std::string out = (dir.path() / "out.map").string();
    ASSERT_EQ(RunCli({"resave", in.string(), out}).status, 0);
    const auto savedSize = fs::file_size(out);
    const std::string errFile = (fs::path(dir.path()).parent_path() / (dir.path().filename().string() + ".err")).string();
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"resave", in.string(), out}, std::vector<std::string>{"flip", "--axis", "z", in.string(), out},
          std::vector<std::string>{"convert", "--yes", project}}) {
        SCOPED_TRACE(command.front());
        dir.Write("out.map", "the previous map\n");
        const pid_t child = StartCli(command, errFile);
        ASSERT_GT(child, 0);
        int status = 0;
        bool ended = false;
        // Until OUT holds the new map: the rename is done.
        for (;;) {
            std::error_code ec;
            if (const auto size = fs::file_size(out, ec); !ec && size != 17) break;  // no longer the previous map
            if (::waitpid(child, &status, WNOHANG) == child) {
                ended = true;
                break;
            }
            ::usleep(100);
        }
        if (!ended) {
            ::kill(child, SIGTERM);
            ::waitpid(child, &status, 0);
        }
        const std::string err = ReadFile(errFile);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << err;
        EXPECT_EQ(err.find("interrupted"), std::string::npos) << err;
        if (command.front() == "resave") {
            EXPECT_EQ(fs::file_size(out), savedSize);
        }
        auto map = velkor::CreateMapFile();
        map->LoadFile(out);  // whole
        EXPECT_EQ(map->TotalBrushCount(), 60000);
        EXPECT_TRUE(HiddenNames(dir.path()).empty());
    }
    fs::remove(errFile);
}

// A new file that a killed process left beside OUT (a hard kill leaves it, however large) is removed by the next
// write to OUT; one of a process still running is not.
TEST(CliUserFiles, ALaterWriteRemovesNewFilesOfProcessesThatNoLongerRun) {
    TempDir dir;
    const std::string in = dir.Write("in.map", "{\n\"classname\" \"worldspawn\"\n}\n");
    const std::string out = (dir.path() / "out.map").string();
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string left = testsupport::Numbered(".out.map.tmp", gone, "-123456");
    const std::string running = testsupport::Numbered(".out.map.tmp", ::getpid(), "-42");
    const std::string other = testsupport::Numbered(".other.map.tmp", gone, "-7");
    for (const std::string& name : {left, running, other}) dir.Write(name, std::string(4096, 'x'));
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"resave", in, out}, std::vector<std::string>{"flip", "--axis", "x", in, out}}) {
        SCOPED_TRACE(command.front());
        auto r = RunCli(command);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(HiddenNames(dir.path()), (std::set<std::string>{running, other}));
        dir.Write(left, "again");
    }
}

// OUT names up to the file system's limit are written: the new file's name is kept within it.
TEST(CliUserFiles, NamesUpToTheLimitAreWritten) {
    TempDir dir;
    const std::string in = dir.Write("in.map", "{\n\"classname\" \"worldspawn\"\n}\n");
    for (const std::size_t length : {std::size_t{200}, std::size_t{239}, std::size_t{250}, std::size_t{255}}) {
        SCOPED_TRACE(length);
        // A name of length bytes ending in ".map", with some two-byte characters where it is shortened.
        std::string name;
        while (name.size() + 4 < length) name += name.size() + 6 <= length && name.size() % 3 == 0 ? "\xC3\xA9" : "a";
        while (name.size() + 4 < length) name += "a";
        name += ".map";
        ASSERT_EQ(name.size(), length);
        const std::string out = (dir.path() / name).string();
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"resave", in, out}, std::vector<std::string>{"rotate", "--axis", "z", "--degrees",
                                                                                     "90", "--notices", out + ".txt", in, out}}) {
            if (command.front() == "rotate" && length + 4 > 255) continue;  // the notices' own name is too long
            SCOPED_TRACE(command.front());
            fs::remove(out);
            auto r = RunCli(command);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(fs::is_regular_file(out));
            EXPECT_TRUE(HiddenNames(dir.path()).empty());
        }
    }
}
