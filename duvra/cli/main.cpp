// duvra-cli: the headless front end of Duvra.
#include <string>
#include <vector>

#include "Commands.h"

int main(int argc, char** argv) {
    using namespace duvra::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Global options come before the command.
    if (!args.empty() && args.front() == "--classic-only") {
        SetClassicOnly(true);
        args.erase(args.begin());
    }
    if (args.empty()) return Usage(false);
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") return Usage(true);
    if (command == "info") return Info(args);
    if (command == "resave") return Resave(args);
    if (command == "flip") return Flip(args);
    if (command == "rotate") return Rotate(args);
    if (command == "ctf") return Ctf(args);
    if (command == "convert") return Convert(args);
    return Usage(false);
}
