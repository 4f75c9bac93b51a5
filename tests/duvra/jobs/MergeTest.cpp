// The job's side of the merge: every key renamed is a line of the log, and the merge report says what was
// renamed and what looks wrong in the result.
#include <gtest/gtest.h>

#include <algorithm>

#include "JobFixture.h"
#include "duvra/text/TextEncoding.h"
#include "velkor/model/KeyedCollection.h"

using namespace jobstest;
using testsupport::ReadFile;

namespace {

// A world entity with no brushes, the first entity of most maps below.
const std::string kWorld = Entity("\"classname\" \"worldspawn\"\n");

// Writes the classname line first, then each key in the order given, with the values put between
// quotes exactly as passed.
std::string Keyed(const std::string& classname, const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string text = "\"classname\" \"" + classname + "\"\n";
    for (const auto& [name, value] : keys) text += "\"" + name + "\" \"" + value + "\"\n";
    return Entity(text);
}

// Turns the entry 180 degrees around axis 2 (the Z axis, as the log in the encoding test shows)
// and converts its team items, so in the twin test the copy's red items are counted as blue.
void TurnAndConvert(File& entry) {
    entry.RotateMap(true);
    entry.RotateAxis(2);
    entry.RotateDegrees(180);
    entry.AdjustTeamItems(true);
}

}  // namespace

// Two identical halves: only the second entry's names clash, so its keys are renamed and each
// renamed key is a log line in key order.
TEST(MergeLog, EveryKeyRenamedIsALineOfTheLogInTheOrderOfTheMerge) {
    const std::string map = kWorld + Keyed("trigger_multiple", {{"target", "Gate"}, {"killtarget", "b<o>om"}}) +
                            Keyed("func_door", {{"targetname", "gate"}, {"team", "doors"}}) +
                            Keyed("target_delay", {{"targetname", "b<o>om"}});
    Fixture f;
    f.Add("a.map", map);
    f.Add("b.map", map);
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();
    const std::string log = ReadFile(f.logPath);
    const std::string merging = "<b>Merging mapfiles...</b><br>\r\n";
    const auto at = log.find(merging);
    ASSERT_NE(at, std::string::npos);
    // "Gate" and "gate" both become t1, so names that differ only in case are matched as one, and
    // every value is HTML-escaped, as in "b&lt;o&gt;om".
    EXPECT_EQ(log.substr(at + merging.size(), log.find("<b>Saving ") - at - merging.size()),
              "Renamed target &quot;Gate&quot; to &quot;t1&quot;.<br>\r\n"
              "Renamed target &quot;b&lt;o&gt;om&quot; to &quot;t2&quot;.<br>\r\n"
              "Renamed target &quot;gate&quot; to &quot;t1&quot;.<br>\r\n"
              "Renamed team &quot;doors&quot; to &quot;doors_2&quot;.<br>\r\n"
              "Renamed target &quot;b&lt;o&gt;om&quot; to &quot;t2&quot;.<br>\r\n");
    // The first entry keeps its team name and the second gets the suffix.
    EXPECT_EQ(Values(*f.Result(), "team"), (std::vector<std::string>{"doors", "doors_2"}));
    using R = MergeReport::Renamed;
    // The fields are in the order the report text prints them: entry, old name, new name, keys
    // changed.
    EXPECT_EQ(f.job.Report().RenamedTeams, (std::vector<R>{{2, "doors", "doors_2", 1}}));
}

// Twenty doors a half give the merge enough work to report progress before it ends.
TEST(MergeLog, AbortDuringTheMergeStopsItBeforeTheSave) {
    std::string map = kWorld;
    for (int i = 0; i < 20; ++i) map += Keyed("func_door", {{"targetname", "d" + std::to_string(i)}});
    Fixture f;
    f.Add("a.map", map);
    f.Add("b.map", map);
    // Called on each progress step on the job's own thread, so Abort lands while the merge is
    // still running.
    f.ui.onPercent = [&] {
        if (f.ui.StatusText() == "Merging mapfiles...") f.job.Abort();
    };
    EXPECT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Aborted);
    EXPECT_EQ(f.ui.StatusText(), "Aborted...: Aborted action...");
    // The merge status shows once and no save status follows, so the abort is caught inside the
    // merge rather than after it.
    EXPECT_EQ(std::count(f.ui.statuses.begin(), f.ui.statuses.end(), "Merging mapfiles..."), 1);
    for (const auto& status : f.ui.statuses) EXPECT_EQ(status.rfind("Saving ", 0), std::string::npos) << status;
    EXPECT_FALSE(std::filesystem::exists(f.target));
}

// The half is placed twice, the second copy turned and team-converted, so one red set becomes a
// blue set and the report's counts, renames, dangling links and doubles can all be checked.
TEST(MergeReport, AHandMadeTwinWithADoubledItemAndADanglingLink) {
    const std::string half =
        kWorld + Keyed("team_CTF_redflag", {{"origin", "512 0 0"}}) +
        Keyed("team_CTF_redspawn", {{"origin", "400 100 0"}}) + Keyed("team_CTF_redspawn", {{"origin", "400 -100 0"}}) +
        Keyed("team_CTF_redplayer", {{"origin", "450 0 0"}}) +
        Keyed("item_quad", {{"origin", "0 0 16"}}) +  // on the turning axis: both copies put it there
        Keyed("trigger_push", {{"target", "pad"}}) +
        Keyed("target_position", {{"targetname", "pad"}, {"origin", "300 0 64"}}) +
        Keyed("target_relay", {{"target", "nowhere"}}) + Keyed("func_door", {{"team", "gate"}});
    Fixture f;
    f.Add("half.map", half);
    TurnAndConvert(*f.Add("half.map", half));
    // Before any run the report equals a default one.
    EXPECT_EQ(f.job.Report(), MergeReport{});
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();

    const MergeReport& report = f.job.Report();
    // The TeamCounts order is flags, spawn points, player starts, as in the text below.
    EXPECT_EQ(report.Red, (MergeReport::TeamCounts{1, 2, 1}));
    EXPECT_EQ(report.Blue, (MergeReport::TeamCounts{1, 2, 1}));
    EXPECT_TRUE(report.HasWarnings());
    // pad is renamed in both its target and targetname (2 keys); nowhere is renamed in entry 2 and
    // points nowhere in both entries; item_quad at 0 0 16 lies on the Z axis, so the turn leaves
    // both copies at the same origin.
    EXPECT_EQ(report.Text(),
              "Merge report\n"
              "Red team: 1 flag, 2 team spawn points, 1 team player start\n"
              "Blue team: 1 flag, 2 team spawn points, 1 team player start\n"
              "Link names renamed: 2 (3 keys changed)\n"
              "  entry 2: \"pad\" -> \"t1\" (2 keys)\n"
              "  entry 2: \"nowhere\" -> \"t2\" (1 key)\n"
              "Teams renamed: 1 (1 key changed)\n"
              "  entry 2: \"gate\" -> \"gate_2\" (1 key)\n"
              "Links that point nowhere: 2\n"
              "  entry 1: target_relay target \"nowhere\"\n"
              "  entry 2: target_relay target \"t2\"\n"
              "Entities of one class at one origin from different entries: 1\n"
              "  item_quad at 0 0 16 from entries 1, 2\n"
              "Warnings: 2 links point nowhere; 1 entity doubled\n");

    // Without the team conversion both flags are red.
    Fixture g;
    // Without AdjustTeamItems both copies stay red: 1+1 flags, 2+2 spawns, 1+1 starts, and blue
    // stays at zero.
    g.Add("half.map", half);
    auto turned = g.Add("half.map", half);
    turned->RotateMap(true);
    turned->RotateDegrees(180);
    ASSERT_EQ(g.job.Run(ConversionRequest::Of(g.project)), JobResult::Completed) << g.ui.StatusText();
    EXPECT_EQ(g.job.Report().Red, (MergeReport::TeamCounts{2, 4, 2}));
    EXPECT_EQ(g.job.Report().Blue, (MergeReport::TeamCounts{}));
    EXPECT_NE(g.job.Report().Text().find(
                  "Warnings: the red and the blue team differ; 2 red flags and 0 blue flags where a CTF level has "
                  "one of each; 2 links point nowhere; 1 entity doubled\n"),
              std::string::npos)
        << g.job.Report().Text();

    // A run that ends on the abort path leaves no report of a map it did not write.
    g.project.TargetMapFile((g.dir.path() / "missing" / "out.map").string());
    EXPECT_EQ(g.job.Run(ConversionRequest::Of(g.project)), JobResult::Aborted);
    // The failed run clears the report the first run left.
    EXPECT_EQ(g.job.Report(), MergeReport{});
}

// A default report prints each section with zero counts or "none".
TEST(MergeReport, ALevelWithoutTeamItemsOrProblemsHasNoWarnings) {
    MergeReport report;
    EXPECT_FALSE(report.HasWarnings());
    EXPECT_EQ(report.Text(),
              "Merge report\n"
              "Red team: 0 flags, 0 team spawn points, 0 team player starts\n"
              "Blue team: 0 flags, 0 team spawn points, 0 team player starts\n"
              "Link names renamed: none\n"
              "Teams renamed: none\n"
              "Links that point nowhere: none\n"
              "Entities of one class at one origin from different entries: none\n"
              "Warnings: none\n");
}

// Each limit holds its kind, the count found and the game's limit; for GameEntities the text also
// gives the excess, 1200 - 950 = 250.
TEST(MergeReport, LimitsCrossedAreWarningsOfTheirOwn) {
    using Limit = MergeReport::Limit;
    MergeReport report;
    report.LimitsCrossed = {{Limit::Locations, 88, 64}, {Limit::GameEntities, 1200, 950},
                            {Limit::Brushes, 40000, 32768}, {Limit::BrushSides, 131073, 131072}};
    EXPECT_TRUE(report.HasWarnings());
    const std::string text = report.Text();
    EXPECT_EQ(text.substr(text.find("Warnings: ")),
              "Warnings: 88 target_location entities where the game names 64 locations; 1200 entity slots the game "
              "needs where it has 950: 250 entities over the limit, and the game does not load the level (G_Spawn: "
              "no free entities); 40000 brushes where the map compiler takes 32768; 131073 brush sides where the map "
              "compiler takes 131072\n");
    // After the others, in the same line.
    report.EmptyEntries = {2};
    // An empty-entry warning comes before the limit warnings in the same line.
    EXPECT_NE(report.Text().find("Warnings: 1 entry has no entities; 88 target_location"), std::string::npos);
}

// Each team class holds a red name, a blue name and their counts; each extra world entry holds the
// entry number and how many world entities beyond the first it holds.
TEST(MergeReport, OtherTeamClassesAndExtraWorldEntitiesAreReported) {
    MergeReport report;
    report.TeamClasses = {{"info_player_dd_red", "info_player_dd_blue", 14, 14},
                          {"team_redobelisk", "team_blueobelisk", 1, 0}};
    report.ExtraWorldEntities = {{3, 2}};
    // Uneven because the obelisk counts are 1 against 0, even though the dd counts match.
    EXPECT_TRUE(report.TeamsUneven());
    EXPECT_EQ(report.Text(),
              "Merge report\n"
              "Red team: 0 flags, 0 team spawn points, 0 team player starts\n"
              "Blue team: 0 flags, 0 team spawn points, 0 team player starts\n"
              "Other team classes: info_player_dd_red 14, info_player_dd_blue 14; team_redobelisk 1, "
              "team_blueobelisk 0\n"
              "Link names renamed: none\n"
              "Teams renamed: none\n"
              "Links that point nowhere: none\n"
              "Entities of one class at one origin from different entries: none\n"
              "Entries with more than one world entity: entry 3 (2 more)\n"
              "Warnings: entry 3 holds 2 more world entities, for each of which the game prints an error; the red "
              "and the blue team differ\n");
    // With equal counts and no extra world entities, nothing is left to warn of.
    report.TeamClasses[1].BlueCount = 1;
    report.ExtraWorldEntities.clear();
    EXPECT_FALSE(report.HasWarnings());
}

// A twin of 40 locations a half: 80 in the merged map, which the report warns of.
TEST(MergeReport, TheJobWarnsOfTooManyLocations) {
    // Forty locations a half make 40 + 40 = 80 in the merged map, over the 64 the game names.
    std::string half = kWorld;
    for (int i = 0; i < 40; ++i) half += Keyed("target_location", {{"message", "room " + std::to_string(i)}});
    Fixture f;
    f.Add("half.map", half);
    f.Add("half.map", half);
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();
    EXPECT_NE(f.job.Report().Text().find("80 target_location entities where the game names 64 locations"),
              std::string::npos)
        << f.job.Report().Text();
    // The same warning also reaches the log, not only the report.
    EXPECT_NE(ReadFile(f.logPath).find("80 target_location entities where the game names 64 locations"),
              std::string::npos);
}

TEST(ConversionLogText, UnicodeFolderNamesAndEightBitMapTextReadBackAsUtf8) {
    Fixture f;
    const std::string folder = "K\xC3\xA4rtchen \xE2\x82\xAC";  // "Kärtchen €" in UTF-8
    std::filesystem::create_directory(f.dir.path() / folder);
    // One name written in Windows-1252 ("caf" and e acute), one in UTF-8.
    const std::string map = kWorld + Keyed("target_print", {{"targetname", "caf\xE9"}}) +
                            Keyed("target_print", {{"targetname", "caf\xC3\xA9"}});
    // The map lies in a folder whose name is not ASCII, so its path in the log must come out as
    // UTF-8 too.
    const std::string path = f.dir.Write(folder + "/a.map", map);
    f.project.Files()->Add(path);
    TurnAndConvert(*f.project.Files()->Add(path));
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();

    const std::string log = ReadFile(f.logPath);
    EXPECT_TRUE(duvra::textencoding::IsValidUtf8(log));
    EXPECT_NE(log.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("<b>Loading " + path + "</b>"), std::string::npos);
    EXPECT_NE(log.find("Performing map-rotation (180\xC2\xB0 around Z-axis"), std::string::npos);
    // The two names differ in their bytes, so they are renamed apart (t1, t2), yet in the log both
    // read back as the same UTF-8 text.
    EXPECT_NE(log.find("Renamed target &quot;caf\xC3\xA9&quot; to &quot;t1&quot;."), std::string::npos);
    EXPECT_NE(log.find("Renamed target &quot;caf\xC3\xA9&quot; to &quot;t2&quot;."), std::string::npos);
    // The map keeps the author's bytes.
    EXPECT_EQ(Values(*f.Result(), "targetname"), (std::vector<std::string>{"caf\xE9", "caf\xC3\xA9", "t1", "t2"}));
}

// Valid UTF-8 runs are kept, and every other byte is read on its own as Windows-1252; a byte the
// code page leaves undefined becomes U+FFFD.
TEST(TextEncoding, ValidUtf8StaysAndEverythingElseIsReadAsWindows1252) {
    using duvra::textencoding::ToUtf8;
    struct Case {
        std::string in, out;
    };
    // In the next-to-last row a lone Windows-1252 byte, a valid pair and a four-byte sequence cut
    // off after three bytes sit together; each cut-off byte is read alone in the code page.
    const Case cases[] = {
        {"plain ASCII & <markup>", "plain ASCII & <markup>"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // kept
        {"90\xB0 caf\xE9", "90\xC2\xB0 caf\xC3\xA9"},                                                  // Latin-1 range
        {"\x80\x8A\x9F", "\xE2\x82\xAC\xC5\xA0\xC5\xB8"},                                              // 0x80-0x9F
        {"\x81", "\xEF\xBF\xBD"},                     // undefined in the code page
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},             // an overlong slash is no UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // nor is a surrogate
        {"caf\xC3", "caf\xC3\x83"},                    // nor a sequence cut off
        // A program message around a name in UTF-8: each part read as what it is.
        {"caf\xC3\xA9 90\xB0 \xE2\x82\xAC\x80", "caf\xC3\xA9 90\xC2\xB0 \xE2\x82\xAC\xE2\x82\xAC"},
        {"\xE9\xC3\xA9\xF0\x9F\x98", "\xC3\xA9\xC3\xA9\xC3\xB0\xC5\xB8\xCB\x9C"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    // An embedded NUL is kept in both results, so the conversions work on the whole std::string
    // length.
    for (const Case& c : cases) {
        EXPECT_EQ(ToUtf8(c.in), c.out) << c.in;
        // The window shows the same characters.
        EXPECT_EQ(duvra::textencoding::ToQString(c.in), QString::fromStdString(c.out)) << c.in;
    }
}
