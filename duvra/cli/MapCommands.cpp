// duvra-cli flip, rotate and ctf: load a map, mirror, turn or team-convert it, save it, and optionally list its
// notices.
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "ProgressBar.h"
#include "velkor/io/AtomicFileWriter.h"
#include "velkor/io/MapFile.h"
#include "velkor/io/modMapFileParsing.h"
#include "velkor/model/Error.h"
#include "duvra/jobs/modSubstitutionLists.h"
#include "velkor/operations/MirrorTools.h"

namespace duvra::cli {

namespace {

// What a command accepts: options with a value, and switches.
struct CommandSpec {
    std::vector<std::string> valueOptions;
    std::vector<std::string> switches;
};

struct CommandOptions {
    std::optional<velkor::AxisConstants> axis;
    std::optional<double> degrees;
    std::optional<velkor::vec3_t> origin;
    std::optional<std::string> notices;
    std::optional<std::string> swapTextures;
    std::optional<std::string> swapModels;
    std::vector<std::string> switches;
    std::vector<std::string> files;

    bool Has(std::string_view name) const {
        for (const auto& s : switches)
            if (s == name) return true;
        return false;
    }
};

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    for (const auto& n : names)
        if (n == name) return true;
    return false;
}

enum class ParseResult { Ok, Help, Misuse };

ParseResult Misuse(const std::string& problem) {
    std::cerr << "duvra-cli: " << problem << '\n';
    return ParseResult::Misuse;
}

std::optional<velkor::AxisConstants> ParseAxis(std::string_view text) {
    if (text == "x" || text == "X") return velkor::xAxis;
    if (text == "y" || text == "Y") return velkor::yAxis;
    if (text == "z" || text == "Z") return velkor::zAxis;
    return std::nullopt;
}

// "X Y Z": three numbers separated by spaces.
std::optional<velkor::vec3_t> ParseOrigin(std::string_view text) {
    double xyz[3];
    for (double& v : xyz) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        if (!velkor::modMapFileParsing::TryParseMapNumber(velkor::modMapFileParsing::SplitFirst(text, ' '), v))
            return std::nullopt;
    }
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.empty()) return std::nullopt;
    return velkor::vec3_t{xyz[0], xyz[1], xyz[2]};
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    const auto pa = std::filesystem::weakly_canonical(a, ec1);
    const auto pb = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && pa == pb;
}

ParseResult ParseOptions(const std::vector<std::string>& args, const CommandSpec& accepted, CommandOptions& o) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return ParseResult::Help;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (Contains(accepted.switches, arg)) {
            if (!o.Has(arg)) o.switches.push_back(arg);
            continue;
        }
        // Options with a value: "--name value" or "--name=value".
        std::string name = arg;
        std::optional<std::string> value;
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (!Contains(accepted.valueOptions, name)) return Misuse("unknown option " + arg);
        if (!value) {
            if (i + 1 >= args.size()) return Misuse(name + " needs a value");
            value = args[++i];
        }
        if (name == "--axis") {
            if (o.axis) return Misuse("--axis given twice");
            o.axis = ParseAxis(*value);
            if (!o.axis) return Misuse("--axis must be x, y or z, not \"" + *value + "\"");
        } else if (name == "--degrees") {
            if (o.degrees) return Misuse("--degrees given twice");
            double d = 0;
            if (!velkor::modMapFileParsing::TryParseMapNumber(*value, d))
                return Misuse("--degrees must be a number, not \"" + *value + "\"");
            o.degrees = d;
        } else if (name == "--origin") {
            if (o.origin) return Misuse("--origin given twice");
            o.origin = ParseOrigin(*value);
            if (!o.origin) return Misuse("--origin must be three numbers \"X Y Z\", not \"" + *value + "\"");
        } else {
            auto& file = name == "--notices" ? o.notices : name == "--swap-textures" ? o.swapTextures : o.swapModels;
            if (file) return Misuse(name + " given twice");
            if (value->empty()) return Misuse(name + " needs a file name");
            file = *value;
        }
    }
    if (Contains(accepted.valueOptions, "--axis") && !o.axis) return Misuse("--axis is required");
    if (Contains(accepted.valueOptions, "--degrees") && !o.degrees) return Misuse("--degrees is required");
    if (o.files.size() != 2) return Misuse("expected IN and OUT map files");
    // Keep the source: a transformed copy saved over it could not be undone.
    if (SameFile(o.files[0], o.files[1])) return Misuse("OUT must name a file other than IN");
    // The notices would replace the map just read or written.
    if (o.notices && (SameFile(*o.notices, o.files[0]) || SameFile(*o.notices, o.files[1])))
        return Misuse("--notices must name a file other than IN and OUT");
    return ParseResult::Ok;
}

// One notice per line: line breaks and tabs inside a text (a key value may hold them) become spaces.
void AppendNotice(std::string& out, velkor::NotificationType nt, std::uint8_t percent, const std::string& text) {
    out += std::to_string(static_cast<int>(nt));
    out += '\t';
    out += std::to_string(static_cast<int>(percent));
    out += '\t';
    for (char c : text) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    out += '\n';
}

using Operation = std::function<void(velkor::MirrorTools&, velkor::MapFile&)>;

// Loads IN, runs the operation, saves OUT; the notices file takes its place only once OUT is saved.
int RunMapCommand(const CommandOptions& o, const char* label, const char* verb, const Operation& operation) {
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];

    // The notices file is the user's: it is written beside its target and takes its place only once the map
    // is saved. Opening it first finds an unwritable path before any work is done.
    velkor::AtomicFileWriter noticesFile;
    if (o.notices) {
        try {
            noticesFile.Open(*o.notices);
        } catch (const velkor::Error& e) {
            return ReportError(e, "cannot write " + *o.notices);
        }
    }

    auto map = NewMap();
    try {
        ProgressBar bar("loading");
        if (ProgressBar::Enabled())
            map->FileLoading = [&bar](std::uint8_t percent, std::int32_t, std::int32_t, std::int32_t, bool&) {
                bar.Update(percent);
            };
        map->LoadFile(in);
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot load " + in);
    }

    std::string notices;
    try {
        auto tools = velkor::CreateMirrorTools();
        ProgressBar bar(label);
        tools->Notification = [&](const std::string& text, std::uint8_t percent, velkor::NotificationType nt, bool&) {
            bar.Update(percent);
            if (o.notices && nt != velkor::ntProgressOnly) AppendNotice(notices, nt, percent, text);
        };
        operation(*tools, *map);
    } catch (const velkor::Error& e) {
        return ReportError(e, std::string("cannot ") + verb + " " + in);
    }

    if (o.notices) {
        try {
            noticesFile.Write(notices);
        } catch (const velkor::Error& e) {
            return ReportError(e, "cannot write " + *o.notices);
        }
    }
    try {
        ProgressBar bar("saving");
        if (ProgressBar::Enabled())
            map->FileSaving = [&bar](std::uint8_t percent, std::int32_t, std::int32_t, bool&) { bar.Update(percent); };
        map->SaveFile(out);
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot save " + out);  // the notices file is discarded with its writer
    }
    if (o.notices) {
        try {
            noticesFile.Commit();
        } catch (const velkor::Error& e) {
            return ReportError(e, "cannot write " + *o.notices);
        }
    }
    return kExitOk;
}

// Parses the command line; a result other than Ok is the exit status to return.
std::optional<int> Parse(const std::vector<std::string>& args, const CommandSpec& accepted, CommandOptions& o) {
    switch (ParseOptions(args, accepted, o)) {
        case ParseResult::Help: return Usage(true);
        case ParseResult::Misuse: return Usage(false);
        case ParseResult::Ok: break;
    }
    return std::nullopt;
}

// A list the user names must be readable: silently swapping nothing would hide a typing error.
bool ReadList(const std::optional<std::string>& path, velkor::SubstitutionTable& table) {
    if (!path) return true;
    if (ReadTabFile(*path, table)) return true;
    std::cerr << "duvra-cli: cannot read substitution list " << *path << std::endl;
    return false;
}

}  // namespace

int Flip(const std::vector<std::string>& args) {
    CommandOptions o;
    if (auto status = Parse(args, {{"--axis", "--origin", "--notices"}, {"--texture-lock"}}, o)) return *status;
    return RunMapCommand(o, "flipping", "flip", [&](velkor::MirrorTools& tools, velkor::MapFile& map) {
        tools.FlipMap(map, *o.axis, o.Has("--texture-lock"), o.origin.value_or(velkor::vec3_t{}));
    });
}

int Rotate(const std::vector<std::string>& args) {
    CommandOptions o;
    if (auto status = Parse(args, {{"--axis", "--degrees", "--origin", "--notices"}, {"--texture-lock"}}, o))
        return *status;
    return RunMapCommand(o, "rotating", "rotate", [&](velkor::MirrorTools& tools, velkor::MapFile& map) {
        tools.RotateMap(map, *o.axis, *o.degrees, o.Has("--texture-lock"), o.origin.value_or(velkor::vec3_t{}));
    });
}

int Ctf(const std::vector<std::string>& args) {
    CommandOptions o;
    if (auto status = Parse(args,
                            {{"--swap-textures", "--swap-models", "--notices"},
                             {"--team-items", "--spawnflags", "--lighting", "--3w-alliance", "--messages",
                              "--honor-duvra-keys"}},
                            o))
        return *status;
    velkor::ConversionProperties cp;
    cp.AdjustTeamItems = o.Has("--team-items");
    cp.AdjustSpawnFlags = o.Has("--spawnflags");
    cp.AdjustRedBlueLighting = o.Has("--lighting");
    cp.Adjust3WAllianceSpawnFlags = o.Has("--3w-alliance");
    cp.AdjustRedBlueMessage = o.Has("--messages");
    cp.HonorDuvraKeyValue = o.Has("--honor-duvra-keys");
    cp.SwapTextures = o.swapTextures.has_value();
    cp.SwapModels = o.swapModels.has_value();
    if (!ReadList(o.swapTextures, cp.Textures) || !ReadList(o.swapModels, cp.Models)) return kExitFailure;
    return RunMapCommand(o, "converting", "convert", [&](velkor::MirrorTools& tools, velkor::MapFile& map) {
        tools.CTFConversion(map, cp);
    });
}

}  // namespace duvra::cli
