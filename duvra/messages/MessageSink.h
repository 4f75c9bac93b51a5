// What the program's core needs from its front end to put a message before the user: a message box with a
// style (buttons and icon) that answers with the button pressed. The desktop program and the command line
// each implement it.
#pragma once

#include <cstdint>
#include <string>

namespace duvra {

// Message box styles: one button set plus one icon, added together (48 + 3 = 51 is Yes, No, Cancel with the
// exclamation icon). The values are the classic message box's, so the numbers in the message rules read as
// is.
namespace MsgBoxStyle {
inline constexpr std::int32_t vbOKOnly = 0;
inline constexpr std::int32_t vbOKCancel = 1;
inline constexpr std::int32_t vbAbortRetryIgnore = 2;
inline constexpr std::int32_t vbYesNoCancel = 3;
inline constexpr std::int32_t vbYesNo = 4;
inline constexpr std::int32_t vbRetryCancel = 5;
inline constexpr std::int32_t vbCritical = 16;
inline constexpr std::int32_t vbQuestion = 32;
inline constexpr std::int32_t vbExclamation = 48;
inline constexpr std::int32_t vbInformation = 64;

inline constexpr std::int32_t ButtonsOf(std::int32_t style) noexcept { return style & 0x0F; }
inline constexpr std::int32_t IconOf(std::int32_t style) noexcept { return style & 0xF0; }
}  // namespace MsgBoxStyle

// The button pressed.
namespace MsgBoxResult {
inline constexpr std::int32_t vbOK = 1;
inline constexpr std::int32_t vbCancel = 2;
inline constexpr std::int32_t vbAbort = 3;
inline constexpr std::int32_t vbRetry = 4;
inline constexpr std::int32_t vbIgnore = 5;
inline constexpr std::int32_t vbYes = 6;
inline constexpr std::int32_t vbNo = 7;
}  // namespace MsgBoxResult

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows text under caption with the style's buttons and icon; returns the MsgBoxResult of the button
    // pressed (a front end that cannot ask answers as the user would by closing the box: Cancel, or the only
    // button).
    virtual std::int32_t ShowMessageBox(const std::string& text, std::int32_t style,
                                        const std::string& caption) = 0;
};

}  // namespace duvra
