// Text of two origins in one place: the program's own messages are UTF-8, while names of files and the text of
// maps are whatever bytes their authors wrote, mostly UTF-8 on this platform and 8-bit in older maps. Pages,
// terminals and the window get UTF-8, all through ToUtf8.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace duvra::textencoding {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off sequences.
bool IsValidUtf8(std::string_view text) noexcept;

// Text as UTF-8: every well-formed UTF-8 sequence is kept, every other byte is read as Windows-1252 (the five
// bytes that code page leaves undefined become U+FFFD). An 8-bit map's "café" so shows as written, while a file
// name in UTF-8 beside it stays as its author wrote it.
std::string ToUtf8(std::string_view text);

// The same text for a Qt widget.
QString ToQString(std::string_view text);

}  // namespace duvra::textencoding
