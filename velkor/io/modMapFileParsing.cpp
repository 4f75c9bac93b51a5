#include "velkor/io/modMapFileParsing.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <utility>

#include "velkor/model/Error.h"

namespace velkor::modMapFileParsing {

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

// For decimal text (digits, an optional point and digits, an optional exponent) that no double can hold:
// whether it is too small rather than too large, told by the place of its first significant digit, as
// "1" followed by 400 zeros and "e-5" is still far too large, and "0." followed by 400 zeros and "1" is
// too small without any exponent.
bool IsTooSmall(std::string_view digits) noexcept {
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

NumberResult ParseNumber(std::string_view text, double& value) noexcept {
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
        if (IsTooSmall(std::string_view(q, static_cast<std::size_t>(end - q)))) {
            value = (*p == '-') ? -0.0 : 0.0;
            return NumberResult::Ok;
        }
        return NumberResult::OutOfRange;
    }
    return ec == std::errc{} ? NumberResult::Ok : NumberResult::NotANumber;
}
}  // namespace

bool TryParseMapNumber(std::string_view text, double& value) noexcept {
    return ParseNumber(text, value) == NumberResult::Ok;
}

double ParseMapNumber(std::string_view text) {
    double value = 0;
    switch (ParseNumber(text, value)) {
        case NumberResult::Ok: return value;
        case NumberResult::OutOfRange: RaiseRuntimeError(RuntimeErrors::Overflow);
        case NumberResult::NotANumber: break;
    }
    RaiseRuntimeError(RuntimeErrors::TypeMismatch);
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

std::size_t FormatMapNumber(double value, char* buf) {
    if (!std::isfinite(value)) RaiseRuntimeError(RuntimeErrors::Overflow);
    double r = value;
    // Beyond 1e7 the 15 significant digits already hold fewer than 8 decimals.
    if (std::fabs(value) < 1e7) r = std::nearbyint(value * 1e8) / 1e8;
    if (r == 0) {
        buf[0] = '0';
        return 1;
    }
    char* const end = buf + kMaxNumberText;
    if (std::fabs(r) < 1e15 && r == std::trunc(r)) {
        return static_cast<std::size_t>(std::to_chars(buf, end, static_cast<std::int64_t>(r)).ptr - buf);
    }
    char* last = std::to_chars(buf, end, r, std::chars_format::general, 15).ptr;
    for (char* c = buf; c != last; ++c)
        if (*c == 'e') *c = 'E';
    return static_cast<std::size_t>(last - buf);
}

std::string FormatMapNumber(double value) {
    char buf[kMaxNumberText];
    return std::string(buf, FormatMapNumber(value, buf));
}

char DecimalSeparator() {
    static const char separator = [] {
        try {
            std::locale user("");
            char c = std::use_facet<std::numpunct<char>>(user).decimal_point();
            return c ? c : '.';
        } catch (...) {
            return '.';
        }
    }();
    return separator;
}

}  // namespace velkor::modMapFileParsing
