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
        const int status = duvra::cli::Run(argc, argv);
        // A stop asked for too late to stop anything: the command completed, and says so by its status.
        if (status == duvra::cli::kExitOk && duvra::cli::StopSignals::Caught())
            std::cerr << "duvra-cli: " << duvra::cli::StopSignals::Name(duvra::cli::StopSignals::Caught())
                      << " came when the work was done; it was kept" << std::endl;
        return status;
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
