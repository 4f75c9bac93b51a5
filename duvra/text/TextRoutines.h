// Text routines of the program's start-up module that the core shares.
#pragma once

#include <string>
#include <string_view>

namespace duvra::strings {

// The text up to its first NUL character; all of it when it has none.
std::string StripAtNull(std::string_view text);

// Returns the part before the first separator and leaves the part after it in text; without a separator,
// returns all of text and leaves it empty. The library's SplitFirst under the program's name.
std::string SplitHead(std::string& text, std::string_view separator);

// The text without the spaces and tabs at its ends.
std::string_view TrimBlanks(std::string_view text) noexcept;

// Whether the text holds a CR or a LF (it would end a line of a profile or list file).
bool HasLineBreak(std::string_view text) noexcept;

}  // namespace duvra::strings
