// The command line's texts: the overview, each command's help and usage, and the report of a misuse.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

namespace duvra::cli {

inline constexpr const char* kProgram = "duvra-cli";

// What --help prints: the overview without a command; for a command ("flip", "project add") its usage, what it
// does and each option as the parser knows it; for a group ("project") the usage of its commands.
std::string HelpOf(std::string_view name, const CLI::App* command);

// A misuse: the short usage of command (of the program when empty) on stderr and, last, what is wrong; returns
// the usage status.
int Misuse(std::string_view command, const std::string& problem);

}  // namespace duvra::cli
