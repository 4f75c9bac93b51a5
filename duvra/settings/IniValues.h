// Single values of profile (INI) files, read and written by file, section and key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace duvra::ini {

// The longest value handed out; longer ones are cut.
inline constexpr std::size_t kMaxValueLength = 2047;

// The value of key in section of file, or Default when the file (or reading it), the section or the key is
// missing. At most kMaxValueLength characters, up to the first NUL. Never fails.
std::string ReadIniValue(const std::string& file, std::string_view section, std::string_view key,
                         std::string_view Default);

// Sets key in section to value: creates the file, appends a missing section at the end of the file and a
// missing key at the end of its section, replaces an existing key's value in place, and leaves every other
// line as it was. The file is replaced whole, so a failure leaves it as it was. Raises on failure.
void WriteIniValue(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace duvra::ini
