// A big file's load on two threads gives what a single-threaded read gives: the same map (byte for byte once
// saved), the same line and byte counts, the same progress events, the same first error in file order, and
// stops where a single-threaded read stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "MapGenerator.h"
#include "support/SteppingClock.h"
#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"
#include "velkor/io/detail/MapFileImpl.h"

using namespace std::chrono_literals;
using namespace velkor;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

constexpr std::int64_t kNever = INT64_MAX;

// Parallel reading for every file of the test, on any machine; as configured again afterwards.
class ParallelReading : public testing::Test {
protected:
    ~ParallelReading() override { detail::SetParallelReading(saved_); }
    detail::ParallelReading saved_ = detail::SetParallelReading({kNever, false});
    // Every check point raises an event: the events are the check points' sequence.
    testsupport::SteppingClock clock_{100ms};
    TempDir dir_;
};

struct Event {
    int percent;
    std::int32_t bytesRead, fileSize, lineNumber, brushes;
    friend bool operator==(const Event&, const Event&) = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << e.percent << "% " << e.bytesRead << "/" << e.fileSize << " line " << e.lineNumber << " brushes "
              << e.brushes;
}

struct Outcome {
    std::optional<Error> error;
    std::string saved;  // the map saved after the load, or as it stood after a failed one
    std::string lineNumber, bytesRead, rawLine;
    std::vector<Event> events;
    bool joined = false;  // the second thread's part was taken over
};

struct Options {
    bool extended = false;
    int abortAtEvent = 0;  // the handler asks to stop at this event (counted from 1); 0 never
    int cancelAtReport = 0;  // a shared control is cancelled at this report of its sink
};

Outcome Read(const std::string& path, bool parallel, const TempDir& dir, const Options& options = {}) {
    detail::SetParallelReading({parallel ? 0 : kNever, true});
    Outcome out;
    auto map = CreateMapFile();
    map->ExtendedReading(options.extended);
    int reports = 0;
    std::shared_ptr<OperationControl> control;
    control = CreateOperationControl([&](std::uint8_t) {
        if (++reports == options.cancelAtReport) control->Cancel();
    });
    map->Control(control);
    map->FileLoading = [&](std::uint8_t p, std::int32_t b, std::int32_t s, std::int32_t l, bool& abort) {
        out.events.push_back({p, b, s, l, map->TotalBrushCount()});
        if (static_cast<int>(out.events.size()) == options.abortAtEvent) abort = true;
    };
    const std::int64_t joinedBefore = detail::ParallelReadsJoined();
    try {
        map->LoadFile(path);
    } catch (const Error& e) {
        out.error = e;
    }
    out.joined = detail::ParallelReadsJoined() > joinedBefore;
    out.lineNumber = map->LineNumber();
    out.bytesRead = map->BytesRead();
    out.rawLine = map->RawLine();
    map->FileLoading = nullptr;
    map->Control(nullptr);
    const auto saved = (dir.path() / (parallel ? "parallel.map" : "single.map")).string();
    map->SaveFile(saved);
    out.saved = ReadFile(saved);
    return out;
}

void ExpectSame(const Outcome& single, const Outcome& parallel) {
    EXPECT_EQ(single.error.has_value(), parallel.error.has_value());
    if (single.error && parallel.error) {
        EXPECT_EQ(*single.error, *parallel.error);
    }
    EXPECT_EQ(single.lineNumber, parallel.lineNumber);
    EXPECT_EQ(single.bytesRead, parallel.bytesRead);
    EXPECT_EQ(single.rawLine, parallel.rawLine);
    ASSERT_EQ(single.events.size(), parallel.events.size());
    for (std::size_t i = 0; i < single.events.size(); ++i)
        ASSERT_EQ(single.events[i], parallel.events[i]) << "event " << i;
    EXPECT_TRUE(single.saved == parallel.saved) << "the saved maps differ";
}

// The generated maps of the benchmarks, in their three forms, smaller.
std::vector<std::pair<std::string, bool>> GeneratedMaps() {
    constexpr std::size_t kBytes = std::size_t{3} << 20;
    return {{bench::GeneratedMap(kBytes, bench::MapForm::Classic), false},
            {bench::GeneratedMap(kBytes, bench::MapForm::Valve220), true},
            {bench::GeneratedMap(kBytes, bench::MapForm::BrushDef), true}};
}

std::string Lines(const std::string& text, std::size_t& count) {
    count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return text;
}

// The text with line n (from 1, CR LF breaks) replaced by the given lines; none deletes it.
std::string ReplaceLine(const std::string& text, std::size_t n, const std::string& lines) {
    std::size_t begin = 0;
    for (std::size_t i = 1; i < n; ++i) begin = text.find("\r\n", begin) + 2;
    const std::size_t end = text.find("\r\n", begin) + 2;
    return text.substr(0, begin) + lines + text.substr(end);
}

// The first line at or after line n whose text is exactly the given one.
std::size_t LineFrom(const std::string& text, std::size_t n, const std::string& wanted) {
    std::size_t begin = 0;
    for (std::size_t i = 1;; ++i) {
        const std::size_t end = text.find("\r\n", begin);
        if (end == std::string::npos) return 0;
        if (i >= n && text.compare(begin, end - begin, wanted) == 0) return i;
        begin = end + 2;
    }
}

}  // namespace

TEST_F(ParallelReading, EveryRealGeneratedAndFuzzedMapReadsAsOnOneThread) {
    std::vector<std::pair<std::string, bool>> maps;
    for (const auto& folder : testsupport::RealMapFolders())
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".map") maps.emplace_back(entry.path().string(), false);
    // The fuzzers' corpus of odd inputs, read as those of the real maps (in two threads however small).
    for (const char* reader : {"map_reader", "map_reader_extended"})
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(FUZZ_CORPUS_DIR) / reader))
            maps.emplace_back(entry.path().string(), false);
    int realJoined = 0;
    const std::size_t real = maps.size();
    for (const auto& generated : GeneratedMaps()) maps.push_back(generated);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        for (bool extended : {false, true}) {
            SCOPED_TRACE(testing::Message() << maps[i].first << (extended ? " extended" : ""));
            const Options options{extended};
            const Outcome single = Read(maps[i].first, false, dir_, options);
            const Outcome parallel = Read(maps[i].first, true, dir_, options);
            ExpectSame(single, parallel);
            EXPECT_FALSE(single.joined);
            if (i >= real && extended == maps[i].second) {
                EXPECT_FALSE(parallel.error) << *parallel.error;
                EXPECT_TRUE(parallel.joined) << "read on one thread";
            }
            realJoined += i < real && parallel.joined;
        }
    }
    EXPECT_GT(realJoined, 0) << "no real map was read on two threads";
}

// Maps of many small entities: the second part begins with an entity, or, where what looks like a brush
// item's start is an entity's whose first key begins with a parenthesis, the load reads on alone.
TEST_F(ParallelReading, EntityBoundariesAndWrongGuesses) {
    struct Case {
        const char* name;
        std::string entity;
        bool joined;
    };
    const std::string brush = "{\r\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 0 0 0 0.5 0.5 0 0 0\r\n}\r\n";
    const Case cases[] = {
        {"keys first", "{\r\n\"classname\" \"func_group\"\r\n" + brush + brush + "}\r\n", true},
        {"a key after the brushes", "{\r\n" + brush + "\"classname\" \"func_group\"\r\n}\r\n", true},
        {"a parenthesis key", "{\r\n( 0 0 0 ) x\r\n}\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "{\r\n\"classname\" \"worldspawn\"\r\n}\r\n";
        while (text.size() < 400000) text += c.entity;
        const auto file = dir_.Write("entities.map", text);
        const Outcome single = Read(file, false, dir_);
        const Outcome parallel = Read(file, true, dir_);
        ExpectSame(single, parallel);
        EXPECT_FALSE(parallel.error);
        EXPECT_EQ(parallel.joined, c.joined);
    }
}

// Faults on either side of the middle: the first in file order is reported, with its line, and with the events
// before it; the map stays as it was.
TEST_F(ParallelReading, TheFirstErrorInFileOrderWithItsLine) {
    const std::string path = GeneratedMaps().front().first;
    std::size_t lines = 0;
    const std::string text = Lines(ReadFile(path), lines);
    const std::size_t early = LineFrom(text, lines / 4, "}") + 2;  // the "{" line of a brush item
    const std::size_t late = LineFrom(text, lines * 3 / 4, "}") + 2;
    const std::size_t worldEnd = text.find("}\r\n// entity 1\r\n") + 3;
    struct Case {
        const char* name;
        std::string text;
        bool joined = true;  // the first part read without a fault
    };
    const std::string bad = "( 0 0 0 ) ( 1 1 1 ) ( x y z ) T 0 0 0 1 1 0 0 0\r\n";
    const std::vector<Case> cases = {
        {"late face", ReplaceLine(text, late + 1, bad)},
        {"early and late faces", ReplaceLine(ReplaceLine(text, late + 1, bad), early + 1, bad), false},
        {"late repeated key of worldspawn", ReplaceLine(text, late, "\"message\" \"again\"\r\n{\r\n")},
        {"late new key, then repeated", ReplaceLine(text, late, "\"sky\" \"a\"\r\n\"sky\" \"b\"\r\n{\r\n")},
        {"late new key only", ReplaceLine(text, late, "\"sky\" \"a\"\r\n{\r\n")},
        {"cut in a brush", text.substr(0, text.find("\r\n", text.find("( ", text.size() * 3 / 4)) + 2)},
        {"cut in worldspawn", text.substr(0, text.find("}\r\n", text.size() * 3 / 4) + 3)},
        {"text after worldspawn", text.substr(0, worldEnd) + "not a map\r\n" + text.substr(worldEnd)},
        {"a NUL late", ReplaceLine(text, late + 2, std::string("( 0 0 0 \0 ) T\r\n", 15))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir_.Write("damaged.map", c.text);
        const Outcome single = Read(file, false, dir_);
        const Outcome parallel = Read(file, true, dir_);
        ExpectSame(single, parallel);
        EXPECT_EQ(parallel.joined, c.joined);
    }
}

// A stop asked by the event handler or through a shared control, during either part, ends the load at the same
// check point with the same events; the map stays as it was.
TEST_F(ParallelReading, StopsAtTheSameCheckPoint) {
    const std::string path = GeneratedMaps().front().first;
    const std::size_t events = Read(path, false, dir_).events.size();
    ASSERT_GT(events, 100u);
    for (const std::size_t at : {std::size_t{1}, events / 4, events * 3 / 4, events - 2}) {
        for (bool control : {false, true}) {
            SCOPED_TRACE(testing::Message() << "at event " << at << (control ? " by the control" : " by the handler"));
            Options options;
            (control ? options.cancelAtReport : options.abortAtEvent) = static_cast<int>(at);
            const Outcome single = Read(path, false, dir_, options);
            const Outcome parallel = Read(path, true, dir_, options);
            ASSERT_TRUE(single.error);
            EXPECT_EQ(single.error->Number(), -2147220501);
            EXPECT_EQ(single.events.size(), at);
            ExpectSame(single, parallel);
        }
    }
}

// Abort from another thread while the second part's check points are gone through.
TEST_F(ParallelReading, AbortFromAnotherThreadStopsTheLoad) {
    const std::string path = GeneratedMaps().front().first;
    detail::SetParallelReading({0, true});
    auto map = CreateMapFile();
    const std::size_t late = Read(path, false, dir_).events.size() * 3 / 4;
    std::promise<void> running;
    std::promise<void> aborted;
    std::size_t events = 0;
    map->FileLoading = [&](std::uint8_t, std::int32_t, std::int32_t, std::int32_t, bool&) {
        if (++events != late) return;
        running.set_value();
        aborted.get_future().wait();
    };
    std::optional<Error> error;
    std::thread worker([&] {
        try {
            map->LoadFile(path);
        } catch (const Error& e) {
            error = e;
        }
    });
    running.get_future().wait();
    map->Abort();
    aborted.set_value();
    worker.join();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Number(), -2147220501);
    EXPECT_EQ(events, late);
    EXPECT_EQ(map->Entities()->Count(), 0);
    map->FileLoading = nullptr;
    map->LoadFile(path);  // the request is used up
    EXPECT_GT(map->TotalBrushCount(), 0);
}
