#include "velkor/ctf/detail/TeamRules.h"

#include "velkor/ctf/TeamClasses.h"

#include <array>
#include <charconv>

#include "velkor/text/MapTextRules.h"
#include "velkor/model/KeyedCollection.h"

namespace velkor::teamrules {

bool ReadWholeNumber(std::string_view text, std::int16_t& value) noexcept {
    std::int64_t whole = 0;
    if (!maptext::TryParseMapInteger(maptext::Trim(text), INT16_MIN, INT16_MAX, whole))
        return false;
    value = static_cast<std::int16_t>(whole);
    return true;
}

std::string WholeNumberText(std::int32_t value) {
    return std::to_string(value);
}

std::int32_t SwapPowerupFlagValue(std::int32_t flags) noexcept {
    if (flags & 4) return (flags & 251) | 2;
    if (flags & 2) return (flags & 253) | 4;
    return flags;
}

std::int32_t SwapTargetPrintFlagValue(std::int32_t flags) noexcept {
    if (flags & 2) return (flags & 253) | 1;
    if (flags & 1) return (flags & 254) | 2;
    return flags;
}

std::int32_t SwapAllianceSpawnFlagValue(std::int32_t flags) noexcept {
    switch (flags) {
        case 1:
            return 16;
        case 16:
            return 1;
        case 2:
            return 8;
        case 8:
            return 2;
        default:
            return flags;
    }
}

std::int32_t SwapThreewaveCountValue(std::int32_t count) noexcept {
    switch (count) {
        case 1:
            return 4;
        case 4:
            return 1;
        default:
            return count;
    }
}

std::string SwapLightColorValue(std::string_view value) {
    const std::string_view f1 = maptext::SplitFirst(value, ' ');
    const std::string_view f2 = maptext::SplitFirst(value, ' ');
    const std::string_view f3 = maptext::SplitFirst(value, ' ');
    std::string swapped;
    swapped.reserve(f1.size() + f2.size() + f3.size() + 2);
    swapped.append(f3).append(1, ' ').append(f2).append(1, ' ').append(f1);
    return swapped;
}

bool SwapTeamClassname(std::string& classname) {
    if (classname.find('_') == std::string::npos) return false;  // the common case: no team item
    // Blue to red first: the first pair found ends the search, so a name is never converted back.
    const auto pairs = TeamClassPairs();
    for (int toRed = 1; toRed >= 0; --toRed) {
        for (const auto& pair : pairs) {
            const std::string_view from = toRed ? pair.Blue : pair.Red;
            if (classname.find(from) != std::string::npos) {
                text::ReplaceAll(classname, from, toRed ? pair.Red : pair.Blue);
                return true;
            }
        }
    }
    return false;
}

std::string SwapMessageText(std::string message) {
    // A caret is never written, so swapping the character after each one in place equals splitting at
    // every caret and swapping each part's first character.
    for (auto pos = message.find('^'); pos != std::string::npos && pos + 1 < message.size();
         pos = message.find('^', pos + 1)) {
        char& code = message[pos + 1];
        if (code == '1')
            code = '4';
        else if (code == '4')
            code = '1';
    }
    // None of the inserted words can form a new match with its neighbours, so the order of the passes is
    // all that decides: exact lower and upper case first, then any other spelling.
    if (text::FindIgnoreCase(message, "blue") != std::string::npos) {
        text::ReplaceAll(message, "blue", "red");
        text::ReplaceAll(message, "BLUE", "RED");
        text::ReplaceAllIgnoreCase(message, "blue", "Red");
    } else if (text::FindIgnoreCase(message, "red") != std::string::npos) {
        text::ReplaceAll(message, "red", "blue");
        text::ReplaceAll(message, "RED", "BLUE");
        text::ReplaceAllIgnoreCase(message, "red", "Blue");
    }
    return message;
}

bool OverriddenKeyName(std::string_view name, std::string& base) {
    constexpr std::string_view suffix = "_duvra";
    if (name.size() < suffix.size() ||
        !text::EqualsIgnoreCase(name.substr(name.size() - suffix.size()), suffix))
        return false;
    base.assign(name);
    text::ReplaceAll(base, suffix, "");
    return true;
}

bool SwapPairValue(std::string& value, const std::string& A, const std::string& B) {
    const std::string* partner = PairPartner(value, A, B);
    if (!partner) return false;
    value = *partner;
    return true;
}

const std::string* FindSubstitute(const SubstitutionTable& table, std::string_view value) noexcept {
    const std::size_t rows = table.Rows();
    for (std::size_t j = 0; j < rows; ++j)
        if (const std::string* partner = PairPartner(value, table.Cell(0, j), table.Cell(1, j)))
            return partner;
    return nullptr;
}

}  // namespace velkor::teamrules
