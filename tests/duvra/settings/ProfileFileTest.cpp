/*
 * Checks the INI profile routines: ReadIniValue looks a value up by section and key, WriteIniValue
 * changes or adds one key while keeping every other byte of the file, and ProfileFile::Load reads
 * a whole profile. Lookups ignore letter case and the blanks around names and values, take only
 * the first section and the first key of a given name, strip one pair of matching quotes, and cut
 * values at 2047 characters or at a NUL. Lines that writes add end in CRLF; names or values that
 * would change how the file parses raise error number 5, and any failed write leaves the file as
 * it was.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "duvra/jobs/JobsTestSupport.h"
#include "duvra/settings/ProfileFile.h"
#include "duvra/settings/IniValues.h"
#include "support/TestSupport.h"

using duvra::ini::ReadIniValue;
using duvra::ini::WriteIniValue;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WithBreaks;

namespace {

// A file written by hand the way people edit profiles: blanks, comments, quotes, duplicate names, mixed case.
const std::string kHandWritten = WithBreaks(
    "; a comment\n"
    "[Global]\n"
    "  TargetMapfile  =  /maps/out.map  \n"
    "Quoted=\"  padded  \"\n"
    "Single='x'\n"
    "Lone=\"\n"
    "Bare\n"
    "\n"
    "[ File1 ] trailing words\n"
    "Filename=/maps/a.map\n"
    "Filename=/maps/second.map\n"
    "[global]\n"
    "TargetMapfile=/maps/ignored.map\n"
    "Extra=only here\n",
    "\r\n");

}  // namespace

TEST(ReadIniValue, FindsValuesByCaseInsensitiveNamesAsTheProfileRoutinesDo) {
    TempDir dir;
    // The hand-written profile uses CRLF throughout, so the lookups below also show that the line
    // ends never end up in a value.
    const std::string path = dir.Write("p.ini", kHandWritten);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // "[ File1 ] trailing words" still opens File1, so blanks inside the brackets and text after
    // the closing bracket are ignored. The second [global] is skipped entirely, which is why its
    // TargetMapfile and Extra never come back.
    const Case cases[] = {
        {"Global", "TargetMapfile", "/maps/out.map"},  // blanks around name and value do not count
        {"GLOBAL", "targetmapfile", "/maps/out.map"},  // the first section of a name counts
        {"Global", "Quoted", "  padded  "},            // matching quotes are removed, the inside kept
        {"Global", "Single", "x"},
        {"Global", "Lone", "\""},              // one quote is no pair
        {"Global", "Bare", ""},                // a key without "=" holds the empty value
        {"File1", "Filename", "/maps/a.map"},  // the first key of a name counts
        {"Global", "Extra", "<default>"},      // only in the later, duplicate section
        {"Missing", "Filename", "<default>"},
        {"File1", "Missing", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadIniValue(path, c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
}

TEST(ReadIniValue, MissingOrUnreadableFileGivesTheDefault) {
    TempDir dir;
    EXPECT_EQ(ReadIniValue((dir.path() / "none.ini").string(), "Global", "TargetMapfile", "dflt"), "dflt");
    // A folder cannot be read as a file and gives the default, just like a missing file.
    EXPECT_EQ(ReadIniValue(dir.path().string(), "Global", "TargetMapfile", "dflt"), "dflt");  // a folder
    // An empty file has no sections, so the empty default comes back unchanged.
    EXPECT_EQ(ReadIniValue(dir.Write("empty.ini", ""), "Global", "TargetMapfile", ""), "");
}

TEST(ReadIniValue, ReadsEveryLineBreakAndABom) {
    TempDir dir;
    // The same two-section file is written with CRLF, LF and a lone CR in turn, each time behind
    // the three byte-order-mark bytes, which must not stick to the first section name.
    for (const char* brk : {"\r\n", "\n", "\r"}) {
        const std::string path = dir.Write("b.ini", "\xEF\xBB\xBF" + WithBreaks("[S]\nk=v\n[T]\nk=w", brk));
        EXPECT_EQ(ReadIniValue(path, "S", "k", ""), "v");
        EXPECT_EQ(ReadIniValue(path, "T", "k", ""), "w");
    }
}

TEST(ReadIniValue, CutsValuesAt2047CharactersAndAtNul) {
    TempDir dir;
    // Longer than the 2047-character limit, so the read keeps only its first 2047 characters.
    const std::string longValue(3000, 'x');
    const std::string path =
        dir.Write("l.ini", "[S]\r\nlong=" + longValue + "\r\nexact=" + std::string(2047, 'y') + "\r\nnul=ab" +
                               std::string(1, '\0') + "cd\r\n");
    EXPECT_EQ(ReadIniValue(path, "S", "long", ""), std::string(2047, 'x'));
    EXPECT_EQ(ReadIniValue(path, "S", "exact", ""), std::string(2047, 'y'));
    // Everything from the NUL byte on is dropped, so only "ab" remains.
    EXPECT_EQ(ReadIniValue(path, "S", "nul", ""), "ab");
    // The cut also applies to the default: a 3000-character default returned for a missing key
    // comes back as 2047 characters.
    EXPECT_EQ(ReadIniValue(path, "S", "missing", longValue), std::string(2047, 'x'));
}

TEST(WriteIniValue, CreatesTheFileInTheProfileLayout) {
    TempDir dir;
    const std::string path = (dir.path() / "new.ini").string();
    // The first write creates the file. A write to a new section appends a header and the key,
    // while a later key for an existing section goes after that section's last line, which is why
    // Second sits under Global, before [File1].
    WriteIniValue(path, "Global", "TargetMapfile", "/maps/t.map");
    WriteIniValue(path, "File1", "Filename", "/maps/a.map");
    WriteIniValue(path, "File1", "SwapTextures", "1");
    WriteIniValue(path, "Global", "Second", "2");
    EXPECT_EQ(ReadFile(path),
              "[Global]\r\nTargetMapfile=/maps/t.map\r\nSecond=2\r\n[File1]\r\nFilename=/maps/"
              "a.map\r\nSwapTextures=1\r\n");
}

TEST(WriteIniValue, EditsInPlaceAndLeavesEveryOtherByte) {
    TempDir dir;
    // LF-only text with a comment, an indented key and a blank line, so any line the writer
    // rewrites or adds stands out by its CRLF or its changed spacing.
    const std::string original =
        "; keep me\n"
        "[Global]\n"
        "  TargetMapfile = /old.map\n"
        "Other=1\n"
        "\n"
        "[File1]\n"
        "Filename=/a.map\n";
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    };
    // A replaced line becomes Key=value without the blanks, spelled as in the file and keeping its
    // LF. An added key goes after the section's last non-blank line with CRLF. A new section is
    // appended at the end of the file.
    const Case cases[] = {
        {"replace, spelling of the file kept", "GLOBAL", "targetmapfile", "/new.map",
         "; keep me\n[Global]\nTargetMapfile=/new.map\nOther=1\n\n[File1]\nFilename=/a.map\n"},
        {"new key after the section's last line, before its blank lines", "global", "Added", "x",
         "; keep me\n[Global]\n  TargetMapfile = /old.map\nOther=1\nAdded=x\r\n\n[File1]\nFilename=/a.map\n"},
        {"new key in the last section", "File1", "SwapModels", "0",
         "; keep me\n[Global]\n  TargetMapfile = "
         "/old.map\nOther=1\n\n[File1]\nFilename=/a.map\nSwapModels=0\r\n"},
        {"new section at the end", "File2", "Filename", "/b.map",
         "; keep me\n[Global]\n  TargetMapfile = /old.map\nOther=1\n\n[File1]\nFilename=/a.map\n"
         "[File2]\r\nFilename=/b.map\r\n"},
    };
    for (const Case& c : cases) {
        // Each case starts again from the original bytes, then reads the value back under the
        // spelling it was written with.
        const std::string path = dir.Write("edit.ini", original);
        WriteIniValue(path, c.section, c.key, c.value);
        EXPECT_EQ(ReadFile(path), c.expected) << c.name;
        EXPECT_EQ(ReadIniValue(path, c.section, c.key, "<none>"), c.value) << c.name;
    }
}

TEST(WriteIniValue, EndsAnUnfinishedLastLineBeforeAppending) {
    TempDir dir;
    // The file ends right after a=1 with no line break, so the writer first adds CRLF; without it,
    // b=2 would join the a=1 line.
    const std::string path = dir.Write("open.ini", "[S]\r\na=1");
    WriteIniValue(path, "S", "b", "2");
    WriteIniValue(path, "T", "c", "3");
    EXPECT_EQ(ReadFile(path), "[S]\r\na=1\r\nb=2\r\n[T]\r\nc=3\r\n");
}

TEST(WriteIniValue, ValuesReadBackExactlyAsWritten) {
    TempDir dir;
    const std::string path = (dir.path() / "v.ini").string();
    // The values are chosen to meet what the reader treats specially: outer blanks and tabs,
    // matching and lone quotes, "=" and ";", brackets, and the full 2047-character length. Every
    // value goes to the same key, so each write replaces the one before it.
    for (const std::string& value :
         std::vector<std::string>{"", " leading", "trailing\t", "\"quoted\"", "'single'", "\"", "a=b;c",
                                  "x [y]", std::string(2047, 'z')}) {
        WriteIniValue(path, "S", "k", value);
        EXPECT_EQ(ReadIniValue(path, "S", "k", "<none>"), value);
    }
}

TEST(WriteIniValue, RefusesWhatWouldBreakTheLayoutAndLeavesTheFile) {
    TempDir dir;
    const std::string before = "[S]\r\nk=v\r\n";
    const std::string path = dir.Write("r.ini", before);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // A line break anywhere, an "=" or brackets in a key, an empty section name and a blank-only
    // key would each change how the file parses. Each must raise error number 5 and leave the file
    // unwritten.
    const Case cases[] = {{"S", "k", "a\r\n[Injected]"},
                          {"S", "k", "a\nb"},
                          {"S\n", "k", "v"},
                          {"S", "k\r", "v"},
                          {"S", "a=b", "v"},
                          {"S", "[k]", "v"},
                          {"", "k", "v"},
                          {"S", " ", "v"}};
    for (const Case& c : cases) {
        auto err = testsupport::CaptureError([&] { WriteIniValue(path, c.section, c.key, c.value); });
        ASSERT_TRUE(err) << c.section << "/" << c.key;
        EXPECT_EQ(err->Number(), 5);
        EXPECT_EQ(ReadFile(path), before);
    }
}

TEST(WriteIniValue, AFailedWriteRaisesAndLeavesTheFileWhole) {
    TempDir dir;
    const std::string before = "[S]\r\nk=v\r\n";
    const std::string path = dir.Write("full.ini", before);
    {
        // The limit equals the current file size, so the longer replacement cannot be written in
        // full; the write must raise and the file must keep its old bytes.
        jobstest::FileSizeLimit limit(before.size());
        EXPECT_TRUE(testsupport::CaptureError([&] { WriteIniValue(path, "S", "k", std::string(100, 'x')); }));
    }
    EXPECT_EQ(ReadFile(path), before);
    // A folder that does not exist and a path that is itself a folder both raise.
    EXPECT_TRUE(testsupport::CaptureError(
        [&] { WriteIniValue((dir.path() / "no" / "such.ini").string(), "S", "k", "v"); }));
    EXPECT_TRUE(testsupport::CaptureError([&] { WriteIniValue(dir.path().string(), "S", "k", "v"); }));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

TEST(WriteIniValue, AReadOnlyFileIsNotReplaced) {
    TempDir dir;
    const std::string path = dir.Write("ro.ini", "[S]\r\nk=v\r\n");
    ::chmod(path.c_str(), 0444);
    // As an ordinary user, in a folder open to all: root ignores file modes.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    // Inside the lambda, a raised error counts as "refused". The outer optional is empty when the
    // process cannot switch to an ordinary user, and then the test is skipped.
    const auto outcome = testsupport::RunWithoutOverrideRights([&] {
        return testsupport::CaptureError([&] { WriteIniValue(path, "S", "k", "new"); }) ? "refused" : "written";
    });
    if (!outcome) GTEST_SKIP() << "cannot run as an ordinary user here (no right to change the user id)";
    EXPECT_EQ(*outcome, "refused");
    EXPECT_EQ(ReadFile(path), "[S]\r\nk=v\r\n");
}

TEST(ProfileFile, LoadTellsAMissingFileFromAnUnreadableOne) {
    TempDir dir;
    duvra::ProfileFile profile;
    // A missing file is not an error: Load returns false and leaves Text empty. A folder path
    // raises instead, which is how the two cases are told apart.
    EXPECT_FALSE(profile.Load((dir.path() / "none.ini").string()));
    EXPECT_EQ(profile.Text(), "");
    EXPECT_TRUE(testsupport::CaptureError([&] { profile.Load(dir.path().string()); }));
}
