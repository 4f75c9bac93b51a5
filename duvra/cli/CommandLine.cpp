// The command line's grammar: one parser (CLI11) for every command, each command with its options and the checks
// that run before any work, under a short Run that parses and hands over to the command named.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Commands.h"
#include "HelpText.h"
#include "duvra/project/TeamSwitches.h"
#include "duvra/project/WorldBounds.h"
#include "velkor/text/MapTextRules.h"

namespace duvra::cli {

namespace {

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

// What the command line gave before each command's own checks: the options' values, the switches and the
// operands, shared by the commands that take the same option.
struct Collected {
    std::optional<std::string> axis, degrees, origin, notices, log, lists, target, rotate, flip, swapTextures,
        swapModels, out, view, width;
    std::vector<std::string> operands;
    bool classicOnly = false, version = false, textureLock = false;
    ConvertOptions convert;
    CtfOptions ctf;
    bool replaceProject = false, teamAll = false;
    File entry;  // project add's
};

// Each command with what it does once parsed: its checks throw UsageError before any work is done.
using CommandList = std::vector<std::pair<CLI::App*, std::function<int()>>>;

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

// The command line's words, and where the options end ("--").
struct Words {
    std::vector<std::string> all;
    std::vector<std::string>::const_iterator optionsEnd;
    Words(int argc, const char* const* argv) : all(argv + 1, argv + argc) {
        optionsEnd = std::find(all.cbegin(), all.cend(), "--");
    }
    std::vector<std::string> Options() const { return {all.cbegin(), optionsEnd}; }
    bool HasOperandMark() const { return optionsEnd != all.cend(); }
};

void AddInfo(CLI::App& app, Collected& c, CommandList& commands) {
    CLI::App* info = AddCommand(app, "info", c.operands, "the map");
    commands.emplace_back(info, [&c] {
        ExpectOperands(c.operands, {"MAP"});
        return Info(c.operands[0], {c.classicOnly});
    });
}

void AddResave(CLI::App& app, Collected& c, CommandList& commands) {
    CLI::App* resave = AddCommand(app, "resave", c.operands, "IN and OUT");
    commands.emplace_back(resave, [&c] {
        ExpectOperands(c.operands, {"IN", "OUT"});
        return Resave(c.operands[0], c.operands[1], {c.classicOnly});
    });
}

// IN, OUT and --notices of flip, rotate and ctf.
void TakeMapFiles(const Collected& c, MapCommandOptions& o) {
    ExpectOperands(c.operands, {"IN", "OUT"});
    o.classicOnly = c.classicOnly;
    o.in = c.operands[0];
    o.out = c.operands[1];
    o.notices = FileName(c.notices, "--notices");
    CheckMapFiles(o);
}

void AddNoticesOption(CLI::App& command, Collected& c) {
    ValueOption(command, "--notices", c.notices, "FILE",
                "write one line per notice: kind, percent and text separated by tabs");
}

void AddTransformOptions(CLI::App& command, Collected& c, const std::string& axisUse) {
    ValueOption(command, "--axis", c.axis, "x|y|z", axisUse);
    ValueOption(command, "--origin", c.origin, "\"X Y Z\"", "the point the plane or line passes through (default 0 0 0)");
    command.add_flag("--texture-lock", c.textureLock, "keep textures in place on the geometry");
}

TransformOptions TransformOf(const Collected& c) {
    TransformOptions o;
    o.axis = AxisOf(Required(c.axis, "--axis"), "--axis");
    o.origin = OriginOf(c.origin);
    o.textureLock = c.textureLock;
    TakeMapFiles(c, o);
    return o;
}

void AddFlip(CLI::App& app, Collected& c, CommandList& commands) {
    CLI::App* flip = AddCommand(app, "flip", c.operands, "IN and OUT");
    AddTransformOptions(*flip, c, "the axis to mirror on");
    AddNoticesOption(*flip, c);
    commands.emplace_back(flip, [&c] { return Flip(TransformOf(c)); });
}

void AddRotate(CLI::App& app, Collected& c, CommandList& commands) {
    CLI::App* rotate = AddCommand(app, "rotate", c.operands, "IN and OUT");
    AddTransformOptions(*rotate, c, "the axis to turn about");
    ValueOption(*rotate, "--degrees", c.degrees, "D", "the angle, clockwise seen from the axis' positive end");
    AddNoticesOption(*rotate, c);
    commands.emplace_back(rotate, [&c] {
        const std::string degrees = Required(c.degrees, "--degrees");
        TransformOptions o = TransformOf(c);
        o.degrees = WithinOneTurn(NumberOf(degrees, "--degrees"), "--degrees", degrees);
        return Rotate(o);
    });
}

void AddCtf(CLI::App& app, Collected& c, CommandList& commands) {
    CLI::App* ctf = AddCommand(app, "ctf", c.operands, "IN and OUT");
    AddTeamSwitches(*ctf, c.ctf.rules, false);
    ValueOption(*ctf, "--swap-textures", c.swapTextures, "LIST", "swap textures by the pairs of LIST: two names a line, tab-separated; either becomes the other");
    ValueOption(*ctf, "--swap-models", c.swapModels, "LIST", "swap models by the pairs of LIST, as for textures");
    AddNoticesOption(*ctf, c);
    commands.emplace_back(ctf, [&c] {
        CtfOptions& o = c.ctf;
        o.swapTextures = FileName(c.swapTextures, "--swap-textures");
        o.swapModels = FileName(c.swapModels, "--swap-models");
        TakeMapFiles(c, o);
        // The lists are read before the map is written: an output in a list's place would replace it.
        for (const auto& list : {o.swapTextures, o.swapModels}) {
            if (!list) continue;
            if (SameFile(*list, o.out)) throw UsageError{"OUT must name a file other than the substitution lists"};
            if (o.notices && SameFile(*list, *o.notices))
                throw UsageError{"--notices must name a file other than the substitution lists"};
        }
        return Ctf(o);
    });
}

void AddConvert(CLI::App& app, Collected& c, CommandList& commands) {
    CLI::App* convert = AddCommand(app, "convert", c.operands, "the project");
    convert->add_flag("-y,--yes", c.convert.overwrite, "replace an existing target map");
    ValueOption(*convert, "--log", c.log, "FILE", "the HTML conversion log");
    ValueOption(*convert, "--lists", c.lists, "DIR", "the folder of textures.txt and models.txt");
    commands.emplace_back(convert, [&c] {
        ExpectOperands(c.operands, {"PROJECT.dvr"});
        ConvertOptions& o = c.convert;
        o.classicOnly = c.classicOnly;
        o.project = c.operands[0];
        o.log = FileName(c.log, "--log").value_or("");
        o.lists = FileName(c.lists, "--lists").value_or("");
        return Convert(o);
    });
}

plan::View ViewOf(const std::string& text) {
    const std::string view = Lowered(text);
    if (view == "top") return plan::View::top;
    if (view == "front") return plan::View::front;
    if (view == "side") return plan::View::side;
    throw UsageError{"--view must be top, front or side, not \"" + text + "\""};
}

// Narrower shows nothing; wider is an image no viewer opens.
int WidthOf(const std::string& text) {
    int width = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, width);
    if (ec != std::errc() || stop != end || width < 16 || width > 16384)
        throw UsageError{"--width must be a whole number from 16 to 16384, not \"" + text + "\""};
    return width;
}

PlanOptions PlanOf(const Collected& c) {
    ExpectOperands(c.operands, {"MAP"});
    PlanOptions o;
    o.classicOnly = c.classicOnly;
    o.in = c.operands[0];
    const auto out = FileName(c.out, "--out");
    if (!out) throw UsageError{"--out is required"};
    o.out = *out;
    const std::string extension = Lowered(std::filesystem::path(o.out).extension().string());
    if (extension != ".png" && extension != ".svg")
        throw UsageError{"--out must end in .png or .svg, not \"" + o.out + "\""};
    o.svg = extension == ".svg";
    if (c.view) o.view = ViewOf(*c.view);
    if (c.width) o.width = WidthOf(*c.width);
    if (SameFile(o.in, o.out)) throw UsageError{"--out must name a file other than the map or project"};
    return o;
}

void AddPlan(CLI::App& app, Collected& c, CommandList& commands) {
    CLI::App* plan = AddCommand(app, "plan", c.operands, "the map or project");
    ValueOption(*plan, "--out", c.out, "FILE", "the picture to write, a .png or an .svg");
    ValueOption(*plan, "--view", c.view, "top|front|side", "seen from above (default), the front or the side");
    ValueOption(*plan, "--width", c.width, "PIXELS", "the picture's width (default 1024)");
    commands.emplace_back(plan, [&c] { return Plan(PlanOf(c)); });
}

void AddProjectNew(CLI::App& project, Collected& c, CommandList& commands) {
    CLI::App* projectNew = AddCommand(project, "new", c.operands, "the project");
    ValueOption(*projectNew, "--target", c.target, "MAP", "the map the project's maps are merged into");
    projectNew->add_flag("-y,--yes", c.replaceProject, "replace an existing project");
    commands.emplace_back(projectNew, [&c] {
        ExpectOperands(c.operands, {"PROJECT.dvr"});
        const auto target = FileName(c.target, "--target");
        if (!target) throw UsageError{"--target is required"};
        // convert would load every map only to fail where it saves.
        std::error_code ec;
        if (target->back() == '/' || std::filesystem::is_directory(*target, ec))
            throw UsageError{"--target must name a map file, not a folder"};
        // Converting would replace the project by the map it makes.
        if (SameFile(*target, c.operands[0])) throw UsageError{"--target must name a file other than PROJECT.dvr"};
        return ProjectNew(c.operands[0], *target, c.replaceProject);
    });
}

// --rotate AXIS:DEGREES, --flip AXIS and --origin of project add, into the entry.
void TakeEntryTransforms(Collected& c) {
    File& entry = c.entry;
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
    if ((c.origin || c.textureLock) && !c.rotate && !c.flip)
        throw UsageError{std::string(c.origin ? "--origin" : "--texture-lock") + " needs --rotate or --flip"};
    const velkor::vec3_t origin = OriginOf(c.origin);
    if (c.rotate) {
        entry.RotateOrigin(origin);
        entry.RotateLockTextures(c.textureLock);
    }
    if (c.flip) {
        entry.FlipOrigin(origin);
        entry.FlipLockTextures(c.textureLock);
    }
}

void AddProjectAdd(CLI::App& project, Collected& c, CommandList& commands) {
    CLI::App* projectAdd = AddCommand(project, "add", c.operands, "the project and the map");
    ValueOption(*projectAdd, "--rotate", c.rotate, "AXIS:DEGREES", "turn the map, e.g. z:180");
    ValueOption(*projectAdd, "--flip", c.flip, "AXIS", "mirror the map on the axis");
    ValueOption(*projectAdd, "--origin", c.origin, "\"X Y Z\"", "the point turned and mirrored about");
    projectAdd->add_flag("--texture-lock", c.textureLock, "keep textures in place on the geometry");
    CLI::Option* all = projectAdd->add_flag("--team-all", c.teamAll, "every team conversion rule");
    AddTeamSwitches(*projectAdd, c.entry, true);
    for (const std::size_t row : kCommandLineOrder)
        if (kTeamSwitches[row].TeamRule)
            all->excludes(projectAdd->get_option(std::string("--") + kTeamSwitches[row].Option));
    commands.emplace_back(projectAdd, [&c] {
        ExpectOperands(c.operands, {"PROJECT.dvr", "MAP"});
        if (SameFile(c.operands[0], c.operands[1])) throw UsageError{"MAP must name a file other than PROJECT.dvr"};
        TakeEntryTransforms(c);
        if (c.teamAll)
            for (const TeamSwitch& s : kTeamSwitches)
                if (s.TeamRule) (c.entry.*s.Set)(true);
        c.entry.Filename(c.operands[1]);
        return ProjectAdd(c.operands[0], c.entry);
    });
}

void AddProjectShow(CLI::App& project, Collected& c, CommandList& commands) {
    CLI::App* projectShow = AddCommand(project, "show", c.operands, "the project");
    commands.emplace_back(projectShow, [&c] {
        ExpectOperands(c.operands, {"PROJECT.dvr"});
        return ProjectShow(c.operands[0]);
    });
}

// project new, add, show.
void AddProject(CLI::App& app, Collected& c, CommandList& commands) {
    CLI::App* project = app.add_subcommand("project");
    project->set_help_flag("-h,--help", "show this text");
    project->allow_extras();
    AddProjectNew(*project, c, commands);
    AddProjectAdd(*project, c, commands);
    AddProjectShow(*project, c, commands);
}

// The program's options and every command, in the order the parser knows them.
CommandList AddCommands(CLI::App& app, Collected& c) {
    app.set_help_flag("-h,--help");
    app.allow_extras();
    app.add_flag("--classic-only", c.classicOnly);
    app.add_flag("--version", c.version);
    CommandList commands;
    for (const auto add : {AddInfo, AddResave, AddFlip, AddRotate, AddCtf, AddConvert, AddPlan, AddProject})
        add(app, c, commands);
    return commands;
}

// The command parsed, "project add" for a command of a group, and its name.
std::pair<CLI::App*, std::string> ParsedCommand(const CLI::App& app) {
    CLI::App* command = nullptr;
    std::string name;
    for (auto parsed = app.get_subcommands(); !parsed.empty(); parsed = command->get_subcommands()) {
        command = parsed.front();
        name += (name.empty() ? "" : " ") + command->get_name();
    }
    return {command, name};
}

// The parser would take the next word as the value of "--name=": an empty value is refused instead.
std::optional<std::string> EmptyValue(const Words& words) {
    for (const std::string& word : words.Options())
        if (word.size() > 3 && word.rfind("--", 0) == 0 && word.back() == '=')
            return word.substr(0, word.size() - 1) + " needs a value";
    return std::nullopt;
}

// A word the parser left over that the command line does not allow, as its misuse; nothing when all are fine.
// Before the command, unknown words are the program's to refuse; after "--" they are the command's operands.
std::optional<int> RefuseLeftOvers(const CLI::App& app, const CLI::App& command, const std::string& name,
                                   const Words& words, Collected& c) {
    for (const auto& word : app.remaining()) {
        if (!words.HasOperandMark())
            return Misuse("", (word.size() > 1 && word.front() == '-' ? "unknown option " : "unexpected argument ") +
                                  word);
        c.operands.push_back(word);
    }
    for (const auto& extra : command.remaining()) {
        if (extra == "--classic-only") return Misuse(name, "--classic-only goes before the command");
        if (extra.size() > 1 && extra.front() == '-') return Misuse(name, "unknown option " + extra);
    }
    return std::nullopt;
}

// No command was given: the version, or what is wrong.
int WithoutCommand(const CLI::App& app, const Collected& c) {
    const auto extras = app.remaining();
    if (!extras.empty()) {
        const bool option = extras.front().size() > 1 && extras.front().front() == '-';
        return Misuse("", (option ? "unknown option " : "unknown command ") + extras.front());
    }
    if (c.version) return Version();
    return Misuse("", "no command given");
}

// Runs the command parsed, once the whole command line is known to be well formed.
int RunParsed(const CLI::App& app, const CommandList& commands, const Words& words, Collected& c) {
    const auto [command, name] = ParsedCommand(app);
    if (const auto misuse = SwitchMisuse(words.Options(), app, command)) return Misuse(name, *misuse);
    if (!command) return WithoutCommand(app, c);
    if (c.version) return Misuse(name, "--version stands alone");
    if (const auto empty = EmptyValue(words)) return Misuse(name, *empty);
    if (const auto refused = RefuseLeftOvers(app, *command, name, words, c)) return *refused;
    for (const auto& [registered, run] : commands) {
        if (registered != command) continue;
        try {
            return run();
        } catch (const UsageError& e) {
            return Misuse(name, e.problem);
        }
    }
    // A group without one of its commands.
    const auto rest = command->remaining();
    return Misuse(name, rest.empty() ? "missing " + name + " command" : "unknown " + name + " command " + rest.front());
}

}  // namespace

int Run(int argc, const char* const* argv) {
    CLI::App app{"", kProgram};
    Collected c;
    const CommandList commands = AddCommands(app, c);
    const Words words(argc, argv);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        const auto [command, name] = ParsedCommand(app);
        std::cout << HelpOf(name, command);
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        const auto [command, name] = ParsedCommand(app);
        const auto misuse = SwitchMisuse(words.Options(), app, command);
        return Misuse(name, misuse ? *misuse : ProblemOf(e));
    }
    return RunParsed(app, commands, words, c);
}

}  // namespace duvra::cli
