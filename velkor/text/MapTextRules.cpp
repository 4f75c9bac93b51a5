#include "velkor/text/MapTextRules.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "velkor/model/Error.h"

namespace velkor::maptext {

std::string_view StripComment(std::string_view text) noexcept {
    auto pos = text.find("//");
    return pos == std::string_view::npos ? text : text.substr(0, pos);
}

std::string_view Trim(std::string_view text) noexcept {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return text.substr(b, e - b);
}

std::string SplitFirst(std::string& text, std::string_view separator) {
    auto pos = separator.empty() ? std::string::npos : text.find(separator);
    if (pos == std::string::npos) return std::exchange(text, std::string{});
    std::string token = text.substr(0, pos);
    text.erase(0, pos + separator.size());
    return token;
}

std::string_view SplitFirst(std::string_view& text, char separator) noexcept {
    auto pos = text.find(separator);
    if (pos == std::string_view::npos) return std::exchange(text, std::string_view{});
    std::string_view token = text.substr(0, pos);
    text.remove_prefix(pos + 1);
    return token;
}

namespace {
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

enum class NumberResult { Ok, NotANumber, OutOfRange };

constexpr double kPowersOf10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// "-ddd.ddd" with at most 15 digits in all: the digits as an integer and the power of ten are both exact
// doubles, so one correctly rounded division gives the nearest double, the value from_chars gives. Most
// numbers of a map take this path; false leaves the text to the general one.
bool ParsePlainDecimal(const char* p, const char* end, double& value) noexcept {
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    const char* start = p;
    for (; p != end && IsDigit(*p); ++p, ++count) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    if (p == start || count > 15) return false;
    if (p != end) {
        if (*p != '.') return false;
        const char* fraction = ++p;
        for (; p != end && IsDigit(*p); ++p, ++count) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        decimals = static_cast<int>(p - fraction);
        if (p != end || decimals == 0 || count > 15) return false;
    }
    const double v = static_cast<double>(digits) / kPowersOf10[decimals];
    value = negative ? -v : v;
    return true;
}


NumberResult ParseNumber(std::string_view text, double& value) noexcept {
    if (ParsePlainDecimal(text.data(), text.data() + text.size(), value)) return NumberResult::Ok;
    const char* p = text.data();
    const char* end = p + text.size();
    if (p != end && *p == '+') ++p;  // from_chars refuses a leading plus
    const char* q = (p != end && *p == '-' && p == text.data()) ? p + 1 : p;
    // Only decimal text: from_chars would take "inf", "nan" and friends.
    if (q == end || !(IsDigit(*q) || *q == '.')) return NumberResult::NotANumber;
    auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ptr != end) return NumberResult::NotANumber;
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent reads as zero; too large is an overflow.
        if (IsTooSmallForDouble(std::string_view(q, static_cast<std::size_t>(end - q)))) {
            value = (*p == '-') ? -0.0 : 0.0;
            return NumberResult::Ok;
        }
        return NumberResult::OutOfRange;
    }
    return ec == std::errc{} ? NumberResult::Ok : NumberResult::NotANumber;
}
}  // namespace

// Told by the place of its first significant digit, as "1" followed by 400 zeros and "e-5" is still far too
// large, and "0." followed by 400 zeros and "1" is too small without any exponent.
bool IsTooSmallForDouble(std::string_view digits) noexcept {
    std::size_t i = 0;
    std::int64_t place = 0;  // the power of ten just above the first significant digit
    bool significant = false;
    for (; i < digits.size() && IsDigit(digits[i]); ++i) {
        significant = significant || digits[i] != '0';
        if (significant) ++place;
    }
    if (i < digits.size() && digits[i] == '.') {
        for (++i; i < digits.size() && IsDigit(digits[i]); ++i) {
            if (significant) continue;
            if (digits[i] != '0') significant = true;
            else --place;
        }
    }
    if (!significant) return true;
    std::int64_t exponent = 0;
    if (i < digits.size() && (digits[i] == 'e' || digits[i] == 'E')) {
        bool negative = false;
        if (++i < digits.size() && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
        for (; i < digits.size() && IsDigit(digits[i]); ++i)
            if (exponent < 1000000000) exponent = exponent * 10 + (digits[i] - '0');
        if (negative) exponent = -exponent;
    }
    // place can be as far as the text is long; the exponent is kept within a billion either way.
    return place + exponent < 0;
}

bool TryParseMapNumber(std::string_view text, double& value) noexcept {
    return ParseNumber(text, value) == NumberResult::Ok;
}

double ParseMapNumber(std::string_view text) {
    double value = 0;
    switch (ParseNumber(text, value)) {
        case NumberResult::Ok: return value;
        case NumberResult::OutOfRange: Raise(ErrorCode::Overflow);
        case NumberResult::NotANumber: break;
    }
    Raise(ErrorCode::TypeMismatch);
}

bool TryParseMapInteger(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& value) noexcept {
    const char* p = text.data();
    const char* end = p + text.size();
    if (p != end && *p == '+' && p + 1 != end && IsDigit(p[1])) ++p;
    std::int64_t whole = 0;
    auto [ptr, ec] = std::from_chars(p, end, whole);
    if (ec == std::errc{} && ptr == end) {
        if (whole < min || whole > max) return false;
        value = whole;
        return true;
    }
    double d = 0;
    if (!TryParseMapNumber(text, d)) return false;
    d = std::nearbyint(d);
    if (!(d >= static_cast<double>(min) && d <= static_cast<double>(max))) return false;
    value = static_cast<std::int64_t>(d);
    return true;
}

std::int32_t LinkNameNumber(std::string_view value) noexcept {
    std::int64_t number = 0;
    if (value.empty() || !TryParseMapInteger(value.substr(1), INT32_MIN, INT32_MAX, number)) return 0;
    return static_cast<std::int32_t>(number);
}

namespace {
// The text of scaled / 1e8 for an integer scaled with 0 < |scaled| < 1e15 that is no multiple of 1e8: what
// the general form with 15 significant digits gives for the nearest double, without the cost of its search.
// The double lies within half an ulp of these decimals, far less than half a unit of their 15th digit, so
// rounding it to 15 digits gives them back; the general form then writes them plainly with trailing zeros
// dropped, or from 1e-4 down as d.dddE-0x.
std::size_t FormatHundredMillionths(std::int64_t scaled, char* buf) noexcept {
    char* out = buf;
    if (scaled < 0) *out++ = '-';
    std::uint64_t u = scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    if (u < 10000) {
        char digits[4];  // least significant first
        int n = 0;
        for (; u != 0; u /= 10) digits[n++] = static_cast<char>('0' + u % 10);
        *out++ = digits[n - 1];
        int low = 0;
        while (low < n - 1 && digits[low] == '0') ++low;
        if (low < n - 1) {
            *out++ = '.';
            for (int i = n - 2; i >= low; --i) *out++ = digits[i];
        }
        const char exponent[] = {'E', '-', '0', static_cast<char>('0' + 9 - n)};  // 1e-8 times n digits
        std::memcpy(out, exponent, sizeof exponent);
        return static_cast<std::size_t>(out + sizeof exponent - buf);
    }
    out = std::to_chars(out, buf + kMaxNumberText, u / 100000000).ptr;
    std::uint64_t fraction = u % 100000000;
    char digits[8];
    for (int i = 7; i >= 0; --i, fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
    std::size_t length = 8;
    while (digits[length - 1] == '0') --length;  // the fraction is not zero
    *out++ = '.';
    std::memcpy(out, digits, length);
    return static_cast<std::size_t>(out + length - buf);
}
}  // namespace

std::size_t FormatMapNumber(double value, char* buf) {
    if (!std::isfinite(value)) Raise(ErrorCode::Overflow);
    double r = value;
    // Beyond 1e7 the 15 significant digits already hold fewer than 8 decimals.
    double scaled = 0;
    bool rounded = std::fabs(value) < 1e7;
    if (rounded) {
        scaled = std::nearbyint(value * 1e8);
        r = scaled / 1e8;
        // Small values with more digits than 8 decimals hold (texture scales such as 0.0044642859) would
        // change what a reader sees: they keep their 15 significant digits. Below 1e-6 the rounding stays.
        const double size = std::fabs(value);
        if (size >= 1e-6 && std::fabs(r - value) > 1e-7 * size) {
            rounded = false;
            r = value;
        }
    }
    if (r == 0) {
        buf[0] = '0';
        return 1;
    }
    char* const end = buf + kMaxNumberText;
    if (std::fabs(r) < 1e15 && r == std::trunc(r)) {
        return static_cast<std::size_t>(std::to_chars(buf, end, static_cast<std::int64_t>(r)).ptr - buf);
    }
    if (rounded) return FormatHundredMillionths(static_cast<std::int64_t>(scaled), buf);
    char* last = std::to_chars(buf, end, r, std::chars_format::general, 15).ptr;
    for (char* c = buf; c != last; ++c)
        if (*c == 'e') *c = 'E';
    return static_cast<std::size_t>(last - buf);
}

std::string FormatMapNumber(double value) {
    char buf[kMaxNumberText];
    return std::string(buf, FormatMapNumber(value, buf));
}

}  // namespace velkor::maptext
