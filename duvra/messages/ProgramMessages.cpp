/*
 * Binds the program's numbered messages to the library's message table under ProgramTitle, and
 * routes errors and message boxes through that table. The table is built once, on the first call
 * to ProgramMessages. IsOwnMessage, LoadMessage and RaiseError all read that one instance.
 * ShowMessage fills a message and hands it to the caller's MessageSink with the program title as
 * caption; MsgBox does the same for a fixed text. RaiseFault and both RaiseSystemError overloads
 * forward to the library, with the program's component name for faults.
 */
#include "duvra/messages/ProgramMessages.h"

#include <cstring>

namespace duvra {

namespace {
// The error number LoadMessage raises for a message number the table lacks.
constexpr std::int32_t kResourceNotFound = 326;
}  // namespace

void RaiseFault(velkor::ErrorCode code) { velkor::Raise(code, ProgramComponent); }

void RaiseSystemError(int errnoValue) { velkor::RaiseSystemError(errnoValue); }

void RaiseSystemError(int errnoValue, std::string_view path) { velkor::RaiseSystemError(errnoValue, path); }

namespace messages {

const velkor::MessageTable& ProgramMessages() {
    // A function-local static: built on first use, with initialisation the language makes
    // thread-safe, so callers in other translation units never see it unbuilt.
    static const velkor::MessageTable table{
        ProgramTitle,
        {
            {msgMapFilesFilter, "Map-files (*.map)|*.map"},
            {msgRegionFilesFilter, "Region-files (*.reg)|*.reg"},
            {msgAllFilesFilter, "All files (*.*)|*.*"},
            {msgProjectFilter, "Duvra CTF Conversion-project (*.dvr)|*.dvr"},
            {msgUntitled, "Untitled"},
            {msgSpecifyBothFields, "You must specify both fields."},
            {msgFieldsEqual, "Fields can't be the same."},
            {msgRenamedTarget, "Renamed target \"%1\" to \"%2\"."},
            {msgRenamedTeam, "Renamed team \"%1\" to \"%2\"."},
            {msgOverwrite, "The file \"%1\" allready exists. Do you want to overwrite it?"},
            {msgSaveChanges, "Do you want to save the changes you made to \"%1\"?"},
            {msgFileNotExist, "File \"%1\" does not exist."},
            {msgErrorOpening, "Unexpected error opening file \"%1\"."},
            {msgConfirmRemove, "Are you sure you want to remove \"%1\" from the list?"},
            {msgBusy, "Application busy, cancel current operation first..."},
            {msgUnableToSave,
             "Unable to save \"%1\". Maybe the file is locked, read-only or you have insufficient rights."},
            {msgRotating, "Performing map-rotation (%2° around %1-axis, texturelock %3, origin %4)"},
            {msgFlipping, "Performing map-flip (around %1-axis, origin %2, texturelock %3)"},
            {msgRotateComplete, "Map-rotation complete (entitycount: %1, brushcount: %2)"},
            {msgFlipComplete, "Map-flip complete (entitycount: %1, brushcount: %2)"},
            {msgMapSaved, "Mapfile saved (entitycount: %1, brushcount: %2)"},
            {msgDisabled, "disabled"},
            {msgEnabled, "enabled"},
            {msgFalse, "false"},
            {msgTrue, "true"},
        }};
    return table;
}

bool IsOwnMessage(std::int32_t number) { return ProgramMessages().IsOwnMessage(number); }

// Checks first so that an unknown number throws velkor::Error before Format is reached. Example:
// 999 gives the text "Resource with identifier '999' not found".
std::string LoadMessage(std::int32_t number, const std::vector<std::string>& arguments) {
    if (!IsOwnMessage(number)) {
        throw velkor::Error(kResourceNotFound, ProgramComponent,
                            "Resource with identifier '" + std::to_string(number) + "' not found");
    }
    return ProgramMessages().Format(number, arguments);
}

// Does no check of its own; what an unknown number does here is left to the table's RaiseError.
void RaiseError(std::int32_t number, std::string_view routine, const std::vector<std::string>& arguments) {
    ProgramMessages().RaiseError(number, routine, arguments);
}

MessageAnswer ShowMessage(MessageSink& sink, std::int32_t number, MessageStyle style,
                          const std::vector<std::string>& arguments) {
    // LoadMessage runs before the sink is called, so an unknown number throws and no box appears.
    return sink.ShowMessageBox(LoadMessage(number, arguments), style, ProgramTitle);
}

MessageAnswer MsgBox(MessageSink& sink, const std::string& text, MessageStyle style) {
    // The text is shown as given: no placeholders are filled.
    return sink.ShowMessageBox(text, style, ProgramTitle);
}

}  // namespace messages
}  // namespace duvra
