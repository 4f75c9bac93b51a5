/*
 * Writes an origin as three space-separated numbers and reads it back, with any part that does not
 * parse read as 0. It also tells an old-format project file by a '{' on its first line.
 */
#include "duvra/jobs/mDuvraSpecific.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "duvra/jobs/mWindowsRoutines.h"
#include "duvra/jobs/modGlobal.h"
#include "duvra/jobs/modNumberText.h"

namespace duvra::mDuvraSpecific {

namespace {
double PartOrZero(const std::string& part) {
    double value = 0;
    return modNumberText::TryParseNumber(part, value) ? value : 0;
}
}  // namespace

std::string FormatOrigin(const velkor::vec3_t& origin) {
    return modNumberText::FormatNumber(origin.x) + " " + modNumberText::FormatNumber(origin.y) + " " +
           modNumberText::FormatNumber(origin.z);
}

velkor::vec3_t ParseOrigin(const std::string& text) {
    // A copy, because SplitHead removes the head from the string it is given.
    std::string rest = text;
    velkor::vec3_t origin;
    origin.x = PartOrZero(modGlobal::SplitHead(rest, " "));
    origin.y = PartOrZero(modGlobal::SplitHead(rest, " "));
    origin.z = PartOrZero(rest);
    return origin;
}

// Reads in 4096-byte chunks, so a first line longer than one chunk is still scanned to its end; a
// file that cannot be opened counts as not old.
bool IsOldProjectFormat(const std::string& path) noexcept {
    const auto file = mWindowsRoutines::OpenFileForReading(path);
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

}  // namespace duvra::mDuvraSpecific
