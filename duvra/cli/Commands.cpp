#include "Commands.h"

#include <cstdio>
#include <iostream>

#include "ProgressBar.h"
#include "duvra/Version.h"
#include "velkor/Version.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Error.h"

namespace duvra::cli {

namespace {
constexpr const char* kUsage =
    "usage: duvra-cli [--classic-only] <command> [options]\n"
    "\n"
    "Maps in the forms of today's editors (\"brushDef\" brush primitives, Valve 220 texture axes, tab\n"
    "indentation) are read and written back in their form; --classic-only reads classic maps only and\n"
    "refuses the others as the classic reader does.\n"
    "\n"
    "commands:\n"
    "  info MAP              load MAP and print its summary\n"
    "  resave IN OUT         load IN and save it as OUT\n"
    "  flip --axis x|y|z [--origin \"X Y Z\"] [--texture-lock] [--notices FILE] IN OUT\n"
    "                        mirror IN on the axis, in the plane through the origin (default 0 0 0)\n"
    "                        perpendicular to it, and save it as OUT\n"
    "  rotate --axis x|y|z --degrees D [--origin \"X Y Z\"] [--texture-lock] [--notices FILE] IN OUT\n"
    "                        turn IN by D degrees, clockwise seen from the axis' positive end, about the\n"
    "                        line through the origin, and save it as OUT\n"
    "                        --texture-lock keeps textures in place on the geometry; --notices writes one\n"
    "                        line per notice: kind, percent and text separated by tabs\n"
    "  ctf [--team-items] [--spawnflags] [--lighting] [--3w-alliance] [--messages] [--honor-duvra-keys]\n"
    "      [--swap-textures LIST] [--swap-models LIST] [--notices FILE] IN OUT\n"
    "                        convert IN's red team content to blue and back by the rules switched on, swap\n"
    "                        textures and models by the pairs of the lists, and save it as OUT\n"
    "  convert PROJECT.dvr [--yes] [--log FILE] [--lists DIR]\n"
    "                        run a conversion project: load, transform and team-convert every listed map,\n"
    "                        merge them and save the project's target map. Relative paths in the project\n"
    "                        are relative to its folder. An existing target is replaced only with --yes.\n"
    "                        --log FILE   the HTML conversion log (default: <target>-conversionlog.html\n"
    "                                     beside the target map)\n"
    "                        --lists DIR  folder of textures.txt and models.txt (default: the project's\n"
    "                                     folder); a missing list swaps nothing\n"
    "                        Ctrl-C aborts the conversion; the target is then left as it was.\n"
    "\n"
    "  --help                show this text\n"
    "  --version             show the program's and the library's versions\n";

bool classicOnly = false;

bool WantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

void ShowLoadProgress(velkor::MapFile& map, ProgressBar& bar) {
    if (!ProgressBar::Enabled()) return;
    map.FileLoading = [&bar](std::uint8_t percent, std::int32_t, std::int32_t, std::int32_t, bool&) {
        bar.Update(percent);
    };
}
}  // namespace

void SetClassicOnly(bool value) noexcept { classicOnly = value; }
bool ClassicOnly() noexcept { return classicOnly; }

std::shared_ptr<velkor::MapFile> NewMap() {
    auto map = velkor::CreateMapFile();
    map->ExtendedReading(!classicOnly);
    return map;
}

int ReportError(const velkor::Error& e, const std::string& what) {
    std::cerr << "duvra-cli: " << what << '\n' << e << std::endl;
    return kExitFailure;
}

int Usage(bool asked) {
    (asked ? std::cout : std::cerr) << kUsage;
    return asked ? kExitOk : kExitUsage;
}

int Version() {
    std::cout << "duvra-cli " << duvra::version::Major << '.' << duvra::version::Minor << '.'
              << duvra::version::Revision << " (" << velkor::version::Title << ' ' << velkor::version::Major << '.'
              << velkor::version::Minor << '.' << velkor::version::Revision << ")\n";
    return kExitOk;
}

int Info(const std::vector<std::string>& args) {
    if (WantsHelp(args)) return Usage(true);
    if (args.size() != 1) return Usage(false);
    auto map = NewMap();
    try {
        {
            ProgressBar bar("loading");
            ShowLoadProgress(*map, bar);
            map->LoadFile(args[0]);
        }
        std::cout << "entities: " << map->Entities()->Count() << '\n'
                  << "brush items: " << map->TotalBrushCount() << '\n'
                  << "worldspawn: " << (map->GetWorldspawn() ? "true" : "false") << '\n'
                  << "highest target: " << map->HighestTarget() << '\n'
                  << "lines: " << map->LineNumber() << '\n'
                  << "bytes read: " << map->BytesRead() << '\n'
                  << "file size: " << map->FileSize() << '\n';
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot load " + args[0]);
    }
    return kExitOk;
}

int Resave(const std::vector<std::string>& args) {
    if (WantsHelp(args)) return Usage(true);
    if (args.size() != 2) return Usage(false);
    auto map = NewMap();
    try {
        ProgressBar bar("loading");
        ShowLoadProgress(*map, bar);
        map->LoadFile(args[0]);
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot load " + args[0]);
    }
    try {
        ProgressBar bar("saving");
        if (ProgressBar::Enabled())
            map->FileSaving = [&bar](std::uint8_t percent, std::int32_t, std::int32_t, bool&) { bar.Update(percent); };
        map->SaveFile(args[1]);
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot save " + args[1]);
    }
    return kExitOk;
}

}  // namespace duvra::cli
