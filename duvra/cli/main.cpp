// duvra-cli: the headless front end of Duvra.
#include <exception>
#include <iostream>
#include <new>

#include "Commands.h"
#include "velkor/model/Error.h"

// Whatever escapes a command still ends with the one error line and the failure status, never with an uncaught
// exception.
int main(int argc, char** argv) {
    duvra::cli::EndCleanlyOnSignals();
    try {
        return duvra::cli::Run(argc, argv);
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
