/*
 * Turns message numbers into texts with numbered placeholders and raises them as errors. A
 * MessageTable pairs a title with a number-to-text map. RaiseError fills a known number's text
 * with its arguments and throws an Error whose number is offset by ErrorBase and whose source
 * joins the title and routine. The library's own table is built once on first use, and the free
 * functions in modErrorHandling forward to it.
 */
#include "velkor/model/modErrorHandling.h"

#include <exception>

namespace velkor {

MessageTable::MessageTable(std::string title,
                           std::initializer_list<std::pair<const std::int32_t, std::string_view>> texts)
    : title_(std::move(title)), texts_(texts) {}

bool MessageTable::IsOwnMessage(std::int32_t number) const noexcept { return texts_.contains(number); }

std::string_view MessageTable::Text(std::int32_t number) const noexcept {
    auto it = texts_.find(number);
    // An unknown number yields an empty text, so Format then returns an empty string.
    return it == texts_.end() ? std::string_view{} : it->second;
}

std::string MessageTable::Format(std::int32_t number, const std::vector<std::string>& args) const {
    return modErrorHandling::FillPlaceholders(std::string(Text(number)), args);
}

void MessageTable::RaiseError(std::int32_t number, std::string_view routine,
                              const std::vector<std::string>& args) const {
    if (!IsOwnMessage(number)) {
        // A number we did not choose is the current error's own: pass that error on unchanged.
        if (auto current = std::current_exception()) std::rethrow_exception(current);
        RaiseRuntimeError(number);
    }
    std::string source = title_ + ": ";
    source += routine;
    // With the library table and number 209, the error carries ErrorBase + 209, and a source such
    // as "Velkor: " followed by the routine.
    throw Error(modErrorHandling::ErrorBase + number, std::move(source), Format(number, args));
}

namespace modErrorHandling {

const MessageTable& LibraryMessages() {
    // A function-local static is initialised once, on first call, and the language makes that
    // initialisation thread-safe.
    static const MessageTable table{
        "Velkor",
        {
            {209, "Changed team item \"%1\" to \"%2\"."},
            {210, "Changed texture/shader from \"%1\" to \"%2\"."},
            {212, "Changed angle \"%1\" to \"%2\" on entity \"%3\"."},
            {214, "Changed light-color from \"%1\" to \"%2\""},
            {228, "Changed spawnflags on \"%1\" from \"%2\" to \"%3\"."},
            {229, "Changed value on entity \"%1\", key \"%2\" from \"%3\" to \"%4\"."},
            {230, "Autochanged red/blue messagevalue on entity \"%1\", from \"%2\" to \"%3\"."},
            {313, "Changed \"%1\" from \"%2\" to \"%3\"."},
            {314, "Changed value on key \"%1\" from \"%2\" to \"%3\"."},
            {msgUnexpectedData, "Unexpected data. Line.nr: %1, Data: %2"},
            {msgBrushPrimitives, "Brush primitives not supported..."},
            {msgBusy, "The request can't be processed. Another process is currently still running."},
            {msgAborted, "Aborted action..."},
            {msgModelsNotInitialized, "Models-array not initialized..."},
            {msgTexturesNotInitialized, "Textures-array not initialized..."},
            {msgDuplicateKey, "Entity with duplicate key. Line.nr: %1, Data: %2"},
            {msgInvalidAxis, "Invalid axis: %1. The axis must be 0 (x), 1 (y) or 2 (z)."},
            {msgInvalidNumber, "Invalid %1: %2. A finite number is required."},
        }};
    return table;
}

std::string FillPlaceholders(std::string text, const std::vector<std::string>& args) {
    // Text {"Changed \"%1\" to \"%2\"."} with args {"a","b"} becomes Changed "a" to "b". A
    // placeholder without a matching argument stays as written.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string placeholder = "%" + std::to_string(i + 1);
        const std::string& with = args[i];
        std::string::size_type pos = 0;
        while ((pos = text.find(placeholder, pos)) != std::string::npos) {
            text.replace(pos, placeholder.size(), with);
            // Searching on after the inserted text keeps an argument that itself contains the
            // placeholder from being replaced again and looping forever.
            pos += with.size();
        }
    }
    return text;
}

bool IsOwnMessage(std::int32_t number) { return LibraryMessages().IsOwnMessage(number); }

void RaiseError(std::int32_t number, std::string_view routine, const std::vector<std::string>& args) {
    LibraryMessages().RaiseError(number, routine, args);
}

}  // namespace modErrorHandling
}  // namespace velkor
