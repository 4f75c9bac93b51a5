// The command line's texts: the overview of every command, a command's own help and usage lines, and the short
// usage with one line of what is wrong when the command line is misused. Help and usage lines fit a terminal of
// 80 columns.
#include "HelpText.h"

#include <cstddef>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "duvra/project/TeamSwitches.h"

namespace duvra::cli {

namespace {

constexpr const char* kGlobalOptions = "[--classic-only]";
constexpr std::size_t kDescriptionColumn = 24;
// Help and usage lines fit a terminal of 80 columns.
constexpr std::size_t kWidth = 80;

// One command's synopsis and what it does, shared by the overview, the command's own help and its usage line.
struct CommandText {
    std::string_view name;     // "flip", "project add"
    std::string synopsis;      // what follows the name, broken into lines where it is printed
    std::string_view summary;  // the overview's description, one line each, within the description column
};

// The team switches that are team rules (or else the substitutions) in the command line's order, each as
// "--name" or, bracketed, as "[--name]", separated by spaces.
std::string TeamSwitchOptions(bool teamRules, bool bracketed) {
    std::string text;
    for (const std::size_t row : kCommandLineOrder) {
        const TeamSwitch& s = kTeamSwitches[row];
        if (s.TeamRule != teamRules) continue;
        if (!text.empty()) text += ' ';
        text += bracketed ? "[--" : "--";
        text += s.Option;
        if (bracketed) text += ']';
    }
    return text;
}

// Pieces joined by appending: GCC 12 at -O3 reports a false -Wrestrict for "literal" + std::string.
std::string Joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const auto piece : pieces) text += piece;
    return text;
}

const CommandText kCommands[] = {
    {"info", "MAP", "load MAP and print its summary"},
    {"resave", "IN OUT", "load IN and save it as OUT"},
    {"flip", "--axis x|y|z [--origin \"X Y Z\"] [--texture-lock] [--notices FILE] IN OUT",
     "mirror IN on the axis, in the plane through the origin\n"
     "(default 0 0 0) perpendicular to it, and save it as OUT"},
    {"rotate", "--axis x|y|z --degrees D [--origin \"X Y Z\"] [--texture-lock] [--notices FILE] IN OUT",
     "turn IN by D degrees, clockwise seen from the axis'\n"
     "positive end, about the line through the origin, and\n"
     "save it as OUT\n"
     "--texture-lock keeps textures in place on the geometry;\n"
     "--notices writes one line per notice: kind, percent and\n"
     "text separated by tabs"},
    {"ctf",
     Joined({TeamSwitchOptions(true, true),
             " [--swap-textures LIST] [--swap-models LIST] [--notices FILE] IN OUT"}),
     "convert IN's red team content to blue and back by the\n"
     "rules switched on, swap textures and models by the pairs\n"
     "of the lists, and save it as OUT"},
    {"convert", "PROJECT.dvr [--yes] [--log FILE] [--lists DIR]",
     "run a conversion project: load, transform and\n"
     "team-convert every listed map, merge them and save the\n"
     "project's target map. Relative paths in the project are\n"
     "relative to its folder. An existing target is replaced\n"
     "only with --yes.\n"
     "--log FILE   the HTML conversion log (default:\n"
     "             <target>-conversionlog.html beside the\n"
     "             target map)\n"
     "--lists DIR  folder of textures.txt and models.txt\n"
     "             (default: the project's folder); a missing\n"
     "             list swaps nothing\n"
     "Ctrl-C aborts the conversion; the target is then left as\n"
     "it was."},
    {"plan", "MAP|PROJECT.dvr --out FILE.png|FILE.svg [--view top|front|side] [--width PIXELS]",
     "draw MAP, or the maps of a project turned, mirrored and\n"
     "team-converted as their entries say, seen from above\n"
     "(default), the front or the side: brushes filled,\n"
     "patches outlined, red, blue and other point entities as\n"
     "marks; written as a PNG or an SVG by the extension of\n"
     "--out, PIXELS wide (default 1024)"},
    {"project new", "PROJECT.dvr --target MAP [--yes]",
     "make a project without map files that merges into MAP;\n"
     "an existing project is replaced only with --yes"},
    {"project add",
     Joined({"PROJECT.dvr MAP [--rotate AXIS:DEGREES] [--flip AXIS] [--origin \"X Y Z\"] [--texture-lock] "
             "[--team-all | ",
             TeamSwitchOptions(true, false), "] ", TeamSwitchOptions(false, true)}),
     "add MAP to the project, turned and mirrored about the\n"
     "origin (default 0 0 0) and team-converted by the\n"
     "switches (--team-all: every team rule); the swaps take\n"
     "textures.txt and models.txt of the lists folder"},
    {"project show", "PROJECT.dvr", "print the project's target and its map files with their\noptions"},
};


const CommandText* FindText(std::string_view name) {
    for (const auto& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        lines.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// How a text may be broken across lines: between any two words; not inside a parenthesis or quotes; or, in a
// synopsis, not inside a bracketed group or quotes, nor between an option or a group and the values after it.
enum class Breaks { anywhere, prose, synopsis };

std::vector<std::string_view> Words(std::string_view text, Breaks breaks) {
    const char open = breaks == Breaks::synopsis ? '[' : '(';
    const char close = breaks == Breaks::synopsis ? ']' : ')';
    const bool grouped = breaks != Breaks::anywhere;
    std::vector<std::string_view> words;
    int depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (grouped && c == '"') quoted = !quoted;
        if (grouped && !quoted && c == open) ++depth;
        if (grouped && !quoted && c == close) --depth;
        if (c != ' ' || quoted || depth > 0) continue;
        if (i > start) {
            const std::string_view word = text.substr(start, i - start);
            if (breaks == Breaks::synopsis && !words.empty() && word.front() != '[' && word.front() != '-') {
                const std::size_t from = static_cast<std::size_t>(words.back().data() - text.data());
                words.back() = text.substr(from, i - from);
            } else {
                words.push_back(word);
            }
        }
        start = i + 1;
    }
    return words;
}

// Appends the words to `text`, breaking its lines before kWidth; a new line starts `indent` columns in. A group
// too long for a line of its own is broken between its words.
void Fill(std::string& text, std::string_view words, std::size_t indent, Breaks breaks) {
    for (const auto word : Words(words, breaks)) {
        const auto lineStart = text.rfind('\n');
        const std::size_t column = text.size() - (lineStart == std::string::npos ? 0 : lineStart + 1);
        const bool space = !text.empty() && text.back() != ' ' && text.back() != '\n';
        if (column + (space ? 1 : 0) + word.size() <= kWidth) {
            if (space) text += ' ';
        } else if (breaks != Breaks::anywhere && indent + word.size() > kWidth) {
            Fill(text, word, indent, Breaks::anywhere);
            continue;
        } else if (space) {
            text += '\n' + std::string(indent, ' ');
        }
        text += word;
    }
}

// `lead`, the command's name and its synopsis; continuation lines are indented by `indent`.
std::string SynopsisOf(const CommandText& c, const std::string& lead, std::size_t indent) {
    std::string text = lead + std::string(c.name);
    Fill(text, c.synopsis, indent, Breaks::synopsis);
    return text;
}

std::string OverviewText() {
    std::string text = std::string("usage: ") + kProgram + " " + kGlobalOptions + " <command> [options]\n";
    text +=
        "\n"
        "Maps in the forms of today's editors (\"brushDef\" brush primitives, Valve 220\n"
        "texture axes, tab indentation) are read and written back in their form;\n"
        "--classic-only reads classic maps only and refuses the others as the classic\n"
        "reader does.\n"
        "\n"
        "commands:\n";
    for (const auto& c : kCommands) {
        std::string head = SynopsisOf(c, "  ", 6);
        const auto lastLine = head.size() - (head.rfind('\n') == std::string::npos ? 0 : head.rfind('\n') + 1);
        bool first = true;
        for (auto line : Lines(c.summary)) {
            if (first && lastLine + 2 <= kDescriptionColumn) {
                head += std::string(kDescriptionColumn - lastLine, ' ');
            } else {
                head += '\n' + std::string(kDescriptionColumn, ' ');
            }
            head += line;
            first = false;
        }
        text += head + '\n';
    }
    text +=
        "\n"
        "  --help                show this text\n"
        "  --version             show the program's and the library's versions\n"
        "\n";
    text += std::string(kProgram) + " <command> --help shows a command's options.\n";
    return text;
}

// "usage: duvra-cli [--classic-only] <name> <synopsis>", continued under the global options.
std::string UsageLine(const CommandText& c) {
    const std::string program = std::string("usage: ") + kProgram + " ";
    return SynopsisOf(c, program + kGlobalOptions + " ", program.size()) + '\n';
}

// A command's own help: its usage, what it does, and each option as the parser knows it.
std::string CommandHelp(const CommandText& c, const CLI::App& command) {
    std::string text = UsageLine(c) + '\n';
    for (auto line : Lines(c.summary)) text += "  " + std::string(line) + '\n';
    text += "\noptions:\n";
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_positional()) continue;
        std::string name;
        for (const auto& s : option->get_snames()) name += "-" + s + ", ";
        for (const auto& l : option->get_lnames()) name += "--" + l + ", ";
        name.resize(name.size() - 2);
        if (!option->get_type_name().empty() && option->get_expected_min() > 0) name += " " + option->get_type_name();
        std::string row = "  " + name;
        row += row.size() + 2 <= kDescriptionColumn ? std::string(kDescriptionColumn - row.size(), ' ')
                                                    : "\n" + std::string(kDescriptionColumn, ' ');
        Fill(row, option->get_description(), kDescriptionColumn, Breaks::prose);
        text += row + '\n';
    }
    return text;
}

// The usage lines of a command, or of every command of a group.
std::string UsageOf(std::string_view name) {
    std::string text;
    for (const auto& c : kCommands) {
        if (c.name == name || (c.name.size() > name.size() && c.name.substr(0, name.size()) == name &&
                               c.name[name.size()] == ' '))
            text += UsageLine(c);
    }
    return text;
}

}  // namespace

// A misuse: the short usage of what was asked for and, last, what is wrong.
int Misuse(std::string_view command, const std::string& problem) {
    if (!command.empty()) {
        std::cerr << UsageOf(command);
    } else {
        std::cerr << "usage: " << kProgram << " " << kGlobalOptions << " <command> [options]\n"
                  << "commands:";
        std::string_view last;
        for (const auto& c : kCommands) {
            const std::string_view head = c.name.substr(0, c.name.find(' '));
            if (head != last) std::cerr << ' ' << head;
            last = head;
        }
        std::cerr << "; see " << kProgram << " --help\n";
    }
    std::cerr << kProgram << ": " << problem << std::endl;
    return kExitUsage;
}

std::string HelpOf(std::string_view name, const CLI::App* command) {
    if (!command) return OverviewText();
    if (const CommandText* text = FindText(name)) return CommandHelp(*text, *command);
    return UsageOf(name) + '\n' + kProgram + " " + std::string(name) + " <command> --help shows a command's options.\n";
}

}  // namespace duvra::cli
