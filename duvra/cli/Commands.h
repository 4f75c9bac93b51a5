// The sub-commands of duvra-cli; each returns the process exit status.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velkor {
class Error;
class MapFile;
}

namespace duvra::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

int Info(const std::vector<std::string>& args);
int Resave(const std::vector<std::string>& args);
int Flip(const std::vector<std::string>& args);
int Rotate(const std::vector<std::string>& args);
int Ctf(const std::vector<std::string>& args);
int Convert(const std::vector<std::string>& args);

// --classic-only: maps are read exactly as the classic reader reads them, without the forms of today's editors.
void SetClassicOnly(bool value) noexcept;
bool ClassicOnly() noexcept;
// A map that reads the forms the command line was asked to read.
std::shared_ptr<velkor::MapFile> NewMap();

// Prints what failed and, as the last line on stderr, the error; returns the failure status.
int ReportError(const velkor::Error& e, const std::string& what);

// Prints the usage text to stdout (asked for) or stderr (misuse) and returns the matching status.
int Usage(bool asked);

// Prints the program's and the library's versions.
int Version();

}  // namespace duvra::cli
