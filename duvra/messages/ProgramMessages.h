// The program's numbered messages and errors: the library's error rules with the program's own table and
// title, and the message box routine that only the program has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "duvra/messages/MessageSink.h"
#include "velkor/model/MessageTable.h"

namespace duvra {

// The program title: message box caption, settings store application name, prefix of error sources.
inline constexpr const char* ProgramTitle = "Duvra :::";

// The program's errors follow the library's rule (velkor/model/Error.h): own errors 0x80040000 + number with
// source "Duvra :::: <routine>"; failures of a kind (velkor::ErrorCode) with source "Duvra"; operating-system
// errors with their errno value and source "System" (velkor::SystemErrorSource), whichever component raised
// them. The number of a kind and an errno value may be equal (5, 6, 9, 11, 13): velkor::IsSystemError tells
// them apart.

// The component name of the program's own failures of a kind.
inline constexpr const char* ProgramComponent = "Duvra";

// A failure of a kind (type mismatch, overflow, missing element) raised by the program itself.
[[noreturn]] void RaiseFault(velkor::ErrorCode code);
// An operating-system failure (errno value) with the system's own number and text, as the library raises it.
[[noreturn]] void RaiseSystemError(int errnoValue);
// The same for a failure on a file, named in the text as the library names it: "...: gone.map".
[[noreturn]] void RaiseSystemError(int errnoValue, std::string_view path);

namespace messages {

// Program message numbers.
inline constexpr std::int32_t msgMapFilesFilter = 101;
inline constexpr std::int32_t msgRegionFilesFilter = 102;
inline constexpr std::int32_t msgAllFilesFilter = 103;
inline constexpr std::int32_t msgProjectFilter = 104;
inline constexpr std::int32_t msgUntitled = 200;
inline constexpr std::int32_t msgSpecifyBothFields = 203;
inline constexpr std::int32_t msgFieldsEqual = 204;
inline constexpr std::int32_t msgRenamedTarget = 207;
inline constexpr std::int32_t msgRenamedTeam = 208;
inline constexpr std::int32_t msgOverwrite = 217;
inline constexpr std::int32_t msgSaveChanges = 223;
inline constexpr std::int32_t msgFileNotExist = 226;
inline constexpr std::int32_t msgErrorOpening = 227;
inline constexpr std::int32_t msgConfirmRemove = 228;
inline constexpr std::int32_t msgBusy = 229;
inline constexpr std::int32_t msgUnableToSave = 230;
inline constexpr std::int32_t msgRotating = 300;
inline constexpr std::int32_t msgFlipping = 301;
inline constexpr std::int32_t msgRotateComplete = 302;
inline constexpr std::int32_t msgFlipComplete = 303;
inline constexpr std::int32_t msgMapSaved = 304;
inline constexpr std::int32_t msgDisabled = 310;
inline constexpr std::int32_t msgEnabled = 311;
inline constexpr std::int32_t msgFalse = 312;
inline constexpr std::int32_t msgTrue = 313;

// The program's table, titled "Duvra :::".
const velkor::MessageTable& ProgramMessages();

using velkor::messages::FillPlaceholders;

bool IsOwnMessage(std::int32_t number);

// The table text of number with its placeholders filled; raises when the table has no such text.
std::string LoadMessage(std::int32_t number, const std::vector<std::string>& arguments = {});

// Raises message number, one of the table's, as the program's error: 0x80040000 + number, source
// "Duvra :::: " + routine.
[[noreturn]] void RaiseError(std::int32_t number, std::string_view routine,
                             const std::vector<std::string>& arguments = {});

// Shows message number, filled from arguments, with the style's buttons and icon under the program title
// and returns the button pressed.
MessageAnswer ShowMessage(MessageSink& sink, std::int32_t number, MessageStyle style,
                         const std::vector<std::string>& arguments = {});

// Shows a fixed text the same way, for the few messages that are not in the table.
MessageAnswer MsgBox(MessageSink& sink, const std::string& text, MessageStyle style);

}  // namespace messages
}  // namespace duvra
