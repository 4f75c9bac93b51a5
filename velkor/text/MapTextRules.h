// Text helpers of the map format: comments, tokens, and numbers with "." as decimal point in every locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "velkor/Export.h"

namespace velkor::maptext {

// The text before its first "//"; all of it when there is none.
VELKOR_API std::string_view StripComment(std::string_view text) noexcept;

// Removes spaces (only spaces) from both ends.
VELKOR_API std::string_view Trim(std::string_view text) noexcept;

// Returns the part before the first separator and leaves the rest after it in text; with no separator,
// returns all of text and leaves it empty.
VELKOR_API std::string SplitFirst(std::string& text, std::string_view separator);
VELKOR_API std::string_view SplitFirst(std::string_view& text, char separator) noexcept;

// Sign, digits with an optional point, optional exponent. Fails (type mismatch, or overflow when out of range)
// on anything else, the empty text included.
VELKOR_API double ParseMapNumber(std::string_view text);
// For decimal text without a sign (digits, an optional point and digits, an optional exponent) that no double
// can hold: whether it is too small, and reads as zero, rather than too large, an overflow.
VELKOR_API bool IsTooSmallForDouble(std::string_view digits) noexcept;
VELKOR_API bool TryParseMapNumber(std::string_view text, double& value) noexcept;

// An integer in [min, max]; a fraction is rounded to the nearest integer, a half to the even one.
VELKOR_API bool TryParseMapInteger(std::string_view text, std::int64_t min, std::int64_t max,
                                   std::int64_t& value) noexcept;

// The number of a link name ("target", "targetname", "killtarget" values: one character, then a whole number
// in the signed 32-bit range); 0 for an empty value or one whose rest is no such number.
VELKOR_API std::int32_t LinkNameNumber(std::string_view value) noexcept;

// Rounded to 8 decimal places (half to even), shortest form of at most 15 significant digits; a value of 1e-6
// or more that the rounding would change by more than 1e-7 of its size keeps its 15 significant digits.
VELKOR_API std::string FormatMapNumber(double value);
// Writes into buf (at least kMaxNumberText bytes) and returns the length; for the writer's hot path.
inline constexpr std::size_t kMaxNumberText = 40;
VELKOR_API std::size_t FormatMapNumber(double value, char* buf);

}  // namespace velkor::maptext
