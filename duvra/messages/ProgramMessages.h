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
// source "Duvra :::: <routine>"; runtime errors with source "Duvra"; operating-system errors with their errno
// value and source "System" (velkor::SystemErrorSource), whichever component raised them. A runtime number
// and an errno value may be equal (5, 6, 9, 11, 13): velkor::IsSystemError tells them apart.

// Errors of the language runtime raised by the program itself (type mismatch, overflow, missing element),
// with the program as their source.
[[noreturn]] void RaiseRuntimeError(std::int32_t number);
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

// Raises message number as the program's error: 0x80040000 + number, source "Duvra :::: " + routine. A number
// the table lacks passes the error being handled on unchanged when it has that number, and otherwise raises
// the runtime error of that number.
[[noreturn]] void RaiseError(std::int32_t number, std::string_view routine,
                             const std::vector<std::string>& arguments = {});

// Shows message number, filled from arguments, with the style buttons (MsgBoxStyle) under the program title
// and returns the MsgBoxResult pressed.
std::int32_t ShowMessage(MessageSink& sink, std::int32_t number, std::int32_t buttons,
                         const std::vector<std::string>& arguments = {});

// Shows a fixed text the same way, for the few messages that are not in the table.
std::int32_t MsgBox(MessageSink& sink, const std::string& text, std::int32_t buttons);

}  // namespace messages
}  // namespace duvra
