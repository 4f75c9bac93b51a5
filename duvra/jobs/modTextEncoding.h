// Text of two origins in one place: the program's own messages are Windows-1252, while names of files and the
// text of maps are whatever bytes their authors wrote, mostly UTF-8 on this platform. Pages and terminals get
// UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace duvra::modTextEncoding {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off sequences.
bool IsValidUtf8(std::string_view text) noexcept;

// Every byte read as Windows-1252; the five bytes that code page leaves undefined become U+FFFD.
std::string Windows1252ToUtf8(std::string_view text);

// Text as UTF-8: kept when it is valid UTF-8 already, otherwise read as Windows-1252. A non-ASCII program
// message is never valid UTF-8 (its only such character, the degree sign, stands before a space), so it is
// converted; a map's text stays as its author wrote it where that was UTF-8.
std::string ToUtf8(std::string_view text);

}  // namespace duvra::modTextEncoding
