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

TEST(RaiseError, ForeignNumbersPassTheCurrentErrorOnUnchanged) {
    const Error system(ENOENT, SystemErrorSource, "No such file or directory", "help.chm", 42);
    const Error inner(-2147220504, "Velkor: LoadBrush", "Unexpected data. Line.nr: 3, Data: x");
    for (const Error& current : {system, inner}) {
        auto e = testsupport::CaptureError([&] {
            try {
                throw current;
            } catch (const Error& caught) {
                RaiseError(caught.Number(), "LoadFile", {"ignored"});
            }
        });
        ASSERT_TRUE(e);
        EXPECT_EQ(*e, current);
    }
}

TEST(RaiseError, AForeignNumberNeverPassesOnAnUnrelatedErrorInFlight) {
    const Error other(53, "Velkor", "File not found");
    auto raise = [](auto thrown) {
        return testsupport::CaptureError([&] {
            try {
                throw thrown;
            } catch (...) {
                RaiseError(RuntimeErrors::Overflow, "LoadFile");
            }
        });
    };
    for (auto e : {raise(other), raise(std::runtime_error("elsewhere")), raise(42)}) {
        ASSERT_TRUE(e);
        EXPECT_EQ(*e, Error(RuntimeErrors::Overflow, "Velkor", "Overflow"));
    }
}

TEST(Errors, ASystemErrorAndARuntimeErrorOfTheSameNumberAreToldApartByTheirSource) {
    // EIO, ENXIO, EBADF, EAGAIN and EACCES against invalid procedure call, overflow, subscript out of range,
    // division by zero and type mismatch.
    for (int n : {5, 6, 9, 11, 13}) {
        const auto system = testsupport::CaptureError([&] { RaiseSystemError(n); });
        const auto runtime = testsupport::CaptureError([&] { RaiseRuntimeError(n); });
        ASSERT_TRUE(system && runtime) << n;
        EXPECT_EQ(system->Number(), runtime->Number());
        EXPECT_TRUE(IsSystemError(*system)) << n;
        EXPECT_FALSE(IsSystemError(*runtime)) << n;
        EXPECT_EQ(system->Source(), "System");
        EXPECT_EQ(runtime->Source(), "Velkor");
    }
}

TEST(IsOwnMessage, KnowsTheTableOnly) {
    for (std::int32_t n : {1000, 1001, 1002, 1003, 1004, 1005, 1006, 209, 314}) EXPECT_TRUE(IsOwnMessage(n)) << n;
    for (std::int32_t n : {0, 2, 53, 999, 1009, -2147220504}) EXPECT_FALSE(IsOwnMessage(n)) << n;
}
