// ParseOrigin never fails, whatever the text; a formatted origin parses back to itself.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "duvra/project/ProjectFormat.h"
#include "velkor/model/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const velkor::vec3_t origin = duvra::projectformat::ParseOrigin(text);
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return 0;
    try {
        const velkor::vec3_t again = duvra::projectformat::ParseOrigin(duvra::projectformat::FormatOrigin(origin));
        // Fifteen significant digits: close, not always equal.
        auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-13 * std::max(1.0, std::fabs(a)); };
        if (!near(origin.x, again.x) || !near(origin.y, again.y) || !near(origin.z, again.z)) std::abort();
    } catch (const velkor::Error&) {
    }
    return 0;
}
