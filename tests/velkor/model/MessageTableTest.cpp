#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include "support/TestSupport.h"
#include "velkor/model/MessageTable.h"

using namespace velkor;
using namespace velkor::messages;

TEST(FillPlaceholders, FillsLeftToRightOnTheTextAsFilled) {
    struct Case {
        std::string text;
        std::vector<std::string> args;
        std::string expected;
    };
    const Case cases[] = {
        {"Line.nr: %1, Data: %2", {"17", "foo"}, "Line.nr: 17, Data: foo"},
        {"%1 and %1", {"x"}, "x and x"},
        {"no placeholder", {"a", "b"}, "no placeholder"},
        {"%1 %2 %3", {"a"}, "a %2 %3"},
        {"%12", {"A"}, "A2"},                // "%1" matches the start of "%12"
        {"%1 %2", {"%2", "B"}, "B B"},        // inserted text is searched by later placeholders
        {"%2 %1", {"%1", "Z"}, "Z %1"},       // ...but not by the placeholder that inserted it
        {"%1", {}, "%1"},
    };
    for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.text, c.args), c.expected) << c.text;
}

// Values come from maps: one full of placeholders must not multiply the text by the next value's size.
TEST(FillPlaceholders, InsertedTextsFullOfPlaceholdersStayBounded) {
    const std::string many = [] {
        std::string s;
        for (int i = 0; i < 200000; ++i) s += "%2";
        return s;
    }();
    const std::string value(100000, 'v');
    const std::string filled = FillPlaceholders("from \"%1\" to \"%2\"", {many, value});
    // Filled in the message's own text only: the first value as it is, the second once.
    EXPECT_EQ(filled, "from \"" + many + "\" to \"" + value + "\"");

    // Within bounds, inserted placeholders are still filled.
    EXPECT_EQ(FillPlaceholders("%1 %2", {"%2%2%2", "abc"}), "abcabcabc abc");
    const std::string some = "%2%2%2%2%2%2%2%2%2%2";
    EXPECT_EQ(FillPlaceholders("%1|%2", {some, std::string(1000, 'x')}).size(), 11u * 1000 + 1);
}

TEST(RaiseError, OwnMessagesCarryBaseNumberSourceAndFilledText) {
    struct Case {
        std::int32_t message;
        std::string routine;
        std::vector<std::string> args;
        std::int32_t number;
        std::string source;
        std::string description;
    };
    const Case cases[] = {
        {1000, "LoadEntity", {"17", "\"a\" \"b\""}, -2147220504, "Velkor: LoadEntity",
         "Unexpected data. Line.nr: 17, Data: \"a\" \"b\""},
        {1003, "", {}, -2147220501, "Velkor: ", "Aborted action..."},
        {1001, "LoadBrushDef", {"3", "brushDef"}, -2147220503, "Velkor: LoadBrushDef", "Brush primitives not supported..."},
        {1002, "Entities", {}, -2147220502, "Velkor: Entities",
         "The request can't be processed. Another process is currently still running."},
        {1006, "LoadEntity", {"9", "x"}, -2147220498, "Velkor: LoadEntity", "Entity with duplicate key. Line.nr: 9, Data: x"},
    };
    for (const auto& c : cases) {
        auto e = testsupport::CaptureError([&] { RaiseError(c.message, c.routine, c.args); });
        ASSERT_TRUE(e);
        EXPECT_EQ(*e, Error(c.number, c.source, c.description, "", 0));
    }
}

// A number outside the table is the caller's fault, whatever error is being handled: an error in flight is
// never passed on in its place.
TEST(RaiseError, AForeignNumberIsRefusedAndNeverPassesOnAnErrorInFlight) {
    const Error system(ENOENT, SystemErrorSource, "No such file or directory", "help.chm", 42);
    const Error sameNumber(6, "Velkor", "Overflow");
    auto raise = [](auto thrown, std::int32_t number) {
        return testsupport::CaptureError([&] {
            try {
                throw thrown;
            } catch (...) {
                RaiseError(number, "LoadFile");
            }
        });
    };
    const Error refused(5, "Velkor", "Invalid procedure call or argument");
    for (auto e : {raise(system, ENOENT), raise(sameNumber, 6), raise(std::runtime_error("elsewhere"), 6),
                   raise(42, 999)}) {
        ASSERT_TRUE(e);
        EXPECT_EQ(*e, refused);
    }
}

// The one table of what each kind of failure shows a client: number, source and text, for the library and
// for the program that raises the same kinds under its own name.
TEST(Errors, EachKindOfFailureMeetsItsPublicNumberAndText) {
    struct Case {
        ErrorCode code;
        std::int32_t number;
        const char* description;
    };
    const Case cases[] = {
        {ErrorCode::InvalidArgument, 5, "Invalid procedure call or argument"},
        {ErrorCode::Overflow, 6, "Overflow"},
        {ErrorCode::IndexOutOfRange, 9, "Subscript out of range"},
        {ErrorCode::DivisionByZero, 11, "Division by zero"},
        {ErrorCode::TypeMismatch, 13, "Type mismatch"},
        {ErrorCode::EndOfInput, 62, "Input past end of file"},
        {ErrorCode::DuplicateKey, 457, "This key is already associated with an element of this collection"},
    };
    for (const Case& c : cases) {
        for (const char* component : {"Velkor", "Duvra"}) {
            EXPECT_EQ(ToError(c.code, component), Error(c.number, component, c.description)) << c.number;
            const auto raised = testsupport::CaptureError([&] { Raise(c.code, component); });
            ASSERT_TRUE(raised);
            EXPECT_EQ(*raised, Error(c.number, component, c.description));
        }
        EXPECT_EQ(ToError(c.code).Source(), "Velkor");
    }
}

TEST(Errors, ASystemErrorAndAFailureOfTheSameNumberAreToldApartByTheirSource) {
    // EIO, ENXIO, EBADF, EAGAIN and EACCES against an invalid argument, overflow, an index out of range,
    // division by zero and type mismatch.
    const std::pair<int, ErrorCode> cases[] = {{5, ErrorCode::InvalidArgument},
                                               {6, ErrorCode::Overflow},
                                               {9, ErrorCode::IndexOutOfRange},
                                               {11, ErrorCode::DivisionByZero},
                                               {13, ErrorCode::TypeMismatch}};
    for (const auto& c : cases) {
        const int n = c.first;
        const ErrorCode code = c.second;
        const auto system = testsupport::CaptureError([n] { RaiseSystemError(n); });
        const auto failure = testsupport::CaptureError([code] { Raise(code); });
        ASSERT_TRUE(system && failure) << n;
        EXPECT_EQ(system->Number(), failure->Number());
        EXPECT_TRUE(IsSystemError(*system)) << n;
        EXPECT_FALSE(IsSystemError(*failure)) << n;
        EXPECT_EQ(system->Source(), "System");
        EXPECT_EQ(failure->Source(), "Velkor");
    }
}

TEST(IsOwnMessage, KnowsTheTableOnly) {
    for (std::int32_t n : {1000, 1001, 1002, 1003, 1004, 1005, 1006, 209, 314}) EXPECT_TRUE(IsOwnMessage(n)) << n;
    for (std::int32_t n : {0, 2, 53, 999, 1009, -2147220504}) EXPECT_FALSE(IsOwnMessage(n)) << n;
}
