// A job run against the recording observer in a scratch folder, and small maps written as text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "duvra/jobs/ConversionJob.h"
#include "support/RecordingObserver.h"
#include "support/TestSupport.h"

namespace jobstest {

using namespace duvra;
using testsupport::RecordingObserver;
using testsupport::TempDir;

// Wraps the key lines and optional brush text in braces; each key line must already end in a
// newline, so Entity("\"classname\" \"worldspawn\"\n") gives "{\n\"classname\"
// \"worldspawn\"\n}\n".
inline std::string Entity(const std::string& keys, const std::string& brushes = "") {
    return "{\n" + keys + brushes + "}\n";
}
// Two planes whose first point starts at x, so every x gives brush text of its own while the rest
// of the brush stays the same.
inline std::string Brush(int x) {
    const std::string s = std::to_string(x);
    return "{\n( " + s + " 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 0 0 0 0.5 0.5 0 0 0\n"
           "( " + s + " 0 0 ) ( 0 64 0 ) ( 64 0 0 ) T 0 0 0 0.5 0.5 0 0 0\n}\n";
}
struct Fixture {
    TempDir dir;
    RecordingObserver ui;
    DuvraFile project;
    std::string logPath = (dir.path() / "log.html").string();
    std::string target = (dir.path() / "out.map").string();
    // Built last because members initialize in declaration order: the job takes the log path and
    // the folder, which must already hold their values.
    ConversionJob job{ui, logPath, dir.path().string()};

    Fixture() { project.TargetMapFile(target); }
    std::shared_ptr<File> Add(const std::string& name, const std::string& text) {
        return project.Files()->Add(dir.Write(name, text));
    }
    // Reads the target back from disk, so it only makes sense after the job has saved it.
    std::shared_ptr<velkor::MapFile> Result() {
        auto map = velkor::CreateMapFile();
        map->LoadFile(target);
        return map;
    }
};

// Collects the key's value from each entity in map order, skipping entities that lack the key.
inline std::vector<std::string> Values(velkor::MapFile& map, const char* key) {
    std::vector<std::string> values;
    for (const auto& e : *map.Entities())
        if (auto k = e->Keys()->Item(key)) values.push_back(k->Value());
    return values;
}

}  // namespace jobstest
