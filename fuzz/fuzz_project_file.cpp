// Feeds arbitrary bytes to the project reader: the profile parser, then a whole project open and save.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "duvra/project/DuvraFile.h"
#include "duvra/settings/ProfileFile.h"
#include "velkor/model/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string base = "/tmp/duvra-fuzz-" + std::to_string(::getpid());
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The profile parser gets the bytes first, as text.
    auto profile = duvra::ProfileFile::FromText(text);
    std::string value;
    (void)profile.Value("Global", "TargetMapfile", value);
    // Only input of at least one byte and no line break is also set as a value. SetValue may throw
    // for it, and that is caught.
    if (size > 0 && text.find('\n') == std::string_view::npos) {
        try {
            profile.SetValue("File1", "Filename", text);
        } catch (const velkor::Error&) {
        }
    }
    (void)profile.Text();

    // The same bytes are then written as a project file for the whole-project open.
    if (std::FILE* f = std::fopen((base + ".dvr").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    duvra::DuvraFile project;
    // A failed open skips the save and the reopen.
    try {
        project.OpenFile(base + ".dvr");
        project.SaveFile(base + "-out.dvr");
        duvra::DuvraFile again;
        again.OpenFile(base + "-out.dvr");
    } catch (const velkor::Error&) {
    }
    return 0;
}
