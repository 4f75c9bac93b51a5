// Project-file specifics: the origin text "x y z" and the test that rejects projects of the older format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "duvra/text/NumberText.h"
#include "velkor/model/Records.h"

namespace duvra::projectformat {

// x, y and z as number text (the user's locale), one space between them: "0 0 0", "-128 64 22.5".
std::string FormatOrigin(const velkor::vec3_t& origin,
                         const numbertext::NumberFormat& format = numbertext::UserNumberFormat());

// x is the text before the first space, y the text up to the second, z the rest; a part that is no number
// (an empty one included) gives 0 without affecting the others. Never fails.
velkor::vec3_t ParseOrigin(const std::string& text,
                           const numbertext::NumberFormat& format = numbertext::UserNumberFormat());

// What the bytes of a file given as a project are.
enum class ProjectFileKind {
    Project,      // the first line that is neither blank nor a comment is a section header "[name]"
    OlderFormat,  // the first line contains "{": a project of the older format, or a map
    NotAProject,  // anything else: an empty file, an image, text without sections
};
ProjectFileKind KindOfProjectText(std::string_view text) noexcept;

// True when the file's first line contains "{", the mark of the older project format. A file that cannot
// be opened or read, or is empty, gives false.
bool IsOldProjectFormat(const std::string& path) noexcept;

// Whether the file's first line that is neither blank nor a comment (";", "#") is a section header "[name]",
// as in every project file: false for an empty file, a map or an image, which would otherwise read as a
// project without entries. Nothing when the file cannot be opened as a regular file or read.
std::optional<bool> HasProjectHeader(const std::string& path) noexcept;

}  // namespace duvra::projectformat
