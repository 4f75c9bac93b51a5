#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <thread>

#include "support/SteppingClock.h"
#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

using namespace std::chrono_literals;
using namespace velkor;
using testsupport::CaptureError;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// A map of `entities` entities with two brushes each, with CR LF breaks.
std::string MapText(int entities) {
    std::string text;
    for (int e = 0; e < entities; ++e) {
        text += "{\r\n\"classname\" \"" + std::string(e == 0 ? "worldspawn" : "func_group") + "\"\r\n";
        for (int b = 0; b < 2; ++b)
            text += "{\r\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 0 0 0 0.5 0.5 0 0 0\r\n}\r\n";
        text += "}\r\n";
    }
    return text;
}

// Time moves 100 ms at every look, so every check point is due an event of the 50 ms interval.
class Operations : public testing::Test {
protected:
    testsupport::SteppingClock clock_{100ms};
    TempDir dir_;
};

struct LoadEvent {
    int percent;
    std::int32_t bytesRead, fileSize, lineNumber;
    bool busy;
};

}  // namespace

TEST_F(Operations, IntervalZeroGivesExactlyOneFinalEventAfterTheFileIsClosed) {
    auto map = CreateMapFile();
    map->ProgressInterval(0);
    std::vector<LoadEvent> events;
    map->FileLoading = [&](std::uint8_t p, std::int32_t b, std::int32_t s, std::int32_t l, bool&) {
        events.push_back({p, b, s, l, map->Busy()});
    };
    map->LoadFile(dir_.Write("m.map", MapText(3)));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].percent, 100);
    EXPECT_EQ(events[0].bytesRead, events[0].fileSize);
    EXPECT_EQ(events[0].lineNumber, 3 * 9);
    EXPECT_FALSE(events[0].busy);
}

TEST_F(Operations, ProgressAtCheckPointsEndingAtOneHundred) {
    auto map = CreateMapFile();
    std::vector<LoadEvent> events;
    map->FileLoading = [&](std::uint8_t p, std::int32_t b, std::int32_t s, std::int32_t l, bool&) {
        events.push_back({p, b, s, l, map->Busy()});
    };
    map->LoadFile(dir_.Write("m.map", MapText(10)));
    // Two brush items and one closing brace per entity are check points.
    ASSERT_EQ(events.size(), 10u * 3 + 1);
    for (std::size_t i = 1; i < events.size(); ++i) EXPECT_GE(events[i].percent, events[i - 1].percent);
    EXPECT_TRUE(events.front().busy);
    EXPECT_EQ(events.back().percent, 100);
    EXPECT_FALSE(events.back().busy);
}

// An event once the interval has passed since the last, counted from the start, at the check point that finds
// it passed; none during the operation without an interval. The final event comes in any case.
TEST(OperationPace, EventsComeOncePerIntervalOfTheClock) {
    struct Case {
        std::chrono::milliseconds step;  // the time between two readings of the clock: one per check point
        std::int32_t interval;
        std::size_t events;  // of a load with 30 check points, the final event included
    };
    const Case cases[] = {
        {100ms, 50, 31},  // every check point
        {50ms, 50, 31},   // exactly the interval is enough
        {20ms, 50, 11},   // every third check point
        {49ms, 50, 16},   // every second one
        {0ms, 50, 1},     // time stands still
        {1000ms, 0, 1},   // no events during the operation
        {1000ms, -5, 1},
    };
    TempDir dir;
    const auto path = dir.Write("m.map", MapText(10));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step.count() << " ms, interval " << c.interval);
        testsupport::SteppingClock clock(c.step);
        auto map = CreateMapFile();
        map->ProgressInterval(c.interval);
        std::vector<bool> busy;
        map->FileLoading = [&](std::uint8_t, std::int32_t, std::int32_t, std::int32_t, bool&) {
            busy.push_back(map->Busy());
        };
        map->LoadFile(path);
        ASSERT_EQ(busy.size(), c.events);
        EXPECT_FALSE(busy.back()) << "the final event comes after the file is closed";
    }
}

TEST_F(Operations, AbortFromAHandlerStopsAtThatCheckPoint) {
    auto map = CreateMapFile();
    int events = 0;
    map->FileLoading = [&](std::uint8_t, std::int32_t, std::int32_t, std::int32_t, bool& abort) {
        if (++events == 4) abort = true;
    };
    auto e = CaptureError([&] { map->LoadFile(dir_.Write("m.map", MapText(10))); });
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, Error(-2147220501, "Velkor: ", "Aborted action..."));
    EXPECT_EQ(events, 4);
    EXPECT_FALSE(map->Busy());
    // An aborted load leaves the map as it was: here empty, though two entities had been read.
    EXPECT_EQ(map->Entities()->Count(), 0);
    EXPECT_EQ(map->TotalBrushCount(), 0);
}

// A load that fails, however, leaves the document as it was (the collection object the client holds included)
// and the map still saves; a good load then replaces it whole.
TEST_F(Operations, AFailedLoadLeavesTheMapAsItWas) {
    const std::string good = MapText(3);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"cut inside a brush", good + "{\r\n\"classname\" \"func_group\"\r\n{\r\n( 0 0 64 ) ( 64 0"},
        {"cut inside an entity", good + "{\r\n\"classname\" \"func_group\"\r\n"},
        {"a duplicate key", "{\r\n\"a\" \"1\"\r\n\"A\" \"2\"\r\n}\r\n"},
        {"not a map", good + "garbage\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto map = CreateMapFile();
        map->LoadFile(dir_.Write("good.map", good));
        const auto held = map->Entities();
        const auto first = held->Item(1);
        ASSERT_TRUE(CaptureError([&] { map->LoadFile(dir_.Write("bad.map", c.text)); }));
        EXPECT_FALSE(map->Busy());
        EXPECT_EQ(map->Entities(), held);
        ASSERT_EQ(held->Count(), 3);
        EXPECT_EQ(held->Item(1), first);
        EXPECT_EQ(map->TotalBrushCount(), 6);
        map->SaveFile((dir_.path() / "saved.map").string());
        auto again = CreateMapFile();
        again->LoadFile((dir_.path() / "saved.map").string());
        EXPECT_EQ(again->Entities()->Count(), 3);

        map->LoadFile(dir_.Write("other.map", MapText(1)));
        EXPECT_EQ(map->Entities(), held);
        EXPECT_EQ(held->Count(), 1);
        EXPECT_NE(held->Item(1), first);
    }
}

// A file of LF breaks with a CR before some of them (or of CR breaks with stray LFs) gives keys without them,
// which the writer can write back as they are.
TEST_F(Operations, KeysOfAMixedFileHoldNoLineBreakCharacters) {
    auto map = CreateMapFile();
    map->LoadFile(dir_.Write("lf.map", "{\n\"classname\" \"worldspawn\"\r\n\"message\" \"a\rb\"\r\n}\n"));
    const auto world = map->GetWorldspawn();
    ASSERT_TRUE(world);
    EXPECT_EQ(world->Keys()->Item("message")->Value(), "ab");
    map->LoadFile(dir_.Write("cr.map", "{\r\"classname\" \"world\nspawn\"\r}\r"));
    EXPECT_EQ(map->Entities()->Item(1)->Classname(), "worldspawn");
}

// A request once made stays: a handler that answers false after its own code asked for the stop cannot take
// it back, and an error it throws is ignored.
TEST_F(Operations, AHandlerCannotWithdrawAnAbortAndItsErrorsAreIgnored) {
    auto map = CreateMapFile();
    int events = 0;
    map->FileLoading = [&](std::uint8_t, std::int32_t, std::int32_t, std::int32_t, bool& abort) {
        ++events;
        map->Abort();
        abort = false;
        throw std::runtime_error("handler bug");
    };
    auto e = CaptureError([&] { map->LoadFile(dir_.Write("m.map", MapText(10))); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), -2147220501);
    EXPECT_EQ(events, 1);
}

// Abort while no operation runs (pressed as a load was being started): the load stops at its first check
// point, leaving the map as it was like any failed load, and the request, used up, stops nothing after it.
TEST_F(Operations, AbortWhileIdleStopsTheNextOperationOnly) {
    auto map = CreateMapFile();
    const auto path = dir_.Write("m.map", MapText(5));
    map->Abort();
    auto e = CaptureError([&] { map->LoadFile(path); });
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, Error(-2147220501, "Velkor: ", "Aborted action..."));
    EXPECT_FALSE(map->Busy());
    EXPECT_EQ(map->Entities()->Count(), 0);
    map->LoadFile(path);
    EXPECT_EQ(map->Entities()->Count(), 5);
}

// A control shared by several objects: cancelled before any operation begins, it stops each at its first
// check point and stays cancelled; its sink hears the progress of a run to its end.
TEST_F(Operations, ASharedControlStopsEveryOperationAndHearsProgress) {
    const auto path = dir_.Write("m.map", MapText(6));
    std::vector<int> heard;
    auto control = CreateOperationControl([&](std::uint8_t p) { heard.push_back(p); });
    auto map = CreateMapFile();
    map->Control(control);
    map->LoadFile(path);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), 100);
    control->Cancel();
    for (int i = 0; i < 2; ++i) {
        auto other = CreateMapFile();
        other->Control(control);
        auto e = CaptureError([&] { other->LoadFile(path); });
        ASSERT_TRUE(e) << i;
        EXPECT_EQ(e->Number(), -2147220501);
        e = CaptureError([&] { map->SaveFile(path + ".out"); });
        ASSERT_TRUE(e) << i;
        EXPECT_EQ(e->Number(), -2147220501);
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".out"));
    map->Control(nullptr);  // on its own again
    map->LoadFile(path);
    EXPECT_EQ(map->Entities()->Count(), 6);
}

// Percentages count the bytes read: files of LF and of CR breaks end at 100, never above, with BytesRead equal
// to the file's size, as one of CR LF breaks does.
TEST_F(Operations, LoadPercentagesNeverExceedOneHundred) {
    for (const char* lineBreak : {"\n", "\r\n", "\r"}) {
        const std::string text = MapText(20);
        std::string converted;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                converted += lineBreak;
                ++i;  // the LF after it
            } else {
                converted += text[i];
            }
        }
        auto map = CreateMapFile();
        std::vector<int> percents;
        std::int32_t lastRead = 0, size = 0;
        map->FileLoading = [&](std::uint8_t p, std::int32_t read, std::int32_t fileSize, std::int32_t, bool&) {
            percents.push_back(p);
            lastRead = read;
            size = fileSize;
        };
        map->LoadFile(dir_.Write("breaks.map", converted));
        ASSERT_FALSE(percents.empty()) << lineBreak;
        EXPECT_EQ(*std::max_element(percents.begin(), percents.end()), 100) << lineBreak;
        EXPECT_EQ(percents.back(), 100) << lineBreak;
        EXPECT_EQ(lastRead, size) << lineBreak;
        EXPECT_EQ(map->Entities()->Count(), 20) << lineBreak;
    }
}

TEST_F(Operations, ReentrantCallsFromAHandlerAreRefusedWhileCountersWork) {
    auto map = CreateMapFile();
    const auto path = dir_.Write("m.map", MapText(3));
    std::vector<std::optional<Error>> refused;
    std::int32_t brushes = -1;
    map->FileLoading = [&](std::uint8_t, std::int32_t, std::int32_t, std::int32_t, bool&) {
        if (!map->Busy() || !refused.empty()) return;
        refused.push_back(CaptureError([&] { map->LoadFile(path); }));
        refused.push_back(CaptureError([&] { map->SaveFile(path + ".out"); }));
        refused.push_back(CaptureError([&] { (void)map->Entities(); }));
        refused.push_back(CaptureError([&] { (void)map->GetWorldspawn(); }));
        refused.push_back(CaptureError([&] { (void)map->HighestTarget(); }));
        brushes = map->TotalBrushCount();
    };
    map->LoadFile(path);
    const char* sources[] = {"Velkor: LoadFile", "Velkor: SaveFile", "Velkor: Entities", "Velkor: Entities",
                             "Velkor: Entities"};
    ASSERT_EQ(refused.size(), 5u);
    for (std::size_t i = 0; i < refused.size(); ++i) {
        ASSERT_TRUE(refused[i]) << i;
        EXPECT_EQ(refused[i]->Number(), -2147220502) << i;
        EXPECT_EQ(refused[i]->Source(), sources[i]) << i;
    }
    EXPECT_EQ(brushes, 1);
    EXPECT_EQ(map->Entities()->Count(), 3);
}

TEST_F(Operations, SavingAnEmptyMapRaisesNoEventOthersEndAtOneHundred) {
    auto map = CreateMapFile();
    std::vector<int> percents;
    map->FileSaving = [&](std::uint8_t p, std::int32_t, std::int32_t, bool&) { percents.push_back(p); };
    map->SaveFile((dir_.path() / "empty.map").string());
    EXPECT_TRUE(percents.empty());
    map->LoadFile(dir_.Write("m.map", MapText(4)));
    map->SaveFile((dir_.path() / "full.map").string());
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
}

TEST_F(Operations, AbortedSaveLeavesThePreviousFileUntouched) {
    auto map = CreateMapFile();
    map->LoadFile(dir_.Write("m.map", MapText(6)));
    const auto target = dir_.Write("target.map", "the user's previous map\r\n");
    int events = 0;
    map->FileSaving = [&](std::uint8_t, std::int32_t, std::int32_t, bool& abort) { abort = ++events == 5; };
    auto e = CaptureError([&] { map->SaveFile(target); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), -2147220501);
    EXPECT_EQ(ReadFile(target), "the user's previous map\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2);  // no leftovers
    EXPECT_EQ(map->filename(), target);
    EXPECT_GT(std::stoi(map->LineNumber()), 1);
}

// A job's Abort comes from the window's thread while the load runs on a worker: the load stops at the check
// point that follows, also when a handler that knows nothing of the request runs meanwhile.
TEST_F(Operations, AbortFromAnotherThreadStopsARunningLoad) {
    auto map = CreateMapFile();
    std::promise<void> running;
    std::promise<void> aborted;
    int events = 0;
    map->FileLoading = [&](std::uint8_t, std::int32_t, std::int32_t, std::int32_t, bool& abort) {
        if (++events != 3) return;
        running.set_value();
        aborted.get_future().wait();
        abort = false;  // as a handler that answers with its own flag does
    };
    std::optional<Error> e;
    std::thread worker([&] { e = CaptureError([&] { map->LoadFile(dir_.Write("m.map", MapText(10))); }); });
    running.get_future().wait();
    EXPECT_TRUE(map->Busy());
    map->Abort();
    aborted.set_value();
    worker.join();
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, Error(-2147220501, "Velkor: ", "Aborted action..."));
    EXPECT_EQ(events, 3);
    EXPECT_FALSE(map->Busy());
    EXPECT_EQ(map->TotalBrushCount(), 0);  // the map as it was: the entity read before the abort is dropped

    // The next load is not stopped by it.
    map->FileLoading = nullptr;
    map->LoadFile(dir_.Write("m.map", MapText(10)));
    EXPECT_EQ(map->Entities()->Count(), 10);
}

TEST(Queries, WorldspawnAndHighestTarget) {
    TempDir dir;
    auto map = CreateMapFile();
    EXPECT_EQ(map->GetWorldspawn(), nullptr);
    EXPECT_EQ(map->HighestTarget(), 0);
    map->LoadFile(dir.Write("q.map",
                            "{\n\"classname\" \"info_null\"\n\"target\" \"t3\"\n}\n"
                            "{\n\"classname\" \"WorldSpawn\"\n\"targetname\" \"t7\"\n}\n"
                            "{\n\"classname\" \"worldspawn\"\n\"target\" \"t12\"\n}\n"
                            "{\n\"target\" \"t5\"\n\"targetname\" \"t99\"\n}\n"
                            "{\n\"target\" \"t\"\n}\n{\n\"target\" \"tx\"\n}\n{\n\"targetname\" \"t2.5\"\n}\n"));
    EXPECT_EQ(map->GetWorldspawn(), map->Entities()->Item(2));
    EXPECT_EQ(map->HighestTarget(), 12);

    struct Case {
        const char* keys;
        std::int32_t highest;
    };
    const Case cases[] = {
        {"\"target\" \"t5\"\n\"targetname\" \"t9\"", 5},  // target wins over targetname
        {"\"targetname\" \"t13.5\"", 14},                  // half to even
        {"\"targetname\" \"t12.5\"", 12},
        {"\"target\" \"t-4\"", 0},
        {"\"target\" \"t99999999999\"", 0},               // does not fit
        {"\"target\" \"x8\"", 8},                          // any first character is dropped
    };
    for (const auto& c : cases) {
        map->LoadFile(dir.Write("c.map", std::string("{\n") + c.keys + "\n}\n"));
        EXPECT_EQ(map->HighestTarget(), c.highest) << c.keys;
    }
}

// The objects a program allocates hold the events it sets and one pointer to the library's own state, so that
// the library's insides change without changing them.
TEST(PublicLayout, MapFileAndMirrorToolsHoldTheirEventsAndOnePointer) {
    static_assert(sizeof(MapFile) == sizeof(MapFile::FileLoading) + sizeof(MapFile::FileSaving) + sizeof(void*));
    static_assert(sizeof(MirrorTools) == sizeof(MirrorTools::Notification) + sizeof(void*));
}
