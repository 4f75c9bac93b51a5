// Numbers as the user reads and writes them: the text forms that project files and the file list use, in
// the user's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace duvra::numbertext {

// The locale's separators as 8-bit text (a separator may take more than one byte).
struct NumberFormat {
    std::string DecimalSeparator = ".";
    std::string GroupSeparator = ",";
    friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

// The user's locale, looked up once: the default of the routines below and of the project file's numbers.
// Code that needs another (a test, a front end that lets the user pick) passes its own.
const NumberFormat& UserNumberFormat();

// Up to 15 significant digits without trailing zeros, the locale's decimal separator, exponent form
// ("1E+15", "1E-05") for very large and very small values, "0" for negative zero. Raises Overflow for
// infinities and NaN, which no reader could take back.
std::string FormatNumber(double value, const NumberFormat& format = UserNumberFormat());

// Spaces and tabs around, an optional sign, digits with at most one decimal separator, an optional exponent.
// The separator may be ".", "," or the locale's own, so that files written under any locale read back the
// same. Fails with Type mismatch on any other text (the empty text included), with Overflow when too large.
double ParseNumber(std::string_view text, const NumberFormat& format = UserNumberFormat());
// As ParseNumber without raising: false for text that is no number or out of range.
bool TryParseNumber(std::string_view text, double& value, const NumberFormat& format = UserNumberFormat());

// How far a text being typed is from a number. Acceptable reads as one (as ParseNumber); Intermediate is a
// start that more typing can complete ("", "-", ".", "1e", "1e-"); Invalid can never become one ("6-4", "--6",
// "1e5e", a number out of range).
enum class NumberInput { Invalid, Intermediate, Acceptable };
struct NumberInputReading {
    NumberInput State = NumberInput::Invalid;
    // Acceptable: the number. Intermediate: what its longest complete start reads as ("1e-" gives 1), 0 when it
    // has none. Invalid: 0.
    double Value = 0;
};
NumberInputReading ReadNumberInput(std::string_view text, const NumberFormat& format = UserNumberFormat());

// A number rounded to the nearest integer (a half to the even one); Overflow outside signed 32 bits.
std::int32_t ParseInteger32(std::string_view text, const NumberFormat& format = UserNumberFormat());

// "True" and "False" in any letter case, or a number: 0 is false, any other true. Type mismatch otherwise.
bool ParseBoolean(std::string_view text, const NumberFormat& format = UserNumberFormat());

// Decimal digits grouped by threes with the locale's group separator ("1,953").
std::string FormatGrouped(std::int64_t value, const NumberFormat& format = UserNumberFormat());

}  // namespace duvra::numbertext
