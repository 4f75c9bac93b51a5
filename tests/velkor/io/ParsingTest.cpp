#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "support/TestSupport.h"
#include "velkor/io/modMapFileParsing.h"

using namespace velkor::modMapFileParsing;

TEST(StripComment, CutsAtTheFirstDoubleSlashAnywhere) {
    EXPECT_EQ(StripComment("{ // open"), "{ ");
    EXPECT_EQ(StripComment("\"message\" \"see //here\""), "\"message\" \"see ");
    EXPECT_EQ(StripComment("no comment"), "no comment");
    EXPECT_EQ(StripComment("//"), "");
}

TEST(SplitFirst, ReturnsTheTokenAndLeavesTheRest) {
    std::string text = "classname  worldspawn";
    EXPECT_EQ(SplitFirst(text, " "), "classname");
    EXPECT_EQ(text, " worldspawn");
    std::string one = "alone";
    EXPECT_EQ(SplitFirst(one, " "), "alone");
    EXPECT_EQ(one, "");
    EXPECT_EQ(SplitFirst(one, " "), "");
}

TEST(ParseMapNumber, AcceptsDecimalTextOnly) {
    const std::pair<const char*, double> good[] = {
        {"0", 0}, {"64", 64}, {"-0.5", -0.5}, {"+2", 2}, {".5", 0.5}, {"3.", 3}, {"1E-07", 1e-7},
        {"2.5e3", 2500}, {"-1e+2", -100}, {"1e-400", 0}, {"0.125", 0.125},
    };
    for (auto [text, value] : good) EXPECT_EQ(ParseMapNumber(text), value) << text;
    for (const char* bad : {"", " 1", "1 ", "abc", "1a", "nan", "inf", "-inf", "0x10", "1,5", "+", "-", ".", "+-1", "1e"}) {
        auto e = testsupport::CaptureError([&] { (void)ParseMapNumber(bad); });
        ASSERT_TRUE(e) << bad;
        EXPECT_EQ(e->Number(), 13) << bad;
    }
    auto overflow = testsupport::CaptureError([] { (void)ParseMapNumber("1e999"); });
    ASSERT_TRUE(overflow);
    EXPECT_EQ(overflow->Number(), 6);
}

TEST(TryParseMapInteger, RoundsFractionsHalfToEvenWithinRange) {
    const std::tuple<const char*, std::int64_t, bool> cases[] = {
        {"5", 5, true}, {"-7", -7, true}, {"+3", 3, true}, {"2.5", 2, true}, {"3.5", 4, true}, {"-0.5", 0, true},
        {"2147483647", 2147483647, true}, {"2147483648", 0, false}, {"x", 0, false}, {"", 0, false},
    };
    for (auto [text, value, ok] : cases) {
        std::int64_t v = 0;
        EXPECT_EQ(TryParseMapInteger(text, INT32_MIN, INT32_MAX, v), ok) << text;
        if (ok) {
            EXPECT_EQ(v, value) << text;
        }
    }
}

TEST(FormatMapNumber, RoundsToEightDecimalsInShortestForm) {
    const std::pair<double, const char*> cases[] = {
        {64, "64"}, {-0.5, "-0.5"}, {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.33333333"}, {2.0 / 3, "0.66666667"},
        {0.000000001, "0"}, {0.000000004, "0"}, {-0.000000001, "0"}, {0, "0"}, {-64, "-64"}, {0.5, "0.5"},
        {1e-7, "1E-07"}, {123456.125, "123456.125"}, {-1024.000000004, "-1024"}, {1e15, "1E+15"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(FormatMapNumber(value), text) << value;
    EXPECT_TRUE(testsupport::CaptureError([] { (void)FormatMapNumber(std::nan("")); }));
}

// The map format's "." holds under a comma-decimal user locale.
TEST(MapNumbers, IndependentOfTheUserLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(ParseMapNumber("0.5"), 0.5);
    EXPECT_EQ(FormatMapNumber(0.5), "0.5");
    EXPECT_EQ(FormatMapNumber(-1234567.25), "-1234567.25");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(IsArrayDimensioned, TellsWhetherAnArrayHasStorage) {
    EXPECT_FALSE(IsArrayDimensioned(std::vector<int>{}));
    EXPECT_TRUE(IsArrayDimensioned(std::vector<int>{1}));
}
