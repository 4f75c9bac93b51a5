// duvra-cli flip and rotate: load a map, mirror or turn it, save it, and optionally list its notices.
#include <filesystem>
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
#include "velkor/transforms/MirrorTools.h"

namespace duvra::cli {

namespace {

// Holds the command line as ParseOptions reads it. Each optional stays empty until its option is
// seen, which is how a repeated option is detected. files collects every non-option argument in
// order and must end with exactly two: IN, then OUT.
struct TransformOptions {
    std::optional<velkor::AxisConstants> axis;
    std::optional<double> degrees;
    std::optional<velkor::vec3_t> origin;
    bool textureLock = false;
    std::optional<std::string> notices;
    std::vector<std::string> files;
};

// Help and Misuse both end in Usage; Misuse has already printed its problem line.
enum class ParseResult { Ok, Help, Misuse };

// Prints the problem and returns Misuse, so each check can report and fail in a single return.
ParseResult Misuse(const std::string& problem) {
    std::cerr << "duvra-cli: " << problem << '\n';
    return ParseResult::Misuse;
}

// Only a single letter, in either case, is accepted; anything else, including an empty value,
// gives nullopt, which the caller reports by quoting the value.
std::optional<velkor::AxisConstants> ParseAxis(std::string_view text) {
    if (text == "x" || text == "X") return velkor::xAxis;
    if (text == "y" || text == "Y") return velkor::yAxis;
    if (text == "z" || text == "Z") return velkor::zAxis;
    return std::nullopt;
}

// "X Y Z": three numbers separated by spaces.
std::optional<velkor::vec3_t> ParseOrigin(std::string_view text) {
    // Each coordinate skips leading spaces and must parse as a map number; one coordinate that
    // does not parse rejects the whole origin.
    double xyz[3];
    for (double& v : xyz) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        if (!velkor::modMapFileParsing::TryParseMapNumber(velkor::modMapFileParsing::SplitFirst(text, ' '), v))
            return std::nullopt;
    }
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // Only trailing spaces may follow the third number; any other text left over rejects the
    // origin rather than being ignored.
    if (!text.empty()) return std::nullopt;
    return velkor::vec3_t{xyz[0], xyz[1], xyz[2]};
}

// weakly_canonical resolves paths whose files do not exist yet, as OUT usually does, so "out.map"
// and "dir/../out.map" compare equal. If either path cannot be resolved, the two count as
// different.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    const auto pa = std::filesystem::weakly_canonical(a, ec1);
    const auto pb = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && pa == pb;
}

// Help is looked for first, so "--help" wins even when the other arguments are bad.
ParseResult ParseOptions(const std::vector<std::string>& args, bool rotate, TransformOptions& o) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return ParseResult::Help;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" or any argument not starting with "-" is a file name; after "--", every
        // argument is one.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--texture-lock") {
            o.textureLock = true;
            continue;
        }
        // Options with a value: "--name value" or "--name=value".
        std::string name = arg;
        std::optional<std::string> value;
        // "--axis=z" splits into the name "--axis" and the value "z"; "--axis z" takes its value
        // from the next argument below.
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // --degrees is known only to rotate, so flip reports it as an unknown option, quoting the
        // whole argument.
        const bool known = name == "--axis" || name == "--origin" || name == "--notices" || (rotate && name == "--degrees");
        if (!known) return Misuse("unknown option " + arg);
        if (!value) {
            if (i + 1 >= args.size()) return Misuse(name + " needs a value");
            // The next argument is taken even when it starts with "-", so "--degrees -90" works.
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
            if (o.notices) return Misuse("--notices given twice");
            if (value->empty()) return Misuse("--notices needs a file name");
            o.notices = *value;
        }
    }
    // The required options are checked after the loop, so options may come in any order and
    // between the files.
    if (!o.axis) return Misuse("--axis is required");
    if (rotate && !o.degrees) return Misuse("--degrees is required");
    if (o.files.size() != 2) return Misuse("expected IN and OUT map files");
    // The notices would replace the map just read or written.
    if (o.notices && (SameFile(*o.notices, o.files[0]) || SameFile(*o.notices, o.files[1])))
        return Misuse("--notices must name a file other than IN and OUT");
    return ParseResult::Ok;
}

// Prints the context line and then the error, and returns the failure status so callers can return
// it directly.
int ReportError(const velkor::Error& e, const std::string& what) {
    std::cerr << "duvra-cli: " << what << '\n' << e << std::endl;
    return kExitFailure;
}

// One notice per line: line breaks and tabs inside a text (a key value may hold them) become spaces.
void AppendNotice(std::string& out, velkor::NotificationType nt, std::uint8_t percent, const std::string& text) {
    // Writes the type number, a tab, the percent, a tab, the text and a newline; for example,
    // "bad<TAB>key" at 40% becomes "bad key" after its two number fields.
    out += std::to_string(static_cast<int>(nt));
    out += '\t';
    out += std::to_string(static_cast<int>(percent));
    out += '\t';
    for (char c : text) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    out += '\n';
}

int RunTransform(const std::vector<std::string>& args, bool rotate) {
    TransformOptions o;
    switch (ParseOptions(args, rotate, o)) {
        case ParseResult::Help: return Usage(true);
        case ParseResult::Misuse: return Usage(false);
        case ParseResult::Ok: break;
    }
    const std::string& in = o.files[0];
    const std::string& out = o.files[1];

    // The notices file is the user's: it is written beside its target and takes its place only once the map
    // is saved. Opening it first finds an unwritable path before any work is done.
    velkor::AtomicFileWriter noticesFile;
    // The writer stays open until Commit; returning early discards it.
    if (o.notices) {
        try {
            noticesFile.Open(*o.notices);
        } catch (const velkor::Error& e) {
            return ReportError(e, "cannot write " + *o.notices);
        }
    }

    auto map = velkor::CreateMapFile();
    try {
        // The bar is destroyed while the exception unwinds, before the catch prints, so the error
        // line never shares a line with the bar.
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
        ProgressBar bar(rotate ? "rotating" : "flipping");
        // This callback is always installed, because Update does nothing when stderr is not a
        // terminal. Notices are kept only when asked for, and progress-only ones are skipped.
        tools->Notification = [&](const std::string& text, std::uint8_t percent, velkor::NotificationType nt, bool&) {
            bar.Update(percent);
            if (o.notices && nt != velkor::ntProgressOnly) AppendNotice(notices, nt, percent, text);
        };
        // Without --origin, the transform turns or mirrors about a default-constructed vec3_t.
        const velkor::vec3_t origin = o.origin.value_or(velkor::vec3_t{});
        if (rotate)
            tools->RotateMap(*map, *o.axis, *o.degrees, o.textureLock, origin);
        else
            tools->FlipMap(*map, *o.axis, o.textureLock, origin);
    } catch (const velkor::Error& e) {
        return ReportError(e, std::string(rotate ? "cannot rotate " : "cannot flip ") + in);
    }

    // The notices are written into the writer before the map is saved but are committed only after
    // the save, so a failed save leaves the user's notices file as it was.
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

}  // namespace

// The shared transform, without --degrees.
int Flip(const std::vector<std::string>& args) { return RunTransform(args, false); }

int Rotate(const std::vector<std::string>& args) { return RunTransform(args, true); }

}  // namespace duvra::cli
