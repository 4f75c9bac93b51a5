// The one front end of the conversion job for tests and benchmarks: records what the job shows, answers its
// questions as scripted (yes by default, so a target is overwritten), and lets a test act while a percentage
// is shown (input that arrives while the job processes none). Free of the test framework, so that the
// benchmarks use it too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "duvra/jobs/JobFrontEnd.h"

namespace testsupport {

class RecordingFrontEnd final : public duvra::JobFrontEnd {
public:
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
    std::vector<std::string> captions;  // of the message boxes, in order
    std::vector<std::string> warnings;
    std::vector<bool> busy;
    std::int32_t answer = duvra::MsgBoxResult::vbYes;  // to yes/no questions
    int selected = -1;
    int lastPercentShown = -2;
    std::function<void()> onPercent;

    void SetBusy(bool b) override { busy.push_back(b); }
    void SetStatusText(const std::string& text) override {
        status_ = text;
        statuses.push_back(text);
    }
    std::string StatusText() const override { return status_; }
    bool IsForeground() const override { return true; }
    bool CaptionShowsPercent() const override { return false; }
    void UpdateCaption(int) override {}
    void SetPercentText(const std::string&) override {
        if (onPercent) onPercent();
    }
    void SetProgressBar(int value) override { lastPercentShown = value; }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void SelectFirstFile() override { selected = 0; }
    void SelectNextFile() override { ++selected; }
    void BringToFront() override {}
    void FocusConvert() override {}
    std::int32_t ShowMessageBox(const std::string& text, std::int32_t style, const std::string& caption) override {
        messages.push_back(text);
        captions.push_back(caption);
        return duvra::MsgBoxStyle::ButtonsOf(style) == duvra::MsgBoxStyle::vbYesNo ? answer
                                                                                 : duvra::MsgBoxResult::vbOK;
    }

private:
    std::string status_;
};

}  // namespace testsupport
