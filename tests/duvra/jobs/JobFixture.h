// A job run against a recording front end in a scratch folder, and small maps written as text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "duvra/jobs/ConversionJob.h"
#include "support/TestSupport.h"

namespace jobstest {

using namespace duvra;
using testsupport::TempDir;

// Records what the job shows; answers questions as scripted.
class RecordingFrontEnd final : public JobFrontEnd {
public:
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
    std::vector<bool> busy;
    std::int32_t answer = MsgBoxResult::vbYes;
    int selected = -1;
    int lastPercentShown = -2;

    void SetBusy(bool b) override { busy.push_back(b); }
    void SetStatusText(const std::string& text) override {
        status_ = text;
        statuses.push_back(text);
    }
    std::string StatusText() const override { return status_; }
    bool IsForeground() const override { return true; }
    bool CaptionShowsPercent() const override { return false; }
    void UpdateCaption(int) override {}
    void SetPercentText(const std::string&) override {}
    void SetProgressBar(int value) override { lastPercentShown = value; }
    void SelectFirstFile() override { selected = 0; }
    void SelectNextFile() override { ++selected; }
    void BringToFront() override {}
    void FocusConvert() override {}
    std::int32_t ShowMessageBox(const std::string& text, std::int32_t style, const std::string& caption) override {
        EXPECT_EQ(caption, "Duvra :::");
        messages.push_back(text);
        return MsgBoxStyle::ButtonsOf(style) == MsgBoxStyle::vbYesNo ? answer : MsgBoxResult::vbOK;
    }

private:
    std::string status_;
};

inline std::string Entity(const std::string& keys, const std::string& brushes = "") {
    return "{\n" + keys + brushes + "}\n";
}
inline std::string Brush(int x) {
    const std::string s = std::to_string(x);
    return "{\n( " + s + " 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 0 0 0 0.5 0.5 0 0 0\n"
           "( " + s + " 0 0 ) ( 0 64 0 ) ( 64 0 0 ) T 0 0 0 0.5 0.5 0 0 0\n}\n";
}
struct Fixture {
    TempDir dir;
    RecordingFrontEnd ui;
    DuvraFile project;
    std::string logPath = (dir.path() / "log.html").string();
    std::string target = (dir.path() / "out.map").string();
    ConversionJob job{ui, logPath, dir.path().string()};

    Fixture() { project.TargetMapFile(target); }
    std::shared_ptr<File> Add(const std::string& name, const std::string& text) {
        return project.Files()->Add(dir.Write(name, text));
    }
    std::shared_ptr<velkor::MapFile> Result() {
        auto map = velkor::CreateMapFile();
        map->LoadFile(target);
        return map;
    }
};

inline std::vector<std::string> Values(velkor::MapFile& map, const char* key) {
    std::vector<std::string> values;
    for (const auto& e : *map.Entities())
        if (auto k = e->Keys()->Item(key)) values.push_back(k->Value());
    return values;
}

}  // namespace jobstest
