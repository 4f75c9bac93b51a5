// The merge of several maps into one: world entities joined, the others appended, clashing link names and teams
// renamed, what it did and what it found returned.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/TestSupport.h"
#include "velkor/ctf/TeamClasses.h"
#include "velkor/merge/MapMerge.h"
#include "velkor/model/KeyedCollection.h"
#include "velkor/model/MessageTable.h"
#include "velkor/operations/MirrorTools.h"

using namespace velkor;
using testsupport::TempDir;
using Findings = MergeFindings;

namespace {

// Builds one entity's map text: the opening brace, the classname key first, then each given key in
// the order listed, then any brush text, then the closing brace. Names and values are pasted
// between quotes as they are, with no escaping.
std::string Keyed(const std::string& classname, const std::vector<std::pair<std::string, std::string>>& keys = {},
                   const std::string& brushes = "") {
    std::string text = "{\n\"classname\" \"" + classname + "\"\n";
    for (const auto& [name, value] : keys) text += "\"" + name + "\" \"" + value + "\"\n";
    return text + brushes + "}\n";
}
// Builds one brush of two faces with texture T, whose first point on each face starts at x, so
// brushes made with different x differ in their text.
std::string BrushText(int x) {
    const std::string s = std::to_string(x);
    return "{\n( " + s + " 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 0 0 0 0.5 0.5 0 0 0\n"
           "( " + s + " 0 0 ) ( 0 64 0 ) ( 64 0 0 ) T 0 0 0 0.5 0.5 0 0 0\n}\n";
}
// A world entity with only its classname and no brushes, put at the head of most test maps so that
// each one's own entities follow it.
const std::string kWorld = Keyed("worldspawn");

// Maps loaded from text, each from its own file.
struct Maps {
    // Each map is written as a file in this directory before it is loaded, so the directory must
    // outlive the loads.
    TempDir dir;
    // In the order they were added, which is the order of the entries given to MergeMaps, so entry
    // n is maps[n - 1].
    std::vector<std::shared_ptr<MapFile>> maps;

    std::shared_ptr<MapFile> Add(const std::string& text) {
        auto map = CreateMapFile();
        // The file name carries the map's index, so each map gets its own file, for example m0,
        // then m1.
        map->LoadFile(dir.Write(testsupport::Numbered("m", static_cast<long long>(maps.size()), ".map"), text));
        maps.push_back(map);
        return map;
    }
};

// Gives an empty string when the key is absent, so an absent key and an empty value look the same
// to the caller.
std::string ValueOf(const std::shared_ptr<velkor::Entity>& e, const char* key) {
    const auto k = e->Keys()->Item(key);
    return k ? k->Value() : std::string();
}

// "key=value" of the link keys of the entities from position first on, each entity's in the merge's order.
std::vector<std::string> Links(MapFile& map, std::int32_t first) {
    // Entity positions are 1-based and run through Count inclusive. For each entity the keys come
    // in the fixed order target, killtarget, targetname, whatever order the file gave them.
    std::vector<std::string> links;
    for (std::int32_t i = first; i <= map.Entities()->Count(); ++i)
        for (const char* key : {"target", "killtarget", "targetname"})
            if (auto k = map.Entities()->Item(i)->Keys()->Item(key)) links.push_back(std::string(key) + "=" + k->Value());
    return links;
}

// Moves on by one character after each match, so overlapping matches are counted too; the tests
// count "\"classname\"" to learn how many entities a text holds.
std::int32_t Occurrences(const std::string& text, const std::string& what) {
    std::int32_t n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

}  // namespace

TEST(MergeLinks, RenumberedWhenNumberedNamesWereMergedOrANameIsTaken) {
    const std::string doorA =
        Keyed("func_button", {{"target", "door"}}) + Keyed("func_door", {{"targetname", "door"}});
    struct Case {
        const char* what;
        std::vector<std::string> maps;      // each after a world entity; the last one's links are checked
        std::vector<std::string> expected;  // its links after the merge
    };
    // Worked example for the fourth case: the first map already uses t4, so the clash on lift in
    // the last map starts numbering above the highest merged number, giving t5 for both of its
    // keys.
    const Case cases[] = {
        {"numbered names only: above the highest merged",
         {Keyed("target_relay", {{"target", "t2"}}) + Keyed("target_print", {{"targetname", "t2"}}),
          Keyed("target_relay", {{"target", "t2"}}) + Keyed("target_print", {{"targetname", "t2"}})},
         {"target=t3", "targetname=t3"}},
        {"unnumbered names that clash with nothing stay",
         {doorA, Keyed("func_button", {{"target", "gate"}}) + Keyed("func_door", {{"targetname", "gate"}})},
         {"target=gate", "targetname=gate"}},
        {"unnumbered names that clash: the whole map from 1, first met first",
         {doorA, Keyed("func_button", {{"target", "gate"}}) + Keyed("func_door", {{"targetname", "door"}}) +
                     Keyed("func_door", {{"targetname", "gate"}})},
         {"target=t1", "targetname=t2", "targetname=t1"}},
        {"a numbered name merged before renumbers unnumbered ones above it",
         {Keyed("target_relay", {{"target", "t4"}}) + Keyed("func_door", {{"targetname", "lift"}}),
          Keyed("func_button", {{"target", "lift"}}) + Keyed("func_door", {{"targetname", "lift"}})},
         {"target=t5", "targetname=t5"}},
        {"a kill target is renamed with the targetname it names",
         {Keyed("target_delay", {{"targetname", "boom"}}),
          Keyed("trigger_multiple", {{"target", "x"}, {"killtarget", "Boom"}}) +
              Keyed("target_delay", {{"targetname", "boom"}})},
         {"target=t1", "killtarget=t2", "targetname=t2"}},
        {"a kill target's number counts for the highest",
         {Keyed("trigger_once", {{"killtarget", "t7"}}),
          Keyed("func_button", {{"target", "gate"}}) + Keyed("func_door", {{"targetname", "gate"}})},
         {"target=t8", "targetname=t8"}},
        {"a clash with an earlier kill target",
         {Keyed("trigger_once", {{"killtarget", "mover"}}), Keyed("func_door", {{"targetname", "mover"}})},
         {"targetname=t1"}},
        {"names clash whatever their letter case",
         {doorA, Keyed("func_button", {{"target", "DOOR"}}) + Keyed("func_door", {{"targetname", "dOOr"}})},
         {"target=t1", "targetname=t1"}},
        {"a third copy goes above the second", {doorA, doorA, doorA}, {"target=t2", "targetname=t2"}},
        {"a name past the 32-bit numbers is not counted, but never handed out twice",
         {Keyed("target_relay", {{"target", "t2147483647"}}), doorA, doorA},
         {"target=t2147483649", "targetname=t2147483649"}},
        {"empty names link nothing and are left alone",
         {Keyed("func_button", {{"target", ""}}), Keyed("func_button", {{"target", ""}})},
         {"target="}},
    };
    // Each case merges fresh maps, so no names carry over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Maps m;
        // The merged map holds a single world entity at position 1, and each earlier map's own
        // entities follow it in order.
        std::int32_t first = 2;  // the world entity, then the maps before the last
        for (std::size_t i = 0; i < c.maps.size(); ++i) {
            m.Add(kWorld + c.maps[i]);
            // Only maps before the last add to the start. The world entity from kWorld is joined
            // into the merged world and is not in c.maps[i], so it is not counted. In the first
            // case the first map has two entities, so the last map's links are read from position
            // 4.
            if (i + 1 < c.maps.size()) first += Occurrences(c.maps[i], "\"classname\"");
        }
        // Default options: no progress sink and no abort check.
        const MergeResult result = MergeMaps(m.maps);
        EXPECT_EQ(Links(*result.Map, first), c.expected);
        // One renamed key per key changed, and the rows count them.
        std::int32_t changed = 0;
        // Every row of RenamedLinks counts the keys it changed; these cases have no team keys, so
        // every entry of RenamedKeys must be a link key.
        for (const auto& row : result.Findings.RenamedLinks) changed += row.Keys;
        EXPECT_EQ(static_cast<std::int32_t>(result.RenamedKeys.size()), changed);
    }
}

TEST(MergeLinks, EveryKeyRenamedIsReportedInTheOrderItWasChanged) {
    Maps m;
    // The second copy clashes on every name. "Gate" and "gate" are one link name, so both get t1.
    // The team is renamed too, with a suffix of its entry number.
    const std::string map = kWorld + Keyed("trigger_multiple", {{"target", "Gate"}, {"killtarget", "boom"}}) +
                            Keyed("func_door", {{"targetname", "gate"}, {"team", "doors"}}) +
                            Keyed("target_delay", {{"targetname", "boom"}});
    m.Add(map);
    m.Add(map);
    const MergeResult result = MergeMaps(m.maps);
    using K = MergeResult::RenamedKey;
    // Rows are listed in the order the keys were met in the second map's file: first by entity,
    // then by key order within the entity. A team rename appears here among the link renames.
    EXPECT_EQ(result.RenamedKeys, (std::vector<K>{{2, "target", "Gate", "t1"},
                                                  {2, "killtarget", "boom", "t2"},
                                                  {2, "targetname", "gate", "t1"},
                                                  {2, "team", "doors", "doors_2"},
                                                  {2, "targetname", "boom", "t2"}}));
    using R = Findings::Renamed;
    // One row per renamed link name: the entry, the spelling met first, the new name, and the
    // number of keys changed (here two each).
    EXPECT_EQ(result.Findings.RenamedLinks, (std::vector<R>{{2, "Gate", "t1", 2}, {2, "boom", "t2", 2}}));
    // Shared, not copied: the renamed keys are those of the second map's own entities.
    EXPECT_EQ(ValueOf(m.maps[1]->Entities()->Item(2), "target"), "t1");
    // Position 5 is the world, then the first map's three entities, then the second map's first
    // entity after its world, which is item 2 of its own list.
    EXPECT_EQ(result.Map->Entities()->Item(5), m.maps[1]->Entities()->Item(2));
}

// Worked trace: the second map keeps d_2 and lift, because neither clashes with the first map's d,
// e and Lift. Its d clashes, and d_2 is already taken inside that map, so d becomes d_2_2. The
// third map clashes on all four of its teams and gets the _3 suffix.
TEST(MergeTeams, ClashingTeamsGetNamesOfTheirOwnAndKeepTheirGroups) {
    const std::string teams = Keyed("func_door", {{"team", "d"}}) + Keyed("func_door", {{"team", "d"}}) +
                              Keyed("func_door", {{"team", "e"}}) + Keyed("func_plat", {{"team", "Lift"}});
    const std::string second = Keyed("func_door", {{"team", "d"}}) + Keyed("func_door", {{"team", "d"}}) +
                               Keyed("func_door", {{"team", "e"}}) + Keyed("func_door", {{"team", "d_2"}}) +
                               Keyed("func_plat", {{"team", "lift"}});
    Maps m;
    m.Add(kWorld + teams);
    m.Add(kWorld + second);
    m.Add(kWorld + second);
    const MergeResult result = MergeMaps(m.maps);
    std::vector<std::string> values;
    for (const auto& e : *result.Map->Entities())
        if (auto k = e->Keys()->Item("team")) values.push_back(k->Value());
    // "d_2" is a team of the second map itself, so its "d" goes one further; teams compare exactly, as the game
    // compares them, so "lift" of the second map does not clash with "Lift".
    EXPECT_EQ(values, (std::vector<std::string>{"d", "d", "e", "Lift",                  //
                                                "d_2_2", "d_2_2", "e_2", "d_2", "lift",  //
                                                "d_3", "d_3", "e_3", "d_2_3", "lift_3"}));
    using R = Findings::Renamed;
    EXPECT_EQ(result.Findings.RenamedTeams,
              (std::vector<R>{{2, "d", "d_2_2", 2}, {2, "e", "e_2", 1}, {3, "d", "d_3", 2}, {3, "e", "e_3", 1},
                              {3, "d_2", "d_2_3", 1}, {3, "lift", "lift_3", 1}}));
    // Two d doors plus one e door in entry 2, and two d, one e, one d_2 and one lift in entry 3,
    // make eight renamed team keys.
    EXPECT_EQ(result.RenamedKeys.size(), 8u);
    // None of these maps has link keys, so the team renames add no link rows.
    EXPECT_TRUE(result.Findings.RenamedLinks.empty());
}

TEST(MergeWorlds, TheFirstWorldEntityTakesTheOthersBrushesAndTheKeysItLacks) {
    Maps m;
    // Entry 1 has no world entity, so entry 2's world becomes the merged world and takes position
    // 1 ahead of entry 1's entities.
    m.Add(Keyed("info_null"));  // no world entity: contributes its entities only
    m.Add(Keyed("worldspawn", {{"message", "first"}, {"_ambient", "5"}}, BrushText(1)) + Keyed("item_armor_body") +
          Keyed("worldspawn", {}, BrushText(9)));  // a second world entity of one map is an ordinary one
    // The classname in mixed case is still taken as a world entity: its brushes and its music key
    // are joined, and its own classname is not added a second time.
    m.Add(Keyed("WorldSpawn", {{"message", "second"}, {"music", "m.wav"}}, BrushText(2) + BrushText(3)) +
          Keyed("item_quad"));
    // Fetched before the merge, so the checks below show the merged map holds this same object,
    // not a copy of it.
    const auto world = m.maps[1]->GetWorldspawn();
    const auto laterBrush = m.maps[2]->GetWorldspawn()->Brushes()->Item(2);

    const MergeResult result = MergeMaps(m.maps);
    const auto entities = result.Map->Entities();
    // The world, info_null, item_armor_body, the second worldspawn of entry 2 kept as an ordinary
    // entity, and item_quad.
    ASSERT_EQ(entities->Count(), 5);
    EXPECT_EQ(entities->Item(1), world);
    // The 1-based entry whose world entity was kept.
    EXPECT_EQ(result.WorldEntry, 2);
    // One brush of its own plus the two of entry 3's world. Brush 9 stays with the ordinary
    // worldspawn entity.
    EXPECT_EQ(world->Brushes()->Count(), 3);
    // The later world's brush object is appended itself, not copied.
    EXPECT_EQ(world->Brushes()->Item(3), laterBrush);
    std::vector<std::string> keys;
    for (const auto& key : *world->Keys()) keys.push_back(key->Name() + "=" + key->Value());
    // Keys the world already has keep their values, so message stays first; music, which it lacks,
    // is appended after them.
    EXPECT_EQ(keys, (std::vector<std::string>{"classname=worldspawn", "message=first", "_ambient=5", "music=m.wav"}));
    std::vector<std::string> classes;
    for (const auto& e : *entities) classes.push_back(e->Classname());
    EXPECT_EQ(classes,
              (std::vector<std::string>{"worldspawn", "info_null", "item_armor_body", "worldspawn", "item_quad"}));
    // The entry each merged entity came from: the world from entry 2, info_null from entry 1, and
    // so on in merged order.
    EXPECT_EQ(result.EntityEntries, (std::vector<std::int32_t>{2, 1, 2, 2, 3}));

    Maps none;
    none.Add(Keyed("info_null"));
    const MergeResult without = MergeMaps(none.maps);
    // With no world entity in any entry, WorldEntry is 0 and the merged map has none.
    EXPECT_EQ(without.WorldEntry, 0);
    EXPECT_FALSE(without.Map->GetWorldspawn());
}

TEST(MergeProgress, ReportedPerEntityAndTheAbortCheckStopsTheMerge) {
    Maps m;
    m.Add(kWorld + Keyed("a") + Keyed("b") + Keyed("c"));
    m.Add(Keyed("d") + Keyed("e"));
    std::vector<std::pair<int, std::int32_t>> progress;
    MergeOptions options;
    // Called once per entity, before that entity is handled. Trace for entry 1's four entities: 0
    // before the world, 0 before a (the world does not count), 1/4 = 25 before b, 2/4 = 50 before
    // c. Entry 2 has no world: 0 before d and 1/2 = 50 before e.
    options.Progress = [&](std::uint8_t percent, std::int32_t entry) { progress.emplace_back(percent, entry); };
    MergeMaps(m.maps, options);
    // The share of the map's entities appended so far; the world entity is not one of them.
    EXPECT_EQ(progress, (std::vector<std::pair<int, std::int32_t>>{{0, 1}, {0, 1}, {25, 1}, {50, 1}, {0, 2}, {50, 2}}));

    Maps n;
    n.Add(kWorld + Keyed("a") + Keyed("b"));
    int asked = 0;
    // The progress sink is cleared so that only the abort check is exercised.
    options.Progress = {};
    // Answers false three times and true from the fourth call on, so the merge stops partway
    // through this three-entity map.
    options.AbortRequested = [&] { return ++asked > 3; };
    // The merge signals the abort as an error, which CaptureError catches and hands back.
    const auto error = testsupport::CaptureError([&] { MergeMaps(n.maps, options); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Number(), messages::ErrorBase + messages::msgAborted);
    EXPECT_EQ(error->Source(), "Velkor: MergeMaps");
    EXPECT_EQ(error->Description(), "Aborted action...");
}

// A control's sink hears the whole merge climb to 100, world brushes and entities alike, never going back; a
// control cancelled before the merge begins stops it at its first check point.
TEST(MergeProgress, AControlHearsTheWholeMergeAndStopsIt) {
    Maps m;
    std::string brushes;
    // Ten thousand brushes per world, enough for the control to hear many steps while the brushes
    // are joined.
    for (int i = 0; i < 10000; ++i) brushes += BrushText(i % 64);
    std::string entities;
    for (int i = 0; i < 200; ++i) entities += Keyed("info_null");
    m.Add(Keyed("worldspawn", {}, brushes) + entities);
    m.Add(Keyed("worldspawn", {}, brushes) + entities);
    std::vector<int> heard;
    MergeOptions options;
    options.Control = CreateOperationControl([&](std::uint8_t percent) { heard.push_back(percent); });
    const MergeResult merged = MergeMaps(m.maps, options);
    // Both worlds' brushes end up in the one merged world.
    EXPECT_EQ(merged.Map->TotalBrushCount(), 20000);
    ASSERT_GE(heard.size(), 10u) << "the bar moves during the merge";
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(heard.back(), 100);
    // The middle report is below 100, so the reports are spread through the merge rather than all
    // sent at its end.
    EXPECT_LT(heard[heard.size() / 2], 100);

    // The same control, cancelled, is passed to a new merge, which fails before reporting any
    // percent.
    options.Control->Cancel();
    heard.clear();
    const auto error = testsupport::CaptureError([&] { MergeMaps(m.maps, options); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Description(), "Aborted action...");
    EXPECT_TRUE(heard.empty());
}

TEST(MergeFindings, AHandMadeTwinWithADoubledItemADanglingLinkAndAnEmptyEntry) {
    const std::string half =
        kWorld + Keyed("team_CTF_redflag", {{"origin", "512 0 0"}}) +
        Keyed("team_CTF_redspawn", {{"origin", "400 100 0"}}) + Keyed("team_CTF_redspawn", {{"origin", "400 -100 0"}}) +
        Keyed("team_CTF_redplayer", {{"origin", "450 0 0"}}) +
        Keyed("item_quad", {{"origin", "0 0 16"}}) +  // on the turning axis: both copies put it there
        Keyed("trigger_push", {{"target", "pad"}}) +
        Keyed("target_position", {{"targetname", "pad"}, {"origin", "300 0 64"}}) +
        Keyed("target_relay", {{"target", "nowhere"}}) + Keyed("func_door", {{"team", "gate"}});
    Maps m;
    m.Add(half);
    // The second copy is turned and converted in place after loading, before the merge.
    auto turned = m.Add(half);
    m.Add("// nothing but a comment\n");
    auto tools = CreateMirrorTools();
    tools->RotateMap(*turned, zAxis, 180, false, {0, 0, 0});
    ConversionProperties cp;
    // After the conversion the copy's flag, spawns and player starts count as blue, giving the
    // same counts as the red half.
    cp.AdjustTeamItems = true;
    tools->CTFConversion(*turned, cp);

    // Entry 3 holds only a comment and so adds no entity.
    const Findings findings = MergeMaps(m.maps).Findings;
    EXPECT_EQ(findings.Red, (Findings::TeamCounts{1, 2, 1}));
    EXPECT_EQ(findings.Blue, (Findings::TeamCounts{1, 2, 1}));
    EXPECT_EQ(findings.NeutralFlags, 0);
    using D = Findings::DanglingLink;
    // The second half's nowhere was renamed in first-met order: pad became t1, then nowhere became
    // t2. It still names no targetname, so it is reported under its new name.
    EXPECT_EQ(findings.DanglingLinks,
              (std::vector<D>{{1, "target_relay", "target", "nowhere"}, {2, "target_relay", "target", "t2"}}));
    ASSERT_EQ(findings.DoubledEntities.size(), 1u);
    EXPECT_EQ(findings.DoubledEntities[0].Classname, "item_quad");
    // A 180-degree turn about z leaves the origin 0 0 16 where it was, so both entries have an
    // item_quad at one spot.
    EXPECT_EQ(findings.DoubledEntities[0].Entries, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(findings.EmptyEntries, (std::vector<std::int32_t>{3}));
    EXPECT_TRUE(findings.LimitsCrossed.empty());
}

TEST(MergeFindings, FreedAtSpawnAreTheEntitiesTheGameRemovesWhenItSpawnsACtfLevel) {
    struct Case {
        std::string classname;
        std::vector<std::pair<std::string, std::string>> keys;
        bool freed;
    };
    const Case cases[] = {
        {"worldspawn", {}, true},
        {"light", {{"light", "300"}}, true},
        {"info_null", {}, true},
        {"func_group", {}, true},
        {"misc_model", {{"model", "m.md3"}}, true},
        {"path_corner", {}, true},
        {"path_corner", {{"targetname", "p1"}}, false},  // a train's stop stays
        {"item_armor_body", {{"notteam", "1"}}, true},
        {"item_armor_body", {{"notteam", "0"}}, false},
        {"item_armor_body", {{"notfree", "1"}}, false},  // left out of games without teams only
        {"item_armor_body", {{"notq3a", "1"}}, true},
        {"item_armor_body", {{"gametype", "ffa team ctf"}}, false},
        {"item_armor_body", {{"gametype", "ffa tournament"}}, true},
        {"info_notnull", {}, false},
        {"target_location", {{"message", "base"}}, false},
        {"team_CTF_neutralflag", {}, true},  // capture the flag has no use for the neutral flag and obelisk
        {"team_neutralobelisk", {}, true},
        {"team_redobelisk", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classname + (c.keys.empty() ? "" : " " + c.keys[0].first + "=" + c.keys[0].second));
        // Built in memory, without a map file, so only the entity's own keys decide the answer.
        velkor::Entity entity;
        entity.Keys()->Add("classname", c.classname);
        for (const auto& [name, value] : c.keys) entity.Keys()->Add(name, value);
        EXPECT_EQ(FreedAtSpawn(entity), c.freed);
    }
}

// Maps just under and just over each limit, made in memory: one brush object shared many times counts as
// many brushes, as the compiler would read them from the written file.
TEST(MergeFindings, LimitsOfTheGameAndTheMapCompilerAreWarnedJustPastThem) {
    using Limit = Findings::Limit;
    struct Case {
        const char* what;
        std::int64_t locations, entities, brushes, sidesPerBrush, extraSides;
        std::vector<Findings::LimitCrossed> crossed;
    };
    // Limits: 64 locations, 950 game entities, 32,768 brushes and 131,072 brush sides (32,768
    // times 4). Each later case goes one past just one of them.
    const Case cases[] = {
        {"every limit reached, none crossed", 64, 950 - 64, 32768, 4, 0, {}},
        {"one location too many", 65, 950 - 65, 0, 0, 0, {{Limit::Locations, 65, 64}}},
        {"one game entity too many", 0, 951, 0, 0, 0, {{Limit::GameEntities, 951, 950}}},
        {"one brush too many", 0, 0, 32769, 1, 0, {{Limit::Brushes, 32769, 32768}}},
        {"one brush side too many", 0, 0, 32768, 4, 1, {{Limit::BrushSides, 131073, 131072}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto map = CreateMapFile();
        const auto entities = map->Entities();
        // Adds an entity with classname first, then the given keys, and returns it so brushes can
        // be put on the world.
        auto add = [&](const char* classname, std::vector<std::pair<const char*, const char*>> keys = {}) {
            auto e = entities->Add();
            e->Keys()->Add("classname", classname);
            for (const auto& [name, value] : keys) e->Keys()->Add(name, value);
            return e;
        };
        const auto world = add("worldspawn");
        // Entities the game frees at spawn take no slot: as many again as the level keeps.
        for (std::int64_t i = 0; i < c.locations + c.entities; ++i) {
            add("light");
            add("item_health", {{"notteam", "1"}});
        }
        for (std::int64_t i = 0; i < c.locations; ++i) add("target_location", {{"message", "here"}});
        for (std::int64_t i = 0; i < c.entities; ++i) add("info_notnull");
        if (c.brushes > 0) {
            // One brush of default faces, added many times as the same object; AddSilent is used
            // for every add.
            auto brush = std::make_shared<velkor::Brush>();
            brush->faces(std::vector<face_t>(static_cast<std::size_t>(c.sidesPerBrush)));
            for (std::int64_t i = 0; i < c.brushes; ++i) world->Brushes()->AddSilent(brush);
            if (c.extraSides > 0) {
                auto bigger = std::make_shared<velkor::Brush>();
                bigger->faces(std::vector<face_t>(static_cast<std::size_t>(c.sidesPerBrush + c.extraSides)));
                // Swapping one brush for a bigger one keeps the brush count and adds the extra
                // sides: 32,767 times 4 plus 5 gives 131,073.
                world->Brushes()->Remove(1);
                world->Brushes()->AddSilent(bigger);
            }
        }
        // A single map merged alone still has its limits checked.
        const Findings findings = MergeMaps({map}).Findings;
        EXPECT_EQ(findings.LimitsCrossed, c.crossed);
    }
}

// The slots a level needs, as the game's G_Spawn hands them out: 950 for the level (1,022 less 64 clients less
// the 8 of the body queue); every entity holds one while it spawns; plats without targetname spawn their trigger
// at once; the first door of each door team without targetname or health spawns one in the first frame.
TEST(MergeFindings, GameEntitySlotsCountWhatTheGameSpawns) {
    using Limit = Findings::Limit;
    using Keys = std::vector<std::pair<const char*, const char*>>;
    struct Extra {
        const char* classname;
        Keys keys;
    };
    struct Case {
        const char* what;
        std::int64_t kept;  // info_notnull entities
        std::vector<Extra> extra;
        std::int64_t slots;
    };
    // Trace for one trigger per door team: 946 kept plus 3 doors is 949 entities, and teams a and
    // b each add one trigger, giving 951. In the next case the team's first door has a targetname,
    // so it spawns no trigger: 946 plus 2 doors gives 948.
    const std::vector<Case> cases{
        {"950 entities load", 950, {}, 950},
        {"951 entities do not", 951, {}, 951},
        {"a freed entity after 950 needs a slot while it spawns", 950, {{"light", {}}}, 951},
        {"freed entities take no slot once spawned", 949, {{"light", {}}, {"info_notnull", {}}}, 950},
        {"the neutral flag and obelisk are freed in CTF", 949, {{"team_CTF_neutralflag", {}}, {"team_neutralobelisk", {}}, {"info_notnull", {}}}, 950},
        {"a door without targetname spawns its trigger", 949, {{"func_door", {}}}, 951},
        {"a door opened by name spawns none", 949, {{"func_door", {{"targetname", "d"}}}}, 950},
        {"a door opened by shooting spawns none", 949, {{"func_door", {{"health", "5"}}}}, 950},
        {"one trigger per door team", 946, {{"func_door", {{"team", "a"}}}, {"func_door", {{"team", "a"}}}, {"func_door", {{"team", "b"}}}}, 951},
        {"the team's first door decides", 946, {{"func_door", {{"team", "a"}, {"targetname", "d"}}}, {"func_door", {{"team", "a"}}}}, 948},
        {"a plat without targetname spawns its trigger at once", 949, {{"func_plat", {}}}, 951},
        {"a plat with one spawns none", 949, {{"func_plat", {{"targetname", "p"}}}}, 950},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto map = CreateMapFile();
        const auto entities = map->Entities();
        auto add = [&](const char* classname, const Keys& keys) {
            auto e = entities->Add();
            e->Keys()->Add("classname", classname);
            for (const auto& [name, value] : keys) e->Keys()->Add(name, value);
        };
        add("worldspawn", {});
        for (std::int64_t i = 0; i < c.kept; ++i) add("info_notnull", {});
        for (const auto& e : c.extra) add(e.classname, e.keys);
        // The slot count is checked directly first, then through the findings of a merge of this
        // map alone.
        EXPECT_EQ(velkor::GameEntitySlots(*entities), c.slots);
        const Findings findings = MergeMaps({map}).Findings;
        std::vector<Findings::LimitCrossed> crossed;
        // A crossing is expected only above 950; exactly 950 passes.
        if (c.slots > 950) crossed.push_back({Limit::GameEntities, c.slots, 950});
        EXPECT_EQ(findings.LimitsCrossed, crossed);
    }
}

// Every red/blue class pair of the game modules is counted; a pair whose sides differ makes the teams uneven.
// An entry with a second world entity is named.
TEST(MergeFindings, TeamClassesAndExtraWorldEntities) {
    auto map = CreateMapFile();
    const auto entities = map->Entities();
    // Entities with only a classname, added straight to the collection.
    auto add = [&](const char* classname) { entities->Add()->Keys()->Add("classname", classname); };
    add("worldspawn");
    // Each pair is added once per side, so every pair counts 1 and 1, except the dd pair, which
    // gets one more red below.
    for (const auto& pair : velkor::TeamClassPairs()) {
        // The temporary string lives until the end of the full expression, so the pointer stays
        // valid throughout add.
        add(std::string(pair.Red).c_str());
        add(std::string(pair.Blue).c_str());
    }
    add("info_player_dd_red");
    auto second = CreateMapFile();
    second->Entities()->Add()->Keys()->Add("classname", "worldspawn");
    // The first of entry 2's three world entities is joined into entry 1's world; the other two
    // are ordinary entities and are reported as extra world entities.
    second->Entities()->Add()->Keys()->Add("classname", "worldspawn");
    second->Entities()->Add()->Keys()->Add("classname", "worldspawn");
    const Findings findings = MergeMaps({map, second}).Findings;
    EXPECT_EQ(findings.Red, (Findings::TeamCounts{1, 1, 1}));
    EXPECT_EQ(findings.Blue, (Findings::TeamCounts{1, 1, 1}));
    EXPECT_EQ(findings.TeamClasses, (std::vector<Findings::TeamClassCount>{
                                        {"team_redobelisk", "team_blueobelisk", 1, 1},
                                        {"item_redcube", "item_bluecube", 1, 1},
                                        {"info_player_dd_red", "info_player_dd_blue", 2, 1},
                                        {"info_player_dom_red", "info_player_dom_blue", 1, 1},
                                    }));
    // Entry 2, with its two world entities past the first.
    EXPECT_EQ(findings.ExtraWorldEntities, (std::vector<Findings::ExtraWorlds>{{2, 2}}));
}

// The same map given twice is merged with a copy of itself: the second entry's renames land on the copy, and the
// source keeps its names.
TEST(MergeLinks, AMapGivenTwiceIsMergedWithACopyOfItself) {
    Maps m;
    // The same map object is given as both entries below.
    const auto map = m.Add(kWorld + Keyed("trigger_multiple", {{"target", "t1"}}) +
                           Keyed("target_position", {{"targetname", "t1"}}));
    const auto result = MergeMaps({map, map});
    // The first entry keeps t1; the second, being a copy, is renumbered above the highest merged
    // number, to t2.
    EXPECT_EQ(Links(*result.Map, 2), (std::vector<std::string>{"target=t1", "targetname=t1", "target=t2",
                                                               "targetname=t2"}));
    // The renames do not reach the source map.
    EXPECT_EQ(Links(*map, 2), (std::vector<std::string>{"target=t1", "targetname=t1"}));
    const auto merged = result.Map->Entities();
    ASSERT_EQ(merged->Count(), 5);
    // The first entry's entities are shared with the merged map, while the second entry's at
    // positions 4 and 5 are separate objects.
    EXPECT_EQ(merged->Item(2), map->Entities()->Item(2));
    EXPECT_NE(merged->Item(4), map->Entities()->Item(2));
}
