// How the library (and, with its own table and title, the program) turns a message number into a raised error.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "velkor/Export.h"
#include "velkor/model/Error.h"

namespace velkor {

// Numbered message texts with "%1", "%2"... placeholders, and the title that prefixes error sources.
class VELKOR_API MessageTable {
public:
    MessageTable(std::string title, std::initializer_list<std::pair<const std::int32_t, std::string_view>> texts);

    const std::string& Title() const noexcept { return title_; }
    bool IsOwnMessage(std::int32_t number) const noexcept;
    // The raw table text; empty when the table has none.
    std::string_view Text(std::int32_t number) const noexcept;
    // The table text with its placeholders filled.
    std::string Format(std::int32_t number, const std::vector<std::string>& args = {}) const;

    // Raises the own error for number, which must be one of the table's (another is an invalid argument).
    [[noreturn]] void RaiseError(std::int32_t number, std::string_view routine,
                                 const std::vector<std::string>& args = {}) const;

private:
    std::string title_;
    std::map<std::int32_t, std::string_view> texts_;
};

namespace messages {

// Own errors are raised with this base added to their message number.
inline constexpr std::int32_t ErrorBase = static_cast<std::int32_t>(0x80040000u);

// Library message numbers.
inline constexpr std::int32_t msgUnexpectedData = 1000;
inline constexpr std::int32_t msgBrushPrimitives = 1001;
inline constexpr std::int32_t msgBusy = 1002;
inline constexpr std::int32_t msgAborted = 1003;
inline constexpr std::int32_t msgModelsNotInitialized = 1004;
inline constexpr std::int32_t msgTexturesNotInitialized = 1005;
inline constexpr std::int32_t msgDuplicateKey = 1006;
inline constexpr std::int32_t msgNotAMapFile = 1007;
inline constexpr std::int32_t msgUnexpectedEnd = 1008;
// Arguments that the transforms refuse before they change anything.
inline constexpr std::int32_t msgInvalidAxis = 1010;
inline constexpr std::int32_t msgInvalidNumber = 1011;
// A merge of brush forms that needs image sizes the caller could not give.
inline constexpr std::int32_t msgMissingTextureSizes = 1012;
// A key name or value that a map file cannot hold.
inline constexpr std::int32_t msgInvalidKeyText = 1013;

VELKOR_API const MessageTable& LibraryMessages();

// Fills "%1", "%2"... left to right on the text as already filled; "%1" also matches the start of "%12".
// Where inserted texts full of placeholders would blow the text up, only the text's own ones are filled.
VELKOR_API std::string FillPlaceholders(std::string text, const std::vector<std::string>& args);

VELKOR_API bool IsOwnMessage(std::int32_t number);

[[noreturn]] VELKOR_API void RaiseError(std::int32_t number, std::string_view routine,
                                        const std::vector<std::string>& args = {});

}  // namespace messages
}  // namespace velkor
