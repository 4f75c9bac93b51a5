#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "support/TestSupport.h"
#include "velkor/text/MapTextRules.h"

using namespace velkor::maptext;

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

TEST(FormatMapNumber, SmallValuesKeepTheDigitsThatEightDecimalsWouldLose) {
    // Kept: from 1e-6 up, when rounding would change the value by more than 1e-7 of its size (only values
    // below 0.05 can be changed that much).
    const std::pair<double, const char*> cases[] = {
        {-0.0044642859, "-0.0044642859"},   // a real map's texture scale: 8 decimals made it -0.00446429
        {0.0044642859, "0.0044642859"},
        {0.030000004, "0.030000004"},       // changed by 4e-9, more than 3e-9
        {0.030000002, "0.03"},              // changed by 2e-9, less than 3e-9: rounded as ever
        {0.000123456789, "0.000123456789"},
        {1.234567e-6, "1.234567E-06"},      // exponent form below 1e-4, as for every small value
        {-2.5e-5, "-2.5E-05"},              // exact in 8 decimals
        {1e-6, "1E-06"},
        {9.99e-7, "1E-06"},                 // below 1e-6: rounded
        {4e-9, "0"},
        {0.0499999999, "0.05"},             // 0.05 and above never lose 1e-7 of their size
        {0.333333333333, "0.33333333"},
        {1.0 / 3e4, "3.33333333333333E-05"},
    };
    for (auto [value, text] : cases) {
        EXPECT_EQ(FormatMapNumber(value), text) << value;
        // What is written reads back within 1e-7 of the value's size, or as the rounded value below 1e-6.
        const double back = ParseMapNumber(FormatMapNumber(value));
        if (std::fabs(value) >= 1e-6) {
            EXPECT_LE(std::fabs(back - value), 1e-7 * std::fabs(value)) << value;
        }
    }
}

namespace {
// The writer's number rule spelled out the slow way: round to 8 decimals unless that changes a value of 1e-6
// or more by more than 1e-7 of its size, then the general form with 15 significant digits. The writer's own
// formatting must give the same text for every value.
std::string ReferenceFormat(double value) {
    double r = value;
    if (std::fabs(value) < 1e7) r = std::nearbyint(value * 1e8) / 1e8;
    if (std::fabs(value) >= 1e-6 && std::fabs(r - value) > 1e-7 * std::fabs(value)) r = value;
    if (r == 0) return "0";
    char buf[64];
    if (std::fabs(r) < 1e15 && r == std::trunc(r))
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(r)).ptr);
    std::string text(buf, std::to_chars(buf, buf + sizeof buf, r, std::chars_format::general, 15).ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

std::vector<double> NumbersToFormat() {
    std::vector<double> values = {0.5, -0.5, 0.25, 0.125, 1.5, -2.5, 0.33333333, 1.0 / 3, 2.0 / 3, 0.1, 0.7,
                                  1e-4, 1e-5, 9.9999e-5, 1.2e-5, -1e-8, 1e-8, 5e-9, 4.999999e-9, 5.000001e-9,
                                  1.5e-8, 2.5e-8, 1e-9, 1e-300, -0.0, 9999999.99999999, 9999999.999999999,
                                  -9999999.99999999, 1e7, 1e7 + 0.5, 12345678.125, 1e15, 1e15 + 0.5, 123456789012.5,
                                  1e300, -1e300, 4503599627370495.5, 3520, -1024.000000004, 0.000123456789};
    std::mt19937_64 rng(20260513);
    // Halves and binary fractions at every magnitude, both signs.
    for (int e = -30; e <= 30; ++e)
        for (double m : {1.0, 1.5, 1.25, 1.125, 1.0625, 1.75})
            for (double sign : {1.0, -1.0}) values.push_back(sign * std::ldexp(m, e));
    // Exact hundred-millionths and their neighbours, at every digit count.
    for (std::int64_t limit = 10; limit <= 1000000000000000; limit *= 10) {
        std::uniform_int_distribution<std::int64_t> digits(-limit, limit);
        for (int i = 0; i < 2000; ++i) {
            const double v = static_cast<double>(digits(rng)) / 1e8;
            values.push_back(v);
            values.push_back(std::nextafter(v, 1e300));
            values.push_back(std::nextafter(v, -1e300));
            values.push_back(v + 0.5e-8);  // on or next to a rounding tie
        }
    }
    // Arbitrary doubles from tiny to huge.
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-40, 60);
    for (int i = 0; i < 200000; ++i) values.push_back(std::ldexp(unit(rng), exponent(rng)));
    return values;
}

// The same text as from_chars reads, by the exact path or the general one.
std::vector<std::string> NumberTexts() {
    std::vector<std::string> texts = {"0", "-0", "7", "-7", "0.5", "-0.5", "123456789012345", "1234567890123456",
                                      "12345678.1234567", "12345678.12345678", "0.000000000000001", "00012.50",
                                      "9007199254740993", "-999999999999999", "0.1", "0.3", "1.0", "2.50"};
    char buf[400];  // room for 1e300 written out in full
    for (const double v : NumbersToFormat()) {
        texts.emplace_back(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 8).ptr);
        texts.emplace_back(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    return texts;
}
}  // namespace

TEST(FormatMapNumber, FastPathGivesTheTextOfTheGeneralForm) {
    int mismatches = 0;
    for (const double v : NumbersToFormat()) {
        const std::string fast = FormatMapNumber(v);
        if (fast != ReferenceFormat(v) && ++mismatches <= 20) ADD_FAILURE() << v << ": " << fast << " instead of " << ReferenceFormat(v);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ParseMapNumber, PlainDecimalsReadAsFromCharsReadsThem) {
    int mismatches = 0;
    for (const std::string& text : NumberTexts()) {
        double expected = 0, got = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_TRUE(TryParseMapNumber(text, got)) << text;
        // Bit for bit: the sign of a zero counts too.
        if (std::memcmp(&got, &expected, sizeof got) != 0 && ++mismatches <= 20)
            ADD_FAILURE() << text << ": " << got << " instead of " << expected;
    }
    EXPECT_EQ(mismatches, 0);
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
