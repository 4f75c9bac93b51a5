#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/SteppingClock.h"
#include "support/TestSupport.h"
#include "velkor/control/OperationControl.h"
#include "velkor/io/MapFile.h"
#include "velkor/io/detail/MapFileImpl.h"
#include "velkor/merge/MapMerge.h"
#include "velkor/operations/MirrorTools.h"

using namespace std::chrono_literals;
using namespace velkor;
using testsupport::CaptureError;
using testsupport::TempDir;

namespace {

constexpr std::int32_t kAborted = -2147220501;

std::string MapText(int entities) {
    std::string text;
    for (int e = 0; e < entities; ++e) {
        text += "{\r\n\"classname\" \"" + std::string(e == 0 ? "worldspawn" : "func_group") + "\"\r\n";
        text += "\"origin\" \"" + std::to_string(e) + " 0 0\"\r\n";
        for (int b = 0; b < 2; ++b)
            text += "{\r\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 0 0 0 0.5 0.5 0 0 0\r\n}\r\n";
        text += "}\r\n";
    }
    return text;
}

// The operations that take a control, each run with the control given and the map it works on.
struct HookedOperation {
    const char* name;
    std::function<void(MapFile& map, const std::shared_ptr<OperationControl>& control, const TempDir& dir)>
        run;
};

const std::vector<HookedOperation>& Operations() {
    static const std::vector<HookedOperation> operations = {
        {"load",
         [](MapFile& map, const auto& control, const TempDir& dir) {
             map.Control(control);
             map.LoadFile(dir.Write("other.map", MapText(200)));
         }},
        {"load on two threads",
         [](MapFile& map, const auto& control, const TempDir& dir) {
             const auto saved = detail::SetParallelReading({0, true});
             struct Restore {
                 detail::ParallelReading saved;
                 ~Restore() { detail::SetParallelReading(saved); }
             } restore{saved};
             const std::int64_t joinedBefore = detail::ParallelReadsJoined();
             map.Control(control);
             try {
                 map.LoadFile(dir.Write("other.map", MapText(200)));
             } catch (...) {
                 EXPECT_TRUE(control->Cancelled());
                 throw;
             }
             EXPECT_GT(detail::ParallelReadsJoined(), joinedBefore);
         }},
        {"save",
         [](MapFile& map, const auto& control, const TempDir& dir) {
             map.Control(control);
             map.SaveFile((dir.path() / "saved.map").string());
         }},
        {"rotate",
         [](MapFile& map, const auto& control, const TempDir&) {
             auto tools = CreateMirrorTools();
             tools->Control(control);
             tools->RotateMap(map, zAxis, 90, false, vec3_t{});
         }},
        {"merge",
         [](MapFile& map, const auto& control, const TempDir&) {
             MergeOptions options;
             options.Control = control;
             auto copy = map.Clone();
             MergeMaps({copy, map.Clone()}, options);
         }},
        {"Check",
         [](MapFile&, const auto& control, const TempDir&) {
             for (int i = 0; i < 10000; ++i) control->Check();
         }},
    };
    return operations;
}

std::shared_ptr<MapFile> LoadedMap(const TempDir& dir) {
    auto map = CreateMapFile();
    map->LoadFile(dir.Write("m.map", MapText(100)));
    return map;
}

}  // namespace

// Every reading of the clock is a second later: a hook of any interval is due at every reading. Each
// operation runs it on its own thread, without an event handler or a progress interval.
TEST(CheckHook, RunsOnTheOperationsThreadAtItsCheckPoints) {
    testsupport::SteppingClock clock;
    TempDir dir;
    for (const auto& operation : Operations()) {
        SCOPED_TRACE(operation.name);
        auto map = LoadedMap(dir);
        map->ProgressInterval(0);
        std::vector<std::thread::id> threads;
        auto control = CreateOperationControl();
        control->SetCheckHook([&] { threads.push_back(std::this_thread::get_id()); });
        std::thread::id worker;
        std::thread([&] {
            worker = std::this_thread::get_id();
            operation.run(*map, control, dir);
        }).join();
        ASSERT_FALSE(threads.empty());
        for (const auto& id : threads) EXPECT_EQ(id, worker);
        EXPECT_FALSE(control->Cancelled());
    }
}

// A hook that throws, or one that cancels, stops each operation with "Aborted action..." as Cancel does; the
// control stays cancelled, and a load or save so stopped leaves the map and the files as they were.
TEST(CheckHook, AnExceptionOrACancelFromTheHookStopsTheOperation) {
    testsupport::SteppingClock clock;
    TempDir dir;
    for (const bool throws : {true, false}) {
        for (const auto& operation : Operations()) {
            SCOPED_TRACE(std::string(operation.name) + (throws ? " throwing" : " cancelling"));
            auto map = LoadedMap(dir);
            map->SaveFile((dir.path() / "before.map").string());
            const std::string before = testsupport::ReadFile((dir.path() / "before.map").string());
            auto control = CreateOperationControl();
            int calls = 0;
            control->SetCheckHook([&, raw = control.get()] {
                ++calls;
                if (throws) throw std::runtime_error("stop");
                raw->Cancel();
            });
            const auto e = CaptureError([&] { operation.run(*map, control, dir); });
            ASSERT_TRUE(e);
            EXPECT_EQ(e->Number(), kAborted);
            EXPECT_EQ(calls, 1);
            EXPECT_TRUE(control->Cancelled());
            EXPECT_FALSE(map->Busy());
            if (std::string(operation.name).starts_with("load") || operation.name == std::string("save")) {
                EXPECT_EQ(map->Entities()->Count(), 100);
                EXPECT_EQ(map->TotalBrushCount(), 200);
                EXPECT_FALSE(std::filesystem::exists(dir.path() / "saved.map"));
                map->Control(nullptr);
                map->SaveFile((dir.path() / "again.map").string());
                EXPECT_EQ(testsupport::ReadFile((dir.path() / "again.map").string()), before);
            }
        }
    }
}

// Time moves a millisecond at each reading of the clock; however many check points, and however many threads
// reach them at once, the hook runs no more often than its interval asks. A parent's hook runs at its
// child's check points; a hook taken away is not called again.
TEST(CheckHook, NeverRunsMoreOftenThanItsIntervalAsks) {
    testsupport::SteppingClock clock(1ms);
    for (const auto interval : {10ms, 50ms, 200ms}) {
        SCOPED_TRACE(interval.count());
        auto parent = CreateOperationControl();
        auto child = std::make_shared<OperationControl>(OperationControl::ProgressSink{}, parent);
        std::atomic<int> calls{0};
        std::atomic<int> parentCalls{0};
        const auto start = operation::Now();
        child->SetCheckHook([&] { ++calls; }, interval);
        parent->SetCheckHook([&] { ++parentCalls; }, interval);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 40000; ++i) child->Check();
            });
        for (auto& thread : threads) thread.join();
        const auto elapsed = operation::Now() - start;
        EXPECT_LE(calls.load(), elapsed / interval);
        EXPECT_LE(parentCalls.load(), elapsed / interval);
        EXPECT_GT(calls.load(), 2);
        EXPECT_GT(parentCalls.load(), 2);

        child->SetCheckHook(nullptr);
        const int before = calls.load();
        for (int i = 0; i < 40000; ++i) child->Check();
        EXPECT_EQ(calls.load(), before);
    }
}
