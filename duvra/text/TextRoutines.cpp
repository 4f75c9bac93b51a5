/*
 * Small string helpers: cutting text at a NUL, splitting it at a separator, trimming spaces and
 * tabs, and testing for line breaks.
 */
#include "duvra/text/TextRoutines.h"

#include "velkor/text/MapTextRules.h"

namespace duvra::strings {

// With no NUL, find gives npos and substr keeps the whole text.
std::string StripAtNull(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

std::string SplitHead(std::string& text, std::string_view separator) {
    return velkor::maptext::SplitFirst(text, separator);
}

std::string_view TrimBlanks(std::string_view text) noexcept {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool HasLineBreak(std::string_view text) noexcept { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace duvra::strings
