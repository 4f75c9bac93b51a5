/*
 * Gives a project entry's map file size, a one-line stream text of all its options, and the
 * conversion properties its team switches ask for. The properties are copied row by row through
 * the kTeamSwitches table, so a row added there reaches them without a change here.
 */
#include "duvra/project/File.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "duvra/system/SystemRoutines.h"
#include "duvra/messages/ProgramMessages.h"
#include "duvra/project/TeamSwitches.h"

namespace duvra {

std::uintmax_t File::Filesize() const {
    // Existence is checked first so that a missing file raises the program's own message, naming
    // "FileSize", rather than a system error.
    if (!osroutines::FileExists(Filename_))
        messages::RaiseError(messages::msgFileNotExist, "FileSize", {Filename_});
    std::error_code ec;
    // The error_code overload keeps file_size from throwing; a failure goes to RaiseSystemError
    // with the path instead.
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(Filename_), ec);
    if (ec) RaiseSystemError(ec.value(), Filename_);
    return size;
}

std::ostream& operator<<(std::ostream& os, const File& f) {
    // Bools print as 1 or 0 with nothing between them, so "swap 10" reads as textures on, models
    // off.
    return os << "File{\"" << f.Filename() << "\" swap " << f.SwapTextures() << f.SwapModels() << " adjust "
              << f.AdjustTeamItems() << f.AdjustRedBlueLighting() << f.AdjustSpawnFlags()
              << f.Adjust3WAllianceSpawnFlags() << f.AdjustRedBlueMessage() << f.HonorDuvraKeyValue()
              << " rotate " << f.RotateMap() << " axis " << f.RotateAxis() << " deg " << f.RotateDegrees()
              << " lock " << f.RotateLockTextures() << " origin " << f.RotateOrigin() << " flip "
              << f.FlipMap() << " axis " << f.FlipAxis() << " lock " << f.FlipLockTextures() << " origin "
              << f.FlipOrigin() << '}';
}

velkor::ConversionProperties ConversionPropertiesOf(const File& f) {
    velkor::ConversionProperties cp;
    // Each row copies one getter's value into its property through member pointers; fields no row
    // names keep their defaults.
    for (const TeamSwitch& s : kTeamSwitches) cp.*s.Property = (f.*s.Get)();
    return cp;
}

}  // namespace duvra
