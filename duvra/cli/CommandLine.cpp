// The command line's grammar: one parser (CLI11) for every command, the help texts, and the short usage with
// one line of what is wrong when the command line is misused.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "duvra/project/TeamSwitches.h"
#include "duvra/project/WorldBounds.h"
#include "velkor/text/MapTextRules.h"

namespace duvra::cli {

namespace {

constexpr const char* kProgram = "duvra-cli";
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

std::string Overview() {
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

// Thrown by the checks after parsing; its text is the one line of what is wrong.
struct UsageError {
    std::string problem;
};

// Words the user chooses from (axes, views) are taken in any letter case.
std::string Lowered(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

std::optional<velkor::AxisConstants> ParseAxis(std::string_view text) {
    const std::string lower = Lowered(text);
    if (lower == "x") return velkor::xAxis;
    if (lower == "y") return velkor::yAxis;
    if (lower == "z") return velkor::zAxis;
    return std::nullopt;
}

// "X Y Z": three numbers separated by spaces.
std::optional<velkor::vec3_t> ParseOrigin(std::string_view text) {
    double xyz[3];
    for (double& v : xyz) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        if (!velkor::maptext::TryParseMapNumber(velkor::maptext::SplitFirst(text, ' '), v))
            return std::nullopt;
    }
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.empty()) return std::nullopt;
    return velkor::vec3_t{xyz[0], xyz[1], xyz[2]};
}

// What a command collected from the command line before its own checks.
struct Collected {
    std::optional<std::string> axis, degrees, origin, notices, log, lists, target, rotate, flip, swapTextures,
        swapModels, out, view, width;
    std::vector<std::string> operands;
};

// An option with a value, given at most once.
CLI::Option* ValueOption(CLI::App& command, const std::string& name, std::optional<std::string>& to,
                         const std::string& valueName, const std::string& description) {
    return command
        .add_option_function<std::vector<std::string>>(
            name,
            [&to, name](const std::vector<std::string>& values) {
                if (values.size() > 1) throw CLI::ValidationError(name + " given twice");
                to = values.front();
            },
            description)
        ->type_name(valueName)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
}

// The parser's own complaints, in the words of the checks below.
std::string ProblemOf(const CLI::ParseError& e) {
    std::string text = e.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && text.size() > 8 &&
        text.compare(text.size() - 8, 8, " missing") == 0)
        return text.substr(0, text.find(':')) + " needs a value";
    return text;
}

// The option of that name ("--yes", "-y") that the command, the group it is in or the program knows.
const CLI::Option* OptionNamed(const CLI::App& app, const CLI::App* command, const std::string& name) {
    for (const CLI::App* scope = command; scope; scope = scope->get_parent())
        if (const CLI::Option* option = scope->get_option_no_throw(name)) return option;
    return app.get_option_no_throw(name);
}

bool IsSwitch(const CLI::Option* option) { return option && option->get_expected_max() == 0; }

// A switch given a value ("--yes=banana", "--team-items=0", "--yes=", "-y=1") or run together with more ("-yes"):
// what is wrong, in the words of the checks below. A switch takes no value at all, not even one the parser would
// read as off. The words are those before "--".
std::optional<std::string> SwitchMisuse(const std::vector<std::string>& words, const CLI::App& app,
                                        const CLI::App* command) {
    for (auto word = words.begin(); word != words.end(); ++word) {
        if (word->size() > 2 && word->rfind("--", 0) == 0) {
            const auto equals = word->find('=');
            const CLI::Option* option = OptionNamed(app, command, word->substr(0, equals));
            if (!option) continue;
            if (equals == std::string::npos) {
                if (!IsSwitch(option)) ++word;  // its value, which may start with "-" ("--degrees -90")
                if (word == words.end()) break;
                continue;
            }
            const std::string value = word->substr(equals + 1);
            if (IsSwitch(option))
                return word->substr(0, equals) + " takes no value" + (value.empty() ? "" : ", not \"" + value + "\"");
        } else if (word->size() > 2 && word->front() == '-' && word->at(1) != '-') {
            // Short switches are not run together: "-yes" is no "-y".
            const std::string name = word->substr(0, 2);
            if (!IsSwitch(OptionNamed(app, command, name))) continue;
            if (word->at(2) == '=') return name + " takes no value, not \"" + word->substr(3) + "\"";
            return "unknown option " + *word;
        }
    }
    return std::nullopt;
}

CLI::App* AddCommand(CLI::App& app, std::string_view name, std::vector<std::string>& operands,
                     const std::string& operandNames) {
    CLI::App* command = app.add_subcommand(std::string(name));
    command->set_help_flag("-h,--help", "show this text");
    // Unknown words are kept and reported below, in the command line's own words.
    command->allow_extras();
    command->add_option("operands", operands, operandNames)->expected(0, 1 << 20);
    return command;
}

// The team conversion switches as switches: the team rules, which ctf takes, and for a project's entry the
// substitutions too (ctf takes those with the list to swap by).
void AddTeamSwitches(CLI::App& command, File& rules, bool withSubstitutions) {
    for (const std::size_t row : kCommandLineOrder) {
        const TeamSwitch& s = kTeamSwitches[row];
        if (!s.TeamRule && !withSubstitutions) continue;
        command.add_flag_callback(
            std::string("--") + s.Option, [&rules, set = s.Set] { (rules.*set)(true); }, s.Help);
    }
}

std::string Required(const std::optional<std::string>& value, const std::string& name) {
    if (!value) throw UsageError{name + " is required"};
    return *value;
}

velkor::AxisConstants AxisOf(const std::string& text, const std::string& option) {
    const auto axis = ParseAxis(text);
    if (!axis) throw UsageError{option + " must be x, y or z, not \"" + text + "\""};
    return *axis;
}

double NumberOf(const std::string& text, const std::string& option) {
    double value = 0;
    if (!velkor::maptext::TryParseMapNumber(text, value))
        throw UsageError{option + " must be a number, not \"" + text + "\""};
    return value;
}

// One turn either way is every rotation; more only loses precision.
constexpr double kTurnBound = 360;

double WithinOneTurn(double degrees, const std::string& option, const std::string& shown) {
    if (!(std::fabs(degrees) <= kTurnBound))
        throw UsageError{option + " must be between -360 and 360 degrees, not \"" + shown + "\""};
    return degrees;
}

velkor::vec3_t OriginOf(const std::optional<std::string>& text) {
    if (!text) return {};
    const auto origin = ParseOrigin(*text);
    if (!origin) throw UsageError{"--origin must be three numbers \"X Y Z\", not \"" + *text + "\""};
    if (!WithinWorld(*origin))
        throw UsageError{"--origin must lie within the map compiler's world, -131072 to 131072 on each axis, "
                         "not \"" + *text + "\""};
    return *origin;
}

std::optional<std::string> FileName(const std::optional<std::string>& value, const std::string& option) {
    if (value && value->empty()) throw UsageError{option + " needs a file name"};
    return value;
}

void ExpectOperands(const std::vector<std::string>& operands, const std::vector<std::string>& names) {
    if (operands.size() < names.size()) throw UsageError{"missing " + names[operands.size()]};
    if (operands.size() > names.size()) throw UsageError{"unexpected argument \"" + operands[names.size()] + "\""};
}

// flip, rotate and ctf read IN and write OUT; the notices file is a third file.
void CheckMapFiles(const MapCommandOptions& o) {
    // Keep the source: a transformed copy saved over it could not be undone.
    if (SameFile(o.in, o.out)) throw UsageError{"OUT must name a file other than IN"};
    // The notices would replace the map just read or written.
    if (o.notices && (SameFile(*o.notices, o.in) || SameFile(*o.notices, o.out)))
        throw UsageError{"--notices must name a file other than IN and OUT"};
}

}  // namespace

int Run(int argc, const char* const* argv) {
    CLI::App app{"", kProgram};
    app.set_help_flag("-h,--help");
    app.allow_extras();
    bool classicOnly = false, version = false;
    app.add_flag("--classic-only", classicOnly);
    app.add_flag("--version", version);

    Collected c;
    bool textureLock = false;
    ConvertOptions convert;
    CtfOptions ctf;
    // Each command with what it does once parsed: its checks throw UsageError before any work is done.
    std::vector<std::pair<CLI::App*, std::function<int()>>> commands;

    CLI::App* info = AddCommand(app, "info", c.operands, "the map");
    commands.emplace_back(info, [&] {
        ExpectOperands(c.operands, {"MAP"});
        return Info(c.operands[0]);
    });

    CLI::App* resave = AddCommand(app, "resave", c.operands, "IN and OUT");
    commands.emplace_back(resave, [&] {
        ExpectOperands(c.operands, {"IN", "OUT"});
        return Resave(c.operands[0], c.operands[1]);
    });

    const auto mapFiles = [&](MapCommandOptions& o) {
        ExpectOperands(c.operands, {"IN", "OUT"});
        o.in = c.operands[0];
        o.out = c.operands[1];
        o.notices = FileName(c.notices, "--notices");
        CheckMapFiles(o);
    };
    const auto transformOptions = [&](CLI::App& command, const std::string& axisUse) {
        ValueOption(command, "--axis", c.axis, "x|y|z", axisUse);
        ValueOption(command, "--origin", c.origin, "\"X Y Z\"",
                    "the point the plane or line passes through (default 0 0 0)");
        command.add_flag("--texture-lock", textureLock, "keep textures in place on the geometry");
    };
    const auto noticesOption = [&](CLI::App& command) {
        ValueOption(command, "--notices", c.notices, "FILE",
                    "write one line per notice: kind, percent and text separated by tabs");
    };
    const auto transform = [&] {
        TransformOptions o;
        o.axis = AxisOf(Required(c.axis, "--axis"), "--axis");
        o.origin = OriginOf(c.origin);
        o.textureLock = textureLock;
        mapFiles(o);
        return o;
    };

    CLI::App* flip = AddCommand(app, "flip", c.operands, "IN and OUT");
    transformOptions(*flip, "the axis to mirror on");
    noticesOption(*flip);
    commands.emplace_back(flip, [&] { return Flip(transform()); });

    CLI::App* rotate = AddCommand(app, "rotate", c.operands, "IN and OUT");
    transformOptions(*rotate, "the axis to turn about");
    ValueOption(*rotate, "--degrees", c.degrees, "D", "the angle, clockwise seen from the axis' positive end");
    noticesOption(*rotate);
    commands.emplace_back(rotate, [&] {
        const std::string degrees = Required(c.degrees, "--degrees");
        TransformOptions o = transform();
        o.degrees = WithinOneTurn(NumberOf(degrees, "--degrees"), "--degrees", degrees);
        return Rotate(o);
    });

    CLI::App* ctfCommand = AddCommand(app, "ctf", c.operands, "IN and OUT");
    AddTeamSwitches(*ctfCommand, ctf.rules, false);
    ValueOption(*ctfCommand, "--swap-textures", c.swapTextures, "LIST", "swap textures by the pairs of LIST: two names a line, tab-separated; either becomes the other");
    ValueOption(*ctfCommand, "--swap-models", c.swapModels, "LIST", "swap models by the pairs of LIST, as for textures");
    noticesOption(*ctfCommand);
    commands.emplace_back(ctfCommand, [&] {
        ctf.swapTextures = FileName(c.swapTextures, "--swap-textures");
        ctf.swapModels = FileName(c.swapModels, "--swap-models");
        mapFiles(ctf);
        // The lists are read before the map is written: an output in a list's place would replace it.
        for (const auto& list : {ctf.swapTextures, ctf.swapModels}) {
            if (!list) continue;
            if (SameFile(*list, ctf.out)) throw UsageError{"OUT must name a file other than the substitution lists"};
            if (ctf.notices && SameFile(*list, *ctf.notices))
                throw UsageError{"--notices must name a file other than the substitution lists"};
        }
        return Ctf(ctf);
    });

    CLI::App* convertCommand = AddCommand(app, "convert", c.operands, "the project");
    convertCommand->add_flag("-y,--yes", convert.overwrite, "replace an existing target map");
    ValueOption(*convertCommand, "--log", c.log, "FILE", "the HTML conversion log");
    ValueOption(*convertCommand, "--lists", c.lists, "DIR", "the folder of textures.txt and models.txt");
    commands.emplace_back(convertCommand, [&] {
        ExpectOperands(c.operands, {"PROJECT.dvr"});
        convert.project = c.operands[0];
        convert.log = FileName(c.log, "--log").value_or("");
        convert.lists = FileName(c.lists, "--lists").value_or("");
        return Convert(convert);
    });

    CLI::App* planCommand = AddCommand(app, "plan", c.operands, "the map or project");
    ValueOption(*planCommand, "--out", c.out, "FILE", "the picture to write, a .png or an .svg");
    ValueOption(*planCommand, "--view", c.view, "top|front|side", "seen from above (default), the front or the side");
    ValueOption(*planCommand, "--width", c.width, "PIXELS", "the picture's width (default 1024)");
    commands.emplace_back(planCommand, [&] {
        ExpectOperands(c.operands, {"MAP"});
        PlanOptions o;
        o.in = c.operands[0];
        const auto out = FileName(c.out, "--out");
        if (!out) throw UsageError{"--out is required"};
        o.out = *out;
        std::string extension = std::filesystem::path(o.out).extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (extension != ".png" && extension != ".svg")
            throw UsageError{"--out must end in .png or .svg, not \"" + o.out + "\""};
        o.svg = extension == ".svg";
        if (c.view) {
            const std::string view = Lowered(*c.view);
            if (view == "top") {
                o.view = plan::View::top;
            } else if (view == "front") {
                o.view = plan::View::front;
            } else if (view == "side") {
                o.view = plan::View::side;
            } else {
                throw UsageError{"--view must be top, front or side, not \"" + *c.view + "\""};
            }
        }
        if (c.width) {
            // Narrower shows nothing; wider is an image no viewer opens.
            int width = 0;
            const char* end = c.width->data() + c.width->size();
            const auto [stop, ec] = std::from_chars(c.width->data(), end, width);
            if (ec != std::errc() || stop != end || width < 16 || width > 16384)
                throw UsageError{"--width must be a whole number from 16 to 16384, not \"" + *c.width + "\""};
            o.width = width;
        }
        if (SameFile(o.in, o.out)) throw UsageError{"--out must name a file other than the map or project"};
        return Plan(o);
    });

    // project new, add, show.
    CLI::App* project = app.add_subcommand("project");
    project->set_help_flag("-h,--help", "show this text");
    project->allow_extras();
    bool replaceProject = false;
    CLI::App* projectNew = AddCommand(*project, "new", c.operands, "the project");
    ValueOption(*projectNew, "--target", c.target, "MAP", "the map the project's maps are merged into");
    projectNew->add_flag("-y,--yes", replaceProject, "replace an existing project");
    commands.emplace_back(projectNew, [&] {
        ExpectOperands(c.operands, {"PROJECT.dvr"});
        const auto target = FileName(c.target, "--target");
        if (!target) throw UsageError{"--target is required"};
        // convert would load every map only to fail where it saves.
        std::error_code ec;
        if (target->back() == '/' || std::filesystem::is_directory(*target, ec))
            throw UsageError{"--target must name a map file, not a folder"};
        // Converting would replace the project by the map it makes.
        if (SameFile(*target, c.operands[0])) throw UsageError{"--target must name a file other than PROJECT.dvr"};
        return ProjectNew(c.operands[0], *target, replaceProject);
    });

    CLI::App* projectAdd = AddCommand(*project, "add", c.operands, "the project and the map");
    File entry;
    bool teamAll = false;
    ValueOption(*projectAdd, "--rotate", c.rotate, "AXIS:DEGREES", "turn the map, e.g. z:180");
    ValueOption(*projectAdd, "--flip", c.flip, "AXIS", "mirror the map on the axis");
    ValueOption(*projectAdd, "--origin", c.origin, "\"X Y Z\"", "the point turned and mirrored about");
    projectAdd->add_flag("--texture-lock", textureLock, "keep textures in place on the geometry");
    CLI::Option* all = projectAdd->add_flag("--team-all", teamAll, "every team conversion rule");
    AddTeamSwitches(*projectAdd, entry, true);
    for (const std::size_t row : kCommandLineOrder)
        if (kTeamSwitches[row].TeamRule)
            all->excludes(projectAdd->get_option(std::string("--") + kTeamSwitches[row].Option));
    commands.emplace_back(projectAdd, [&] {
        ExpectOperands(c.operands, {"PROJECT.dvr", "MAP"});
        if (SameFile(c.operands[0], c.operands[1])) throw UsageError{"MAP must name a file other than PROJECT.dvr"};
        if (c.rotate) {
            const auto colon = c.rotate->find(':');
            const auto axis = ParseAxis(std::string_view(*c.rotate).substr(0, colon));
            double degrees = 0;
            if (colon == std::string::npos || !axis ||
                !velkor::maptext::TryParseMapNumber(c.rotate->substr(colon + 1), degrees))
                throw UsageError{"--rotate must be AXIS:DEGREES such as z:180, not \"" + *c.rotate + "\""};
            entry.RotateMap(true);
            entry.RotateAxis(*axis);
            entry.RotateDegrees(WithinOneTurn(degrees, "--rotate", *c.rotate));
        }
        if (c.flip) {
            entry.FlipMap(true);
            entry.FlipAxis(AxisOf(*c.flip, "--flip"));
        }
        if ((c.origin || textureLock) && !c.rotate && !c.flip)
            throw UsageError{std::string(c.origin ? "--origin" : "--texture-lock") + " needs --rotate or --flip"};
        const velkor::vec3_t origin = OriginOf(c.origin);
        if (c.rotate) {
            entry.RotateOrigin(origin);
            entry.RotateLockTextures(textureLock);
        }
        if (c.flip) {
            entry.FlipOrigin(origin);
            entry.FlipLockTextures(textureLock);
        }
        if (teamAll)
            for (const TeamSwitch& s : kTeamSwitches)
                if (s.TeamRule) (entry.*s.Set)(true);
        entry.Filename(c.operands[1]);
        return ProjectAdd(c.operands[0], entry);
    });

    CLI::App* projectShow = AddCommand(*project, "show", c.operands, "the project");
    commands.emplace_back(projectShow, [&] {
        ExpectOperands(c.operands, {"PROJECT.dvr"});
        return ProjectShow(c.operands[0]);
    });

    // The parser would take the next word as the value of "--name=": an empty value is refused instead.
    const std::vector<std::string> words(argv + 1, argv + argc);
    const auto optionsEnd = std::find(words.begin(), words.end(), "--");
    std::optional<std::string> emptyValue;
    for (auto word = words.begin(); word != optionsEnd && !emptyValue; ++word)
        if (word->size() > 3 && word->rfind("--", 0) == 0 && word->back() == '=')
            emptyValue = word->substr(0, word->size() - 1) + " needs a value";

    // The command parsed, "project add" for a command of a group, and its name.
    const auto parsedCommand = [&app]() -> std::pair<CLI::App*, std::string> {
        CLI::App* command = nullptr;
        std::string name;
        for (auto parsed = app.get_subcommands(); !parsed.empty(); parsed = command->get_subcommands()) {
            command = parsed.front();
            name += (name.empty() ? "" : " ") + command->get_name();
        }
        return {command, name};
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        const auto [command, name] = parsedCommand();
        if (!command) {
            std::cout << Overview();
        } else if (const CommandText* text = FindText(name)) {
            std::cout << CommandHelp(*text, *command);
        } else {
            std::cout << UsageOf(name) << '\n' << kProgram << " " << name << " <command> --help shows a command's options.\n";
        }
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        const auto [command, name] = parsedCommand();
        const auto misuse = SwitchMisuse({words.begin(), optionsEnd}, app, command);
        return Misuse(name, misuse ? *misuse : ProblemOf(e));
    }

    const auto [command, name] = parsedCommand();
    if (const auto misuse = SwitchMisuse({words.begin(), optionsEnd}, app, command)) return Misuse(name, *misuse);
    if (!command) {
        const auto extras = app.remaining();
        if (!extras.empty()) {
            const bool option = extras.front().size() > 1 && extras.front().front() == '-';
            return Misuse("", (option ? "unknown option " : "unknown command ") + extras.front());
        }
        if (version) return Version();
        return Misuse("", "no command given");
    }
    if (version) return Misuse(name, "--version stands alone");
    if (emptyValue) return Misuse(name, *emptyValue);
    // Before the command, the parser leaves unknown words to the program; after "--" they are the command's
    // operands.
    for (const auto& word : app.remaining()) {
        if (optionsEnd != words.end()) {
            c.operands.push_back(word);
        } else {
            return Misuse("", (word.size() > 1 && word.front() == '-' ? "unknown option " : "unexpected argument ") +
                                  word);
        }
    }
    for (const auto& extra : command->remaining()) {
        if (extra == "--classic-only") return Misuse(name, "--classic-only goes before the command");
        if (extra.size() > 1 && extra.front() == '-') return Misuse(name, "unknown option " + extra);
    }
    SetClassicOnly(classicOnly);
    for (auto& [app_, run] : commands) {
        if (app_ != command) continue;
        try {
            return run();
        } catch (const UsageError& e) {
            return Misuse(name, e.problem);
        }
    }
    // A group without one of its commands.
    const auto words_ = command->remaining();
    return Misuse(name, words_.empty() ? "missing " + name + " command" : "unknown " + name + " command " + words_.front());
}

}  // namespace duvra::cli
