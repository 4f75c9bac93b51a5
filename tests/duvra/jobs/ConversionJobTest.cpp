/*
 * Tests the job that merges a project's map entries into one target map and writes an HTML
 * conversion log. Each test builds a Fixture with a temp folder, a project, a target path, a log
 * path, a job and a recording observer. It adds entries written as map text, sets per-entry
 * options, calls Run on a request copied from the project, and then checks the result. The checks
 * cover the returned JobResult, the observer's statuses, outcomes, entry numbers, merges and
 * warnings, and the saved map, read back through Result. Some tests instead compare log text, or
 * the log's exact bytes after masking the parts that depend on time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>

#include "JobFixture.h"
#include "JobsTestSupport.h"
#include "duvra/jobs/ConversionJob.h"
#include "support/SteppingClock.h"
#include "support/TestSupport.h"

using namespace duvra;
using testsupport::ReadFile;
using testsupport::TempDir;
using namespace jobstest;

namespace {

// Seven entities with two link chains, trigger→t3→t1 and t5 (named but never targeted)→t2→t4, so
// t1 to t5 are all in use; the world entity has one brush and each of the other six has none.
const std::string kLinked =
    Entity("\"classname\" \"worldspawn\"\n\"message\" \"first\"\n", Brush(1)) +
    Entity("\"classname\" \"trigger_multiple\"\n\"target\" \"t3\"\n") +
    Entity("\"classname\" \"target_relay\"\n\"targetname\" \"t3\"\n\"target\" \"t1\"\n") +
    Entity("\"classname\" \"target_print\"\n\"targetname\" \"t1\"\n") +
    Entity("\"classname\" \"func_door\"\n\"targetname\" \"t5\"\n\"target\" \"t2\"\n") +
    Entity("\"classname\" \"info_null\"\n\"targetname\" \"t2\"\n\"target\" \"t4\"\n") +
    Entity("\"classname\" \"info_notnull\"\n\"targetname\" \"t4\"\n");

}  // namespace

// What a front end asks before the job starts, and a job given nothing to do or no target, which touches
// nothing and ends with the observer's Finished.
TEST(ConversionJob, PreconditionsStopBeforeAnythingChanges) {
    Fixture f;
    // With no entries, both the front end's check and Run report NothingToDo.
    EXPECT_EQ(CheckPreconditions(f.project), Precondition::NothingToDo);
    EXPECT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::NothingToDo);
    f.Add("a.map", kLinked);
    EXPECT_EQ(CheckPreconditions(f.project), Precondition::Ready);
    // An empty target name is enough for NoTarget, even with an entry present.
    f.project.TargetMapFile("");
    EXPECT_EQ(CheckPreconditions(f.project), Precondition::NoTarget);
    // A log that exists before the refused run must still read "old log" afterwards, which shows
    // the run opened no log.
    f.dir.Write("log.html", "old log");
    EXPECT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::NoTarget);
    // Write returns the written path, so the target now exists and only the check reports it; Run
    // is not called for this case.
    f.project.TargetMapFile(f.dir.Write("out.map", "old target"));
    EXPECT_EQ(CheckPreconditions(f.project), Precondition::TargetExists);
    // Neither run got far enough to post a status, yet each one still told the observer its
    // outcome.
    EXPECT_TRUE(f.ui.statuses.empty());
    ASSERT_EQ(f.ui.outcomes.size(), 2u);
    EXPECT_EQ(f.ui.outcomes[0].Result, JobResult::NothingToDo);
    EXPECT_EQ(f.ui.outcomes[1].Result, JobResult::NoTarget);
    EXPECT_FALSE(f.job.Running());
    EXPECT_EQ(ReadFile(f.target), "old target");
    EXPECT_EQ(ReadFile(f.logPath), "old log");
}

// The request is a copy: the project may change while the job runs.
TEST(ConversionJob, TheRequestCopiesTheProject) {
    Fixture f;
    auto entry = f.Add("a.map", kLinked);
    entry->FlipMap(true);
    // The request is taken while the flip is on, and every change after it must leave the request
    // untouched.
    const ConversionRequest request = ConversionRequest::Of(f.project);
    entry->FlipMap(false);
    f.project.TargetMapFile("elsewhere.map");
    // f.target is the fixture's target path that was set before the project was pointed elsewhere.
    EXPECT_EQ(request.Target, f.target);
    ASSERT_EQ(request.Entries.size(), 1u);
    EXPECT_TRUE(request.Entries[0].FlipMap());
    EXPECT_EQ(request.Entries[0].Filename(), entry->Filename());
}

TEST(ConversionJob, OneEntryWithoutOptionsReproducesTheMap) {
    Fixture f;
    f.Add("a.map", kLinked);
    EXPECT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed);
    ASSERT_EQ(f.ui.outcomes.size(), 1u);
    EXPECT_EQ(f.ui.outcomes[0].Result, JobResult::Completed);
    // The outcome carries the same report that the job keeps after the run.
    EXPECT_EQ(f.ui.outcomes[0].Report, f.job.Report());
    // Entry numbers are 1-based and are recorded once per entry that starts.
    EXPECT_EQ(f.ui.entries, std::vector<int>{1});
    auto map = f.Result();
    EXPECT_EQ(map->Entities()->Count(), 7);
    EXPECT_EQ(map->Entities()->Item(1)->Classname(), "worldspawn");
    // Values appears to list a key's values in entity order, so an unrenamed single entry keeps
    // kLinked's targets unchanged.
    EXPECT_EQ(Values(*map, "target"), (std::vector<std::string>{"t3", "t1", "t2", "t4"}));
    // The last status carries the elapsed time, which varies, so only its form is matched.
    EXPECT_TRUE(std::regex_match(f.ui.StatusText(), std::regex("Done\\.\\.\\. \\(time elapsed: .+\\)")))
        << f.ui.StatusText();
}

TEST(ConversionJob, LaterCopiesGetNewLinkNumbersInFirstMetOrder) {
    Fixture f;
    f.Add("a.map", kLinked);
    f.Add("b.map", kLinked);
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();
    auto map = f.Result();
    // 13 = 7 + 7 − 1, because the second copy's world entity is folded into the first one.
    ASSERT_EQ(map->Entities()->Count(), 13);
    // The front end heard of the merged map once, before it was saved.
    ASSERT_EQ(f.ui.merges.size(), 1u);
    // Each merge record pairs the merged entity count with a position in the status list, and that
    // position must not lie past the first "Saving" status.
    EXPECT_EQ(f.ui.merges[0].first, 13);
    const auto saving = std::find_if(f.ui.statuses.begin(), f.ui.statuses.end(),
                                     [](const std::string& s) { return s.rfind("Saving ", 0) == 0; });
    ASSERT_NE(saving, f.ui.statuses.end());
    EXPECT_LE(f.ui.merges[0].second, static_cast<std::size_t>(saving - f.ui.statuses.begin()));
    // Second copy, in the order met, "target" before "targetname": t3→t6, t1→t7, t2→t8, t5→t9, t4→t10.
    EXPECT_EQ(Values(*map, "target"),
              (std::vector<std::string>{"t3", "t1", "t2", "t4", "t6", "t7", "t8", "t10"}));
    EXPECT_EQ(Values(*map, "targetname"),
              (std::vector<std::string>{"t3", "t1", "t5", "t2", "t4", "t6", "t7", "t9", "t8", "t10"}));
    // No name of the second copy is one of the first's: "targetname" "t5" counts too.
    std::set<std::string> first, second;
    // Entities 0 to 6 are the first copy (its world entity and six others); the rest come from the
    // second copy.
    int n = 0;
    for (const auto& e : *map->Entities()) {
        for (const char* key : {"target", "targetname"})
            if (auto k = e->Keys()->Item(key)) (n < 7 ? first : second).insert(k->Value());
        ++n;
    }
    // Every name from the second copy, whether target or targetname, must be absent from the first
    // copy's names.
    for (const auto& name : second) EXPECT_EQ(first.count(name), 0u) << name;
    // One world entity holding both copies' brushes.
    EXPECT_EQ(map->Entities()->Item(1)->Brushes()->Count(), 2);
    // The log escapes quotes as &quot;, so the searched text is written in that form.
    const std::string log = ReadFile(f.logPath);
    // One line per key changed, also when the new name was made before.
    EXPECT_NE(log.find("Renamed target &quot;t3&quot; to &quot;t6&quot;.<br>\r\n"), std::string::npos);
    // The search for "Renamed target" also matches the targetname lines: 4 target keys plus 5
    // targetname keys in the second copy give 9.
    std::size_t renamed = 0;
    for (auto pos = log.find("Renamed target"); pos != std::string::npos; pos = log.find("Renamed target", pos + 1))
        ++renamed;
    EXPECT_EQ(renamed, 9u);
}

TEST(ConversionJob, UnnumberedAndMixedCaseLinkNames) {
    Fixture f;
    // "Door" and "door" differ only in case and are matched as one link.
    const std::string doors = Entity("\"classname\" \"worldspawn\"\n") +
                              Entity("\"classname\" \"func_button\"\n\"target\" \"Door\"\n") +
                              Entity("\"classname\" \"func_door\"\n\"targetname\" \"door\"\n");
    f.Add("a.map", doors);
    f.Add("b.map", doors);
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed);
    auto map = f.Result();
    // Nothing numbered before them, but the second copy's names are taken: it is renumbered from 1.
    EXPECT_EQ(Values(*map, "target"), (std::vector<std::string>{"Door", "t1"}));
    EXPECT_EQ(Values(*map, "targetname"), (std::vector<std::string>{"door", "t1"}));

    Fixture g;
    g.Add("a.map", kLinked);
    g.Add("b.map", doors);
    ASSERT_EQ(g.job.Run(ConversionRequest::Of(g.project)), JobResult::Completed);
    auto linked = g.Result();
    // kLinked already uses t1 to t5, so the doors' single name becomes t6 in both its keys.
    EXPECT_EQ(Values(*linked, "target").back(), "t6");
    EXPECT_EQ(Values(*linked, "targetname").back(), "t6");  // Door and door are one name
}

TEST(ConversionJob, WorldEntitiesMergeBrushesAndMissingKeys) {
    Fixture f;
    // a.map has no world entity, yet the merged world entity still ends up first.
    f.Add("a.map", Entity("\"classname\" \"info_null\"\n"));  // no world entity
    f.Add("b.map", Entity("\"classname\" \"worldspawn\"\n\"message\" \"b\"\n", Brush(1)));
    // The class name "WorldSpawn" in mixed case is still merged as the world entity; a second
    // worldspawn in the same file is not.
    f.Add("c.map", Entity("\"classname\" \"WorldSpawn\"\n\"message\" \"c\"\n\"music\" \"m.wav\"\n", Brush(2) + Brush(3)) +
                       Entity("\"classname\" \"worldspawn\"\n", Brush(4)));
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed);
    auto map = f.Result();
    // Three entities result: the merged world, a.map's info_null and c.map's second worldspawn.
    ASSERT_EQ(map->Entities()->Count(), 3);
    auto world = map->Entities()->Item(1);
    EXPECT_EQ(world->Keys()->Item("classname")->Value(), "worldspawn");
    // b's message is kept because the world entity met first wins, while c's music fills in a key
    // that b lacked.
    EXPECT_EQ(world->Keys()->Item("message")->Value(), "b");
    EXPECT_EQ(world->Keys()->Item("music")->Value(), "m.wav");
    // One brush from b plus two from c's first worldspawn gives 3; brush 4 stays with the second
    // worldspawn.
    EXPECT_EQ(world->Brushes()->Count(), 3);
    EXPECT_EQ(map->Entities()->Item(2)->Classname(), "info_null");
    EXPECT_EQ(map->Entities()->Item(3)->Brushes()->Count(), 1);  // a second worldspawn stays an entity

    Fixture none;
    none.Add("a.map", Entity("\"classname\" \"info_null\"\n"));
    ASSERT_EQ(none.job.Run(ConversionRequest::Of(none.project)), JobResult::Completed);
    // When no entry has a world entity, the merged map has none either.
    EXPECT_EQ(none.Result()->GetWorldspawn(), nullptr);
}

// An empty map may be meant (a half not drawn yet) and merges as nothing, but the report says so.
TEST(ConversionJob, AnEntryWithoutEntitiesIsAWarningOfTheReport) {
    Fixture f;
    f.Add("a.map", kLinked);
    // A map file that is empty and one that holds only a comment both count as having no entities.
    f.Add("empty.map", "");
    f.Add("comments.map", "// nothing here yet\n");
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed);
    const MergeReport& report = f.job.Report();
    // Entries are numbered from 1, so the two empty files are entries 2 and 3.
    EXPECT_EQ(report.EmptyEntries, (std::vector<std::int32_t>{2, 3}));
    EXPECT_TRUE(report.HasWarnings());
    const std::string text = report.Text();
    EXPECT_NE(text.find("Entries without entities: 2, 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Warnings: 2 entries have no entities"), std::string::npos) << text;
    // The empty entries add nothing, and the count stays at kLinked's 7.
    EXPECT_EQ(f.Result()->Entities()->Count(), 7);

    Fixture full;
    full.Add("a.map", kLinked);
    ASSERT_EQ(full.job.Run(ConversionRequest::Of(full.project)), JobResult::Completed);
    // Without empty entries the report lists none and its text does not mention them.
    EXPECT_TRUE(full.job.Report().EmptyEntries.empty());
    EXPECT_EQ(full.job.Report().Text().find("without entities"), std::string::npos);
}

TEST(ConversionJob, RotatesBeforeItFlips) {
    Fixture f;
    auto entry = f.Add("a.map", Entity("\"classname\" \"worldspawn\"\n") +
                                    Entity("\"classname\" \"info_null\"\n\"origin\" \"100 0 0\"\n"));
    entry->RotateMap(true);
    entry->RotateDegrees(90);
    entry->FlipMap(true);
    // Axis 1 is y, which matches the worked origin below.
    entry->FlipAxis(1);
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();
    // Rotating (100, 0) by 90 clockwise about z gives (0, -100); mirroring y then gives (0, 100).
    // The other order would give (0, -100).
    EXPECT_EQ(Values(*f.Result(), "origin"), (std::vector<std::string>{"0 100 0"}));
    const std::string log = ReadFile(f.logPath);
    // The log shows the rotation step written before the flip step.
    EXPECT_LT(log.find("Performing map-rotation"), log.find("Performing map-flip"));
}

TEST(ConversionJob, AFaceThatCannotBeLockedIsNamedInTheLogAndTheJobGoesOn) {
    Fixture f;
    // A texture scale so close to 0 that any move far from the face's texture origin makes a shift beyond
    // 32 bits.
    auto entry = f.Add("a.map", Entity("\"classname\" \"worldspawn\"\n",
                                       Brush(0) + "{\n( 2752 568 520 ) ( 2752 568 688 ) ( 2776 568 520 ) "
                                                  "light 0 0 0 -0.000000001 0.1 0 0 0\n}\n"));
    // Both the rotation and the flip lock textures, so the unlockable face must be met in each
    // step.
    entry->RotateMap(true);
    entry->RotateDegrees(180);
    entry->RotateLockTextures(true);
    entry->FlipMap(true);
    entry->FlipAxis(0);
    // The flip origin of (8, 0, 0) moves the face far from its texture origin.
    entry->FlipOrigin({8, 0, 0});
    entry->FlipLockTextures(true);
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();
    const std::string log = ReadFile(f.logPath);
    const std::string notice = "Left texture &quot;light&quot; unlocked on entity 0, brush 1, face 0: it cannot be locked.";
    // Each search starts at that step's heading, to find the notice at or after it.
    const auto rotated = log.find(notice, log.find("Performing map-rotation"));
    ASSERT_NE(rotated, std::string::npos) << log;
    EXPECT_NE(log.find(notice, log.find("Performing map-flip")), std::string::npos) << log;
}

// The job on a thread of its own, Abort pressed on the test's thread while a map loads.
TEST(ConversionJob, AbortFromAnotherThreadLeavesNoTargetAndAClosedLog) {
    Fixture f;
    f.Add("a.map", kLinked);
    f.Add("b.map", kLinked);
    {
        // The helper runs the job on its own thread and holds it at the first status that ends
        // with "b.map".
        JobOnThread run(f.job, f.ui, [](const std::string& status) { return status.ends_with("b.map"); });
        run.Start(ConversionRequest::Of(f.project));
        // The held status is the load of the second entry, so entry 1 has already been converted
        // when Abort is called.
        ASSERT_EQ(run.WaitUntilHeld(), "Loading " + (f.dir.path() / "b.map").string());
        f.job.Abort();
        // Join waits for the thread and returns what Run returned.
        EXPECT_EQ(run.Join(), JobResult::Aborted);
    }
    // These checks run after the block has ended, so they see the job and the observer only once
    // run is gone.
    EXPECT_FALSE(f.job.Running());
    EXPECT_EQ(f.ui.StatusText(), "Aborted...: Aborted action...");
    ASSERT_EQ(f.ui.outcomes.size(), 1u);
    EXPECT_EQ(f.ui.outcomes[0].Result, JobResult::Aborted);
    EXPECT_EQ(f.ui.outcomes[0].Reason, "Aborted action...");
    // The target is never written when the job aborts.
    EXPECT_FALSE(std::filesystem::exists(f.target));
    // Even after an abort the log ends with the abort line and the closing body and html tags.
    EXPECT_TRUE(ReadFile(f.logPath).ends_with("<b>Aborted...: Aborted action...</b><br>\r\n</body>\r\n</html>\r\n"));
}

// The next entry's map loads while the one before is converted, but what the job reports keeps the entries'
// order: a load that failed early is told at its entry's turn, after everything of the entries before it, and
// a failure of an earlier entry comes first.
TEST(ConversionJob, ALoadsFailureIsToldAtItsEntrysTurn) {
    // Each case breaks the three-entry project in its own way; entry 2 always fails before entry
    // 3's problem can be told.
    struct Case {
        const char* name;
        std::function<void(Fixture&)> spoil;  // of a project of a.map, b.map and c.map
        // Texts hold {name} marks that named replaces with the file's full path in that case's
        // temp folder.
        std::string failedStep;               // the status before the failure's
        std::string why;
    };
    const auto path = [](Fixture& f, const char* name) { return (f.dir.path() / name).string(); };
    const Case cases[] = {
        {"the second map missing",
         [&](Fixture& f) { f.project.Files()->Item(2)->Filename(path(f, "gone.map")); }, "Loading {gone.map}",
         "No such file or directory: {gone.map}"},
        {"the second map broken, the third missing",
         [&](Fixture& f) {
             f.dir.Write("b.map", "{\n{\n( 0 0 x ) ( 64 0 64 ) ( 0 64 64 ) T\n}\n}\n");
             f.project.Files()->Item(3)->Filename(path(f, "gone.map"));
         },
         "Loading {b.map}", "{b.map}: Unexpected data. Line.nr: 3, Data: ( 0 0 x ) ( 64 0 64 ) ( 0 64 64 ) T"},
        {"the second entry's turn refused, the third map missing",
         [&](Fixture& f) {
             f.project.Files()->Item(2)->RotateMap(true);
             // Axis 7 is out of range, so the rotation of entry 2 is refused even though its map
             // loaded.
             f.project.Files()->Item(2)->RotateAxis(7);
             f.project.Files()->Item(3)->Filename(path(f, "gone.map"));
         },
         "Performing map-rotation", "Invalid axis: 7. The axis must be 0 (x), 1 (y) or 2 (z)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (const char* name : {"a.map", "b.map", "c.map"}) f.Add(name, kLinked);
        c.spoil(f);
        // Every case ends the run as Aborted.
        EXPECT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Aborted);
        // The brace pair adds 2 characters, so the replaced span is the name's length plus 2.
        const auto named = [&](std::string text) {
            for (const char* name : {"gone.map", "b.map"})
                if (const auto at = text.find(std::string("{") + name + "}"); at != std::string::npos)
                    text.replace(at, std::string(name).size() + 2, path(f, name));
            return text;
        };
        const auto& statuses = f.ui.statuses;
        ASSERT_GE(statuses.size(), 2u);
        EXPECT_EQ(statuses.back(), "Aborted...: " + named(c.why));
        // The status just before the abort belongs to entry 2, even when entry 3's missing file
        // could already be known.
        EXPECT_TRUE(statuses[statuses.size() - 2].starts_with(named(c.failedStep))) << statuses[statuses.size() - 2];
        // The first entry was converted to its end before.
        const auto first = std::find(statuses.begin(), statuses.end(), "Performing CTF-conversion (if needed)...");
        ASSERT_NE(first, statuses.end());
        // An empty status follows entry 1's CTF step, which shows that entry ran to its end.
        EXPECT_EQ(*std::next(first), "");
        // Entry 3 never starts.
        EXPECT_EQ(f.ui.entries, (std::vector<int>{1, 2}));
        EXPECT_FALSE(std::filesystem::exists(f.target));
    }
}

TEST(ConversionJob, AFailedSaveTakesTheAbortPath) {
    Fixture f;
    f.Add("a.map", kLinked);
    // The target's folder does not exist, so the save fails after the merge.
    f.project.TargetMapFile((f.dir.path() / "missing" / "out.map").string());
    EXPECT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Aborted);
    // The failed save ends with the same Aborted status as a failed load, with the system's error
    // text as the reason.
    EXPECT_EQ(f.ui.StatusText(), "Aborted...: No such file or directory: " + f.project.TargetMapFile());
}

TEST(ConversionJob, AMissingLogFolderDoesNotStopTheJob) {
    TempDir dir;
    RecordingObserver ui;
    // The log path points into a folder that is never created.
    ConversionJob job(ui, (dir.path() / "html" / "conversionlog.html").string(), dir.path().string());
    DuvraFile project;
    project.Files()->Add(dir.Write("a.map", kLinked));
    project.TargetMapFile((dir.path() / "out.map").string());
    EXPECT_EQ(job.Run(ConversionRequest::Of(project)), JobResult::Completed);
    // The job does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "html"));
    // A single warning names the log path and the error, and the run still completes.
    EXPECT_EQ(ui.warnings, std::vector<std::string>{"cannot write the log " + job.Log().LogPath() +
                                                    ": No such file or directory; the conversion goes on without it"});
    EXPECT_FALSE(job.Log().Written());
}

TEST(ConversionJob, LogBytesOfASmallJob) {
    Fixture f;
    // The "&" in the file name is written to the log as &amp;.
    f.Add("a&b.map", Entity("\"classname\" \"worldspawn\"\n") +
                         Entity("\"classname\" \"target_print\"\n\"targetname\" \"t1\"\n"));
    // Entry 2's name "<t1>" is renamed to t2, the number after entry 1's t1, and its angle
    // brackets and quotes are escaped in the log.
    f.Add("c.map", Entity("\"classname\" \"target_print\"\n\"targetname\" \"<t1>\"\n"));
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed);
    std::string log = ReadFile(f.logPath);
    // The date and the elapsed time are masked so that the rest can be compared byte for byte,
    // with CRLF line ends.
    log = std::regex_replace(log, std::regex("Date/time: [^<]*<br>"), "Date/time: D<br>");
    log = std::regex_replace(log, std::regex("time elapsed: [^)]*\\)"), "time elapsed: E)");
    const std::string dir = f.dir.path().string();
    const std::string expected =
        "<!doctype html public \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
        "<html>\r\n<head>\r\n<title>Duvra ::: - Conversion log</title>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"
        "<link rel=\"STYLESHEET\" type=\"text/css\" href=\"styles.css\">\r\n"
        "</head>\r\n<body>\r\n<h1>Duvra ::: - Conversion log</h1>\r\n<br>\r\n"
        "Date/time: D<br>\r\n"
        "<hr size=1><br>\r\n"
        "<b>Loading " + dir + "/a&amp;b.map</b><br>\r\n"
        "<b>Performing CTF-conversion (if needed)...</b><br>\r\n"
        "<b>Done...</b><br><br>\r\n"
        "<hr size=1><br>\r\n"
        "<b>Loading " + dir + "/c.map</b><br>\r\n"
        "<b>Performing CTF-conversion (if needed)...</b><br>\r\n"
        "<b>Done...</b><br><br>\r\n"
        "<br><hr size=1><br>\r\n"
        "<b>Merging mapfiles...</b><br>\r\n"
        "Renamed target &quot;&lt;t1&gt;&quot; to &quot;t2&quot;.<br>\r\n"
        "<b>Saving " + f.target + "</b><br>\r\n"
        "<b>Mapfile saved (entitycount: 3, brushcount: 0)</b><br>\r\n"
        "<b>Done... (time elapsed: E)</b><br>\r\n"
        "<br><hr size=1><br>\r\n"
        "<b>Merge report</b><br>\r\n"
        "Red team: 0 flags, 0 team spawn points, 0 team player starts<br>\r\n"
        "Blue team: 0 flags, 0 team spawn points, 0 team player starts<br>\r\n"
        "Link names renamed: 1 (1 key changed)<br>\r\n"
        "&nbsp; &nbsp; &nbsp; entry 2: &quot;&lt;t1&gt;&quot; -&gt; &quot;t2&quot; (1 key)<br>\r\n"
        "Teams renamed: none<br>\r\n"
        "Links that point nowhere: none<br>\r\n"
        "Entities of one class at one origin from different entries: none<br>\r\n"
        "Warnings: none<br>\r\n"
        "</body>\r\n</html>\r\n";
    EXPECT_EQ(log, expected);
}

TEST(ConversionJob, ARealLevelMergedWithItsFlippedConvertedCopyHasBothBases) {
    // The test's own real map is required here; the test fails rather than skipping when the file
    // cannot be found.
    const auto found = testsupport::RealMap("oacmpctf1.map");
    ASSERT_TRUE(found);
    Fixture f;
    const std::string level = found->string();
    f.project.Files()->Add(level);
    // The same file is added twice, and only the second entry is flipped on x about 4096 and
    // adjusted for the other team.
    auto copy = f.project.Files()->Add(level);
    copy->FlipMap(true);
    copy->FlipAxis(0);
    copy->FlipLockTextures(true);
    copy->FlipOrigin({4096, 0, 0});
    copy->AdjustTeamItems(true);
    copy->AdjustSpawnFlags(true);
    copy->AdjustRedBlueLighting(true);
    copy->AdjustRedBlueMessage(true);
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();

    // The map is loaded directly, without the job, to give the counts the merged map is checked
    // against.
    auto original = velkor::CreateMapFile();
    original->LoadFile(level);
    auto merged = f.Result();
    auto count = [](velkor::MapFile& map, const char* classname) {
        int n = 0;
        // The case-insensitive match yields a bool, which adds 0 or 1 to n.
        for (const auto& e : *map.Entities()) n += velkor::text::EqualsIgnoreCase(e->Classname(), classname);
        return n;
    };
    for (const char* flag : {"team_CTF_redflag", "team_CTF_blueflag"}) {
        EXPECT_EQ(count(*original, flag), 1) << flag;
        EXPECT_EQ(count(*merged, flag), 2) << flag;  // the copy's red base is blue now, and its blue base red
    }
    // 2N − 1 entities, because the two world entities become one.
    EXPECT_EQ(merged->Entities()->Count(), 2 * original->Entities()->Count() - 1);
    // Brush counts simply double, since folding the world entities moves brushes without losing
    // any.
    EXPECT_EQ(merged->TotalBrushCount(), 2 * original->TotalBrushCount());
}
