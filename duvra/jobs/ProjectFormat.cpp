/*
 * Writes an origin as three space-separated numbers and reads it back, and sniffs a project file's
 * format from its opening bytes. ParseOrigin splits off two heads and reads the remainder as z, so
 * a bad or missing part becomes 0 instead of an error. The two format tests read the file in
 * 4096-byte chunks and stop at the first byte that decides. An old-format file has a '{' on its
 * first line. A header file has, after blank lines and ';' or '#' comment lines, a line that opens
 * with '[' and reaches ']' before the line ends.
 */
#include "duvra/jobs/ProjectFormat.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "duvra/jobs/SystemRoutines.h"
#include "duvra/jobs/TextRoutines.h"
#include "duvra/jobs/NumberText.h"

namespace duvra::projectformat {

namespace {
// Any part TryParseNumber rejects, the empty string included, gives 0, so a short or malformed
// origin never fails.
double PartOrZero(const std::string& part) {
    double value = 0;
    return numbertext::TryParseNumber(part, value) ? value : 0;
}
}  // namespace

std::string FormatOrigin(const velkor::vec3_t& origin) {
    return numbertext::FormatNumber(origin.x) + " " + numbertext::FormatNumber(origin.y) + " " +
           numbertext::FormatNumber(origin.z);
}

velkor::vec3_t ParseOrigin(const std::string& text) {
    // Works on a copy because SplitHead takes its argument by non-const reference and leaves only
    // the remainder in it.
    std::string rest = text;
    velkor::vec3_t origin;
    origin.x = PartOrZero(strings::SplitHead(rest, " "));
    origin.y = PartOrZero(strings::SplitHead(rest, " "));
    // z is read from the whole remainder, so any text after a third space is handed to
    // TryParseNumber together with it.
    origin.z = PartOrZero(rest);
    return origin;
}

// True only when a '{' comes before the first CR or LF; an unopenable file, an empty file or a
// first line without '{' all give false.
bool IsOldProjectFormat(const std::string& path) noexcept {
    std::error_code unread;
    const auto file = osroutines::OpenFileForReading(path, unread);
    if (!file) return false;
    char buf[4096];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, file.get());
        for (std::size_t i = 0; i < n; ++i) {
            if (buf[i] == '\r' || buf[i] == '\n') return false;
            if (buf[i] == '{') return true;
        }
        if (n < sizeof buf) return false;  // the end of the file, or a failure to read on
    }
}

// nullopt when the file cannot be opened or a read fails before a decision; otherwise whether the
// first line that is neither blank nor a comment is a bracketed header.
std::optional<bool> HasProjectHeader(const std::string& path) noexcept {
    std::error_code unread;
    const auto file = osroutines::OpenFileForReading(path, unread);
    if (!file) return std::nullopt;
    enum { LineStart, Comment, Header } state = LineStart;
    bool first = true;  // a byte order mark may stand before the first line
    char buf[4096];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, file.get());
        std::size_t i = 0;
        // The mark is looked for only at the start of the first chunk, so it is skipped only at
        // the very start of the file.
        if (first && n >= 3 && std::memcmp(buf, "\xEF\xBB\xBF", 3) == 0) i = 3;
        first = false;
        for (; i < n; ++i) {
            const char c = buf[i];
            switch (state) {
                case LineStart:
                    // Example: "\n  ; note\n[Project]" skips the newline and spaces, treats the
                    // ';' line as a comment up to its LF, then enters Header at '[' and returns
                    // true at ']'.
                    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
                    if (c == ';' || c == '#') {
                        state = Comment;
                        break;
                    }
                    if (c != '[') return false;
                    state = Header;
                    break;
                case Comment:
                    if (c == '\r' || c == '\n') state = LineStart;
                    break;
                case Header:
                    if (c == ']') return true;
                    if (c == '\r' || c == '\n' || c == '\0') return false;
                    break;
            }
        }
        if (n < sizeof buf) {
            // ferror tells a failed read (nullopt) apart from the end of the file; a header cut
            // off by the end of the file is false.
            if (std::ferror(file.get())) return std::nullopt;
            return false;  // no header before the end of the file
        }
    }
}

}  // namespace duvra::projectformat
