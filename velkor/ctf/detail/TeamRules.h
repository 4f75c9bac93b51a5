// The text and number rules of the team conversion, free of any map or notice: what a value becomes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "velkor/ctf/SubstitutionTable.h"

namespace velkor::teamrules {

// Notice texts in the library's message table.
inline constexpr std::int32_t msgChangedTeamItem = 209;
inline constexpr std::int32_t msgSwappedTexture = 210;
inline constexpr std::int32_t msgChangedRedBlueLighting = 214;
inline constexpr std::int32_t msgChangedSpawnFlag = 228;
inline constexpr std::int32_t msgChangedValue = 229;
inline constexpr std::int32_t msgChangedRedBlueMessage = 230;
inline constexpr std::int32_t msgSwappedModel = 313;
inline constexpr std::int32_t msgHonoredDuvraKeyValue = 314;

// A key value as a signed 16-bit whole number: spaces around it are ignored, a fraction is rounded to the
// nearest integer (a half to the even one). False for anything else, values outside 16 bits included.
bool ReadWholeNumber(std::string_view text, std::int16_t& value) noexcept;
std::string WholeNumberText(std::int32_t value);

// Powerups of one side carry it in the bit values 2 and 4; the 16-bit masks also clear bits 8 to 15.
std::int32_t SwapPowerupFlagValue(std::int32_t flags) noexcept;
// target_print carries its team in the bit values 1 and 2.
std::int32_t SwapTargetPrintFlagValue(std::int32_t flags) noexcept;
// Alliance location marking: 1 <-> 16, 2 <-> 8; anything else unchanged.
std::int32_t SwapAllianceSpawnFlagValue(std::int32_t flags) noexcept;
// Threewave location marking: 1 <-> 4; anything else unchanged.
std::int32_t SwapThreewaveCountValue(std::int32_t count) noexcept;

// "r g b" becomes "b g r". The fields are taken as text, split at single spaces; a fourth field is dropped.
std::string SwapLightColorValue(std::string_view value);

// Swaps the side of a team item's classname (exact letter case) by the first pair that occurs in it.
// False, with classname untouched, when no pair applies.
bool SwapTeamClassname(std::string& classname);

// Swaps the colour codes ^1 and ^4 and the colour words red and blue of a message text.
std::string SwapMessageText(std::string message);

// For an override key name ("message_duvra"), the name of the key it overrides ("message"); false for any
// other name.
bool OverriddenKeyName(std::string_view name, std::string& base);

// Exact equality, tested from the end: the names of one list share their folder far more often than their
// last characters, so a mismatch is found at once, without a call into the library.
inline bool SameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return false;
    return true;
}

// The other name of the pair (A, B) when value equals one of them (exactly), A tried first; null otherwise.
inline const std::string* PairPartner(std::string_view value, const std::string& A,
                                      const std::string& B) noexcept {
    if (SameName(value, A)) return &B;
    if (SameName(value, B)) return &A;
    return nullptr;
}

// value becomes B when it equals A, or else A when it equals B; false, with value untouched, otherwise.
bool SwapPairValue(std::string& value, const std::string& A, const std::string& B);

// The substitute for value by the first row of table that matches it; null when no row does.
// The table must be initialized.
const std::string* FindSubstitute(const SubstitutionTable& table, std::string_view value) noexcept;

}  // namespace velkor::teamrules
