/*
 * Reads and writes numbers in the user's locale. Parse checks the grammar while rewriting the text
 * into the plain form std::from_chars reads, and TryParseNumber, ReadNumberInput and ParseNumber
 * all rest on it; ParseInteger32 and ParseBoolean go through ParseNumber. ReadNumberInput adds
 * IsStartOfNumber to tell an unfinished entry from one that can never become a number.
 * FormatNumber and FormatGrouped write numbers through std::to_chars and std::to_string, and
 * UserNumberFormat supplies the default format.
 */
#include "duvra/text/NumberText.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "duvra/messages/ProgramMessages.h"
#include "duvra/text/TextRoutines.h"
#include "velkor/model/Error.h"
#include "velkor/text/MapTextRules.h"
#include "velkor/model/KeyedCollection.h"

namespace duvra::numbertext {

namespace {

// An empty decimal point from the locale keeps the default "."; an empty group separator is kept,
// and FormatGrouped then writes digits without separators.
NumberFormat LookUpUserFormat() {
    const QLocale locale = QLocale::system();
    NumberFormat format;
    const QByteArray decimal = locale.decimalPoint().toLocal8Bit();
    const QByteArray group = locale.groupSeparator().toLocal8Bit();
    if (!decimal.isEmpty()) format.DecimalSeparator = decimal.toStdString();
    format.GroupSeparator = group.toStdString();
    return format;
}

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

enum class Parsed { Ok, NotANumber, OutOfRange };

// Checks the grammar while copying the number into the locale-free form that from_chars reads.
Parsed Parse(std::string_view text, const NumberFormat& format, double& value) {
    // Example with "," as separator: " -1,5e3 " is trimmed, copied as "-1.5e3" and read as 1500; a
    // leading "+" is dropped because from_chars does not accept it.
    text = strings::TrimBlanks(text);
    std::string plain;
    plain.reserve(text.size());
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    bool seenSeparator = false;
    std::size_t digits = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsDigit(c)) {
            plain += c;
            ++digits;
            ++i;
            continue;
        }
        // A second separator ends the digits, and the text left over then makes the result
        // NotANumber, so "1.2.3" fails.
        if (seenSeparator) break;
        std::size_t separatorLength = 0;
        if (c == '.' || c == ',') {
            separatorLength = 1;
        } else if (!format.DecimalSeparator.empty() && text.substr(i).starts_with(format.DecimalSeparator)) {
            separatorLength = format.DecimalSeparator.size();
        }
        if (separatorLength == 0) break;
        seenSeparator = true;
        plain += '.';
        i += separatorLength;
    }
    // A sign or separator without digits ("-", ".") is no number here, although ReadNumberInput
    // still calls such text Intermediate.
    if (digits == 0) return Parsed::NotANumber;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            plain += text[i];
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i])) {
            plain += text[i];
            ++i;
        }
        if (i == start) return Parsed::NotANumber;
    }
    if (i != text.size()) return Parsed::NotANumber;

    const char* first = plain.data();
    const char* last = plain.data() + plain.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // The test gets the digits without the sign, so a negative number it accepts reads as zero
        // like a positive one; any other out-of-range text is OutOfRange.
        if (velkor::maptext::IsTooSmallForDouble(std::string_view(plain).substr(plain[0] == '-' ? 1 : 0))) {
            value = 0;  // too small to hold: the nearest double is zero
            return Parsed::Ok;
        }
        return Parsed::OutOfRange;
    }
    if (ec != std::errc() || ptr != last) return Parsed::NotANumber;
    return Parsed::Ok;
}

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// Whether text is the start of what Parse reads: optional blanks and sign, digits with at most one separator,
// an exponent after at least one digit. A separator of the locale may be cut off at the end.
bool IsStartOfNumber(std::string_view text, const NumberFormat& format) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool seenSeparator = false;
    std::size_t digits = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        if (IsDigit(rest[0])) {
            ++digits;
            ++i;
        } else if (seenSeparator) {
            break;
        } else if (rest[0] == '.' || rest[0] == ',') {
            seenSeparator = true;
            ++i;
        } else if (!format.DecimalSeparator.empty() && rest.starts_with(format.DecimalSeparator)) {
            seenSeparator = true;
            i += format.DecimalSeparator.size();
        } else if (rest[0] == 'e' || rest[0] == 'E') {
            break;
        } else {
            // For any other character, the text is a start only when the rest is a cut-off
            // beginning of the locale's separator, so a multi-byte separator that is half typed is
            // not rejected.
            return std::string_view(format.DecimalSeparator).starts_with(rest);
        }
    }
    if (i == text.size()) return true;
    if (digits == 0 || (text[i] != 'e' && text[i] != 'E')) return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i == text.size();
}

}  // namespace

const NumberFormat& UserNumberFormat() {
    // Initialised once, on the first call, as a function-local static; later changes to the system
    // locale are not seen.
    static const NumberFormat looked = LookUpUserFormat();
    return looked;
}

std::string FormatNumber(double value, const NumberFormat& format) {
    if (!std::isfinite(value)) RaiseFault(velkor::ErrorCode::Overflow);
    // Negative zero compares equal to zero and so also gives "0", where to_chars would write "-0".
    if (value == 0) return "0";
    char buf[64];
    // Precision 15 in general format works like printf's %.15g: 0.1 + 0.2 gives "0.3", and 1e15
    // gives "1e+15", which the loop below writes as "1E+15"; the 64-byte buffer holds any such
    // result.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string out;
    out.reserve(static_cast<std::size_t>(ptr - buf) + format.DecimalSeparator.size());
    for (const char* p = buf; p != ptr; ++p) {
        if (*p == '.')
            out += format.DecimalSeparator;
        else if (*p == 'e')
            out += 'E';
        else
            out += *p;
    }
    return out;
}

bool TryParseNumber(std::string_view text, double& value, const NumberFormat& format) {
    double parsed = 0;
    // Parsing into a local leaves value untouched when the text fails.
    if (Parse(text, format, parsed) != Parsed::Ok) return false;
    value = parsed;
    return true;
}

NumberInputReading ReadNumberInput(std::string_view text, const NumberFormat& format) {
    double value = 0;
    switch (Parse(text, format, value)) {
        case Parsed::Ok: return {NumberInput::Acceptable, value};
        case Parsed::OutOfRange: return {};
        case Parsed::NotANumber: break;
    }
    // Text that is no start of a number, such as "1e5e", stays Invalid.
    if (!IsStartOfNumber(text, format)) return {};
    // Tries ever shorter starts, beginning with the text without its last character: "1e-" fails
    // as "1e" and reads as "1", giving Intermediate 1. The empty text skips the loop and gives
    // Intermediate 0.
    for (std::size_t length = text.size(); length > 0; --length) {
        if (Parse(text.substr(0, length - 1), format, value) == Parsed::Ok) return {NumberInput::Intermediate, value};
    }
    return {NumberInput::Intermediate, 0};
}

double ParseNumber(std::string_view text, const NumberFormat& format) {
    double value = 0;
    switch (Parse(text, format, value)) {
        case Parsed::Ok:
            return value;
        case Parsed::OutOfRange:
            RaiseFault(velkor::ErrorCode::Overflow);
        case Parsed::NotANumber:
            break;
    }
    RaiseFault(velkor::ErrorCode::TypeMismatch);
}

std::int32_t ParseInteger32(std::string_view text, const NumberFormat& format) {
    const double rounded =
        std::nearbyint(ParseNumber(text, format));  // the default mode rounds a half to even
    // The range test comes after rounding, so "2147483647.4" is accepted, while "2147483647.5"
    // rounds to 2147483648 and overflows.
    if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        RaiseFault(velkor::ErrorCode::Overflow);
    return static_cast<std::int32_t>(rounded);
}

bool ParseBoolean(std::string_view text, const NumberFormat& format) {
    const std::string_view trimmed = strings::TrimBlanks(text);
    if (velkor::text::EqualsIgnoreCase(trimmed, "true")) return true;
    if (velkor::text::EqualsIgnoreCase(trimmed, "false")) return false;
    // Any text other than the two words must read as a number: "2" gives true, "0,0" gives false,
    // and "yes" raises Type mismatch.
    return ParseNumber(trimmed, format) != 0;
}

std::string FormatGrouped(std::int64_t value, const NumberFormat& format) {
    const std::string digits = std::to_string(value);
    const std::size_t sign = (!digits.empty() && digits.front() == '-') ? 1 : 0;
    std::string out(digits, 0, sign);
    for (std::size_t i = sign; i < digits.size(); ++i) {
        // A separator goes before each digit that begins a group of three counted from the right,
        // so -1234567 gives "-1,234,567".
        if (i > sign && (digits.size() - i) % 3 == 0) out += format.GroupSeparator;
        out += digits[i];
    }
    return out;
}

}  // namespace duvra::numbertext
