// CTFConversion as a whole: the notice sequence and its Percent, abort, the properties copy, and real maps
// (handler errors, a busy map and an abort from another thread are tried on every operation in OperationsTest).
#include <gtest/gtest.h>

#include <set>

#include "CTFTestSupport.h"
#include "support/SteppingClock.h"
#include "support/TestSupport.h"
#include "velkor/model/MessageTable.h"

using namespace velkor;
using namespace ctftest;
using testsupport::CaptureError;

namespace {

// The error number that every abort test expects.
const std::int32_t kAborted = messages::ErrorBase + messages::msgAborted;

SubstitutionTable Table(const std::vector<std::pair<std::string, std::string>>& rows) {
    SubstitutionTable table;
    // Rows are added in the given order to a default-constructed table, unlike AllSwitches(true),
    // whose tables start from SubstitutionTable(1).
    for (const auto& [a, b] : rows) table.AddRow(a, b);
    return table;
}

// A world with a level title, two brushes and a patch, and a red flag with a model: two entities, three items.
void BuildSmallMap(MapFile& map) {
    auto world = AddEntity(map, {{"classname", "worldspawn"}, {"message", "Red base"}});
    AddBrush(*world, {"base_wall/red_trim", "common/caulk"});
    AddBrush(*world, {"common/caulk"});
    // The patch uses the right side of the texture pair. The expected notices show it turned into
    // red_trim, so a row applies in both directions.
    AddPatch(*world, "base_wall/blue_trim");
    AddEntity(map, {{"classname", "team_CTF_redflag"}, {"model", "models/flags/r_flag.md3"}});
}

ConversionProperties SmallMapProperties() {
    ConversionProperties cp = AllSwitches(true);
    // Replacing the tables leaves every switch from AllSwitches(true) on.
    cp.Textures = Table({{"base_wall/red_trim", "base_wall/blue_trim"}});
    cp.Models = Table({{"models/flags/r_flag.md3", "models/flags/b_flag.md3"}});
    return cp;
}

}  // namespace

TEST(CTFConversion, NoticeSequenceOfASmallMap) {
    Conversion conv;
    BuildSmallMap(*conv.map);
    // The percents trace as rounded fractions of 9: 1/9 gives 11, 2/9 gives 22, 3/9 gives 33, 4/9
    // gives 44 for both the status notice and the first swap, and 6/9 gives 67. Every expected
    // notice carries a percent, so all of them are compared.
    conv.Run(SmallMapProperties());
    // Items total 3 * 2 + 3 = 9; each notice carries the items done before it.
    EXPECT_EQ(conv.notices,
              (std::vector<Notice>{
                  {ntChangedRedBlueMessage,
                   "Autochanged red/blue messagevalue on entity \"worldspawn\", from \"Red base\" to \"Blue base\".", 0},
                  {ntChangedTeamItem, "Changed team item \"team_CTF_redflag\" to \"team_CTF_blueflag\".", 11},
                  {ntStatus, "Checking models to swap...", 22},
                  {ntSwappedModel, "Changed \"model\" from \"models/flags/r_flag.md3\" to \"models/flags/b_flag.md3\".", 33},
                  {ntStatus, "Checking textures/shaders to swap...", 44},
                  {ntSwappedTexture, "Changed texture/shader from \"base_wall/red_trim\" to \"base_wall/blue_trim\".", 44},
                  {ntSwappedTexture, "Changed texture/shader from \"base_wall/blue_trim\" to \"base_wall/red_trim\".", 67},
                  {ntProgressOnly, "", 100}}));
}

TEST(CTFConversion, PercentLeavesOutThePassesThatAreOff) {
    struct Case {
        const char* name;
        bool models;
        bool textures;
        std::vector<int> percents;  // of every notice, in order
    };
    // TexturesOnly rounds 2/7 to 29 and 4/7 to 57. ModelsOnly jumps from 33 straight to the final
    // 100 once the model pass ends.
    const Case cases[] = {
        // The rules run against 3 * 2 + 3 = 9 items; a pass that is off leaves its share out only at its turn.
        {"RulesOnly", false, false, {0, 11, 100}},
        {"TexturesOnly", false, true, {0, 11, 29, 29, 57, 100}},  // 2 of 7 done when the texture pass begins
        {"ModelsOnly", true, false, {0, 11, 22, 33, 100}},        // still 9 during the model pass
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion conv;
        BuildSmallMap(*conv.map);
        ConversionProperties cp = SmallMapProperties();
        // Only the two pass switches differ from SmallMapProperties.
        cp.SwapModels = c.models;
        cp.SwapTextures = c.textures;
        conv.Run(cp);
        std::vector<int> percents;
        for (const auto& n : conv.notices) percents.push_back(n.percent);
        EXPECT_EQ(percents, c.percents);
    }
}

TEST(CTFConversion, AllSwitchesOffChangesNothingAndOnlyEnds) {
    Conversion conv;
    BuildSmallMap(*conv.map);
    // This extra entity gives the spawn-flag and light rules something they could change, so an
    // unchanged snapshot shows that the switches, not the map, hold those rules back.
    AddEntity(*conv.map, {{"classname", "item_guard"}, {"spawnflags", " 3"}, {"_color", "1 0 0"}});
    const std::string before = Snapshot(*conv.map);
    ConversionProperties cp = AllSwitches(false);
    // Real tables are kept, so only the switches stop the passes; not even their status notices
    // appear.
    cp.Textures = SmallMapProperties().Textures;
    cp.Models = SmallMapProperties().Models;
    conv.Run(cp);
    EXPECT_EQ(Snapshot(*conv.map), before);
    EXPECT_EQ(conv.notices, (std::vector<Notice>{{ntProgressOnly, "", 100}}));
}

TEST(CTFConversion, MapWithoutEntitiesRaisesNothing) {
    Conversion conv;
    // Without entities, not even the final 100 percent notice is raised.
    conv.Run(SmallMapProperties());
    EXPECT_TRUE(conv.notices.empty());
}

TEST(CTFConversion, PropertiesAreCopiedWhenTheCallStarts) {
    Conversion conv;
    BuildSmallMap(*conv.map);
    ConversionProperties cp = SmallMapProperties();
    // The handler overwrites cp during the run. The seven expected changes are the eight notices
    // of the small map minus the final one, so the run kept the values cp had when it started.
    conv.onNotice = [&](const Notice&, bool&) {
        cp = AllSwitches(false);
        cp.Textures = Table({{"x", "y"}});
    };
    conv.Run(cp);
    EXPECT_EQ(conv.Changes().size(), 7u);
}

TEST(CTFConversion, TheSameObjectConvertsTwiceAndBack) {
    Conversion conv;
    BuildSmallMap(*conv.map);
    const std::string before = Snapshot(*conv.map);
    const ConversionProperties cp = SmallMapProperties();
    conv.Run(cp);
    // The first check shows that the run changed something. The second shows that a second run
    // with the same properties undoes it.
    EXPECT_NE(Snapshot(*conv.map), before);
    conv.Run(cp);
    EXPECT_EQ(Snapshot(*conv.map), before);
}

TEST(CTFConversionAbort, HandlerAbortStopsAtTheNextEntity) {
    Conversion conv;
    conv.tools.ProgressInterval(50);
    // Three red flags and a handler that aborts at the first team notice. Entity 1 is converted
    // but 2 and 3 are not, so the request is only checked between entities. Item counts from 1.
    for (int i = 0; i < 3; ++i) AddEntity(*conv.map, {{"classname", "team_CTF_redflag"}});
    conv.onNotice = [](const Notice& n, bool& abort) {
        if (n.nt == ntChangedTeamItem) abort = true;
    };
    auto e = CaptureError([&] { conv.Run(SmallMapProperties()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, Error(kAborted, "Velkor: ", "Aborted action..."));
    const auto entities = conv.map->Entities();
    EXPECT_EQ(entities->Item(1)->Classname(), "team_CTF_blueflag");
    EXPECT_EQ(entities->Item(2)->Classname(), "team_CTF_redflag");
    EXPECT_EQ(entities->Item(3)->Classname(), "team_CTF_redflag");
}

TEST(CTFConversionAbort, InTheTexturePassTheItemInHandIsFinished) {
    Conversion conv;
    auto world = AddEntity(*conv.map, {{"classname", "worldspawn"}});
    // The first brush has two matching faces and the second brush has one. The abort is requested
    // at the first swap, yet both faces of the first brush change while the second brush keeps r.
    auto first = AddBrush(*world, {"r", "r"});
    auto second = AddBrush(*world, {"r"});
    conv.onNotice = [](const Notice& n, bool& abort) {
        if (n.nt == ntSwappedTexture) abort = true;
    };
    ConversionProperties cp;
    cp.SwapTextures = true;
    cp.Textures = Table({{"r", "b"}});
    auto e = CaptureError([&] { conv.Run(cp); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), kAborted);
    EXPECT_EQ(first->faces()[0].texdef.texture, "b");
    EXPECT_EQ(first->faces()[1].texdef.texture, "b");
    EXPECT_EQ(second->faces()[0].texdef.texture, "r");
}

TEST(CTFConversionAbort, HandlerOfTheFinalNoticeFailsAFinishedConversion) {
    Conversion conv;
    BuildSmallMap(*conv.map);
    conv.onNotice = [](const Notice& n, bool& abort) {
        // Aborting at the final notice still raises the error, although every change has already
        // been made.
        if (n.nt == ntProgressOnly) abort = true;
    };
    auto e = CaptureError([&] { conv.Run(SmallMapProperties()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), kAborted);
    EXPECT_EQ(conv.map->Entities()->Item(2)->Classname(), "team_CTF_blueflag");
    EXPECT_EQ(conv.Changes().size(), 7u) << "everything was converted before";
}

// A request made before the call stops the conversion at its first check point and is used up by it; a
// handler that answers false afterwards cannot take a request back.
TEST(CTFConversionAbort, RequestsBeforeTheCallStopItAndStayOnceMade) {
    Conversion conv;
    AddEntity(*conv.map, {{"classname", "team_CTF_redflag"}, {"message", "red"}});
    conv.tools.Abort();
    auto e = CaptureError([&] { conv.Run(SmallMapProperties()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), kAborted);

    conv.notices.clear();
    // The team rule runs before the message rule on the same entity, as EntityRulesTest shows, so
    // false is written after true.
    conv.onNotice = [](const Notice& n, bool& abort) {
        if (n.nt == ntChangedTeamItem) abort = true;
        if (n.nt == ntChangedRedBlueMessage) abort = false;  // too late: the request stands
    };
    e = CaptureError([&] { conv.Run(SmallMapProperties()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), kAborted);

    // The constructor's callback calls onNotice only when it is set, so clearing it keeps
    // recording notices without a handler.
    conv.onNotice = nullptr;
    EXPECT_NO_THROW(conv.Run(SmallMapProperties())) << "the request was used up";
}

TEST(CTFConversionAbort, ProgressTickCanAbort) {
    testsupport::SteppingClock clock;
    Conversion conv;
    // Interval 1, with a handler that aborts at the third tick. The percents must never decrease,
    // and the last one stays below 100, so the final notice was never reached.
    conv.tools.ProgressInterval(1);
    BuildSmallMap(*conv.map);
    int ticks = 0;
    conv.onNotice = [&](const Notice& n, bool& abort) {
        if (n.nt == ntProgressOnly && ++ticks == 3) abort = true;
    };
    auto e = CaptureError([&] { conv.Run(SmallMapProperties()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), kAborted);
    int last = -1;
    for (const auto& n : conv.notices) {
        EXPECT_GE(n.percent, last);
        last = n.percent;
    }
    EXPECT_LT(last, 100);
}

// ---------------------------------------------------------------- real maps

namespace {

// Pairs of names that the map uses, each name in one pair only, so that converting twice gives the map back.
SubstitutionTable PairsFromMap(MapFile& map, bool models) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    // At most 40 distinct names are kept, in order of first use. The seen set drops duplicates, so
    // each name lands in one pair only.
    auto take = [&](const std::string& name) {
        if (names.size() < 40 && seen.insert(name).second) names.push_back(name);
    };
    for (const auto& entity : *map.Entities()) {
        if (models) {
            // Model values that are empty or start with '*' are skipped.
            for (const auto& [name, value] : KeysOf(*entity))
                if (name == "model" && !value.empty() && value[0] != '*') take(value);
        } else if (const auto* brushes = entity->BrushesIfAny()) {
            for (const auto& item : *brushes) {
                if (const auto* brush = dynamic_cast<const Brush*>(item.get()))
                    for (const auto& face : brush->faces()) take(face.texdef.texture);
                else if (const auto* patch = dynamic_cast<const PatchDef2*>(item.get()))
                    take(patch->texture());
            }
        }
    }
    SubstitutionTable table(1);  // a first row that matches nothing, as an empty list gives
    // Consecutive names form pairs and an odd last name is dropped: the names a, b, c give the
    // single row (a, b).
    for (std::size_t i = 0; i + 1 < names.size(); i += 2) table.AddRow(names[i], names[i + 1]);
    return table;
}

}  // namespace

TEST(CTFConversionRealMaps, ConvertWithoutErrorAndBackAgain) {
    int levels = 0;
    for (const char* name : {"oacmpctf1.map", "ctfmoon15.map", "oacmpctf2.map", "ps37ctf.map", "czest2ctf.map"}) {
        SCOPED_TRACE(name);
        const auto path = testsupport::RealMap(name);
        // RealMap gives no path when the map file is absent. Such maps are skipped, and levels
        // checks that at least one map was tried.
        if (!path) continue;
        ++levels;
        Conversion conv;
        conv.map->LoadFile(path->string());
        const std::string original = Snapshot(*conv.map);

        // Team items and both passes are their own inverse with such tables.
        ConversionProperties cp;
        // Only the switches whose changes the map-built tables undo are turned on here, so two
        // runs must give back the original text.
        cp.AdjustTeamItems = cp.SwapModels = cp.SwapTextures = true;
        cp.Textures = PairsFromMap(*conv.map, false);
        cp.Models = PairsFromMap(*conv.map, true);
        conv.Run(cp);
        EXPECT_NE(Snapshot(*conv.map), original);
        conv.Run(cp);
        EXPECT_EQ(Snapshot(*conv.map), original);

        conv.notices.clear();
        cp = AllSwitches(true);
        // The tables are built again from the map, which after the two runs above is back to its
        // original state.
        cp.Textures = PairsFromMap(*conv.map, false);
        cp.Models = PairsFromMap(*conv.map, true);
        ASSERT_NO_THROW(conv.Run(cp));
        std::set<NotificationType> kinds;
        for (const auto& n : conv.notices) kinds.insert(n.nt);
        EXPECT_TRUE(kinds.contains(ntChangedTeamItem));
        EXPECT_TRUE(kinds.contains(ntSwappedTexture));
        // Whatever the map holds, the run must end with the final 100 percent notice.
        EXPECT_EQ(conv.notices.back(), (Notice{ntProgressOnly, "", 100}));
    }
    EXPECT_GT(levels, 0);
}
