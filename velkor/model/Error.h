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
// - failures of a kind (ErrorCode): a small positive number and fixed text each; source the component that
//   raised them ("Velkor", "Duvra");
// - operating-system errors: the errno value and the system's text; source always SystemErrorSource.
// errno values and the numbers of the kinds overlap (EIO 5, ENXIO 6, EBADF 9, EAGAIN 11, EACCES 13 against an
// invalid argument, overflow, an index out of range, division by zero, type mismatch), so a client that acts on
// a number asks IsSystemError first.
inline constexpr const char* SystemErrorSource = "System";
VELKOR_API bool IsSystemError(const Error& e) noexcept;

// An operating-system failure (errno value) as an error with the system's own number and text.
[[noreturn]] VELKOR_API void RaiseSystemError(int errnoValue);
// The same for a failure on a file: the text names it, "No such file or directory: gone.map".
[[noreturn]] VELKOR_API void RaiseSystemError(int errnoValue, std::string_view path);

// What went wrong inside, by kind. Code inside raises a kind; the public number and text of each kind are
// fixed by ToError alone, so that clients see the same Number and Description as they always have.
enum class ErrorCode {
    InvalidArgument,   // an argument outside what the routine accepts; a key that is not there
    Overflow,          // a number too large for what holds it, or not finite
    IndexOutOfRange,   // a 1-based position past the collection, or too few points for a plane
    DivisionByZero,
    TypeMismatch,      // a text that is not a number
    EndOfInput,        // a read past the end of the file
    DuplicateKey,      // a key already in the collection
};

// The component that raises a kind of failure is the public error's source.
inline constexpr const char* LibraryComponent = "Velkor";

// The public error for code raised by component: the one place the kinds meet their numbers and texts.
VELKOR_API Error ToError(ErrorCode code, std::string_view component = LibraryComponent);
[[noreturn]] VELKOR_API void Raise(ErrorCode code, std::string_view component = LibraryComponent);

}  // namespace velkor
