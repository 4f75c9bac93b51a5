/*
 * Keeps an INI file as a list of lines, each with its own line break, plus a table of section
 * headers and a lower-cased name map. Parse splits the bytes and Index rebuilds both tables.
 * Lookups go through FindSection and FindKey, which rescan the section's lines each time. SetValue
 * edits lines_ in place and keeps sections_ and byName_ in step itself, directly or through
 * InsertLine, so nothing is reindexed. Text joins the lines back, and Save hands that text to an
 * atomic writer.
 */
#include "duvra/settings/ProfileFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "duvra/system/SystemRoutines.h"
#include "duvra/text/TextRoutines.h"
#include "duvra/messages/ProgramMessages.h"
#include "velkor/io/AtomicFileWriter.h"
#include "velkor/model/KeyedCollection.h"

namespace duvra {

namespace {

using strings::HasLineBreak;
using strings::TrimBlanks;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// The break given to every line SetValue adds, whatever breaks the file itself uses.
constexpr std::string_view kNewLine = "\r\n";

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// "[name]" with anything after the last "]" ignored.
bool SectionLine(std::string_view line, std::string_view& name) noexcept {
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '[') return false;
    const auto close = line.rfind(']');
    if (close == std::string_view::npos || close == 0) return false;
    // For "  [ Main ] ; note" the name is "Main".
    name = TrimBlanks(line.substr(1, close - 1));
    return true;
}

// "key=value", or a bare "key" that holds the empty value.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) noexcept {
    std::string_view ignored;
    if (SectionLine(line, ignored)) return false;
    const auto eq = line.find('=');
    key = TrimBlanks(line.substr(0, eq));
    // The value is everything after the first "=", untrimmed: "a = b=c" gives key "a" and value "
    // b=c"; Unquoted trims it later.
    value = eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1);
    return !key.empty();
}

std::string_view Unquoted(std::string_view value) noexcept {
    value = TrimBlanks(value);
    // Trims first, then strips one matching pair only: 'x' gives x, while a value opened by " and
    // closed by ' is kept whole.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

bool NeedsQuotes(std::string_view value) noexcept {
    if (value.empty()) return false;
    // These are exactly the values Unquoted would change. A value with a leading blank, " x"
    // without its quotes, is written inside double quotes, which Unquoted trims around and unwraps
    // back to " x". A value already in quotes is wrapped once more, so reading it back gives it
    // with its quotes.
    if (IsBlank(value.front()) || IsBlank(value.back())) return true;
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front();
}

}  // namespace

bool ProfileFile::Load(const std::string& path) {
    *this = ProfileFile();
    // The document was reset first, so a false return or a raise leaves it empty, not as it was
    // before.
    const auto text = ReadBytes(path);
    if (!text) return false;
    Parse(*text);
    return true;
}

std::optional<std::string> ProfileFile::ReadBytes(const std::string& path) {
    std::error_code why;
    const auto file = osroutines::OpenFileForReading(path, why);
    if (!file) {
        // Only these two errors mean there is no file; any other, such as a permission error,
        // raises.
        if (why == std::errc::no_such_file_or_directory || why == std::errc::not_a_directory) return std::nullopt;
        RaiseSystemError(why.value(), path);
    }
    std::string text;
    char buf[16384];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, file.get());
        text.append(buf, n);
        // A short read means end of file or an error, and ferror tells which; errno is used when
        // set, else EIO.
        if (n < sizeof buf) {
            if (std::ferror(file.get())) RaiseSystemError(errno ? errno : EIO, path);
            break;
        }
    }
    return text;
}

ProfileFile ProfileFile::FromText(std::string_view text) {
    ProfileFile file;
    file.Parse(text);
    return file;
}

void ProfileFile::Parse(std::string_view text) {
    lines_.clear();
    std::size_t pos = 0;
    // Empty text yields no lines. A final break ends the last line and adds no empty line after
    // it, so Text gives back the same bytes.
    while (pos < text.size()) {
        const auto brk = text.find_first_of("\r\n", pos);
        Line line;
        if (brk == std::string_view::npos) {
            line.text = text.substr(pos);
            pos = text.size();
        } else {
            line.text = text.substr(pos, brk - pos);
            // CR followed by LF counts as one break; a lone CR or a lone LF is a break of its own.
            const bool crlf = text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n';
            line.end = crlf ? "\r\n" : text[brk] == '\r' ? "\r" : "\n";
            pos = brk + (crlf ? 2 : 1);
        }
        lines_.push_back(std::move(line));
    }
    Index();
}

void ProfileFile::Index() {
    sections_.clear();
    byName_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view text = lines_[i].text;
        // The line keeps its BOM, so Text writes it back; it is skipped only to recognise a header
        // on the first line.
        if (i == 0 && text.starts_with(kBom)) text.remove_prefix(kBom.size());
        std::string_view name;
        if (!SectionLine(text, name)) continue;
        // Each header closes the section before it, and the last section runs to the end of the
        // file. Lines before the first header belong to no section, so their keys are never found.
        if (!sections_.empty()) sections_.back().end = i;
        sections_.push_back({std::string(name), i, lines_.size()});
        // emplace keeps an existing entry, so the first section of a repeated name is the one
        // found.
        byName_.emplace(velkor::text::ToLowerAscii(name), sections_.size() - 1);
    }
}

const ProfileFile::Section* ProfileFile::FindSection(std::string_view name) const {
    auto it = byName_.find(velkor::text::ToLowerAscii(TrimBlanks(name)));
    return it == byName_.end() ? nullptr : &sections_[it->second];
}

std::size_t ProfileFile::FindKey(const Section& section, std::string_view key) const {
    key = TrimBlanks(key);
    // Only the section's own lines are scanned. The first matching key wins, and header lines are
    // never taken as keys.
    for (std::size_t i = section.header + 1; i < section.end; ++i) {
        std::string_view name, value;
        if (KeyLine(lines_[i].text, name, value) && velkor::text::EqualsIgnoreCase(name, key)) return i;
    }
    return std::string::npos;
}

bool ProfileFile::Value(std::string_view section, std::string_view key, std::string& value) const {
    const Section* s = FindSection(section);
    if (!s) return false;
    const std::size_t line = FindKey(*s, key);
    if (line == std::string::npos) return false;
    std::string_view name, raw;
    // The found line is parsed again to get its raw value.
    KeyLine(lines_[line].text, name, raw);
    value = Unquoted(raw);
    return true;
}

std::vector<ProfileFile::SectionKeys> ProfileFile::Sections() const {
    std::vector<SectionKeys> result;
    for (const Section& s : sections_) {
        SectionKeys& section = result.emplace_back(SectionKeys{s.name, {}});
        for (std::size_t i = s.header + 1; i < s.end; ++i) {
            std::string_view key, raw;
            // Every key line is listed, duplicate keys included.
            if (KeyLine(lines_[i].text, key, raw)) section.keys.emplace_back(key, Unquoted(raw));
        }
    }
    return result;
}

void ProfileFile::InsertLine(std::size_t at, std::string text) {
    // A last line without a break gets CR LF, so that the new line does not run into it.
    if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = kNewLine;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  Line{std::move(text), std::string(kNewLine)});
    // Indices at or past the insertion point move down one. The receiving section grows, because
    // its end is at least at, and every later header shifts.
    for (Section& s : sections_) {
        if (s.header >= at) ++s.header;
        if (s.end >= at) ++s.end;
    }
}

void ProfileFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    // Rejected inputs would split the line, or would be read back as a header or as a different
    // key.
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        key.front() == '[' || key.find('=') != std::string_view::npos)
        RaiseFault(velkor::ErrorCode::InvalidArgument);

    std::string encoded;
    if (NeedsQuotes(value)) {
        encoded.reserve(value.size() + 2);
        encoded += '"';
        encoded += value;
        encoded += '"';
    } else {
        encoded = value;
    }

    const Section* found = FindSection(section);
    if (!found) {
        // As in InsertLine, a last line without a break gets one, so that the new header starts
        // its own line.
        if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = kNewLine;
        const std::size_t header = lines_.size();
        lines_.push_back({"[" + std::string(section) + "]", std::string(kNewLine)});
        lines_.push_back({std::string(key) + "=" + encoded, std::string(kNewLine)});
        // The previous last section then ends at the new header.
        if (!sections_.empty()) sections_.back().end = header;
        sections_.push_back({std::string(section), header, lines_.size()});
        byName_.emplace(velkor::text::ToLowerAscii(section), sections_.size() - 1);
        return;
    }

    const Section s = *found;
    const std::size_t line = FindKey(s, key);
    if (line != std::string::npos) {
        std::string_view name, old;
        KeyLine(lines_[line].text, name, old);
        // Blanks around "=" and around the old value are not kept, but the line's own break is.
        lines_[line].text = std::string(name) + "=" + encoded;  // the key keeps the spelling of the file
        return;
    }
    // After the section's last line that is not blank, so that blank lines keep separating it from the next.
    std::size_t at = s.end;
    while (at > s.header + 1 && TrimBlanks(lines_[at - 1].text).empty()) --at;
    // Example: header at 3, "a=1" at 4, blank lines at 5 and 6, end 7. at steps back to 5, and the
    // key goes there, ahead of the blank lines.
    InsertLine(at, std::string(key) + "=" + encoded);
}

std::string ProfileFile::Text() const {
    std::size_t size = 0;
    // The result is sized once before the lines are joined.
    for (const Line& l : lines_) size += l.text.size() + l.end.size();
    std::string out;
    out.reserve(size);
    for (const Line& l : lines_) {
        out += l.text;
        out += l.end;
    }
    return out;
}

void ProfileFile::Save(const std::string& path) const {
    velkor::AtomicFileWriter writer;
    writer.Open(path);
    writer.Write(Text());
    writer.Commit();
}

}  // namespace duvra
