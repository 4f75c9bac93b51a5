// The one error type raised out of every public operation: number, source, description, help file, context.
#pragma once

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>

#include "velkor/Export.h"

namespace velkor {

class VELKOR_API Error : public std::exception {
public:
    Error(std::int32_t number, std::string source, std::string description, std::string helpFile = {},
          std::int32_t helpContext = 0);

    std::int32_t Number() const noexcept { return number_; }
    const std::string& Source() const noexcept { return source_; }
    const std::string& Description() const noexcept { return description_; }
    const std::string& HelpFile() const noexcept { return helpFile_; }
    std::int32_t HelpContext() const noexcept { return helpContext_; }

    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const Error& a, const Error& b) {
        return a.number_ == b.number_ && a.source_ == b.source_ && a.description_ == b.description_ &&
               a.helpFile_ == b.helpFile_ && a.helpContext_ == b.helpContext_;
    }

private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
    std::string helpFile_;
    std::int32_t helpContext_;
};

VELKOR_API std::ostream& operator<<(std::ostream& os, const Error& e);

// Three kinds of error, told apart by number and source:
// - own errors (messages): ErrorBase + a message number, a negative number; source "<title>: <routine>";
// - runtime errors: the numbers of RuntimeErrors; source the component that raised them ("Velkor", "Duvra");
// - operating-system errors: the errno value and the system's text; source always SystemErrorSource.
// errno values and runtime numbers overlap (EIO 5, ENXIO 6, EBADF 9, EAGAIN 11, EACCES 13 against invalid
// procedure call, overflow, subscript out of range, division by zero, type mismatch), so a client that acts on
// a number asks IsSystemError first.
inline constexpr const char* SystemErrorSource = "System";
VELKOR_API bool IsSystemError(const Error& e) noexcept;

// An operating-system failure (errno value) as an error with the system's own number and text.
[[noreturn]] VELKOR_API void RaiseSystemError(int errnoValue);
// The same for a failure on a file: the text names it, "No such file or directory: gone.map".
[[noreturn]] VELKOR_API void RaiseSystemError(int errnoValue, std::string_view path);

// Errors of the language runtime that the library passes on as foreign errors.
namespace RuntimeErrors {
inline constexpr std::int32_t Overflow = 6;
inline constexpr std::int32_t SubscriptOutOfRange = 9;
inline constexpr std::int32_t TypeMismatch = 13;
inline constexpr std::int32_t InputPastEndOfFile = 62;
inline constexpr std::int32_t InvalidProcedureCall = 5;
inline constexpr std::int32_t DuplicateKey = 457;
inline constexpr std::int32_t InvalidArgument = 5;
inline constexpr std::int32_t DivisionByZero = 11;
}  // namespace RuntimeErrors

[[noreturn]] VELKOR_API void RaiseRuntimeError(std::int32_t number);

}  // namespace velkor
