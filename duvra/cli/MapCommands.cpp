// duvra-cli flip, rotate and ctf: load a map, mirror, turn or team-convert it, save it, and optionally list its
// notices.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "ProgressBar.h"
#include "velkor/io/AtomicFileWriter.h"
#include "velkor/io/MapFile.h"
#include "velkor/text/MapTextRules.h"
#include "velkor/model/Error.h"
#include "duvra/jobs/ConversionLog.h"
#include "duvra/project/SubstitutionListFile.h"
#include "velkor/operations/MirrorTools.h"

namespace duvra::cli {

namespace {

// One notice per line: line breaks and tabs inside a text (a key value may hold them) become spaces.
void AppendNotice(std::string& out, velkor::NotificationType nt, std::uint8_t percent, const std::string& text) {
    out += std::to_string(static_cast<int>(nt));
    out += '\t';
    out += std::to_string(static_cast<int>(percent));
    out += '\t';
    for (char c : text) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    out += '\n';
}

// What a notice of each kind did, for the summary line: {one, several}.
struct Kind {
    const char* one;
    const char* several;
};

std::optional<Kind> KindOf(velkor::NotificationType nt) {
    switch (nt) {
        case velkor::ntChangedTeamItem: return Kind{"team item changed", "team items changed"};
        case velkor::ntChangedSpawnFlag: return Kind{"spawn flag changed", "spawn flags changed"};
        case velkor::ntChangedRedBlueLighting: return Kind{"lighting changed", "lightings changed"};
        case velkor::ntChangedEntityAngle: return Kind{"angle changed", "angles changed"};
        case velkor::ntSwappedTexture: return Kind{"texture swapped", "textures swapped"};
        case velkor::ntSwappedModel: return Kind{"model swapped", "models swapped"};
        case velkor::ntHonoredDuvraKeyValue: return Kind{"program key honored", "program keys honored"};
        case velkor::ntChangedValue: return Kind{"value changed", "values changed"};
        case velkor::ntChangedRedBlueMessage: return Kind{"message changed", "messages changed"};
        case velkor::ntTextureNotLocked: return Kind{"texture not locked", "textures not locked"};
        default: return std::nullopt;  // progress and status texts are no changes
    }
}

// "saved OUT: 2 entities, 5 brush items; notices: 1 angle changed, 2 textures not locked"
std::string Summary(const std::string& out, velkor::MapFile& map, const std::map<int, std::int64_t>& kinds) {
    std::string text = "saved " + out + ": " + std::to_string(map.Entities()->Count()) + " entities, " +
                       std::to_string(map.TotalBrushCount()) + " brush items; notices:";
    if (kinds.empty()) return text + " none";
    bool first = true;
    for (const auto& [nt, count] : kinds) {
        const Kind kind = *KindOf(static_cast<velkor::NotificationType>(nt));
        text += first ? " " : ", ";
        text += std::to_string(count) + " " + (count == 1 ? kind.one : kind.several);
        first = false;
    }
    return text;
}

using Operation = std::function<void(velkor::MirrorTools&, velkor::MapFile&)>;

// Loads IN, runs the operation, saves OUT; the notices file takes its place only once OUT is saved. A stop
// signal aborts at the library's next check point and leaves OUT and the notices file as they were.
int RunMapCommand(const MapCommandOptions& o, const char* label, const char* verb, const Operation& operation) {
    const std::string& in = o.in;
    const std::string& out = o.out;
    if (const auto refused = RefuseUnwritable(out)) return *refused;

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

    auto map = NewMap(o);
    auto tools = velkor::CreateMirrorTools();
    StopSignals stop([&] {
        map->Abort();
        tools->Abort();
    });
    const auto failed = [&](const velkor::Error& e, const std::string& what) { return ReportFailedWrite(e, what, out); };

    try {
        ProgressBar bar("loading");
        ShowLoadProgress(*map, bar);
        map->LoadFile(in);
    } catch (const velkor::Error& e) {
        return failed(e, "cannot load " + in);
    }

    std::string notices;
    std::map<int, std::int64_t> kinds;
    try {
        ProgressBar bar(label);
        tools->Notification = [&](const std::string& text, std::uint8_t percent, velkor::NotificationType nt, bool&) {
            bar.Update(percent);
            if (o.notices && nt != velkor::ntProgressOnly) AppendNotice(notices, nt, percent, text);
            if (KindOf(nt)) ++kinds[nt];
            StopSignals::ActOnStop();
        };
        operation(*tools, *map);
    } catch (const velkor::Error& e) {
        return failed(e, std::string("cannot ") + verb + " " + in);
    }
    if (const auto unify = UnifyBrushForms(map, in, out)) return *unify;

    // Written whole before OUT is: a notices file that cannot be written leaves OUT as it was.
    if (o.notices) {
        try {
            noticesFile.Write(notices);
            noticesFile.Finish();
        } catch (const velkor::Error& e) {
            return ReportError(e, "cannot write " + *o.notices);
        }
    }
    try {
        ProgressBar bar("saving");
        ShowSaveProgress(*map, bar);
        map->SaveFile(out);
    } catch (const velkor::Error& e) {
        return failed(e, "cannot save " + out);  // the notices file is discarded with its writer
    }
    if (o.notices) {
        try {
            noticesFile.Commit();
        } catch (const velkor::Error& e) {
            return ReportError(e, "cannot write " + *o.notices);
        }
    }
    std::cout << Summary(out, *map, kinds) << std::endl;
    return kExitOk;
}

// A list the user names must be readable: silently swapping nothing would hide a typing error.
bool ReadList(const std::optional<std::string>& path, velkor::SubstitutionTable& table) {
    if (!path) return true;
    std::error_code why;
    if (ReadTabFile(*path, table, why)) return true;
    // Why, as every other failure says: missing, a folder, no permission, not a regular file.
    std::cerr << "duvra-cli: cannot read substitution list " << *path << ": " << ConversionLog::ErrorText(why.value())
              << std::endl;
    return false;
}

}  // namespace

int Flip(const TransformOptions& o) {
    return RunMapCommand(o, "flipping", "flip", [&](velkor::MirrorTools& tools, velkor::MapFile& map) {
        tools.FlipMap(map, o.axis, o.textureLock, o.origin);
    });
}

int Rotate(const TransformOptions& o) {
    return RunMapCommand(o, "rotating", "rotate", [&](velkor::MirrorTools& tools, velkor::MapFile& map) {
        tools.RotateMap(map, o.axis, o.degrees, o.textureLock, o.origin);
    });
}

int Ctf(const CtfOptions& o) {
    velkor::ConversionProperties cp = ConversionPropertiesOf(o.rules);
    cp.SwapTextures = o.swapTextures.has_value();
    cp.SwapModels = o.swapModels.has_value();
    if (!ReadList(o.swapTextures, cp.Textures) || !ReadList(o.swapModels, cp.Models)) return kExitFailure;
    return RunMapCommand(o, "converting", "convert", [&](velkor::MirrorTools& tools, velkor::MapFile& map) {
        tools.CTFConversion(map, cp);
    });
}

}  // namespace duvra::cli
