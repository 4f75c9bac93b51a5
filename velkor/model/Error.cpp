#include "velkor/model/Error.h"

#include <cstring>
#include <ostream>

namespace velkor {

namespace {
// Foreign errors carry the raising component's name, as the platform's runtime does.
constexpr const char* kRuntimeSource = "Velkor";
}  // namespace

Error::Error(std::int32_t number, std::string source, std::string description, std::string helpFile,
             std::int32_t helpContext)
    : number_(number),
      source_(std::move(source)),
      description_(std::move(description)),
      helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {}

std::ostream& operator<<(std::ostream& os, const Error& e) {
    return os << "error " << e.Number() << " (" << e.Source() << "): " << e.Description();
}

bool IsSystemError(const Error& e) noexcept { return e.Source() == SystemErrorSource; }

void RaiseSystemError(int errnoValue) { throw Error(errnoValue, SystemErrorSource, std::strerror(errnoValue)); }

void RaiseSystemError(int errnoValue, std::string_view path) {
    std::string text = std::strerror(errnoValue);
    text += ": ";
    text += path;
    throw Error(errnoValue, SystemErrorSource, std::move(text));
}

void RaiseRuntimeError(std::int32_t number) {
    const char* text = "Application-defined or object-defined error";
    switch (number) {
        case RuntimeErrors::InvalidProcedureCall: text = "Invalid procedure call or argument"; break;
        case RuntimeErrors::Overflow: text = "Overflow"; break;
        case RuntimeErrors::SubscriptOutOfRange: text = "Subscript out of range"; break;
        case RuntimeErrors::DivisionByZero: text = "Division by zero"; break;
        case RuntimeErrors::TypeMismatch: text = "Type mismatch"; break;
        case RuntimeErrors::InputPastEndOfFile: text = "Input past end of file"; break;
        case RuntimeErrors::DuplicateKey: text = "This key is already associated with an element of this collection"; break;
        default: break;
    }
    throw Error(number, kRuntimeSource, text);
}

}  // namespace velkor
