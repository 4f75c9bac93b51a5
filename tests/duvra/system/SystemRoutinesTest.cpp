/*
 * Checks the system and text helpers: file-size text, file existence, cutting at NUL, splitting
 * off a head, and the number routines that format, parse and check numbers under a given
 * NumberFormat. A NumberFormat gives the decimal separator first and the grouping separator
 * second, and the three formats below drive most cases. Parsing takes either '.' or ',' as the
 * decimal point whatever the format. Malformed text raises error number 13 from source "Duvra",
 * and values beyond the double range raise error number 6, the same number the map-file reader
 * gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "duvra/system/SystemRoutines.h"
#include "duvra/text/TextRoutines.h"
#include "duvra/text/NumberText.h"
#include "support/TestSupport.h"
#include "velkor/text/MapTextRules.h"

using namespace duvra::osroutines;
using duvra::numbertext::NumberFormat;

namespace {
const NumberFormat kEnglish{".", ","};
const NumberFormat kGerman{",", "."};
const NumberFormat kFrench{",", "\u202F"};  // narrow no-break space, three bytes

}  // namespace

TEST(SystemRoutines, FormatFileSizeRoundsKilobytesAndGroupsDigits) {
    struct Case {
        double bytes;
        const char* expected;
    };
    // Bytes are divided by 1024, rounded half up and never shown below 1KB, so 0, negative and NaN
    // all give 1KB. 1535 bytes is about 1.499KB and rounds to 1, 1536 is exactly 1.5 and rounds to
    // 2, 2000000 bytes is about 1953.1KB, and 999.5KB rounds up to 1,000.
    const Case cases[] = {
        {0, "1KB"},
        {1023, "1KB"},
        {-5, "1KB"},
        {1024, "1KB"},
        {1535, "1KB"},
        {1536, "2KB"},
        {2000000, "1,953KB"},
        {1024.0 * 999.5, "1,000KB"},
        {1024.0 * 1000000, "1,000,000KB"},
        {std::numeric_limits<double>::quiet_NaN(), "1KB"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFileSize(c.bytes, kEnglish), c.expected) << c.bytes;

    // Only the grouping separator differs between the formats; the French one is three bytes long
    // and is inserted whole.
    EXPECT_EQ(FormatFileSize(2000000, kGerman), "1.953KB");
    EXPECT_EQ(FormatFileSize(2000000, kFrench), "1\u202F953KB");
}

TEST(SystemRoutines, FileExistsForFilesAndFoldersOnly) {
    testsupport::TempDir dir;
    // The empty path is never reported as an existing file.
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FileExists(dir.Write("a.map", "x")));
    // A folder counts as existing.
    EXPECT_TRUE(FileExists(dir.path().string()));
    EXPECT_FALSE(FileExists((dir.path() / "b.map").string()));
    // A path running through an ordinary file is reported as missing, not raised as an error.
    EXPECT_FALSE(FileExists((dir.path() / "a.map" / "under a file").string()));
}

TEST(SystemRoutines, StripAtNullAndSplitHead) {
    using namespace duvra::strings;
    EXPECT_EQ(StripAtNull("whole"), "whole");
    // The string is built with an explicit length so that it really contains the NUL; everything
    // from the NUL on is dropped.
    EXPECT_EQ(StripAtNull(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(StripAtNull(std::string("\0", 1)), "");

    // SplitHead returns the text before the first separator and leaves the rest in its argument;
    // once nothing is left it keeps returning the empty string.
    std::string text = "1 2 3";
    EXPECT_EQ(SplitHead(text, " "), "1");
    EXPECT_EQ(text, "2 3");
    EXPECT_EQ(SplitHead(text, " "), "2");
    EXPECT_EQ(text, "3");
    EXPECT_EQ(SplitHead(text, " "), "3");
    EXPECT_EQ(text, "");
    EXPECT_EQ(SplitHead(text, " "), "");
    // Two spaces in a row leave an empty piece between them: the second call returns "" and leaves
    // "2".
    std::string twoSpaces = "1  2";
    EXPECT_EQ(SplitHead(twoSpaces, " "), "1");
    EXPECT_EQ(SplitHead(twoSpaces, " "), "");
    EXPECT_EQ(twoSpaces, "2");
}

TEST(NumberText, FormatsLikeTheSystemsNumberText) {
    using duvra::numbertext::FormatNumber;
    struct Case {
        double value;
        const char* english;
        const char* german;
    };
    // At most 15 significant digits are shown, and anything that needs more switches to E notation
    // with at least two exponent digits. 123456789012345 still fits, 1234567890123456 rounds to
    // 1.23456789012346E+15, 0.0001 is written out but 0.00001 becomes 1E-05, and -0.0 loses its
    // sign.
    const Case cases[] = {
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {22.5, "22.5", "22,5"},
        {-128, "-128", "-128"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {123456789012345, "123456789012345", "123456789012345"},
        {1e15, "1E+15", "1E+15"},
        {1234567890123456, "1.23456789012346E+15", "1,23456789012346E+15"},
        {0.0001, "0.0001", "0,0001"},
        {0.00001, "1E-05", "1E-05"},
        {-2.5e-300, "-2.5E-300", "-2,5E-300"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, kEnglish), c.english) << c.value;
        EXPECT_EQ(FormatNumber(c.value, kGerman), c.german) << c.value;
    }
    // The decimal separator may be several bytes long, here the Arabic decimal separator.
    EXPECT_EQ(FormatNumber(0.5, NumberFormat{"\u066B", ","}), "0\u066B5");
    // Infinity and NaN have no number text and raise error number 6.
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        auto err = testsupport::CaptureError([&] { (void)FormatNumber(bad, kEnglish); });
        ASSERT_TRUE(err);
        EXPECT_EQ(err->Number(), 6);
    }
}

TEST(NumberText, ParsesNumbersWrittenUnderAnyLocale) {
    using duvra::numbertext::ParseNumber;
    struct Case {
        const char* text;
        double expected;
    };
    // Outer blanks and a leading sign are allowed, a point may start or end the number, leading
    // zeros are ignored, and an exponent below the double range reads as 0.
    const Case cases[] = {
        {"22.5", 22.5}, {"22,5", 22.5}, {" -3 ", -3}, {"\t+4", 4},   {"1E+15", 1e15}, {"1e-5", 1e-5},
        {".5", 0.5},    {"5.", 5},      {"-0", 0},    {"1E-400", 0}, {"007", 7},      {"2.5E2", 250},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseNumber(c.text, kEnglish), c.expected) << c.text;
        EXPECT_EQ(ParseNumber(c.text, kGerman), c.expected) << c.text;
    }
    EXPECT_EQ(ParseNumber("0\u066B5", NumberFormat{"\u066B", ","}), 0.5);

    // Empty or blank text, an inner blank, a second point, mixed separators, words, hex, an
    // unfinished exponent, a doubled sign and digit separators are all rejected.
    for (const char* bad : {"", " ", "abc", "1 2", "1.2.3", "1,2.3", "nan", "inf", "0x10", "1e", "--1", "+",
                            "1e+", "True", "1_000"}) {
        auto err = testsupport::CaptureError([&] { (void)ParseNumber(bad, kEnglish); });
        ASSERT_TRUE(err) << bad;
        EXPECT_EQ(err->Number(), 13) << bad;
        EXPECT_EQ(err->Source(), "Duvra") << bad;
    }
    // Values too large for a double raise error number 6 instead, including a 20-digit mantissa
    // that the exponent pushes over the limit.
    for (const char* huge : {"1E400", "-1E309", "99999999999999999999e300"}) {
        auto err = testsupport::CaptureError([&] { (void)ParseNumber(huge, kEnglish); });
        ASSERT_TRUE(err) << huge;
        EXPECT_EQ(err->Number(), 6) << huge;
    }
}

// What a box accepts while the user types: every start of a number, nothing that can never become one.
TEST(NumberText, TextBeingTypedIsANumberAStartOfOneOrNeither) {
    using namespace duvra::numbertext;
    constexpr auto no = NumberInput::Invalid;
    constexpr auto start = NumberInput::Intermediate;
    constexpr auto yes = NumberInput::Acceptable;
    struct Case {
        const char* text;
        NumberInput state;
        double value;
    };
    // Value holds what has been read so far, so "-90e-" is a start worth -90, while rejected text
    // reports 0. Under kEnglish a comma still works as decimal point, and one trailing blank is
    // accepted, but a blank inside the number or after an unfinished exponent is not.
    const Case cases[] = {
        {"", start, 0},      {"-", start, 0},      {"+", start, 0},       {" ", start, 0},       {".", start, 0},
        {"-.", start, 0},    {"1e", start, 1},     {"-90e-", start, -90}, {"2.5E+", start, 2.5}, {"1.", yes, 1},
        {"-90", yes, -90},   {"1e2", yes, 100},    {",5", yes, 0.5},      {"7 ", yes, 7},
        {"6-4", no, 0},      {"--6-64", no, 0},    {"--", no, 0},         {"-9-", no, 0},        {"1.2.", no, 0},
        {"1e5e", no, 0},     {"e", no, 0},         {"-e", no, 0},         {".e1", no, 0},        {"1e-5-", no, 0},
        {"1 2", no, 0},      {"- 1", no, 0},       {"1e ", no, 0},        {"abc", no, 0},        {"0x", no, 0},
        {"1E999", no, 0},    {"nan", no, 0},
    };
    for (const Case& c : cases) {
        const NumberInputReading r = ReadNumberInput(c.text, kEnglish);
        EXPECT_EQ(r.State, c.state) << '"' << c.text << '"';
        EXPECT_EQ(r.Value, c.value) << '"' << c.text << '"';
    }
    // A separator of several bytes is a start while it is being typed.
    const NumberFormat arabic{"\u066B", ","};
    EXPECT_EQ(ReadNumberInput("1\xD9", arabic).State, start);
    // Once the separator is complete, the text is acceptable and reads as 1.
    EXPECT_EQ(ReadNumberInput("1\u066B", arabic).State, yes);
    EXPECT_EQ(ReadNumberInput("1\u066B5", arabic).Value, 1.5);
}

TEST(NumberText, TooSmallAndTooLargeFollowTheMapReadersRule) {
    using duvra::numbertext::ParseNumber;
    // Text no double holds reads as 0 when too small and is an overflow when too large, here as in map files;
    // the place of the first significant digit counts as much as the exponent, however long either is.
    const std::string zeros(1100000, '0');
    struct Case {
        std::string text;
        bool tooSmall;
    };
    const std::vector<Case> cases{{"1e-999", true},
                                  {"-1e-400", true},
                                  {"0." + std::string(400, '0') + "1", true},
                                  {"1e-99999999999999999999", true},
                                  {"1" + zeros + "e-9999999", true},
                                  {"1" + std::string(400, '0') + "e-5", false},
                                  {"1e99999999999999999999", false},
                                  {"0." + zeros + "1e9999999", false}};
    for (const Case& c : cases) {
        const std::string label = c.text.substr(0, 24);
        // Each reader runs under CaptureError: a too-small text must read as 0 with no error,
        // every other text must raise, and both readers must raise the same error number.
        auto number = testsupport::CaptureError([&] { EXPECT_EQ(ParseNumber(c.text, kEnglish), 0) << label; });
        auto map = testsupport::CaptureError(
            [&] { EXPECT_EQ(velkor::maptext::ParseMapNumber(c.text), 0) << label; });
        EXPECT_EQ(number.has_value(), !c.tooSmall) << label;
        EXPECT_EQ(map.has_value(), !c.tooSmall) << label;
        if (number && map) {
            EXPECT_EQ(number->Number(), map->Number()) << label;
        }
    }
}

TEST(NumberText, IntegersRoundHalfToEvenAndBooleansFollowTheRule) {
    using namespace duvra::numbertext;
    struct IntCase {
        const char* text;
        std::int32_t expected;
    };
    // Halfway cases go to the even neighbour, so 1.5 and 2.5 both give 2, -0.5 gives 0 and -1.5
    // gives -2; both ends of the 32-bit range are accepted.
    for (const IntCase& c : {IntCase{"2", 2},
                             {"1.5", 2},
                             {"2.5", 2},
                             {"-0.5", 0},
                             {"-1.5", -2},
                             {"2147483647", 2147483647},
                             {"-2147483648", -2147483647 - 1}})
        EXPECT_EQ(ParseInteger32(c.text, kEnglish), c.expected) << c.text;
    // One past the largest 32-bit value raises error number 6, while text that is not a number
    // raises 13.
    EXPECT_VELKOR_ERROR((void)ParseInteger32("2147483648", kEnglish), 6, "Duvra");
    EXPECT_VELKOR_ERROR((void)ParseInteger32("two", kEnglish), 13, "Duvra");

    struct BoolCase {
        const char* text;
        bool expected;
    };
    // Any nonzero number is true and zero is false, whatever its separator. The words True and
    // False match in any case and with outer blanks, but other words and the empty text raise 13.
    for (const BoolCase& c : {BoolCase{"0", false},
                              {"1", true},
                              {"-1", true},
                              {"0.5", true},
                              {"True", true},
                              {"tRuE", true},
                              {"False", false},
                              {" false ", false},
                              {"0,0", false}})
        EXPECT_EQ(ParseBoolean(c.text, kEnglish), c.expected) << c.text;
    for (const char* bad : {"yes", "", "on", "#TRUE#"})
        EXPECT_VELKOR_ERROR((void)ParseBoolean(bad, kEnglish), 13, "Duvra");

    // FormatGrouped puts the grouping separator every three digits from the right and keeps the
    // minus sign in front.
    EXPECT_EQ(FormatGrouped(0, kEnglish), "0");
    EXPECT_EQ(FormatGrouped(999, kEnglish), "999");
    EXPECT_EQ(FormatGrouped(1000, kEnglish), "1,000");
    EXPECT_EQ(FormatGrouped(-1234567, kEnglish), "-1,234,567");
}
