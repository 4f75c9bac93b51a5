/*
 * Builds the library's Error values. Operating-system failures keep their errno value and strerror
 * text under SystemErrorSource, while internal kinds get fixed public numbers and texts from one
 * switch. Raise and RaiseSystemError throw the built error; ToError only returns it.
 */
#include "velkor/model/Error.h"

#include <cstring>
#include <ostream>

namespace velkor {

Error::Error(std::int32_t number, std::string source, std::string description, std::string helpFile,
             std::int32_t helpContext)
    : number_(number),
      source_(std::move(source)),
      description_(std::move(description)),
      helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {}

// Prints, for example, "error 5 (Velkor): Invalid procedure call or argument"; the help file and
// help context are left out.
std::ostream& operator<<(std::ostream& os, const Error& e) {
    return os << "error " << e.Number() << " (" << e.Source() << "): " << e.Description();
}

bool IsSystemError(const Error& e) noexcept { return e.Source() == SystemErrorSource; }

void RaiseSystemError(int errnoValue) { throw Error(errnoValue, SystemErrorSource, std::strerror(errnoValue)); }

// The path follows the system text after ": ", so a missing gone.map reads "No such file or
// directory: gone.map".
void RaiseSystemError(int errnoValue, std::string_view path) {
    std::string text = std::strerror(errnoValue);
    text += ": ";
    text += path;
    throw Error(errnoValue, SystemErrorSource, std::move(text));
}

namespace {

struct PublicForm {
    std::int32_t number;
    const char* description;
};

// The numbers and texts clients have always seen for each kind.
PublicForm PublicFormOf(ErrorCode code) noexcept {
    switch (code) {
        case ErrorCode::InvalidArgument: return {5, "Invalid procedure call or argument"};
        case ErrorCode::Overflow: return {6, "Overflow"};
        case ErrorCode::IndexOutOfRange: return {9, "Subscript out of range"};
        case ErrorCode::DivisionByZero: return {11, "Division by zero"};
        case ErrorCode::TypeMismatch: return {13, "Type mismatch"};
        case ErrorCode::EndOfInput: return {62, "Input past end of file"};
        case ErrorCode::DuplicateKey: return {457, "This key is already associated with an element of this collection"};
    }
    // Reached only for a value outside the enumerators, which falls back to the invalid-argument
    // form.
    return {5, "Invalid procedure call or argument"};
}

}  // namespace

Error ToError(ErrorCode code, std::string_view component) {
    const PublicForm form = PublicFormOf(code);
    return Error(form.number, std::string(component), form.description);
}

void Raise(ErrorCode code, std::string_view component) { throw ToError(code, component); }

}  // namespace velkor
