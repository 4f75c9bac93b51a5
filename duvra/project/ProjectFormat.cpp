#include "duvra/project/ProjectFormat.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "duvra/system/SystemRoutines.h"
#include "duvra/text/TextRoutines.h"
#include "duvra/text/NumberText.h"

namespace duvra::projectformat {

namespace {
double PartOrZero(const std::string& part, const numbertext::NumberFormat& format) {
    double value = 0;
    return numbertext::TryParseNumber(part, value, format) ? value : 0;
}
}  // namespace

std::string FormatOrigin(const velkor::vec3_t& origin, const numbertext::NumberFormat& format) {
    return numbertext::FormatNumber(origin.x, format) + " " + numbertext::FormatNumber(origin.y, format) + " " +
           numbertext::FormatNumber(origin.z, format);
}

velkor::vec3_t ParseOrigin(const std::string& text, const numbertext::NumberFormat& format) {
    std::string rest = text;
    velkor::vec3_t origin;
    origin.x = PartOrZero(strings::SplitHead(rest, " "), format);
    origin.y = PartOrZero(strings::SplitHead(rest, " "), format);
    origin.z = PartOrZero(rest, format);
    return origin;
}

namespace {

// The tests below read a file in pieces and stop at the first answer, so a big map given in a project's place
// is not read whole; the same scanners answer for bytes already read.

// Whether the first line holds "{".
class OldFormatScan {
public:
    std::optional<bool> Feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (c == '\r' || c == '\n') return false;
            if (c == '{') return true;
        }
        return std::nullopt;
    }
    static bool AtEnd() { return false; }
};

// Whether the first line that is neither blank nor a comment is a section header.
class HeaderScan {
public:
    std::optional<bool> Feed(std::string_view bytes) {
        if (first_ && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);  // a byte order mark
        first_ = false;
        for (const char c : bytes) {
            switch (state_) {
                case State::LineStart:
                    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
                    if (c == ';' || c == '#') {
                        state_ = State::Comment;
                        break;
                    }
                    if (c != '[') return false;
                    state_ = State::Header;
                    break;
                case State::Comment:
                    if (c == '\r' || c == '\n') state_ = State::LineStart;
                    break;
                case State::Header:
                    if (c == ']') return true;
                    if (c == '\r' || c == '\n' || c == '\0') return false;
                    break;
            }
        }
        return std::nullopt;
    }
    static bool AtEnd() { return false; }  // no header before the end of the file

private:
    enum class State { LineStart, Comment, Header } state_ = State::LineStart;
    bool first_ = true;
};

// Feeds the file to the scanner until it answers; nothing when the file cannot be opened or read.
template <typename Scan>
std::optional<bool> ScanFile(const std::string& path) noexcept {
    std::error_code unread;
    const auto file = osroutines::OpenFileForReading(path, unread);
    if (!file) return std::nullopt;
    Scan scan;
    char buf[4096];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, file.get());
        if (const auto answer = scan.Feed({buf, n})) return answer;
        if (n < sizeof buf) {
            if (std::ferror(file.get())) return std::nullopt;
            return Scan::AtEnd();
        }
    }
}

template <typename Scan>
bool ScanText(std::string_view text) {
    Scan scan;
    return scan.Feed(text).value_or(Scan::AtEnd());
}

}  // namespace

bool IsOldProjectFormat(const std::string& path) noexcept { return ScanFile<OldFormatScan>(path).value_or(false); }

std::optional<bool> HasProjectHeader(const std::string& path) noexcept { return ScanFile<HeaderScan>(path); }

ProjectFileKind KindOfProjectText(std::string_view text) noexcept {
    if (ScanText<OldFormatScan>(text)) return ProjectFileKind::OlderFormat;
    return ScanText<HeaderScan>(text) ? ProjectFileKind::Project : ProjectFileKind::NotAProject;
}

}  // namespace duvra::projectformat
