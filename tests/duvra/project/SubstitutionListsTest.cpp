/*
 * Checks how tab-delimited substitution lists are read into and written from a two-column
 * SubstitutionTable. Reading goes line by line: text from // on is dropped, the first TAB splits
 * name from replacement, both cells are lower-cased, and only the ends of the line are trimmed. A
 * list with no pairs, or one that cannot be read, leaves exactly one row with two empty cells.
 * Writing puts the Header() lines first, then only rows whose cells are both non-empty and free of
 * line breaks, and a refused or failed write leaves the old file bytes in place.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include "duvra/jobs/JobsTestSupport.h"
#include "duvra/Version.h"
#include "duvra/project/SubstitutionListFile.h"
#include "support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using velkor::SubstitutionTable;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Walks the rows in order and pairs column 0 with column 1, so a whole table compares as a list of
// (name, replacement) pairs; Cell takes the column first, then the row.
Pairs RowsOf(const SubstitutionTable& t) {
    Pairs rows;
    for (std::size_t r = 0; r < t.Rows(); ++r) rows.emplace_back(t.Cell(0, r), t.Cell(1, r));
    return rows;
}

// The reader leaves this when a list holds no pair or cannot be read: a single row with two empty
// cells, not an empty table.
const Pairs kOneEmptyRow{{"", ""}};

// Rebuilds the four CRLF-ended comment lines the writer puts at the top of every list from the
// version numbers and company, e.g. Major 2, Minor 0, Revision 1 gives "// Duvra ::: 2.0 (build 1)
// by " followed by the company name.
std::string Header() {
    return std::string("// Duvra ::: ") + std::to_string(duvra::version::Major) + "." +
           std::to_string(duvra::version::Minor) + " (build " + std::to_string(duvra::version::Revision) +
           ") by " + duvra::version::Company + "\r\n// Delimite items with one tab\r\n//\r\n//\r\n";
}

}  // namespace

TEST(ReadTabFile, AppliesTheLineRules) {
    struct Case {
        const char* name;
        std::string bytes;
        Pairs expected;
    };
    // Each case pairs raw file bytes with the rows expected after reading. "a//<TAB>b" gives no
    // row because the comment mark removes the TAB with the rest of the line, and " a <TAB> b "
    // keeps the blanks next to the TAB.
    const Case cases[] = {
        {"comment, pair with trailing comment, line without TAB",
         "// list\r\nTextures/Red_Flag\ttextures/blue_flag // swap\r\nno tab here\r\n",
         {{"textures/red_flag", "textures/blue_flag"}}},
        {"further TABs belong to B", "a\tb\tc\r\n", {{"a", "b\tc"}}},
        {"only the ends are trimmed", " a \t b \r\n", {{"a ", " b"}}},
        {"an empty name still gives a row", "\tb\r\na\t\r\n", {{"", "b"}, {"a", ""}}},
        {"a TAB after the comment mark does not count", "a//\tb\r\n", kOneEmptyRow},
        {"blank and space-only lines", "\r\n   \r\nx\ty\r\n", {{"x", "y"}}},
        {"every line break, no final one", "a\tb\nc\td\re\tf", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"header lines as written", Header() + "A\tB\r\n", {{"a", "b"}}},
        {"no pairs", "// nothing\r\n", kOneEmptyRow},
        {"empty file", "", kOneEmptyRow},
    };
    // One folder serves every case, and each case writes list.txt again with its own bytes.
    TempDir dir;
    for (const Case& c : cases) {
        SubstitutionTable table;
        // Even the empty file and the comment-only file count as a successful read, and the table
        // must report IsInitialized afterwards.
        EXPECT_TRUE(duvra::ReadTabFile(dir.Write("list.txt", c.bytes), table)) << c.name;
        EXPECT_TRUE(table.IsInitialized()) << c.name;
        EXPECT_EQ(RowsOf(table), c.expected) << c.name;
    }
}

TEST(ReadTabFile, AMissingOrUnreadableFileGivesOneEmptyRowAndFalse) {
    TempDir dir;
    SubstitutionTable table;
    // The old row shows that a failed read replaces what the table held instead of leaving it.
    table.AddRow("old", "rows");
    EXPECT_FALSE(duvra::ReadTabFile((dir.path() / "models.txt").string(), table));
    EXPECT_EQ(RowsOf(table), kOneEmptyRow);

    SubstitutionTable folder;
    // A folder path fails like a missing file and still yields the single empty row.
    EXPECT_FALSE(duvra::ReadTabFile(dir.path().string(), folder));
    EXPECT_EQ(RowsOf(folder), kOneEmptyRow);
}

// Why a list was not read comes back with the answer, not left behind in errno for the caller to pick up.
TEST(ReadTabFile, SaysWhyAListWasNotRead) {
    TempDir dir;
    const std::string list = dir.Write("textures.txt", "a\tb\r\n");
    struct Case {
        std::string path;
        std::errc why;
    };
    // Each path fails for a different reason: a missing file, a folder, a path running through an
    // ordinary file, and a 12-character string with an embedded NUL, which no path can contain.
    const Case cases[] = {
        {(dir.path() / "models.txt").string(), std::errc::no_such_file_or_directory},
        {dir.path().string(), std::errc::is_a_directory},
        {list + "/under a file", std::errc::not_a_directory},
        {std::string("text\0ures.txt", 12), std::errc::invalid_argument},
    };
    for (const Case& c : cases) {
        SubstitutionTable table;
        std::error_code why;
        EXPECT_FALSE(duvra::ReadTabFile(c.path, table, why)) << c.path;
        EXPECT_EQ(why, c.why) << c.path << ": " << why.message();
        EXPECT_EQ(RowsOf(table), kOneEmptyRow);
    }
    SubstitutionTable read;
    // why starts out holding an error, so the check below proves a successful read clears it
    // instead of leaving it as it was.
    std::error_code why = std::make_error_code(std::errc::io_error);
    EXPECT_TRUE(duvra::ReadTabFile(list, read, why));
    EXPECT_FALSE(why);
}

TEST(WriteTabFile, WritesTheHeaderAndOnlyWholePairs) {
    TempDir dir;
    // The file is filled in advance so the check shows the writer replaces the whole content
    // rather than appending to it.
    const std::string path = dir.Write("textures.txt", "old content that must go\r\n");
    SubstitutionTable table;
    table.AddRow("textures/red_flag", "textures/blue_flag");
    // The half-empty rows, the all-empty row and the row whose name contains CRLF are all left
    // out; the other two rows are written with their spelling unchanged, including the TAB inside
    // "b<TAB>c".
    table.AddRow("", "half");
    table.AddRow("half", "");
    table.AddRow("", "");
    table.AddRow("Mixed Case", "b\tc");
    table.AddRow("line\r\nbreak", "x");
    ASSERT_TRUE(duvra::WriteTabFile(path, table));
    EXPECT_EQ(ReadFile(path), Header() + "textures/red_flag\ttextures/blue_flag\r\nMixed Case\tb\tc\r\n");
    // HeaderLine carries the current version numbers, so its exact text is checked only in a build
    // numbered 2.0 build 1.
    if (duvra::version::Major == 2 && duvra::version::Minor == 0 && duvra::version::Revision == 1) {
        EXPECT_EQ(duvra::substitutionlist::HeaderLine(),
                  std::string("// Duvra ::: 2.0 (build 1) by ") + duvra::version::Company);
    }

    // Reading back lower-cases "Mixed Case" and splits only at the first TAB, so "b<TAB>c" returns
    // whole as the replacement.
    SubstitutionTable reread;
    ASSERT_TRUE(duvra::ReadTabFile(path, reread));
    EXPECT_EQ(RowsOf(reread), (Pairs{{"textures/red_flag", "textures/blue_flag"}, {"mixed case", "b\tc"}}));
}

TEST(WriteTabFile, AnEmptyListLeavesTheHeaderOnly) {
    TempDir dir;
    const std::string path = (dir.path() / "models.txt").string();
    // SubstitutionTable(1) has one row with empty cells, which the writer skips, so only the
    // header lines are written.
    ASSERT_TRUE(duvra::WriteTabFile(path, SubstitutionTable(1)));
    EXPECT_EQ(ReadFile(path), Header());
}

TEST(WriteTabFile, FailsWithoutStorageOrWhenItCannotWriteAndKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.Write("textures.txt", "a\tb\r\n");
    // The writer refuses a default-constructed table, and the existing file stays exactly as it
    // was.
    EXPECT_FALSE(duvra::WriteTabFile(path, SubstitutionTable()));
    EXPECT_EQ(ReadFile(path), "a\tb\r\n");

    SubstitutionTable table(1);
    table.Cell(0, 0, "x");
    table.Cell(1, 0, "y");
    // A folder that does not exist makes the write fail.
    EXPECT_FALSE(duvra::WriteTabFile((dir.path() / "no" / "such.txt").string(), table));
    {
        // A 10-byte limit is smaller than the header alone, so the write cannot finish; after the
        // block the old four bytes must still be in the file.
        jobstest::FileSizeLimit limit(10);
        EXPECT_FALSE(duvra::WriteTabFile(path, table));
    }
    EXPECT_EQ(ReadFile(path), "a\tb\r\n");
}

TEST(WriteTabFile, AReadOnlyListIsNotReplaced) {
    TempDir dir;
    const std::string path = dir.Write("textures.txt", "a\tb\r\n");
    SubstitutionTable table;
    table.AddRow("x", "y");
    ::chmod(path.c_str(), 0444);
    // As an ordinary user, in a folder open to all: root ignores file modes.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    // The lambda's answer comes back as an optional, which is empty when the process cannot switch
    // to an ordinary user; in that case the test is skipped instead of failing.
    const auto outcome =
        testsupport::RunWithoutOverrideRights([&] { return duvra::WriteTabFile(path, table) ? "written" : "refused"; });
    if (!outcome) GTEST_SKIP() << "cannot run as an ordinary user here (no right to change the user id)";
    EXPECT_EQ(*outcome, "refused");
    // A refused write must not have changed the read-only file's content.
    EXPECT_EQ(ReadFile(path), "a\tb\r\n");
}
