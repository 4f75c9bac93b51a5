// The plain rules of the conversion: reading whole numbers and matching pairs.
#include <gtest/gtest.h>

#include "velkor/ctf/detail/TeamRules.h"

using namespace velkor;
using namespace velkor::teamrules;

// Halves round to the even neighbour (0.5 to 0, 1.5 and 2.5 to 2, -2.5 to -2), and range is judged
// after rounding: 32767.4 gives 32767, but 32767.5 rounds to 32768 and fails. Outer spaces are
// allowed; a leading tab, hex, inf, nan and a decimal comma are not.
TEST(ReadWholeNumber, SixteenBitsRoundedHalfToEven) {
    struct Case {
        const char* text;
        bool ok;
        std::int16_t value;
    };
    const Case cases[] = {
        {"5", true, 5},          {"-3", true, -3},        {"  7  ", true, 7},     {"+2", true, 2},
        {"0.5", true, 0},        {"1.5", true, 2},        {"2.5", true, 2},       {"-2.5", true, -2},
        {"3.2", true, 3},        {"2.51", true, 3},       {"1e1", true, 10},      {"32767", true, 32767},
        {"-32768", true, -32768}, {"32767.4", true, 32767}, {"32767.5", false, 0}, {"32768", false, 0},
        {"-32769", false, 0},    {"99999999999999999999", false, 0},              {"", false, 0},
        {"   ", false, 0},       {"abc", false, 0},       {"3x", false, 0},       {"1 2", false, 0},
        {"0x10", false, 0},      {"inf", false, 0},       {"nan", false, 0},      {"1,5", false, 0},
        {"\t1", false, 0},
    };
    for (const auto& c : cases) {
        std::int16_t value = 99;
        EXPECT_EQ(ReadWholeNumber(c.text, value), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

// Only a whole, case-sensitive match of either side counts; "a " and the near misses "base/rad"
// and "ybase/red" are left alone, while a pair with both sides equal still reports a swap.
TEST(SwapPairValue, BothWaysExactlyOrNotAtAll) {
    struct Case {
        std::string value, a, b;
        bool swapped;
        std::string result;
    };
    const Case cases[] = {
        {"a", "a", "b", true, "b"},  {"b", "a", "b", true, "a"},   {"A", "a", "b", false, "A"},
        {"a ", "a", "b", false, "a "}, {"", "", "", true, ""},      {"x", "x", "x", true, "x"},
        {"c", "a", "b", false, "c"},   {"base/red", "base/rad", "x", false, "base/red"},
        {"xbase/red", "ybase/red", "z", false, "xbase/red"},
    };
    for (const auto& c : cases) {
        std::string value = c.value;
        EXPECT_EQ(SwapPairValue(value, c.a, c.b), c.swapped) << c.value;
        EXPECT_EQ(value, c.result) << c.value;
    }
}

// Gives the other side of the first row holding the name on either side: "a" gets "b" from the
// first row, not "z" from the third; "z" is found only in the third row and gives "a".
TEST(FindSubstitute, FirstMatchingRowWins) {
    SubstitutionTable table;
    table.AddRow("a", "b");
    table.AddRow("b", "c");
    table.AddRow("a", "z");
    ASSERT_TRUE(FindSubstitute(table, "a"));
    EXPECT_EQ(*FindSubstitute(table, "a"), "b");
    EXPECT_EQ(*FindSubstitute(table, "b"), "a");
    EXPECT_EQ(*FindSubstitute(table, "c"), "b");
    EXPECT_EQ(*FindSubstitute(table, "z"), "a");
    EXPECT_EQ(FindSubstitute(table, "q"), nullptr);
    EXPECT_EQ(FindSubstitute(SubstitutionTable(0), "q"), nullptr);
}
