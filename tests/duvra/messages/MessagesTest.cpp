#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duvra/messages/MessageSink.h"
#include "duvra/messages/ProgramMessages.h"
#include "support/TestSupport.h"

using namespace duvra::messages;
using duvra::MsgBoxResult::vbNo;
using duvra::MsgBoxResult::vbOK;

namespace {

class RecordingSink : public duvra::MessageSink {
public:
    explicit RecordingSink(std::int32_t answer) : answer_(answer) {}
    std::int32_t ShowMessageBox(const std::string& text, std::int32_t style,
                                const std::string& caption) override {
        text_ = text;
        style_ = style;
        caption_ = caption;
        return answer_;
    }
    std::int32_t answer_;
    std::string text_;
    std::int32_t style_ = -1;
    std::string caption_;
};

}  // namespace

TEST(ProgramMessages, ShowMessageFillsTheTextAndAnswersWithTheButtonPressed) {
    RecordingSink sink(vbNo);
    EXPECT_EQ(ShowMessage(sink, msgOverwrite, 52, {"/maps/out.map"}), vbNo);
    EXPECT_EQ(sink.text_, "The file \"/maps/out.map\" allready exists. Do you want to overwrite it?");
    EXPECT_EQ(sink.style_, 52);
    EXPECT_EQ(duvra::MsgBoxStyle::ButtonsOf(sink.style_), duvra::MsgBoxStyle::vbYesNo);
    EXPECT_EQ(duvra::MsgBoxStyle::IconOf(sink.style_), duvra::MsgBoxStyle::vbExclamation);
    EXPECT_EQ(sink.caption_, "Duvra :::");

    RecordingSink ok(vbOK);
    EXPECT_EQ(MsgBox(ok, "Nothing to do...", 64), vbOK);
    EXPECT_EQ(ok.text_, "Nothing to do...");
    EXPECT_EQ(ok.caption_, "Duvra :::");
}

TEST(ProgramMessages, PlaceholdersFillInOrderAndMissingOnesStay) {
    struct Case {
        std::int32_t number;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {msgRenamedTarget, {"t1"}, "Renamed target \"t1\" to \"%2\"."},
        {msgRenamedTarget, {"%2", "t9"}, "Renamed target \"t9\" to \"t9\"."},
        {msgUntitled, {}, "Untitled"},
        {msgFileNotExist, {"a", "b"}, "File \"a\" does not exist."},
        {msgRotating,
         {"z", "90", "enabled", "0 0 0"},
         "Performing map-rotation (90\xB0" " around z-axis, texturelock enabled, origin 0 0 0)"},
        {msgProjectFilter, {}, "Duvra CTF Conversion-project (*.dvr)|*.dvr"},
    };
    for (const Case& c : cases) {
        RecordingSink sink(vbOK);
        ShowMessage(sink, c.number, 0, c.args);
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
    EXPECT_EQ(err->Source(), "Duvra :::: FileSize");
    EXPECT_EQ(err->Description(), "File \"C:\\maps\\gone.map\" does not exist.");
    EXPECT_TRUE(IsOwnMessage(226));
    EXPECT_FALSE(IsOwnMessage(1000));  // the library's, not the program's
    EXPECT_FALSE(IsOwnMessage(-2147221278));
}

TEST(ProgramMessages, AForeignNumberPassesTheCurrentErrorOn) {
    const velkor::Error foreign(53, "Velkor", "File not found");
    auto err = testsupport::CaptureError([&] {
        try {
            throw foreign;
        } catch (const velkor::Error& e) {
            RaiseError(e.Number(), "OpenProject");
        }
    });
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, foreign);
}

TEST(ProgramMessages, AMissingMessageFailsInsteadOfShowingNothing) {
    RecordingSink sink(vbOK);
    EXPECT_TRUE(testsupport::CaptureError([&] { ShowMessage(sink, 9999, 0); }));
    EXPECT_EQ(sink.style_, -1);
}
