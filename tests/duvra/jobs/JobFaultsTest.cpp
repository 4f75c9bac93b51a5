// The conversion job stopped at each of its stages, by the Abort button or by a failure: an existing target
// stays byte for byte, nothing is left beside it, the status tells why, and the job runs again afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "JobsTestSupport.h"
#include "duvra/jobs/ConversionJob.h"
#include "support/RecordingObserver.h"
#include "support/SteppingClock.h"
#include "support/TestSupport.h"

using namespace duvra;
using testsupport::ReadFile;
using testsupport::RecordingObserver;
using testsupport::TempDir;

namespace {

std::string Brush(int x) {
    const std::string s = std::to_string(x);
    return "{\r\n( " + s + " 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/wall 0 0 0 0.5 0.5 0 0 0\r\n"
           "( " + s + " 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/wall 0 0 0 0.5 0.5 0 0 0\r\n}\r\n";
}

std::string HalfMap() {
    std::string text = "{\r\n\"classname\" \"worldspawn\"\r\n" + Brush(0) + Brush(1) + "}\r\n";
    for (int i = 1; i <= 6; ++i)
        text += "{\r\n\"classname\" \"func_door\"\r\n\"targetname\" \"t" + std::to_string(i) + "\"\r\n\"angle\" \"90\"\r\n" +
                Brush(i) + "}\r\n";
    text += "{\r\n\"classname\" \"team_CTF_redflag\"\r\n\"origin\" \"64 0 0\"\r\n}\r\n";
    return text;
}

const std::string kPrevious = "// the map the user made before\r\n";

// The project of the examples: one half as it is, the same half turned and mirrored, all switches on.
struct Job {
    TempDir dir;
    RecordingObserver ui;
    DuvraFile project;
    std::string target = dir.Write("target.map", kPrevious);
    std::string log = (dir.path() / "log.html").string();
    ConversionJob job{ui, log, dir.path().string()};

    Job() {
        project.TargetMapFile(target);
        const std::string half = dir.Write("half.map", HalfMap());
        project.Files()->Add(half);
        File& turned = *project.Files()->Add(half);
        turned.RotateMap(true);
        turned.RotateDegrees(180);
        turned.RotateLockTextures(true);
        turned.FlipMap(true);
        turned.FlipAxis(1);
        turned.FlipLockTextures(true);
        turned.AdjustTeamItems(true);
        turned.AdjustSpawnFlags(true);
        turned.AdjustRedBlueLighting(true);
        turned.AdjustRedBlueMessage(true);
        turned.SwapTextures(true);
        dir.Write("textures.txt", "base/wall\tbase/wall_blue\r\n");
    }

    std::vector<std::string> Folder() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Stopped, with the target and the folder as they were and every object of the library let go.
    void ExpectStopped(const std::string& why) {
        EXPECT_EQ(ui.StatusText(), "Aborted...: " + why);
        // One ending, which says why.
        ASSERT_EQ(ui.outcomes.size(), 1u);
        EXPECT_EQ(ui.outcomes[0].Result, JobResult::Aborted);
        EXPECT_EQ(ui.outcomes[0].Reason, why);
        EXPECT_EQ(ui.outcomes[0].Report, MergeReport{});
        EXPECT_FALSE(job.Running());
        EXPECT_EQ(ReadFile(target), kPrevious);
        // The log's style sheet comes with the log.
        if (ui.warnings.empty())
            EXPECT_EQ(Folder(), (std::vector<std::string>{"half.map", "log.html", "styles.css", "target.map",
                                                          "textures.txt"}));
        else  // a log the full disk refused never took the place of one (there was none)
            EXPECT_EQ(Folder(), (std::vector<std::string>{"half.map", "target.map", "textures.txt"}));
        // The log ends as the status bar does, and as a whole page; a log the full disk refused is said so.
        if (ui.warnings.empty()) {
            const std::string page = ReadFile(log);
            EXPECT_TRUE(page.ends_with("<b>" + ConversionLog::HtmlEscape(ui.StatusText()) +
                                       "</b><br>\r\n</body>\r\n</html>\r\n"))
                << page.substr(page.size() - std::min<std::size_t>(page.size(), 200));
            EXPECT_TRUE(job.Log().Written());
        } else {
            EXPECT_EQ(ui.warnings, std::vector<std::string>{"cannot write the log " + log +
                                                            ": File too large; the conversion goes on without it"});
            EXPECT_FALSE(job.Log().Written());
        }
    }

    // Runs again, nothing in the way: the target is replaced by the merged map.
    void ExpectRunsAgain() {
        ui.onStatus = nullptr;
        ui.outcomes.clear();
        ui.warnings.clear();
        ASSERT_EQ(job.Run(ConversionRequest::Of(project)), JobResult::Completed) << ui.StatusText();
        EXPECT_TRUE(ui.warnings.empty());
        EXPECT_TRUE(job.Log().Written());
        ASSERT_EQ(ui.outcomes.size(), 1u);
        EXPECT_EQ(ui.outcomes[0].Result, JobResult::Completed);
        auto merged = velkor::CreateMapFile();
        merged->LoadFile(target);
        EXPECT_EQ(merged->Entities()->Count(), 15);  // one world entity and the other 7 of each half
        EXPECT_EQ(merged->TotalBrushCount(), 16);
        EXPECT_EQ(Folder(),
                  (std::vector<std::string>{"half.map", "log.html", "styles.css", "target.map", "textures.txt"}));
    }
};

struct Stage {
    const char* name;
    const char* status;  // the status text reported while the stage runs
    int occurrence;      // the how-manieth such status
};

void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

class AbortAtStage : public testing::TestWithParam<Stage> {};

}  // namespace

// Abort pressed on the window's thread while the job, on its own, reports a stage.
TEST_P(AbortAtStage, LeavesTheTargetAndRunsAgain) {
    const Stage& stage = GetParam();
    Job j;
    int seen = 0;
    {
        jobstest::JobOnThread run(j.job, j.ui, [&](const std::string& status) {
            return status.starts_with(stage.status) && ++seen == stage.occurrence;
        });
        run.Start(ConversionRequest::Of(j.project));
        const std::string pressedDuring = run.WaitUntilHeld();
        ASSERT_FALSE(pressedDuring.empty()) << "the stage was never reported";
        EXPECT_TRUE(j.job.Running());
        j.job.Abort();
        EXPECT_EQ(run.Join(), JobResult::Aborted);
        j.ui.onStatus = nullptr;
        j.ExpectStopped("Aborted action...");
        // The abort takes effect in the stage it was pressed in.
        EXPECT_EQ(j.ui.statuses[j.ui.statuses.size() - 2], pressedDuring);
    }
    j.ExpectRunsAgain();
}

INSTANTIATE_TEST_SUITE_P(Stages, AbortAtStage,
                         testing::Values(Stage{"FirstLoad", "Loading ", 1}, Stage{"SecondLoad", "Loading ", 2},
                                         Stage{"Rotation", "Performing map-rotation", 1},
                                         Stage{"Flip", "Performing map-flip", 1},
                                         Stage{"FirstTeamConversion", "Performing CTF-conversion", 1},
                                         Stage{"TeamConversion", "Performing CTF-conversion", 2},
                                         Stage{"Merge", "Merging mapfiles...", 1}, Stage{"Save", "Saving ", 1}),
                         [](const auto& param) { return std::string(param.param.name); });

// Failures at each stage take the same way out.
TEST(JobFaults, FailuresAtEachStageLeaveTheTarget) {
    struct Case {
        const char* name;
        std::function<void(Job&)> spoil;
        std::string why;
    };
    auto entry = [](Job& j, int n) -> File& { return *j.project.Files()->Item(n); };
    const Case cases[] = {
        {"a broken map",
         [](Job& j) { j.dir.Write("half.map", "{\r\n{\r\n( 0 0 x ) ( 64 0 64 ) ( 0 64 64 ) T\r\n}\r\n}\r\n"); },
         "{map}: Unexpected data. Line.nr: 3, Data: ( 0 0 x ) ( 64 0 64 ) ( 0 64 64 ) T"},  // the map named
        {"a missing map", [&](Job& j) { entry(j, 2).Filename((j.dir.path() / "gone.map").string()); },
         "No such file or directory: {map}"},
        {"a map that is a folder", [&](Job& j) { entry(j, 2).Filename(j.dir.path().string()); }, "Is a directory: {map}"},
        {"an axis out of range for the rotation", [&](Job& j) { entry(j, 2).RotateAxis(7); },
         "Invalid axis: 7. The axis must be 0 (x), 1 (y) or 2 (z)."},
        {"an axis out of range for the flip", [&](Job& j) { entry(j, 2).FlipAxis(-1); },
         "Invalid axis: -1. The axis must be 0 (x), 1 (y) or 2 (z)."},
        {"a turn about an origin so far out that coordinates would overflow",
         [&](Job& j) { entry(j, 2).RotateOrigin({1e308, 1e308, 0}); },
         "The rotation origin of map 2 lies beyond the map compiler's world, -131072 to 131072 on each axis"},
        {"a mirror about a plane just beyond the world",
         [&](Job& j) { entry(j, 2).FlipOrigin({0, 131072.5, 0}); },
         "The mirror origin of map 2 lies beyond the map compiler's world, -131072 to 131072 on each axis"},
        {"a full disk at the save", nullptr, "File too large: {target}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job j;
        const std::string half = entry(j, 2).Filename();
        if (c.spoil) {
            c.spoil(j);
            EXPECT_EQ(j.job.Run(ConversionRequest::Of(j.project)), JobResult::Aborted);
        } else {
            jobstest::FileSizeLimit limit(kPrevious.size());
            EXPECT_EQ(j.job.Run(ConversionRequest::Of(j.project)), JobResult::Aborted);
        }
        // An error of the system names its file.
        std::string why = c.why;
        for (const auto& [mark, path] : {std::pair<std::string, std::string>{"{map}", entry(j, 2).Filename()},
                                         {"{target}", j.target}})
            if (const auto at = why.find(mark); at != std::string::npos) why.replace(at, mark.size(), path);
        j.ExpectStopped(why);
        // Put right, the same job runs through.
        j.dir.Write("half.map", HalfMap());
        entry(j, 2).Filename(half);
        entry(j, 2).RotateAxis(2);
        entry(j, 2).FlipAxis(1);
        entry(j, 2).RotateOrigin({0, 0, 0});
        entry(j, 2).FlipOrigin({0, 0, 0});
        j.ExpectRunsAgain();
    }
}

// A target in a folder the user may not write, run as an ordinary user: root ignores file modes.
TEST(JobFaults, ATargetInAReadOnlyFolder) {
    Job j;
    const auto folder = j.dir.path() / "locked";
    std::filesystem::create_directory(folder);
    const std::string target = j.dir.Write("locked/target.map", kPrevious);
    ::chmod(target.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    std::filesystem::permissions(j.dir.path(), std::filesystem::perms::all);
    j.project.TargetMapFile(target);
    auto status = testsupport::RunWithoutOverrideRights([&] {
        j.job.Run(ConversionRequest::Of(j.project));
        return j.ui.StatusText();
    });
    if (!status) GTEST_SKIP() << "cannot run as an ordinary user here (no right to change the user id)";
    // The file may be written; the folder, where the new file is made, may not: it is named.
    EXPECT_EQ(*status, "Aborted...: Permission denied: " + folder.string());
    EXPECT_EQ(ReadFile(target), kPrevious);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

// Abort pressed as the job is being started, before its thread has reached the job: the run stops at its first
// step, the request is not forgotten, and the run after it is not stopped by it.
TEST(JobFaults, AbortBeforeTheRunBeginsStopsThatRunOnly) {
    Job j;
    j.job.Abort();
    {
        jobstest::JobOnThread run(j.job, j.ui, [](const std::string&) { return false; });
        run.Start(ConversionRequest::Of(j.project));
        EXPECT_EQ(run.Join(), JobResult::Aborted);
    }
    j.ExpectStopped("Aborted action...");
    EXPECT_EQ(std::count_if(j.ui.statuses.begin(), j.ui.statuses.end(),
                            [](const std::string& s) { return s.starts_with("Loading "); }),
              0)
        << "stopped before its first load";
    j.ExpectRunsAgain();
}

// Starting the job again from another thread while it runs is refused and tells the observer nothing.
TEST(JobFaults, RunningTwice) {
    Job j;
    JobResult second = JobResult::Completed;
    {
        jobstest::JobOnThread run(j.job, j.ui,
                                  [](const std::string& status) { return status.starts_with("Performing map-flip"); });
        run.Start(ConversionRequest::Of(j.project));
        ASSERT_FALSE(run.WaitUntilHeld().empty());
        second = j.job.Run(ConversionRequest::Of(j.project));
        EXPECT_EQ(run.Join(), JobResult::Completed) << j.ui.StatusText();
    }
    EXPECT_EQ(second, JobResult::Aborted);
    ASSERT_EQ(j.ui.outcomes.size(), 1u);
    EXPECT_EQ(j.ui.outcomes[0].Result, JobResult::Completed);
    EXPECT_EQ(std::count(j.ui.statuses.begin(), j.ui.statuses.end(), "Merging mapfiles..."), 1);
}

// Long values full of placeholders and of team words reach the team conversion, its notices and the log:
// the work stays linear and the texts bounded.
TEST(JobFaults, LongValuesInTheTeamConversionAndItsNotices) {
    Job j;
    std::string placeholders, words;
    for (int i = 0; i < 100000; ++i) placeholders += "%3";
    for (int i = 0; i < 1000000; ++i) words += "red ";
    j.dir.Write("half.map", HalfMap() + "{\r\n\"classname\" \"target_print\"\r\n\"message\" \"^1" + words +
                                placeholders + "\"\r\n\"targetname\" \"%2" + placeholders + "\"\r\n}\r\n");
    ASSERT_EQ(j.job.Run(ConversionRequest::Of(j.project)), JobResult::Completed) << j.ui.StatusText();
    EXPECT_LT(std::filesystem::file_size(j.log), 32u << 20);
    const std::string log = ReadFile(j.log);
    EXPECT_NE(log.find("Autochanged red/blue messagevalue on entity &quot;target_print&quot;, from &quot;^1red red"),
              std::string::npos);
    auto merged = velkor::CreateMapFile();
    merged->LoadFile(j.target);
    const auto converted = merged->Entities()->Item(merged->Entities()->Count())->Keys()->Item("message");
    ASSERT_TRUE(converted);
    const std::string message = converted->Value();
    EXPECT_TRUE(message.starts_with("^4blue blue ")) << message.substr(0, 20);
    EXPECT_EQ(message.size(), 2 + 5 * 1000000 + placeholders.size());
}
