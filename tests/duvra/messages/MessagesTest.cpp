/*
 * Checks the program's message routines against a sink that records the text, style and caption it
 * is handed and returns a preset answer. ShowMessage and MsgBox hand back the sink's answer, fill
 * numbered placeholders from the arguments in order and use the program title as caption.
 * RaiseError's error joins that title to the routine's name. A number outside the program's table
 * ends in an error, whether it is raised or shown.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "duvra/messages/MessageSink.h"
#include "duvra/messages/ProgramMessages.h"
#include "support/TestSupport.h"

using namespace duvra::messages;
using duvra::MessageAnswer;
using duvra::MessageButtons;
using duvra::MessageIcon;
using duvra::MessageStyle;

namespace {

// Stands in for the dialog: keeps the last call's arguments in public fields and answers with the
// button fixed at construction.
class RecordingSink : public duvra::MessageSink {
public:
    explicit RecordingSink(MessageAnswer answer) : answer_(answer) {}
    MessageAnswer ShowMessageBox(const std::string& text, MessageStyle style, const std::string& caption) override {
        text_ = text;
        style_ = style;
        caption_ = caption;
        return answer_;
    }
    MessageAnswer answer_;
    std::string text_;
    // Optional so a test can tell that ShowMessageBox was never reached, which an empty text alone
    // could not show.
    std::optional<MessageStyle> style_;
    std::string caption_;
};

}  // namespace

TEST(ProgramMessages, ShowMessageFillsTheTextAndAnswersWithTheButtonPressed) {
    RecordingSink sink(MessageAnswer::No);
    EXPECT_EQ(ShowMessage(sink, msgOverwrite, {MessageButtons::YesNo, MessageIcon::Warning}, {"/maps/out.map"}),
              MessageAnswer::No);
    EXPECT_EQ(sink.text_, "The file \"/maps/out.map\" allready exists. Do you want to overwrite it?");
    ASSERT_TRUE(sink.style_);
    EXPECT_EQ(sink.style_->buttons, MessageButtons::YesNo);
    EXPECT_EQ(sink.style_->icon, MessageIcon::Warning);
    EXPECT_EQ(sink.caption_, "Duvra :::");

    RecordingSink ok(MessageAnswer::Ok);
    EXPECT_EQ(MsgBox(ok, "Nothing to do...", {MessageButtons::Ok, MessageIcon::Information}), MessageAnswer::Ok);
    EXPECT_EQ(ok.text_, "Nothing to do...");
    EXPECT_EQ(ok.caption_, "Duvra :::");
}

TEST(ProgramMessages, PlaceholdersFillInOrderAndMissingOnesStay) {
    struct Case {
        std::int32_t number;
        std::vector<std::string> args;
        const char* expected;
    };
    // The second case shows the filling runs in order over the text as it grows: %1 becomes "%2",
    // and the next pass turns that and the original %2 into t9. Extra arguments are ignored, and a
    // missing one leaves its placeholder.
    const Case cases[] = {
        {msgRenamedTarget, {"t1"}, "Renamed target \"t1\" to \"%2\"."},
        {msgRenamedTarget, {"%2", "t9"}, "Renamed target \"t9\" to \"t9\"."},
        {msgUntitled, {}, "Untitled"},
        {msgFileNotExist, {"a", "b"}, "File \"a\" does not exist."},
        {msgRotating,
         {"z", "90", "enabled", "0 0 0"},
         "Performing map-rotation (90\xC2\xB0 around z-axis, texturelock enabled, origin 0 0 0)"},
        {msgProjectFilter, {}, "Duvra CTF Conversion-project (*.dvr)|*.dvr"},
    };
    for (const Case& c : cases) {
        RecordingSink sink(MessageAnswer::Ok);
        ShowMessage(sink, c.number, {}, c.args);
        EXPECT_EQ(sink.text_, c.expected) << c.number;
    }
    // 312 plus 1 for true.
    EXPECT_EQ(LoadMessage(msgFalse + 1), "true");
}

TEST(ProgramMessages, RaiseErrorCarriesTheProgramTitle) {
    auto err =
        testsupport::CaptureError([] { RaiseError(msgFileNotExist, "FileSize", {"C:\\maps\\gone.map"}); });
    ASSERT_TRUE(err);
    EXPECT_EQ(err->Number(), -2147221278);
    // The source is the caption's title, then a colon and a space, then the routine name given to
    // RaiseError.
    EXPECT_EQ(err->Source(), "Duvra :::: FileSize");
    EXPECT_EQ(err->Description(), "File \"C:\\maps\\gone.map\" does not exist.");
    EXPECT_TRUE(IsOwnMessage(226));
    EXPECT_FALSE(IsOwnMessage(1000));  // the library's, not the program's
    EXPECT_FALSE(IsOwnMessage(-2147221278));
}

// A number the program's table lacks is refused, never taken for the error being handled.
TEST(ProgramMessages, AForeignNumberIsRefusedEvenWhileItsErrorIsHandled) {
    const velkor::Error foreign(53, "Velkor", "File not found");
    auto err = testsupport::CaptureError([&] {
        try {
            throw foreign;
        } catch (const velkor::Error& e) {
            // The caught error's own number must not bring that error back; 53 is not in the
            // table, so error 5 comes out instead.
            RaiseError(e.Number(), "OpenProject");
        }
    });
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, velkor::Error(5, "Velkor", "Invalid procedure call or argument"));
}

TEST(ProgramMessages, AMissingMessageFailsInsteadOfShowingNothing) {
    RecordingSink sink(MessageAnswer::Ok);
    EXPECT_TRUE(testsupport::CaptureError([&] { ShowMessage(sink, 9999, {}); }));
    // The sink was never called, so the lookup fails before any box is shown.
    EXPECT_FALSE(sink.style_);
}
