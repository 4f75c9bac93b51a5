// duvra-cli: the headless front end of Duvra.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "Commands.h"
#include "velkor/model/Error.h"

namespace {

int Run(std::vector<std::string> args) {
    using namespace duvra::cli;
    // Global options come before the command.
    if (!args.empty() && args.front() == "--classic-only") {
        SetClassicOnly(true);
        args.erase(args.begin());
    }
    if (args.empty()) return Usage(false);
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") return Usage(true);
    if (command == "--version") return Version();
    if (command == "info") return Info(args);
    if (command == "resave") return Resave(args);
    if (command == "flip") return Flip(args);
    if (command == "rotate") return Rotate(args);
    if (command == "ctf") return Ctf(args);
    if (command == "convert") return Convert(args);
    return Usage(false);
}

}  // namespace

// Whatever escapes a command still ends with the one error line and the failure status, never with an uncaught
// exception.
int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const velkor::Error& e) {
        return duvra::cli::ReportError(e, "failed");
    } catch (const std::bad_alloc&) {
        std::cerr << "error 7 (duvra-cli): Out of memory" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "error (duvra-cli): " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "error (duvra-cli): unexpected failure" << std::endl;
    }
    return duvra::cli::kExitFailure;
}
