// Broken and hostile project files and substitution lists: they open as far as they can, fail with the
// conversion errors where a value does not convert, and never crash, hang or eat memory without end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "duvra/project/DuvraFile.h"
#include "duvra/project/ProjectFormat.h"
#include "duvra/settings/IniValues.h"
#include "duvra/text/NumberText.h"
#include "duvra/project/SubstitutionListFile.h"
#include "duvra/jobs/ProjectText.h"
#include "support/TestSupport.h"

using duvra::DuvraFile;

// The project file's numbers as an English locale writes them, whatever the test machine's locale.
const duvra::numbertext::NumberFormat kPointFormat{".", ","};
using jobstest::kProject;
using testsupport::CaptureError;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WithBreaks;
using velkor::SubstitutionTable;

namespace {

const std::string kList = WithBreaks(
    "// Duvra ::: 2.0 (build 1) by someone\n"
    "// Delimite items with one tab\n"
    "//\n"
    "//\n"
    "textures/red_flag\ttextures/blue_flag\n"
    "models/red.md3\tmodels/blue.md3\n",
    "\r\n");

// Opening must end in a project, or in the error of a value that does not convert (type mismatch 13,
// overflow 6); any other outcome is a fault.
std::optional<velkor::Error> Open(DuvraFile& project, const std::string& path) {
    std::optional<velkor::Error> error;
    try {
        EXPECT_TRUE(project.OpenFile(path));
    } catch (const velkor::Error& e) {
        error = e;
        EXPECT_TRUE(e.Number() == 13 || e.Number() == 6) << e;
        EXPECT_EQ(project.Filename(), "");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a velkor::Error: " << e.what();
    }
    return error;
}

// A list always reads into a table of at least one row.
void ExpectTable(const SubstitutionTable& table) {
    EXPECT_TRUE(table.IsInitialized());
    EXPECT_GE(table.Rows(), 1u);
}

// Project files hold the user's number text; pin it so the tests do not depend on the machine.
class ProjectFaults : public testing::Test {
protected:
    TempDir dir_;
};

}  // namespace

// Cut after every byte: the entries before the cut are whole; a cut value that no longer converts fails.
TEST_F(ProjectFaults, ProjectTruncatedAtEveryByte) {
    int failed = 0;
    for (std::size_t cut = 0; cut <= kProject.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        DuvraFile project(kPointFormat);
        failed += Open(project, dir_.Write("p.dvr", kProject.substr(0, cut))).has_value();
        ASSERT_LE(project.Files()->count(), 2);
        if (project.Files()->count() == 2) {
            EXPECT_TRUE(project.Files()->Item(1)->SwapTextures());
            EXPECT_TRUE(project.Files()->Item(1)->AdjustRedBlueMessage());
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(failed, 0);  // "SwapTextures=" with nothing after it is no boolean
    DuvraFile whole(kPointFormat);
    EXPECT_FALSE(Open(whole, dir_.Write("p.dvr", kProject)));
    EXPECT_EQ(whole.Files()->count(), 2);
}

// Random bytes, bytes shaped like a profile, and damaged projects.
TEST_F(ProjectFaults, GarbageAndDamagedProjects) {
    std::mt19937 rng(7331);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const std::string shaped = "[]=\r\n \t\"'File1Global2FilenameTrue01.-e";
    for (int round = 0; round < 300; ++round) {
        std::string bytes(pick(1024), '\0');
        for (char& c : bytes) c = pick(3) == 0 ? static_cast<char>(rng()) : shaped[pick(shaped.size())];
        if (round % 2) bytes = "[File1]\r\nFilename=x\r\n" + bytes;
        SCOPED_TRACE("round " + std::to_string(round));
        DuvraFile project(kPointFormat);
        Open(project, dir_.Write("g.dvr", bytes));
        (void)duvra::projectformat::IsOldProjectFormat(dir_.path() / "g.dvr");
        if (HasFailure()) return;
    }
    for (int round = 0; round < 300; ++round) {
        std::string bytes = kProject;
        for (std::size_t n = 1 + pick(4); n > 0; --n) bytes[pick(bytes.size())] = shaped[pick(shaped.size())];
        SCOPED_TRACE("damage " + std::to_string(round));
        DuvraFile project(kPointFormat);
        Open(project, dir_.Write("d.dvr", bytes));
        if (HasFailure()) return;
    }
}

// NUL bytes end a value, as the profile routines read it; they break nothing else.
TEST_F(ProjectFaults, NulBytesInProjects) {
    using namespace std::string_literals;
    DuvraFile project(kPointFormat);
    EXPECT_FALSE(Open(project, dir_.Write("n.dvr",
                                          "[Global]\r\nTargetMapfile=/t.map\0/elsewhere.map\r\n"
                                          "[File1]\r\nFilename=/a.map\0.txt\r\nSwapTextures=1\0garbage\r\n"
                                          "[Fi\0le2]\r\nFilename=/b.map\r\n"s)));
    EXPECT_EQ(project.TargetMapFile(), "/t.map");
    ASSERT_EQ(project.Files()->count(), 1);
    EXPECT_EQ(project.Files()->Item(1)->Filename(), "/a.map");
    EXPECT_TRUE(project.Files()->Item(1)->SwapTextures());

    DuvraFile zeros(kPointFormat);
    EXPECT_FALSE(Open(zeros, dir_.Write("z.dvr", std::string(1 << 20, '\0'))));
    EXPECT_EQ(zeros.Files()->count(), 0);
    EXPECT_FALSE(duvra::projectformat::IsOldProjectFormat(dir_.path() / "z.dvr"));
}

// Ten megabytes in one value, and in one line without any "=".
TEST_F(ProjectFaults, HugeLinesInProjects) {
    const std::string huge(10 << 20, 'x');
    DuvraFile project(kPointFormat);
    EXPECT_FALSE(Open(project, dir_.Write("h.dvr", "[Global]\r\nTargetMapfile=/" + huge + "\r\n" + huge +
                                                       "\r\n[File1]\r\nFilename=/" + huge + "\r\n")));
    EXPECT_EQ(project.TargetMapFile().size(), huge.size() + 1);
    ASSERT_EQ(project.Files()->count(), 1);
    EXPECT_EQ(project.Files()->Item(1)->Filename().size(), huge.size() + 1);
    // The profile routine cuts what it hands out.
    EXPECT_EQ(duvra::ini::ReadIniValue(dir_.path() / "h.dvr", "Global", "TargetMapfile", "").size(), 2047u);

    DuvraFile numbers(kPointFormat);
    auto e = Open(numbers, dir_.Write("n.dvr", "[File1]\r\nFilename=/a.map\r\nRotateAxis=" + std::string(10 << 20, '9') +
                                                   "\r\n"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), 6);
    EXPECT_TRUE(duvra::projectformat::IsOldProjectFormat(dir_.Write("l.dvr", huge + "{\r\n")));
}

// A path that names no regular file: an error or the defaults, never a wait or a read without end.
TEST_F(ProjectFaults, ProjectAndListPathsThatAreNoRegularFile) {
    const std::string real = dir_.Write("real.dvr", kProject);
    const std::string list = dir_.Write("textures.txt", kList);
    struct Case {
        std::string path;
        int error;
    };
    std::vector<Case> cases = {{dir_.path().string(), EISDIR},
                               {real + std::string(1, '\0') + ".old", EINVAL},
                               {list + std::string(1, '\0') + ".old", EINVAL}};
    const std::string fifo = (dir_.path() / "fifo.dvr").string();
    if (::mkfifo(fifo.c_str(), 0600) == 0) cases.push_back({fifo, EINVAL});  // no writer: opening would wait
    struct stat st{};
    if (::stat("/dev/zero", &st) == 0 && S_ISCHR(st.st_mode)) cases.push_back({"/dev/zero", EINVAL});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DuvraFile project(kPointFormat);
        auto e = CaptureError([&] { project.OpenFile(c.path); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Number(), c.error);
        EXPECT_EQ(project.Files()->count(), 0);
        EXPECT_FALSE(duvra::projectformat::IsOldProjectFormat(c.path));
        EXPECT_EQ(duvra::ini::ReadIniValue(c.path, "Global", "TargetMapfile", "dflt"), "dflt");
        SubstitutionTable table;
        EXPECT_FALSE(duvra::ReadTabFile(c.path, table));
        EXPECT_EQ(table.Rows(), 1u);
        EXPECT_EQ(table.Cell(0, 0), "");
    }
}

// Lists cut after every byte, random, with NUL bytes and with a huge line: always a table, never a crash.
TEST(ListFaults, BrokenListsAlwaysGiveATable) {
    TempDir dir;
    for (std::size_t cut = 0; cut <= kList.size(); ++cut) {
        SubstitutionTable table;
        EXPECT_TRUE(duvra::ReadTabFile(dir.Write("l.txt", kList.substr(0, cut)), table)) << cut;
        ExpectTable(table);
        ASSERT_LE(table.Rows(), 2u);
    }
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(rng() % 2048, '\0');
        const std::string shaped = "\t\r\n/ aB";
        for (char& c : bytes) c = rng() % 4 ? shaped[rng() % shaped.size()] : static_cast<char>(rng());
        SubstitutionTable table;
        EXPECT_TRUE(duvra::ReadTabFile(dir.Write("r.txt", bytes), table));
        ExpectTable(table);
    }

    using namespace std::string_literals;
    SubstitutionTable nul;
    ASSERT_TRUE(duvra::ReadTabFile(dir.Write("n.txt", "Red\0Flag\tblue\0flag\r\n\0\0\0\r\n"s), nul));
    ASSERT_EQ(nul.Rows(), 1u);
    EXPECT_EQ(nul.Cell(0, 0), "red\0flag"s);  // a byte like any other
    EXPECT_EQ(nul.Cell(1, 0), "blue\0flag"s);

    const std::string huge(10 << 20, 'X');
    SubstitutionTable big;
    ASSERT_TRUE(duvra::ReadTabFile(dir.Write("h.txt", huge + "\t" + huge + "\r\n" + huge + "\r\na\tb"), big));
    ASSERT_EQ(big.Rows(), 2u);
    EXPECT_EQ(big.Cell(0, 0).size(), huge.size());
    EXPECT_EQ(big.Cell(1, 1), "b");
}

// Projects and lists in a folder the user may not write, run as an ordinary user: root ignores file modes.
TEST_F(ProjectFaults, SavingIntoReadOnlyFoldersKeepsTheOldFiles) {
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    const auto folder = dir_.path() / "locked";
    std::filesystem::create_directory(folder);
    const std::string project = dir_.Write("locked/p.dvr", kProject);
    const std::string list = dir_.Write("locked/textures.txt", kList);
    const std::string lockedProject = dir_.Write("locked-file.dvr", kProject);
    ::chmod(project.c_str(), 0666);
    ::chmod(list.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    ::chmod(lockedProject.c_str(), 0444);

    auto outcome = testsupport::RunWithoutOverrideRights([&] {
        std::string what;
        DuvraFile p(kPointFormat);
        p.OpenFile(project);
        p.Files()->Add("/third.map");
        p.IsDirty(true);
        for (const std::string& path : {project, lockedProject, (folder / "new.dvr").string()}) {
            auto e = CaptureError([&] { p.SaveFile(path); });
            what += e ? e->Description() + ";" : "saved;";
        }
        what += p.IsDirty() ? "dirty;" : "clean;";
        SubstitutionTable table;
        table.AddRow("a", "b");
        what += duvra::WriteTabFile(list, table) ? "written" : "refused";
        return what;
    });
    if (!outcome) GTEST_SKIP() << "cannot run as an ordinary user here (no right to change the user id)";
    // A writable file in a read-only folder: the folder is what refuses, and what is named.
    EXPECT_EQ(*outcome, "Permission denied: " + folder.string() + ";Permission denied: " + lockedProject +
                            ";Permission denied: " + folder.string() + ";dirty;refused");
    EXPECT_EQ(ReadFile(project), kProject);
    EXPECT_EQ(ReadFile(lockedProject), kProject);
    EXPECT_EQ(ReadFile(list), kList);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"p.dvr", "textures.txt"}));
}
