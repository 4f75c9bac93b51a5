/*
 * Reads and writes single INI values through a ProfileFile that holds the whole file. Reads
 * swallow failures and answer the default; writes let loading and saving raise.
 */
#include "duvra/settings/IniValues.h"

#include <exception>

#include "duvra/settings/ProfileFile.h"
#include "duvra/text/TextRoutines.h"

namespace duvra::ini {

std::string ReadIniValue(const std::string& file, std::string_view section, std::string_view key,
                         std::string_view Default) {
    std::string value(Default);
    try {
        ProfileFile profile;
        if (profile.Load(file)) {
            std::string found;
            if (profile.Value(section, key, found)) value = std::move(found);
        }
    } catch (const std::exception&) {
        // An unreadable file answers the default, as a missing one does.
    }
    // The default passes through the same cut at the first NUL and at kMaxValueLength as a found
    // value.
    value = strings::StripAtNull(value);
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    return value;
}

void WriteIniValue(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value) {
    ProfileFile profile;
    // The result is ignored: a missing file leaves an empty document to add to, while an
    // unreadable one raises here, before Save could replace it.
    profile.Load(file);
    profile.SetValue(section, key, value);
    profile.Save(file);
}

}  // namespace duvra::ini
