/*
 * String helpers: text cut at its first NUL, and the head before a separator split off by the map
 * parser's splitter.
 */
#include "duvra/jobs/modGlobal.h"

#include "velkor/io/modMapFileParsing.h"

namespace duvra::modGlobal {

std::string StripAtNull(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

std::string SplitHead(std::string& text, std::string_view separator) {
    return velkor::modMapFileParsing::SplitFirst(text, separator);
}

}  // namespace duvra::modGlobal
