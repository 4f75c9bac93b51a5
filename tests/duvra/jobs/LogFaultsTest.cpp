// The conversion log given targets that are no plain file, stopped jobs, and what the log must tell: the log
// is written through a link and never in place of a folder, pipe or device; a log that cannot be written is
// said and the map is written all the same; every ending closes the page; warnings and the merge report are in
// it; its style sheet is beside it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

#include "JobFixture.h"
#include "duvra/jobs/ConversionJob.h"
#include "support/RecordingObserver.h"
#include "support/SteppingClock.h"
#include "support/TestSupport.h"

using namespace duvra;
using namespace jobstest;
using testsupport::ReadFile;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string kMap = Entity("\"classname\" \"worldspawn\"\n", Brush(0)) +
                         Entity("\"classname\" \"team_CTF_redflag\"\n\"origin\" \"64 0 0\"\n") +
                         Entity("\"classname\" \"trigger_multiple\"\n\"target\" \"a<b\"\n") +
                         Entity("\"classname\" \"target_relay\"\n\"targetname\" \"a<b\"\n");

const std::string kFooter = "</body>\r\n</html>\r\n";

// A job in a scratch folder whose log goes where the test says.
struct LogJob {
    TempDir dir;
    RecordingObserver ui;
    DuvraFile project;
    std::string target = (dir.path() / "out.map").string();
    std::unique_ptr<ConversionJob> job;

    explicit LogJob(const std::string& logName = "log.html") {
        project.TargetMapFile(target);
        project.Files()->Add(dir.Write("half.map", kMap));
        UseLog((dir.path() / logName).string());
    }
    void UseLog(const std::string& path) { job = std::make_unique<ConversionJob>(ui, path, dir.path().string()); }
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
};

bool IsKind(const fs::path& path, fs::file_type kind) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == kind;
}

}  // namespace

// Each kind of log target: what the job writes where, what it says, and what is left at the name given.
TEST(LogFaults, TargetsByKind) {
    struct Target {
        const char* name;
        // Makes the target in the folder and returns the name given to the job; nothing skips the row.
        std::function<std::optional<std::string>(LogJob&)> make;
        const char* reason;    // of the warning; empty: the log is written
        const char* pageName;  // where the page is then, in the folder
        fs::file_type left;    // what the name given is afterwards
    };
    const Target targets[] = {
        {"a regular file", [](LogJob& j) { return j.dir.Write("log.html", "the old log"); }, "", "log.html",
         fs::file_type::regular},
        {"a link to a file",
         [](LogJob& j) {
             j.dir.Write("real.html", "the old log");
             fs::create_symlink("real.html", j.Path("log.html"));
             return j.Path("log.html");
         },
         "", "real.html", fs::file_type::symlink},
        {"a dangling link in an existing folder",
         [](LogJob& j) {
             fs::create_symlink("made.html", j.Path("log.html"));
             return j.Path("log.html");
         },
         "", "made.html", fs::file_type::symlink},
        {"a pipe",
         [](LogJob& j) {
             ::mkfifo(j.Path("log.html").c_str(), 0666);
             return j.Path("log.html");
         },
         "Not a regular file", "", fs::file_type::fifo},
        {"a character device",
         [](LogJob& j) -> std::optional<std::string> {
             if (!testsupport::MakeDevice(j.dir.path(), "log.html", 1, 3)) return std::nullopt;
             return j.Path("log.html");
         },
         "Not a regular file", "", fs::file_type::character},
        {"a link to a pipe",
         [](LogJob& j) {
             ::mkfifo(j.Path("pipe").c_str(), 0666);
             fs::create_symlink("pipe", j.Path("log.html"));
             return j.Path("log.html");
         },
         "Not a regular file", "", fs::file_type::symlink},
        {"a folder",
         [](LogJob& j) {
             fs::create_directory(j.Path("log.html"));
             return j.Path("log.html");
         },
         "Is a directory", "", fs::file_type::directory},
        {"a name in a missing folder", [](LogJob& j) { return j.Path("missing/log.html"); },
         "No such file or directory", "", fs::file_type::not_found},
        {"a dangling link into a missing folder",
         [](LogJob& j) {
             fs::create_symlink("missing/log.html", j.Path("log.html"));
             return j.Path("log.html");
         },
         "No such file or directory", "", fs::file_type::symlink},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        LogJob j;
        const auto log = t.make(j);
        if (!log) {
            std::cout << "[  SKIPPED ] " << t.name << ": cannot be made here\n";
            continue;
        }
        j.UseLog(*log);
        ASSERT_EQ(j.job->Run(ConversionRequest::Of(j.project)), JobResult::Completed) << j.ui.StatusText();
        EXPECT_TRUE(fs::is_regular_file(j.target));  // the map is written whatever the log does
        EXPECT_TRUE(IsKind(*log, t.left));
        if (std::string(t.reason).empty()) {
            EXPECT_EQ(j.ui.warnings, std::vector<std::string>{});
            EXPECT_TRUE(j.job->Log().Written());
            const std::string page = ReadFile(j.Path(t.pageName));
            EXPECT_TRUE(page.starts_with("<!doctype html")) << page;
            EXPECT_TRUE(page.ends_with(kFooter));
            EXPECT_EQ(page.find("the old log"), std::string::npos);
            EXPECT_TRUE(fs::is_regular_file(j.Path("styles.css")));
        } else {
            EXPECT_EQ(j.ui.warnings, std::vector<std::string>{"cannot write the log " + *log + ": " + t.reason +
                                                              "; the conversion goes on without it"});
            EXPECT_FALSE(j.job->Log().Written());
            EXPECT_FALSE(fs::exists(j.Path("styles.css")));
            if (t.left == fs::file_type::directory) {
                EXPECT_TRUE(fs::is_empty(*log));
            }
            if (t.left == fs::file_type::not_found) {
                EXPECT_FALSE(fs::exists(j.Path("missing")));
            }
        }
    }
}

// A log in a folder the user may not write, run as an ordinary user (root ignores file modes): said, and the
// map is written.
TEST(LogFaults, ALogInAReadOnlyFolder) {
    LogJob j;
    fs::create_directory(j.Path("locked"));
    ::chmod(j.Path("locked").c_str(), 0555);
    fs::permissions(j.dir.path(), fs::perms::all);
    j.UseLog(j.Path("locked/log.html"));
    auto outcome = testsupport::RunWithoutOverrideRights([&] {
        const JobResult result = j.job->Run(ConversionRequest::Of(j.project));
        std::string said = result == JobResult::Completed ? "completed" : "not completed";
        for (const auto& warning : j.ui.warnings) said += "\n" + warning;
        if (j.job->Log().Written()) said += "\nwritten";
        return said;
    });
    if (!outcome) GTEST_SKIP() << "cannot run as an ordinary user here (no right to change the user id)";
    EXPECT_EQ(*outcome, "completed\ncannot write the log " + j.Path("locked/log.html") +
                            ": Permission denied; the conversion goes on without it");
    EXPECT_TRUE(fs::is_regular_file(j.target));
    EXPECT_TRUE(fs::is_empty(j.Path("locked")));
}

// Every way a job stops closes the page: the status the window shows, then the footer.
TEST(LogFaults, EveryEndingClosesThePage) {
    struct Ending {
        const char* name;
        std::function<void(LogJob&)> arrange;
        const char* status;  // how the status text begins
    };
    const Ending endings[] = {
        {"a map that cannot be loaded",
         [](LogJob& j) { j.project.Files()->Add(j.Path("gone.map")); }, "Aborted...: "},
        {"Abort pressed while a map loads",
         [](LogJob& j) {
             j.ui.onStatus = [&j](const std::string& status) {
                 if (status.starts_with("Loading ")) j.job->Abort();
             };
         },
         "Aborted...: Aborted action..."},
        {"a save that fails", [](LogJob& j) { j.project.TargetMapFile(j.Path("missing/out.map")); }, "Aborted...: "},
        {"a conversion that completes", [](LogJob&) {}, "Done... (time elapsed: "},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        LogJob j;
        testsupport::SteppingClock clock;  // a progress event at every check point
        std::string big;
        for (int i = 0; i < 300; ++i) big += Entity("\"classname\" \"func_group\"\n", Brush(i));
        j.dir.Write("half.map", kMap + big);
        e.arrange(j);
        j.job->Run(ConversionRequest::Of(j.project));
        const std::string status = j.ui.StatusText();
        EXPECT_TRUE(status.starts_with(e.status)) << status;
        const std::string page = ReadFile(j.Path("log.html"));
        EXPECT_TRUE(page.starts_with("<!doctype html"));
        const std::string closing = "<b>" + ConversionLog::HtmlEscape(status) + "</b><br>\r\n";
        const auto at = page.rfind(closing);
        ASSERT_NE(at, std::string::npos) << page.substr(page.size() - std::min<std::size_t>(page.size(), 300));
        if (status.starts_with("Aborted")) {
            EXPECT_EQ(page.substr(at), closing + kFooter);
        } else {
            EXPECT_EQ(page.find("<b>Merge report</b>"), at + closing.size() + std::string("<br><hr size=1><br>\r\n").size());
            EXPECT_TRUE(page.ends_with(kFooter));
        }
        EXPECT_TRUE(j.job->Log().Written());
    }
}

// The merge report is the log's last section, escaped as every line is, its warnings last.
TEST(LogFaults, TheMergeReportIsTheLastSection) {
    LogJob j;
    j.project.Files()->Add(j.Path("half.map"));
    ASSERT_EQ(j.job->Run(ConversionRequest::Of(j.project)), JobResult::Completed);
    const std::string page = ReadFile(j.Path("log.html"));
    const auto report = page.find("<br><hr size=1><br>\r\n<b>Merge report</b><br>\r\n");
    ASSERT_NE(report, std::string::npos) << page;
    EXPECT_LT(page.find("<b>Done... (time elapsed: "), report);
    const std::string section = page.substr(report);
    EXPECT_NE(section.find("Red team: 2 flags, 0 team spawn points, 0 team player starts<br>\r\n"),
              std::string::npos) << section;
    EXPECT_NE(section.find("&nbsp; &nbsp; &nbsp; entry 2: &quot;a&lt;b&quot; -&gt; &quot;t1&quot; (2 keys)<br>\r\n"),
              std::string::npos) << section;
    EXPECT_TRUE(std::regex_search(section, std::regex("\r\nWarnings: the red and the blue team differ; 2 red flags "
                                                      "and 0 blue flags[^\r\n<]*<br>\r\n</body>\r\n</html>\r\n$")))
        << section;
}

// The page's style sheet is written beside it when missing; one there, even a link, stays.
TEST(LogFaults, TheStyleSheetBesideTheLog) {
    {
        LogJob j;
        ASSERT_EQ(j.job->Run(ConversionRequest::Of(j.project)), JobResult::Completed);
        const std::string sheet = ReadFile(j.Path("styles.css"));
        EXPECT_NE(sheet.find("body {"), std::string::npos) << sheet;
    }
    {
        LogJob j;
        j.dir.Write("styles.css", "body { color: red; }\n");
        ASSERT_EQ(j.job->Run(ConversionRequest::Of(j.project)), JobResult::Completed);
        EXPECT_EQ(ReadFile(j.Path("styles.css")), "body { color: red; }\n");
    }
    {
        LogJob j;
        fs::create_symlink("shared/styles.css", j.Path("styles.css"));
        ASSERT_EQ(j.job->Run(ConversionRequest::Of(j.project)), JobResult::Completed);
        EXPECT_TRUE(IsKind(j.Path("styles.css"), fs::file_type::symlink));
        EXPECT_FALSE(fs::exists(j.Path("shared")));
    }
}

// Swap switches with no list to swap by: said to the front end and in the log; the job converts as before.
TEST(LogFaults, SwapsWithoutAListAreWarned) {
    struct Case {
        const char* name;
        bool swapTextures, swapModels;
        std::function<void(LogJob&)> lists;
        std::vector<std::string> warnings;  // "%" stands for the folder
    };
    const Case cases[] = {
        {"textures asked, no texture list", true, false, [](LogJob&) {},
         {"the texture list %/textures.txt cannot be read (No such file or directory); no textures are swapped"}},
        {"models asked, no model list", false, true, [](LogJob& j) { j.dir.Write("textures.txt", "a\tb\n"); },
         {"the model list %/models.txt cannot be read (No such file or directory); no models are swapped"}},
        {"both asked, neither there", true, true, [](LogJob&) {},
         {"the texture list %/textures.txt cannot be read (No such file or directory); no textures are swapped",
          "the model list %/models.txt cannot be read (No such file or directory); no models are swapped"}},
        {"a texture list of comments only", true, false,
         [](LogJob& j) { j.dir.Write("textures.txt", "// Duvra :::\r\n//\r\nno tab here\r\n"); },
         {"the texture list %/textures.txt holds no pairs; no textures are swapped"}},
        {"a texture list that is a folder", true, false,
         [](LogJob& j) { fs::create_directory(j.Path("textures.txt")); },
         {"the texture list %/textures.txt cannot be read (Is a directory); no textures are swapped"}},
        {"lists with pairs", true, true,
         [](LogJob& j) {
             j.dir.Write("textures.txt", "a\tb\n");
             j.dir.Write("models.txt", "c\td\n");
         },
         {}},
        {"no swap asked, no lists", false, false, [](LogJob&) {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogJob j;
        auto& entry = *j.project.Files()->Item(1);
        entry.SwapTextures(c.swapTextures);
        entry.SwapModels(c.swapModels);
        c.lists(j);
        ASSERT_EQ(j.job->Run(ConversionRequest::Of(j.project)), JobResult::Completed) << j.ui.StatusText();
        std::vector<std::string> expected;
        std::string lines;
        for (std::string w : c.warnings) {
            w.replace(w.find('%'), 1, j.dir.path().string());
            expected.push_back(w);
            lines += "<b>Warning: " + ConversionLog::HtmlEscape(w) + "</b><br>\r\n";
        }
        EXPECT_EQ(j.ui.warnings, expected);
        // Right after the start time, before the first map.
        const std::string page = ReadFile(j.Path("log.html"));
        const auto date = page.find("Date/time: ");
        ASSERT_NE(date, std::string::npos);
        const auto after = page.find("<br>\r\n", date) + 6;
        EXPECT_EQ(page.substr(after, lines.size() + 12), lines + "<hr size=1><") << page;
    }
}

// A log that cannot be written whole (here a file size limit, as a full disk does) leaves the earlier log as it
// was: the page is written beside its target and takes its place only when closed. Run in a child, which alone
// gets the limit.
TEST(LogFaults, AnEarlierLogSurvivesALogThatCannotBeWrittenWhole) {
    TempDir dir;
    const std::string path = dir.Write("log.html", "the earlier log\r\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string reason;
        {
            ConversionLog log(path);
            log.WriteFailed = [&reason](const std::string& why) { reason = why; };
            log.Start("now");
            // Past the first flush of the page's buffer.
            for (int i = 0; i < 20000; ++i) log.WriteLog(std::string(100, 'x'));
            log.WriteFooter();
            if (log.Written()) ::_exit(2);
        }
        ::_exit(reason == "File too large" ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(path), "the earlier log\r\n");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"log.html", "styles.css"}));  // no new file left
}

// The log a job writes takes the place of the earlier one only when it is closed: while the job runs the name
// holds the earlier log, and a link to the log is written through.
TEST(LogFaults, TheLogTakesItsPlaceWhenClosed) {
    LogJob j("real.html");
    j.dir.Write("real.html", "the earlier log\r\n");
    fs::create_symlink(j.Path("real.html"), j.Path("link.html"));
    j.UseLog(j.Path("link.html"));
    std::string whileRunning;
    j.ui.onStatus = [&](const std::string& text) {
        if (text.rfind("Merging", 0) == 0) whileRunning = ReadFile(j.Path("real.html"));
    };
    EXPECT_EQ(j.job->Run(ConversionRequest::Of(j.project)), JobResult::Completed);
    EXPECT_EQ(whileRunning, "the earlier log\r\n");
    EXPECT_TRUE(IsKind(j.Path("link.html"), fs::file_type::symlink));
    EXPECT_TRUE(ReadFile(j.Path("real.html")).ends_with(kFooter));
}

// A target that was not there when the job was asked for is not replaced by the save when a file appeared there
// meanwhile (another program, another conversion): the job fails with "File exists" and that file stays. Asked
// for with the target there (the user said Yes), the job replaces it.
TEST(LogFaults, ATargetThatAppearedMeanwhileIsKept) {
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "the target existed" : "the target was not there");
        LogJob j;
        if (existed) j.dir.Write("out.map", "asked about\r\n");
        const ConversionRequest request = ConversionRequest::Of(j.project);
        EXPECT_EQ(request.ReplaceTarget, existed);
        j.ui.onStatus = [&](const std::string& text) {
            if (text.rfind("Saving ", 0) == 0) j.dir.Write("out.map", "made meanwhile\r\n");
        };
        const JobResult result = j.job->Run(request);
        if (existed) {
            EXPECT_EQ(result, JobResult::Completed);
            EXPECT_NE(ReadFile(j.target), "made meanwhile\r\n");
        } else {
            EXPECT_EQ(result, JobResult::Aborted);
            EXPECT_EQ(ReadFile(j.target), "made meanwhile\r\n");
            EXPECT_EQ(j.ui.StatusText(), "Aborted...: File exists: " + j.target);
        }
        for (const auto& e : fs::directory_iterator(j.dir.path()))
            EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
    }
}
