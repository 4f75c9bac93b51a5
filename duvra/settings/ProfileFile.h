// A profile (INI) file held line by line, so that setting a value changes that one line (or adds one) and
// leaves every other byte of the file as it was. Section and key names are compared without regard to
// letter case; the first section and the first key of a name count.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <optional>
#include <utility>
#include <vector>

namespace duvra {

class ProfileFile {
public:
    // Reads path. False, leaving an empty document, when there is no such file; raises the system's error
    // when the file exists but cannot be read.
    bool Load(const std::string& path);
    // The document made of the given file bytes.
    static ProfileFile FromText(std::string_view text);
    // The bytes of the file at path, as Load reads them: nothing when there is no such file; raises the
    // system's error when the file exists but cannot be read.
    static std::optional<std::string> ReadBytes(const std::string& path);

    // Looks a value up: spaces and tabs around names and values do not count, and a value enclosed in a pair
    // of matching quotes (" or ') is given without them. False when the section or the key is missing.
    bool Value(std::string_view section, std::string_view key, std::string& value) const;

    // Replaces the value of an existing key in its line, or appends the key at the end of its section, or the
    // section at the end of the file. A value that would not read back the same (blanks at its ends,
    // enclosing quotes) is written in quotes. Fails with Invalid procedure call for names or values that
    // would break the layout: line breaks anywhere, an empty name, a key starting with "[" or holding "=".
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    // Every section with its keys and their values as Value reads them, all in file order, repeated names
    // included: what a reader checks the file against the names it knows.
    struct SectionKeys {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    std::vector<SectionKeys> Sections() const;

    // The file's bytes: unchanged lines as read, new lines ending in CR LF.
    std::string Text() const;
    // Writes the file beside path and renames it over path, so that a failure leaves the old file whole.
    void Save(const std::string& path) const;

private:
    struct Line {
        std::string text;
        std::string end;  // the line break as read: "\r\n", "\n", "\r", or none at the end of the file
    };
    struct Section {
        std::string name;
        std::size_t header = 0;  // line of "[name]"
        std::size_t end = 0;     // one past its last line
    };

    void Parse(std::string_view text);
    void Index();
    const Section* FindSection(std::string_view name) const;
    // The line of key within section, or npos.
    std::size_t FindKey(const Section& section, std::string_view key) const;
    void InsertLine(std::size_t at, std::string text);

    std::vector<Line> lines_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> byName_;  // lower-cased name to its first section
};

}  // namespace duvra
