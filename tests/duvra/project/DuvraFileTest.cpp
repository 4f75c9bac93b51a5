/*
 * Checks that project files read and write through DuvraFile, and exercises its Files collection
 * and File entries directly. Most tests write project text into a fresh temporary folder, open it,
 * and compare the result with an in-memory project or with the exact bytes written back. Reading
 * and saving share one rule set: entries are 1-based, the entry list ends at the first section
 * without a Filename, and warnings come in file order. Error numbers 13 and 6 come from values
 * that do not convert, and error 9 from a bad collection position.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "duvra/jobs/JobsTestSupport.h"
#include "duvra/project/DuvraFile.h"
#include "duvra/project/ProjectFormat.h"
#include "duvra/system/SystemRoutines.h"
#include "duvra/text/NumberText.h"
#include "duvra/project/TeamSwitches.h"
#include "duvra/jobs/ProjectText.h"
#include "support/TestSupport.h"

using duvra::DuvraFile;

// The project file's numbers as an English locale writes them, whatever the test machine's locale.
const duvra::numbertext::NumberFormat kPointFormat{".", ","};
using duvra::File;
using jobstest::kProject;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WithBreaks;
using velkor::vec3_t;

namespace {

// The project that kProject describes.
void FillExpected(DuvraFile& project) {
    // Builds in memory the same project that kProject holds as text, so it can be compared with
    // the parsed file or saved and matched byte for byte. Entries are compared by position, so the
    // two Add calls must stay in kProject's order. The tiny and huge origin values also check that
    // number formatting gives exactly kProject's digits.
    project.TargetMapFile("/maps/ctf_twin.map");
    File& a = *project.Files()->Add("/maps/half.map");
    a.SwapTextures(true);
    a.AdjustTeamItems(true);
    a.AdjustRedBlueLighting(true);
    a.AdjustSpawnFlags(true);
    a.AdjustRedBlueMessage(true);
    File& b = *project.Files()->Add("/maps/half copy.map");
    b.SwapModels(true);
    b.Adjust3WAllianceSpawnFlags(true);
    b.HonorDuvraKeyValue(true);
    b.RotateMap(true);
    b.RotateAxis(1);
    b.RotateDegrees(22.5);
    b.RotateLockTextures(true);
    b.RotateOrigin({-128, 64, 0.125});
    b.FlipMap(true);
    b.FlipAxis(1);
    b.FlipLockTextures(true);
    b.FlipOrigin({1e15, -0.0001, 0.00001});
}

// Entries are compared by 1-based position; the ASSERT on the counts stops the test before Item is
// asked for a position that only one of the two projects has.
void ExpectSameProject(DuvraFile& actual, DuvraFile& expected) {
    EXPECT_EQ(actual.TargetMapFile(), expected.TargetMapFile());
    ASSERT_EQ(actual.Files()->count(), expected.Files()->count());
    for (std::int32_t i = 1; i <= actual.Files()->count(); ++i)
        EXPECT_EQ(*actual.Files()->Item(i), *expected.Files()->Item(i)) << "entry " << i;
}

// Project files hold the user's number text; pin it so the tests do not depend on the machine.
class ProjectFile : public ::testing::Test {
protected:

    // Turns LF-only test text into the CRLF line breaks of a saved project and writes it to p.dvr,
    // returning the path. Every call rewrites the same file, so a path is good only until the next
    // call.
    std::string Project(const std::string& lfText) { return dir_.Write("p.dvr", WithBreaks(lfText, "\r\n")); }

    // A fresh folder for each test, so files written by one test never reach another.
    TempDir dir_;
};

}  // namespace

// Opening sets Filename to the opened path and leaves the project clean. Saving under a new name
// writes exactly the bytes that were read and moves Filename to the copy.
TEST_F(ProjectFile, OpenAndSaveKeepTheFileByteForByte) {
    const std::string source = dir_.Write("source.dvr", kProject);
    DuvraFile project(kPointFormat);
    ASSERT_TRUE(project.OpenFile(source));
    DuvraFile expected(kPointFormat);
    FillExpected(expected);
    ExpectSameProject(project, expected);
    EXPECT_EQ(project.Filename(), source);
    EXPECT_FALSE(project.IsDirty());

    const std::string copy = (dir_.path() / "copy.dvr").string();
    ASSERT_TRUE(project.SaveFile(copy));
    EXPECT_EQ(ReadFile(copy), kProject);
    EXPECT_EQ(project.Filename(), copy);
}

// A successful save clears the dirty flag set just before it.
TEST_F(ProjectFile, SavingABuiltProjectWritesTheLayout) {
    DuvraFile project(kPointFormat);
    FillExpected(project);
    project.IsDirty(true);
    const std::string path = (dir_.path() / "built.dvr").string();
    ASSERT_TRUE(project.SaveFile(path));
    EXPECT_EQ(ReadFile(path), kProject);
    EXPECT_FALSE(project.IsDirty());

    // An empty name saves under the project's own.
    project.Files()->Remove(2);
    // Filename is now the path of the first save, so the one-entry project replaces built.dvr
    // there, as the reread count of 1 shows.
    ASSERT_TRUE(project.SaveFile(""));
    DuvraFile reread(kPointFormat);
    reread.OpenFile(path);
    EXPECT_EQ(reread.Files()->count(), 1);
}

// The old file has two extra sections after kProject's own; after the save none of them, and none
// of kProject's map names, may remain.
TEST_F(ProjectFile, SavingOverALongerProjectLeavesNoTraceOfIt) {
    const std::string path =
        dir_.Write("long.dvr", kProject + "[File3]\r\nFilename=/maps/old.map\r\n[Extra]\r\nx=1\r\n");
    DuvraFile project(kPointFormat);
    project.TargetMapFile("/t.map");
    project.Files()->Add("/only.map");
    project.SaveFile(path);
    const std::string text = ReadFile(path);
    EXPECT_TRUE(text.starts_with("[Global]\r\nTargetMapfile=/t.map\r\n[File1]\r\nFilename=/only.map\r\n"))
        << text;
    for (const char* gone : {"[File2]", "[File3]", "[Extra]", "half"})
        EXPECT_EQ(text.find(gone), std::string::npos);
}

// The size limit is exactly kProject's length, so writing this project with a third entry must
// fail partway. The old bytes, the dirty flag and Filename all have to survive.
TEST_F(ProjectFile, AFailedSaveLeavesTheOldFileAndTheProjectState) {
    const std::string path = dir_.Write("full.dvr", kProject);
    DuvraFile project(kPointFormat);
    project.OpenFile(path);
    project.Files()->Add("/third.map");
    project.IsDirty(true);
    {
        jobstest::FileSizeLimit limit(kProject.size());
        EXPECT_TRUE(testsupport::CaptureError([&] { project.SaveFile(""); }));
    }
    EXPECT_EQ(ReadFile(path), kProject);
    EXPECT_TRUE(project.IsDirty());
    EXPECT_EQ(project.Filename(), path);

    // A missing folder and a path that names a folder both fail in the same way.
    EXPECT_TRUE(
        testsupport::CaptureError([&] { project.SaveFile((dir_.path() / "no/such/x.dvr").string()); }));
    EXPECT_TRUE(testsupport::CaptureError([&] { project.SaveFile(dir_.path().string()); }));
    EXPECT_EQ(project.Filename(), path);
    EXPECT_TRUE(project.IsDirty());
    // Counts every entry in the folder except the project, so any temporary or partial file left
    // by the three failed saves shows up here.
    std::size_t leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) leftovers += e.path() != path;
    EXPECT_EQ(leftovers, 0u);

    DuvraFile unnamed(kPointFormat);
    // A project that was never opened or saved has no name for an empty argument to fall back on,
    // so the save raises.
    EXPECT_TRUE(testsupport::CaptureError([&] { unnamed.SaveFile(""); }));
}

// Clearing the entries makes any write visible as a change, so an unchanged file proves the save
// was refused.
TEST_F(ProjectFile, AReadOnlyProjectIsNotReplaced) {
    const std::string path = dir_.Write("locked.dvr", kProject);
    DuvraFile project(kPointFormat);
    project.OpenFile(path);
    project.Files()->Clear();
    ::chmod(path.c_str(), 0444);
    // As an ordinary user, in a folder open to all: root ignores file modes.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    // Returns no value when the process cannot give up its override rights; the test is then
    // skipped rather than run with rights that would let the write through.
    const auto outcome = testsupport::RunWithoutOverrideRights(
        [&] { return testsupport::CaptureError([&] { project.SaveFile(path); }) ? "refused" : "saved"; });
    if (!outcome) GTEST_SKIP() << "cannot run as an ordinary user here (no right to change the user id)";
    EXPECT_EQ(*outcome, "refused");
    EXPECT_EQ(ReadFile(path), kProject);
}

// A section with only a Filename must equal a default File with that name. RotateAxis is checked
// on its own because its default is 2, not 0.
TEST_F(ProjectFile, MissingKeysTakeTheDefaults) {
    DuvraFile project(kPointFormat);
    project.OpenFile(Project("[File1]\nFilename=/a.map\n"));
    ASSERT_EQ(project.Files()->count(), 1);
    File expected;
    expected.Filename("/a.map");
    EXPECT_EQ(*project.Files()->Item(1), expected);
    EXPECT_EQ(project.Files()->Item(1)->RotateAxis(), 2);
    EXPECT_EQ(project.TargetMapFile(), "");
}

// File2 has no Filename, so reading stops there: File3 is never read, and the count is 1. An empty
// Filename ends the list the same way, so the second project has no entries.
TEST_F(ProjectFile, TheListEndsAtTheFirstEntryWithoutFilename) {
    DuvraFile project(kPointFormat);
    project.OpenFile(
        Project("[Global]\nTargetMapfile=/t.map\n"
                "[File1]\nFilename=/a.map\n"
                "[File2]\nSwapTextures=1\n"
                "[File3]\nFilename=/c.map\n"));
    EXPECT_EQ(project.Files()->count(), 1);
    DuvraFile empty(kPointFormat);
    empty.OpenFile(Project("[File1]\nFilename=\n[File2]\nFilename=/b.map\n"));
    EXPECT_EQ(empty.Files()->count(), 0);
}

// Numeric text counts as true unless it is zero (-1 and 2.5 are true, 0.0 is false). True and
// False match in any letter case, and spaces around a number are accepted.
TEST_F(ProjectFile, BooleanTextFollowsTheConversionRule) {
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {{"1", true},  {"0", false},  {"True", true}, {"FALSE", false}, {"true", true},
                          {"-1", true}, {"2.5", true}, {"0.0", false}, {" 1 ", true}};
    for (const Case& c : cases) {
        DuvraFile project(kPointFormat);
        project.OpenFile(Project(std::string("[File1]\nFilename=/a.map\nSwapTextures=") + c.text + "\n"));
        ASSERT_EQ(project.Files()->count(), 1) << c.text;
        EXPECT_EQ(project.Files()->Item(1)->SwapTextures(), c.expected) << c.text;
    }
}

// 13 is the type mismatch of text that is no number or boolean; 6 is the overflow of a number too
// large for its field. The entry list must still hold File1 and File2 at the moment of failure.
TEST_F(ProjectFile, ABadValueRaisesAndKeepsTheEntriesReadBefore) {
    struct Case {
        const char* line;
        std::int32_t error;
    };
    const Case cases[] = {{"SwapTextures=yes", 13},     {"FlipMap=", 13},
                          {"RotateAxis=z", 13},         {"RotateAxis=3000000000", 6},
                          {"RotateDegrees=ninety", 13}, {"RotateDegrees=1E999", 6}};
    for (const Case& c : cases) {
        DuvraFile project(kPointFormat);
        // This name is set before opening to show that the Global section replaces it before the
        // failure.
        project.TargetMapFile("/kept/before.map");
        const std::string path =
            Project(std::string("[Global]\nTargetMapfile=/t.map\n[File1]\nFilename=/a.map\nRotateMap=1\n"
                                "[File2]\nFilename=/b.map\n") +
                    c.line + "\n[File3]\nFilename=/c.map\n");
        // The Global section is read before the bad value, so TargetMapFile already holds the
        // file's value, while Filename stays empty because the open did not complete.
        auto err = testsupport::CaptureError([&] { project.OpenFile(path); });
        ASSERT_TRUE(err) << c.line;
        EXPECT_EQ(err->Number(), c.error) << c.line;
        // The failing entry was added before its value failed.
        ASSERT_EQ(project.Files()->count(), 2) << c.line;
        EXPECT_TRUE(project.Files()->Item(1)->RotateMap());
        EXPECT_EQ(project.Files()->Item(2)->Filename(), "/b.map");
        EXPECT_EQ(project.TargetMapFile(), "/t.map");
        EXPECT_EQ(project.Filename(), "");
    }
}

// The reader says, with section and key, what it does not take as written; the project opens as before.
TEST_F(ProjectFile, WarningsNameWhatIsNotTakenAsWritten) {
    // A comment line after a valid project gives no warning.
    DuvraFile clean(kPointFormat);
    clean.OpenFile(dir_.Write("clean.dvr", kProject + "; a comment\r\n"));
    EXPECT_EQ(clean.Warnings(), std::vector<duvra::ProjectWarning>{});

    DuvraFile project(kPointFormat);
    // Keys and section names match in any letter case: flipORIGIN is read as FlipOrigin,
    // swaptextures repeats SwapTextures, and [global] repeats [Global]. Each warning names the
    // section and the key as they are written.
    project.OpenFile(Project("[Global]\nTargetMapfile=/t.map\nColour=blue\n"
                             "[File1]\nFilename=/a.map\nRotateOrigin=1024,0,0\nflipORIGIN=1 2\n"
                             "RotateAxis=1.5\nFlipAxis=-7\nRotateDegree=90\nSwapTextures=1\nswaptextures=0\n"
                             "[File3]\nFilename=/c.map\n[global]\nTargetMapfile=/u.map\n"));
    std::vector<std::string> texts;
    for (const auto& w : project.Warnings()) texts.push_back(w.Text());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "[Global] Colour: unknown key",
                         "[File1] RotateOrigin: \"1024,0,0\" is not three numbers separated by spaces; read as 0 0 0",
                         "[File1] flipORIGIN: \"1 2\" is not three numbers separated by spaces; read as 1 2 0",
                         "[File1] RotateAxis: \"1.5\" is not an axis: 0 (x), 1 (y) or 2 (z)",
                         "[File1] FlipAxis: \"-7\" is not an axis: 0 (x), 1 (y) or 2 (z)",
                         "[File1] RotateDegree: unknown key",
                         "[File1] swaptextures: the key is repeated; the first value counts",
                         "[File3]: the section is not read: the entries end at [File1]",
                         "[global]: the section is repeated; only the first is read",
                     }));
    // Read as described all the same.
    ASSERT_EQ(project.Files()->count(), 1);
    // Warnings do not stop reading: the first SwapTextures value wins, and each origin keeps the
    // parts that converted.
    EXPECT_EQ(project.TargetMapFile(), "/t.map");
    EXPECT_EQ(project.Files()->Item(1)->RotateOrigin(), (vec3_t{0, 0, 0}));
    EXPECT_EQ(project.Files()->Item(1)->FlipOrigin(), (vec3_t{1, 2, 0}));
    EXPECT_TRUE(project.Files()->Item(1)->SwapTextures());

    // A value that raises is named before the error; a later open starts afresh.
    DuvraFile bad(kPointFormat);
    // The value is rejected and raises, but its warning is recorded first, so it can be read after
    // the error.
    const std::string path = Project("[File1]\nFilename=/a.map\nFlipMap=yes please\n");
    EXPECT_TRUE(testsupport::CaptureError([&] { bad.OpenFile(path); }));
    ASSERT_EQ(bad.Warnings().size(), 1u);
    EXPECT_EQ(bad.Warnings()[0].Text(), "[File1] FlipMap: \"yes please\" is not 0, 1, True or False");
    // Opening again clears the warnings of the failed open.
    bad.OpenFile(dir_.Write("clean.dvr", kProject));
    EXPECT_TRUE(bad.Warnings().empty());
}

TEST_F(ProjectFile, NumbersAndAxesConvert) {
    DuvraFile project(kPointFormat);
    // Spaces around " -90 " are accepted, and axes outside 0 to 2 are stored as given, only warned
    // about.
    project.OpenFile(Project("[File1]\nFilename=/a.map\nRotateAxis=1.5\nFlipAxis=-7\nRotateDegrees= -90 \n"));
    const File& f = *project.Files()->Item(1);
    // 1.5 rounds to 2, the even neighbour; 2.5 would also give 2.
    EXPECT_EQ(f.RotateAxis(), 2);  // rounded, a half to even
    EXPECT_EQ(f.FlipAxis(), -7);   // stored unchecked
    EXPECT_EQ(f.RotateDegrees(), -90);
}

TEST_F(ProjectFile, OriginsParseByParts) {
    struct Case {
        const char* text;
        vec3_t expected;
    };
    // Missing parts read as 0, and a part that does not convert reads as 0 without moving the
    // others, so "x 2 3" gives 0 2 3. A double space after the first number keeps only x, while
    // one before the third still gives all three. "1,5" reads as 1.5 under the point format.
    const Case cases[] = {
        {"1 2 3", {1, 2, 3}},  {"1 2", {1, 2, 0}},       {"1  2 3", {1, 0, 0}},
        {"", {0, 0, 0}},       {"x 2 3", {0, 2, 3}},     {"-128 64.5 0", {-128, 64.5, 0}},
        {"1 2  3", {1, 2, 3}}, {"1,5 2 3", {1.5, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(duvra::projectformat::ParseOrigin(c.text), c.expected) << c.text;

    DuvraFile project(kPointFormat);
    // On open the same parsing applies: a two-part origin gets z = 0, and text that is no number
    // gives 0 0 0.
    project.OpenFile(Project("[File1]\nFilename=/a.map\nRotateOrigin=1 2\nFlipOrigin=garbage\n"));
    EXPECT_EQ(project.Files()->Item(1)->RotateOrigin(), (vec3_t{1, 2, 0}));
    EXPECT_EQ(project.Files()->Item(1)->FlipOrigin(), (vec3_t{0, 0, 0}));
}

TEST_F(ProjectFile, ADecimalCommaLocaleWritesCommasAndEitherReadsBack) {
    // Decimal comma and point as grouping: saving writes 22,5 and -0,5 1 2,25, and a reader set to
    // the point format still reads them back as the same numbers.
    DuvraFile project(duvra::numbertext::NumberFormat{",", "."});
    File& f = *project.Files()->Add("/a.map");
    f.RotateDegrees(22.5);
    f.RotateOrigin({-0.5, 1, 2.25});
    const std::string path = (dir_.path() / "de.dvr").string();
    project.SaveFile(path);
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("RotateDegrees=22,5\r\n"), std::string::npos);
    EXPECT_NE(text.find("RotateOrigin=-0,5 1 2,25\r\n"), std::string::npos);

    DuvraFile reread(kPointFormat);
    reread.OpenFile(path);
    EXPECT_EQ(reread.Files()->Item(1)->RotateDegrees(), 22.5);
    EXPECT_EQ(reread.Files()->Item(1)->RotateOrigin(), (vec3_t{-0.5, 1, 2.25}));
}

TEST_F(ProjectFile, PathsKeepEveryCharacter) {
    DuvraFile project(kPointFormat);
    // A path over 3000 characters long, spaces at both ends of a name and quote marks around a
    // target must all come back unchanged.
    const std::string longPath = "/" + std::string(3000, 'd') + "/x.map";
    project.Files()->Add(longPath);
    project.Files()->Add(" /spaced.map ");
    project.TargetMapFile("\"/quoted.map\"");
    const std::string path = (dir_.path() / "paths.dvr").string();
    project.SaveFile(path);
    DuvraFile reread(kPointFormat);
    reread.OpenFile(path);
    EXPECT_EQ(reread.Files()->Item(1)->Filename(), longPath);
    EXPECT_EQ(reread.Files()->Item(2)->Filename(), " /spaced.map ");
    EXPECT_EQ(reread.TargetMapFile(), "\"/quoted.map\"");
}

TEST_F(ProjectFile, AValueWithALineBreakIsRefusedNotWritten) {
    DuvraFile project(kPointFormat);
    // Written as is, this name would add a [File2] line to the saved file. The save raises
    // instead, and the existing file keeps its bytes.
    project.Files()->Add("/a.map\r\n[File2]\r\nFilename=/injected.map");
    const std::string path = dir_.Write("keep.dvr", kProject);
    EXPECT_TRUE(testsupport::CaptureError([&] { project.SaveFile(path); }));
    EXPECT_EQ(ReadFile(path), kProject);
}

TEST_F(ProjectFile, EmptyOrMissingFilesOpenAsEmptyProjectsButUnreadableOnesFail) {
    // An empty file and a missing file both open as an empty project, and Filename takes the path.
    // A folder raises instead and leaves Filename empty.
    for (const std::string& path : {dir_.Write("empty.dvr", ""), (dir_.path() / "missing.dvr").string()}) {
        DuvraFile project(kPointFormat);
        EXPECT_TRUE(project.OpenFile(path));
        EXPECT_EQ(project.Files()->count(), 0);
        EXPECT_EQ(project.Filename(), path);
    }
    DuvraFile project(kPointFormat);
    EXPECT_TRUE(testsupport::CaptureError([&] { project.OpenFile(dir_.path().string()); }));
    EXPECT_EQ(project.Filename(), "");
}

TEST_F(ProjectFile, OldFormatIsRecognisedByItsFirstLine) {
    using duvra::projectformat::IsOldProjectFormat;
    struct Case {
        const char* name;
        std::string bytes;
        bool old;
    };
    // The old format is known by a brace anywhere in the first line. A line ends at a lone CR as
    // well as at CRLF, so a brace after a lone CR is no longer on the first line.
    const Case cases[] = {
        {"brace line", "{\r\n\"x\" \"y\"\r\n}\r\n", true},
        {"brace later in the first line", "project { 1", true},
        {"brace only on the second line", "[Global]\r\n{\r\n", false},
        {"brace after a lone CR", "[Global]\r{", false},
        {"current format", kProject, false},
        {"empty", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOldProjectFormat(dir_.Write("f.dvr", c.bytes)), c.old) << c.name;
    // A missing path or a folder counts as not old and raises nothing.
    EXPECT_FALSE(IsOldProjectFormat((dir_.path() / "missing.dvr").string()));
    EXPECT_FALSE(IsOldProjectFormat(dir_.path().string()));
}

TEST(DuvraFileModel, IsDirtyRaisesItsEventOnEverySetToTrue) {
    DuvraFile project(kPointFormat);
    int raised = 0;
    // The event fires on each set to true, including a repeated one, and never on a set to false.
    project.IsDirtyEvent = [&] { ++raised; };
    project.IsDirty(true);
    project.IsDirty(true);
    EXPECT_EQ(raised, 2);
    project.IsDirty(false);
    EXPECT_EQ(raised, 2);
    EXPECT_FALSE(project.IsDirty());
}

TEST(DuvraFileModel, FilesAreMadeOnceAndKept) {
    DuvraFile project(kPointFormat);
    auto files = project.Files();
    files->Add("/a.map");
    // Files() hands back the same collection each time, so changes made through an earlier handle
    // show in later calls.
    EXPECT_EQ(project.Files(), files);
    EXPECT_EQ(project.Files()->count(), 1);
}

TEST(FilesCollection, AddPlacesEntriesBeforeOrAfterPositions) {
    duvra::Files files;
    auto names = [&] {
        std::string s;
        for (const auto& f : files) s += f->Filename();
        return s;
    };
    // Positions are 1-based. Trace: a, c gives "ac"; b before 2 gives "abc"; d after 3 gives
    // "abcd"; 0 before 1 gives "0abcd" (before wins over after 4); x after 1 gives "0xabcd".
    files.Add("a");
    files.Add("c");
    files.Add("b", 2);
    EXPECT_EQ(names(), "abc");
    files.Add("d", std::nullopt, 3);
    files.Add("0", 1, 4);  // Before wins when both are given
    EXPECT_EQ(names(), "0abcd");
    files.Add("x", std::nullopt, 1);
    EXPECT_EQ(names(), "0xabcd");

    using Position = std::optional<std::int32_t>;
    // Position 0 and position 7, past the six entries, fail as before and as after; each raises
    // error 9 and leaves the order as it was.
    for (const auto& position : {std::pair<Position, Position>{0, {}}, {7, {}}, {{}, 0}, {{}, 7}}) {
        auto err = testsupport::CaptureError([&] { files.Add("bad", position.first, position.second); });
        ASSERT_TRUE(err);
        EXPECT_EQ(err->Number(), 9);
    }
    EXPECT_EQ(names(), "0xabcd");

    // With no position an entry goes last. Add returns the new entry, which starts with the
    // default axis 2.
    auto added = files.Add("/new.map");
    EXPECT_EQ(files.Item(files.count()), added);
    EXPECT_EQ(added->RotateAxis(), 2);
}

TEST(FilesCollection, ItemAnswersNoObjectWhileRemoveFails) {
    duvra::Files files;
    files.Add("a");
    // Item gives a null pointer for position 0, for a position past the end and for a string key,
    // while Remove raises for the same three.
    EXPECT_EQ(files.Item(0), nullptr);
    EXPECT_EQ(files.Item(2), nullptr);
    EXPECT_EQ(files.Item("a"), nullptr);
    EXPECT_NE(files.Item(1), nullptr);
    EXPECT_TRUE(testsupport::CaptureError([&] { files.Remove(0); }));
    EXPECT_TRUE(testsupport::CaptureError([&] { files.Remove(2); }));
    EXPECT_TRUE(testsupport::CaptureError([&] { files.Remove("a"); }));
    EXPECT_EQ(files.count(), 1);

    // An entry taken out before Clear stays readable afterwards.
    auto kept = files.Item(1);
    files.Clear();
    EXPECT_EQ(files.count(), 0);
    EXPECT_EQ(kept->Filename(), "a");
}

TEST(FileEntry, FilesizeMeasuresTheMapOrRaisesTheProgramsError226) {
    TempDir dir;
    File f;
    // Filesize measures the file the entry names: 1500 bytes written gives 1500.
    f.Filename(dir.Write("m.map", std::string(1500, 'x')));
    EXPECT_EQ(f.Filesize(), 1500);

    const std::string gone = (dir.path() / "gone.map").string();
    f.Filename(gone);
    auto err = testsupport::CaptureError([&] { (void)f.Filesize(); });
    ASSERT_TRUE(err);
    // A missing file raises with this number and source, and with a description that quotes the
    // path.
    EXPECT_EQ(err->Number(), -2147221278);
    EXPECT_EQ(err->Source(), "Duvra :::: FileSize");
    EXPECT_EQ(err->Description(), "File \"" + gone + "\" does not exist.");

    f.Filename("");
    // An empty name raises the same error as a missing file.
    EXPECT_VELKOR_ERROR((void)f.Filesize(), -2147221278, "Duvra :::: FileSize");
    f.Filename(dir.path().string());  // a folder exists but has no file size
    EXPECT_TRUE(testsupport::CaptureError([&] { (void)f.Filesize(); }));
}

// A map past 2 GiB, or past 4 GiB, is measured as it is; its size was once refused as too large.
TEST(FileEntry, FilesizeMeasuresMapsPastTwoGigabytes) {
    TempDir dir;
    // 2^31 bytes, then 2^32 + 7 bytes, one at each size boundary. The file is sparse, so no disk
    // space is taken. If the file system cannot make it, the test is skipped.
    for (const std::uintmax_t size : {std::uintmax_t{1} << 31, (std::uintmax_t{1} << 32) + 7}) {
        const std::filesystem::path path = dir.path() / "large.map";
        { std::ofstream(path) << 'x'; }
        std::error_code ec;
        std::filesystem::resize_file(path, size, ec);  // sparse: takes no space on the disk
        if (ec) GTEST_SKIP() << "no sparse file of " << size << " bytes here: " << ec.message();
        File f;
        f.Filename(path.string());
        EXPECT_EQ(f.Filesize(), size);
        // The size shows as whole kilobytes by integer division: 2^32 + 7 bytes is 4194304 KB,
        // with the 7 bytes dropped.
        EXPECT_EQ(duvra::osroutines::FormatFileSize(static_cast<double>(f.Filesize())),
                  duvra::numbertext::FormatGrouped(static_cast<std::int64_t>(size / 1024)) + "KB");
    }
}

// Each row of the team switch table reaches every place a switch is kept: its project file key, the entry's
// member and the library's conversion property, and none of the other switches.
TEST_F(ProjectFile, EachTeamSwitchRowDrivesItsKeyItsMemberAndItsPropertyOnly) {
    using duvra::kTeamSwitches;
    // For each row, the switch is set once by reading the key as 1 from text and once through the
    // row's setter before saving. Every other row must then read false and save as 0.
    for (const duvra::TeamSwitch& row : kTeamSwitches) {
        SCOPED_TRACE(row.ProjectKey);
        DuvraFile read(kPointFormat);
        // Only this row's key is in the text, so every other switch keeps its default.
        read.OpenFile(Project(std::string("[File1]\nFilename=/a.map\n") + row.ProjectKey + "=1\n"));
        ASSERT_EQ(read.Files()->count(), 1);
        const File& entry = *read.Files()->Item(1);
        const velkor::ConversionProperties cp = duvra::ConversionPropertiesOf(entry);

        DuvraFile built(kPointFormat);
        (built.Files()->Add("/a.map").get()->*row.Set)(true);
        const std::string path = (dir_.path() / "built.dvr").string();
        built.SaveFile(path);
        const std::string text = ReadFile(path);

        for (const duvra::TeamSwitch& other : kTeamSwitches) {
            const bool same = &other == &row;
            EXPECT_EQ((entry.*other.Get)(), same) << other.ProjectKey;
            EXPECT_EQ(cp.*other.Property, same) << other.ProjectKey;
            // The leading line break makes the key match a whole key, not the end of a longer key.
            const std::string line = std::string("\r\n") + other.ProjectKey + (same ? "=1\r\n" : "=0\r\n");
            EXPECT_NE(text.find(line), std::string::npos) << other.ProjectKey << " in\n" << text;
        }
    }
}
