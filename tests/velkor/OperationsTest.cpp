// What FlipMap, RotateMap and CTFConversion share through their common frame, tried on each: refused
// arguments, an abort from the notice handler or from another thread, handler errors and a map that is busy
// loading. Each operation's own rules stay in its own tests.
#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ctf/CTFTestSupport.h"
#include "support/SteppingClock.h"
#include "support/TestSupport.h"
#include "velkor/model/MessageTable.h"

using namespace velkor;
using ctftest::Snapshot;
using testsupport::CaptureError;
using testsupport::TempDir;

namespace {

constexpr std::int32_t kAborted = messages::ErrorBase + messages::msgAborted;

// Every operation changes something in it and says so: angles for the transforms, team items for the
// conversion.
const char* const kMap =
    "{\n\"classname\" \"worldspawn\"\n"
    "{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
    "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/floor 0 0 0 0.5 0.5 0 0 0\n}\n}\n"
    "{\n\"classname\" \"team_CTF_redflag\"\n\"origin\" \"64 0 0\"\n\"angle\" \"0\"\n}\n"
    "{\n\"classname\" \"team_CTF_redspawn\"\n\"origin\" \"0 64 0\"\n\"angle\" \"0\"\n}\n"
    "{\n\"classname\" \"team_CTF_redplayer\"\n\"origin\" \"0 0 64\"\n\"angle\" \"0\"\n}\n";

ConversionProperties TeamSwitches() {
    ConversionProperties cp;
    cp.AdjustTeamItems = true;
    return cp;
}

using Call = std::function<void(MirrorTools&, MapFile&)>;

struct Refusal {
    Call call;
    std::int32_t number;
    const char* description;
};

struct Operation {
    const char* name;
    Call run;
    // Calls with an argument the operation refuses, and what each raises.
    std::vector<Refusal> refusals;
    // The transforms refuse before they change anything; the conversion finds an uninitialized table only
    // when its pass comes, after the rules have run.
    bool refusesFirst;
};

void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kInvalidAxis = messages::ErrorBase + 1010;
constexpr std::int32_t kNotFinite = messages::ErrorBase + 1011;

const Operation kOperations[] = {
    {"FlipMap",
     [](MirrorTools& t, MapFile& m) { t.FlipMap(m, xAxis, true, {8, 0, 0}); },
     {{[](MirrorTools& t, MapFile& m) { t.FlipMap(m, static_cast<AxisConstants>(3), true, {}); }, kInvalidAxis,
       "Invalid axis: 3. The axis must be 0 (x), 1 (y) or 2 (z)."},
      {[](MirrorTools& t, MapFile& m) { t.FlipMap(m, xAxis, true, {0, kNaN, 0}); }, kNotFinite,
       "Invalid Origin: 0 nan 0. A finite number is required."}},
     true},
    {"RotateMap",
     [](MirrorTools& t, MapFile& m) { t.RotateMap(m, zAxis, 90, true, {8, 0, 0}); },
     {{[](MirrorTools& t, MapFile& m) { t.RotateMap(m, static_cast<AxisConstants>(-1), 90, true, {}); },
       kInvalidAxis, "Invalid axis: -1. The axis must be 0 (x), 1 (y) or 2 (z)."},
      {[](MirrorTools& t, MapFile& m) { t.RotateMap(m, zAxis, kInf, true, {}); }, kNotFinite,
       "Invalid Degrees: inf. A finite number is required."},
      {[](MirrorTools& t, MapFile& m) { t.RotateMap(m, zAxis, kNaN, true, {}); }, kNotFinite,
       "Invalid Degrees: nan. A finite number is required."},
      {[](MirrorTools& t, MapFile& m) { t.RotateMap(m, zAxis, 90, true, {1, 2, -kInf}); }, kNotFinite,
       "Invalid Origin: 1 2 -inf. A finite number is required."}},
     true},
    {"CTFConversion",
     [](MirrorTools& t, MapFile& m) { t.CTFConversion(m, TeamSwitches()); },
     {{[](MirrorTools& t, MapFile& m) {
           ConversionProperties cp = TeamSwitches();
           cp.SwapModels = true;  // with no table given
           t.CTFConversion(m, cp);
       },
       messages::ErrorBase + messages::msgModelsNotInitialized, "Models-array not initialized..."}},
     false},
};

class SharedOperation : public testing::TestWithParam<Operation> {
protected:
    SharedOperation() {
        map->LoadFile(dir.Write("m.map", kMap));
        tools.ProgressInterval(50);
        tools.Notification = [this](const std::string&, std::uint8_t, NotificationType nt, bool& abort) {
            kinds.push_back(nt);
            if (onNotice) onNotice(nt, abort);
        };
    }

    // The map as the operation leaves it when nothing is in its way.
    std::string Done() {
        auto other = CreateMapFile();
        other->LoadFile(dir.Write("m.map", kMap));
        MirrorTools quiet;
        GetParam().run(quiet, *other);
        return Snapshot(*other);
    }

    TempDir dir;
    std::shared_ptr<MapFile> map = CreateMapFile();
    MirrorTools tools;
    std::vector<NotificationType> kinds;
    std::function<void(NotificationType, bool& abort)> onNotice;
};

}  // namespace

TEST_P(SharedOperation, RefusedArgumentsRaiseTheirErrors) {
    const Operation& op = GetParam();
    const std::string before = Snapshot(*map);
    for (const Refusal& refusal : op.refusals) {
        SCOPED_TRACE(refusal.description);
        map->LoadFile(dir.Write("m.map", kMap));
        kinds.clear();
        auto e = CaptureError([&] { refusal.call(tools, *map); });
        ASSERT_TRUE(e);
        EXPECT_EQ(*e, Error(refusal.number, std::string("Velkor: ") + op.name, refusal.description));
        if (op.refusesFirst) {
            EXPECT_EQ(Snapshot(*map), before);
            EXPECT_TRUE(kinds.empty());
        }
    }
    // The same object works afterwards.
    map->LoadFile(dir.Write("m.map", kMap));
    op.run(tools, *map);
    EXPECT_EQ(Snapshot(*map), Done());
}

TEST_P(SharedOperation, AbortFromTheHandlerStopsPartWayAndTheNextCallStartsCleared) {
    const Operation& op = GetParam();
    const std::string before = Snapshot(*map);
    onNotice = [](NotificationType nt, bool& abort) {
        if (nt != ntProgressOnly && nt != ntStatus) abort = true;
    };
    auto e = CaptureError([&] { op.run(tools, *map); });
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, Error(kAborted, "Velkor: ", "Aborted action..."));
    const std::string stopped = Snapshot(*map);
    EXPECT_NE(stopped, before) << "the item in hand is finished";

    // A request made before a call does not stop it.
    onNotice = nullptr;
    tools.Abort();
    EXPECT_NO_THROW(op.run(tools, *map));
    EXPECT_NE(Snapshot(*map), stopped);
}

TEST_P(SharedOperation, HandlerErrorsAreIgnored) {
    int calls = 0;
    onNotice = [&](NotificationType, bool&) {
        if (++calls % 2) throw std::runtime_error("handler failed");
        throw Error(1, "client", "also failed");
    };
    EXPECT_NO_THROW(GetParam().run(tools, *map));
    EXPECT_GT(calls, 1);
    EXPECT_EQ(Snapshot(*map), Done());
}

TEST_P(SharedOperation, AMapThatIsLoadingIsRefused) {
    std::string text = kMap;
    for (int i = 0; i < 50; ++i) text += "{\n\"classname\" \"team_CTF_redflag\"\n\"angle\" \"0\"\n}\n";
    auto loading = CreateMapFile();
    testsupport::SteppingClock clock;
    std::optional<Error> refused;
    loading->FileLoading = [&](auto...) {
        if (refused || !loading->Busy()) return;
        refused = CaptureError([&] { GetParam().run(tools, *loading); });
    };
    loading->LoadFile(dir.Write("busy.map", text));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Number(), messages::ErrorBase + messages::msgBusy);
    EXPECT_EQ(refused->Source(), "Velkor: Entities");
    EXPECT_TRUE(kinds.empty());
}

// Abort from the window's thread while the operation runs on a worker: it stops at the next check point, even
// when the handler running meanwhile answers with a flag of its own that knows nothing of the request.
TEST_P(SharedOperation, AbortFromAnotherThreadStopsAtTheNextCheckPoint) {
    testsupport::SteppingClock clock;
    std::promise<void> running;
    std::promise<void> aborted;
    bool waited = false;
    onNotice = [&](NotificationType nt, bool& abort) {
        if (nt != ntProgressOnly || waited) return;
        waited = true;
        running.set_value();
        aborted.get_future().wait();
        abort = false;
    };
    std::optional<Error> e;
    std::thread worker([&] { e = CaptureError([&] { GetParam().run(tools, *map); }); });
    running.get_future().wait();
    tools.Abort();
    aborted.set_value();
    worker.join();
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, Error(kAborted, "Velkor: ", "Aborted action..."));
    EXPECT_EQ(kinds.back(), ntProgressOnly) << "nothing after the check point that stopped it";
    EXPECT_NE(Snapshot(*map), Done()) << "stopped part way";
}

INSTANTIATE_TEST_SUITE_P(Velkor, SharedOperation, testing::ValuesIn(kOperations),
                         [](const testing::TestParamInfo<Operation>& param) { return std::string(param.param.name); });
