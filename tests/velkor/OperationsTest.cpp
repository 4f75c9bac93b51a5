// What FlipMap, RotateMap and CTFConversion share through their common frame, tried on each: refused
// arguments, an abort from the notice handler or from another thread, handler errors and a map that is busy
// loading. Each operation's own rules stay in its own tests.
#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "ctf/CTFTestSupport.h"
#include "support/SteppingClock.h"
#include "support/TestSupport.h"
#include "velkor/transforms/TransformTestSupport.h"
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

TEST_P(SharedOperation, AbortFromTheHandlerStopsPartWayAndARequestBeforeACallStopsThatCallOnly) {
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

    // A request made before a call (Abort pressed as it was being started) stops it at its first check
    // point; used up, it stops nothing after.
    onNotice = nullptr;
    tools.Abort();
    e = CaptureError([&] { op.run(tools, *map); });
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, Error(kAborted, "Velkor: ", "Aborted action..."));
    EXPECT_NO_THROW(op.run(tools, *map));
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

// ---------------------------------------------------------------- what the flip and the turn share

namespace {

using transformtest::LoadedMap;
using transformtest::WithoutProgress;

// A flip on the axis, or a turn about it by the degrees, of a whole map.
struct Move {
    const char* name;  // "flip" or "turn"
    AxisConstants axis;
    double degrees;  // the turn's; 0 for a flip
};

void Apply(const Move& move, MirrorTools& tools, MapFile& map, bool lock, const vec3_t& origin) {
    if (std::string_view(move.name) == "flip")
        tools.FlipMap(map, move.axis, lock, origin);
    else
        tools.RotateMap(map, move.axis, move.degrees, lock, origin);
}

std::string Described(const Move& move) {
    return std::string(move.name) + " " + std::to_string(move.axis) +
           (move.degrees != 0 ? " by " + std::to_string(move.degrees) : std::string());
}

std::string AngleMap(const std::vector<std::string>& angles) {
    std::string text;
    for (const auto& a : angles) text += "{\n\"classname\" \"team_CTF_redspawn\"\n\"angle\" \"" + a + "\"\n}\n";
    return text;
}

std::string ChangedAngle(const std::string& from, const std::string& to) {
    return "Changed angle \"" + from + "\" to \"" + to + "\" on entity \"team_CTF_redspawn\".";
}

}  // namespace

// A flip notices an angle only when its text changes; a turn about z notices every number it turns, and one
// about x or y leaves angles alone.
TEST(FlipAndTurn, EntityAnglesAndTheirNotices) {
    struct Case {
        Move move;
        const char* angle;
        const char* result;  // null: not compared (the notice still names it)
        bool notice;
    };
    for (const Case& c : std::vector<Case>{
             {{"flip", xAxis, 0}, "0", "180", true},
             {{"flip", xAxis, 0}, "90", "90", false},
             {{"flip", yAxis, 0}, "90", "270", true},
             {{"flip", zAxis, 0}, "90", "90", false},
             {{"flip", zAxis, 0}, "-90", "-90", false},  // untouched, not even rewritten
             {{"flip", xAxis, 0}, "-90", "270", false},  // rewritten without a notice
             {{"flip", xAxis, 0}, "200", "340", true},   // beyond 180: -180 - 200
             {{"flip", yAxis, 0}, "45.5", "314.5", true},
             {{"flip", xAxis, 0}, "180", "0", true},
             {{"flip", xAxis, 0}, "0.000000001", "180", true},
             {{"flip", xAxis, 0}, "east", "east", false},
             {{"flip", yAxis, 0}, "", "", false},
             {{"turn", zAxis, 90}, "90", "0", true},
             {{"turn", zAxis, 90}, "0", "270", true},
             {{"turn", zAxis, 0}, "90", "90", true},      // unchanged, still a notice
             {{"turn", zAxis, 360}, "-90", "270", true},  // normalized
             {{"turn", zAxis, -30.25}, "45", "75.25", true},
             {{"turn", zAxis, 1e20}, "10", nullptr, true},
             {{"turn", xAxis, 90}, "0", "0", false},  // along the axis: the facing stays
             {{"turn", yAxis, 90}, "90", "90", false},
             {{"turn", zAxis, 90}, "north", "north", false},
         }) {
        SCOPED_TRACE(std::string(c.angle) + ", " + Described(c.move));
        LoadedMap m(AngleMap({c.angle}));
        MirrorTools tools;
        std::vector<transformtest::Notice> notices;
        transformtest::Record(tools, notices);
        Apply(c.move, tools, *m.map, false, {});
        const std::string result = m.key(1, "angle");
        if (c.result) {
            EXPECT_EQ(result, c.result);
        }
        std::vector<transformtest::Notice> expected;
        if (c.notice) expected.push_back({ChangedAngle(c.angle, result), 0, ntChangedEntityAngle});
        EXPECT_EQ(WithoutProgress(notices), expected);
    }
}

// An abort asked for by the notification handler stops at the next check point: the entity in hand is
// finished, the rest is untouched.
TEST(FlipAndTurn, AbortFromTheHandlerFinishesTheEntityInHandOnly) {
    struct Case {
        Move move;
        int abortAtNotice;  // the angle notice whose handler asks for the abort
        std::vector<std::string> before, after;
    };
    for (const Case& c : std::vector<Case>{
             {{"flip", xAxis, 0}, 2, {"0", "0", "0"}, {"180", "180", "0"}},
             {{"turn", zAxis, 90}, 1, {"0", "0"}, {"270", "0"}},
         }) {
        SCOPED_TRACE(Described(c.move));
        LoadedMap m(AngleMap(c.before));
        MirrorTools tools;
        int seen = 0;
        tools.Notification = [&](const std::string&, std::uint8_t, NotificationType nt, bool& abort) {
            if (nt == ntChangedEntityAngle && ++seen == c.abortAtNotice) abort = true;
        };
        auto e = CaptureError([&] { Apply(c.move, tools, *m.map, false, {}); });
        ASSERT_TRUE(e);
        EXPECT_EQ(*e, Error(kAborted, "Velkor: ", "Aborted action..."));
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(m.key(static_cast<int>(i) + 1, "angle"), c.after[i]) << "entity " << i + 1;
    }
}

// A face whose texture cannot be locked is named in a notice and moves with its texture as it was; the rest
// of the map is moved and locked exactly as if that face had a texture that can be locked.
TEST(FlipAndTurn, AFaceThatCannotBeLockedIsNamedAndTheRestIsLockedAsUsual) {
    struct Case {
        Move move;
        vec3_t origin;
        std::string map;
        std::string badTexture, goodTexture;  // the face's texture fields, and ones that can be locked
        int entity, brush;                   // where the face is, counted from 1
        std::size_t face;                    // counted from 0
        transformtest::Notice notice;
    };
    for (const Case& c : std::vector<Case>{
             {{"flip", xAxis, 0}, {8, 0, 0},
              "{\n\"classname\" \"worldspawn\"\n"
              "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) a 0 0 0 0.5 0.5 0 0 0\n}\n"
              "}\n"
              "{\n\"classname\" \"func_door\"\n\"angle\" \"90\"\n"
              "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) a 0 0 0 0.5 0.5 0 0 0\n"
              "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) b 0 0 0 0.000000001 0.5 0 0 0\n}\n"
              "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) c 0 0 0 0.5 0.5 0 0 0\n}\n"
              "}\n",
              "b 0 0 0 0.000000001 0.5", "b 0 0 0 0.5 0.5", 2, 1, 1,
              {"Left texture \"b\" unlocked on entity 1, brush 0, face 1: it cannot be locked.", 40,
               ntTextureNotLocked}},
             {{"turn", zAxis, 180}, {0, 0, 0},
              "{\n\"classname\" \"worldspawn\"\n"
              "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) a 0 0 0 0.5 0.5 0 0 0\n}\n"
              "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) b 0 0 0 0 0.5 0 0 0\n}\n"
              "{\n( 0 0 64 ) ( 0 64 64 ) ( 64 0 64 ) c 0 0 0 0.5 0.5 0 0 0\n}\n"
              "}\n"
              "{\n\"origin\" \"64 0 0\"\n}\n",
              "b 0 0 0 0 0.5", "b 0 0 0 0.5 0.5", 1, 2, 0,
              {"Left texture \"b\" unlocked on entity 0, brush 1, face 0: it cannot be locked.", 20,
               ntTextureNotLocked}},
         }) {
        SCOPED_TRACE(Described(c.move));
        LoadedMap m(c.map);
        const texdef_t badBefore = m.brush(c.entity, c.brush)->faces()[c.face].texdef;
        MirrorTools tools;
        std::vector<transformtest::Notice> notices;
        transformtest::Record(tools, notices);
        Apply(c.move, tools, *m.map, true, c.origin);
        EXPECT_EQ(WithoutProgress(notices), std::vector<transformtest::Notice>{c.notice});

        std::string repairedText = c.map;
        repairedText.replace(repairedText.find(c.badTexture), c.badTexture.size(), c.goodTexture);
        LoadedMap repaired(repairedText);
        MirrorTools quiet;
        std::vector<transformtest::Notice> none;
        transformtest::Record(quiet, none);
        Apply(c.move, quiet, *repaired.map, true, c.origin);
        EXPECT_EQ(WithoutProgress(none), std::vector<transformtest::Notice>{});
        auto faces = repaired.brush(c.entity, c.brush)->faces();
        EXPECT_NE(faces[c.face].texdef, badBefore) << "the repaired face is locked";
        faces[c.face].texdef = badBefore;
        repaired.brush(c.entity, c.brush)->faces(faces);
        EXPECT_EQ(Snapshot(*m.map), Snapshot(*repaired.map));
    }
}
