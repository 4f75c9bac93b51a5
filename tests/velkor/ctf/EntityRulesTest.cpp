// Each entity rule on one entity, with only its own switch on: the keys it leaves and the notices it raises.
#include <gtest/gtest.h>

#include "CTFTestSupport.h"

using namespace velkor;
using namespace ctftest;

namespace {

// One parameterised case. rule points at the single switch the test turns on, and before and after
// are the whole key lists in order. The expected notices are built without a percent, so their -1
// makes the comparison ignore it.
struct RuleCase {
    const char* name;
    bool ConversionProperties::*rule;
    KeyList before;
    KeyList after;
    std::vector<Notice> notices;  // change notices, in order
};

// gtest calls PrintTo to print a parameter and CaseName to name each instance, so every case name
// must be unique within its suite and may hold only letters, digits and underscores.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
std::string CaseName(const testing::TestParamInfo<RuleCase>& info) { return info.param.name; }

class EntityRule : public testing::TestWithParam<RuleCase> {};

TEST_P(EntityRule, ChangesKeysAndRaisesNoticesBeforeStoring) {
    const RuleCase& c = GetParam();
    Conversion conv;
    auto entity = AddEntity(*conv.map, c.before);
    const std::string original = Snapshot(*conv.map);
    std::string atFirstChange;
    conv.onNotice = [&](const Notice& n, bool&) {
        // A snapshot always holds at least one brace, so an empty string means none has been taken
        // yet. The snapshot is taken at the first change notice, before that change is stored.
        if (n.nt != ntProgressOnly && atFirstChange.empty()) atFirstChange = Snapshot(*conv.map);
    };
    ConversionProperties cp;
    // Pointer-to-member access sets only the case's own switch on the default properties.
    cp.*c.rule = true;
    conv.Run(cp);

    EXPECT_EQ(KeysOf(*entity), c.after);
    EXPECT_EQ(conv.Changes(), c.notices);
    // This is asserted first because back() on an empty vector would be undefined.
    ASSERT_FALSE(conv.notices.empty());
    EXPECT_EQ(conv.notices.back(), (Notice{ntProgressOnly, "", 100}));
    // Cases that expect no change notice have no ordering to check.
    if (!c.notices.empty()) {
        EXPECT_EQ(atFirstChange, original) << "a notice must come before its change";
    }
}

std::string SpawnFlagNotice(const std::string& classname, const std::string& from, const std::string& to) {
    return "Changed spawnflags on \"" + classname + "\" from \"" + from + "\" to \"" + to + "\".";
}

// Short names for the switch members used by the case tables below.
constexpr auto kSpawn = &ConversionProperties::AdjustSpawnFlags;
constexpr auto k3W = &ConversionProperties::Adjust3WAllianceSpawnFlags;
constexpr auto kLight = &ConversionProperties::AdjustRedBlueLighting;
constexpr auto kTeam = &ConversionProperties::AdjustTeamItems;
constexpr auto kMessage = &ConversionProperties::AdjustRedBlueMessage;
constexpr auto kOverride = &ConversionProperties::HonorDuvraKeyValue;

RuleCase Powerup(const char* name, const std::string& classname, const std::string& from, const std::string& to,
                 const std::string& noticeFrom = "") {
    // noticeFrom is kept apart from the stored value because the notice can quote other text: for
    // 2.5 it quotes the rounded 2. An empty noticeFrom means that no notice is expected.
    std::vector<Notice> notices;
    if (!noticeFrom.empty()) notices.push_back({ntChangedSpawnFlag, SpawnFlagNotice(classname, noticeFrom, to)});
    // In both lists spawnflags follows classname, so the expected order shows that the key is
    // rewritten in place. An unchanged item value is still written back plainly, so " 1 " becomes
    // 1 without a notice, while an unchanged target_print value such as 4.0 keeps its text.
    return {name, kSpawn, {{"classname", classname}, {"spawnflags", from}}, {{"classname", classname}, {"spawnflags", to}},
            notices};
}

INSTANTIATE_TEST_SUITE_P(
    SwapItemSpawnFlags, EntityRule,
    testing::Values(
        Powerup("Guard3To5", "item_guard", "3", "5", "3"),
        Powerup("Guard5To3", "item_guard", "5", "3", "5"),
        Powerup("Guard1StaysSilently", "item_guard", "1", "1"),
        Powerup("UnchangedValueIsWrittenPlain", "item_guard", " 1 ", "1"),
        Powerup("FractionHalfRoundsToEven", "item_guard", "0.5", "0"),
        Powerup("FractionRoundsBeforeSwapping", "item_guard", "2.5", "4", "2"),
        Powerup("BothBitsGive2", "item_guard", "6", "2", "6"),
        Powerup("HighByteIsCleared", "item_guard", "260", "2", "260"),
        Powerup("ClassnameInItsOwnCase", "Item_Guard", "3", "5", "3"),
        Powerup("Doubler", "item_doubler", "2", "4", "2"),
        Powerup("AmmoRegen", "item_ammoregen", "4", "2", "4"),
        Powerup("Scout", "item_scout", "2", "4", "2"),
        Powerup("NegativeKeepsTheLowByte", "item_guard", "-4", "250", "-4"),
        Powerup("NotANumber", "item_guard", "abc", "abc"),
        Powerup("OutOf16Bits", "item_guard", "40000", "40000"),
        Powerup("Empty", "item_guard", "", ""),
        Powerup("OtherPowerupUntouched", "item_quad", "2", "2"),
        RuleCase{"MissingKeyIsNotAdded", kSpawn, {{"classname", "item_guard"}}, {{"classname", "item_guard"}}, {}},
        Powerup("TargetPrint1To2", "target_print", "1", "2", "1"),
        Powerup("TargetPrint2To1", "target_print", "2", "1", "2"),
        Powerup("TargetPrint3To1", "target_print", "3", "1", "3"),
        Powerup("TargetPrint5To6", "target_print", "5", "6", "5"),
        Powerup("TargetPrint4NotRewritten", "target_print", "4.0", "4.0"),
        Powerup("TargetPrint0NotRewritten", "target_print", "0", "0"),
        Powerup("TargetPrintNoticeQuotesOldText", "target_print", " 2", "1", " 2")),
    CaseName);

RuleCase Location(const char* name, KeyList before, KeyList after, std::vector<Notice> notices) {
    // Both lists start with the target_location classname, and the case's own keys follow in the
    // given order.
    KeyList b{{"classname", "target_location"}}, a{{"classname", "target_location"}};
    b.insert(b.end(), before.begin(), before.end());
    a.insert(a.end(), after.begin(), after.end());
    return {name, k3W, b, a, std::move(notices)};
}

std::string CountNotice(const std::string& from, const std::string& to) {
    return "Changed value on entity \"target_location\", key \"count\" from \"" + from + "\" to \"" + to + "\".";
}

// spawnflags exchanges 1 with 16 and 2 with 8, while 3 stays; count exchanges 1 with 4, while 2
// stays. spawnflags is handled before count whatever their key order, and a value that does not
// parse does not stop the count. Values that end up the same keep their original text, such as "
// 3" and 2.0. The class name matches in any case.
INSTANTIATE_TEST_SUITE_P(
    Apply3WAllianceFlags, EntityRule,
    testing::Values(
        Location("Spawn1To16", {{"spawnflags", "1"}}, {{"spawnflags", "16"}},
                 {{ntChangedSpawnFlag, SpawnFlagNotice("target_location", "1", "16")}}),
        Location("Spawn16To1", {{"spawnflags", "16"}}, {{"spawnflags", "1"}},
                 {{ntChangedSpawnFlag, SpawnFlagNotice("target_location", "16", "1")}}),
        Location("Spawn2To8", {{"spawnflags", "2"}}, {{"spawnflags", "8"}},
                 {{ntChangedSpawnFlag, SpawnFlagNotice("target_location", "2", "8")}}),
        Location("Spawn8To2", {{"spawnflags", "8"}}, {{"spawnflags", "2"}},
                 {{ntChangedSpawnFlag, SpawnFlagNotice("target_location", "8", "2")}}),
        Location("Spawn3Stays", {{"spawnflags", "3"}}, {{"spawnflags", "3"}}, {}),
        Location("UnchangedNotRewritten", {{"spawnflags", " 3"}, {"count", "2.0"}},
                 {{"spawnflags", " 3"}, {"count", "2.0"}}, {}),
        Location("Count1To4", {{"count", "1"}}, {{"count", "4"}}, {{ntChangedValue, CountNotice("1", "4")}}),
        Location("Count4To1", {{"count", "4"}}, {{"count", "1"}}, {{ntChangedValue, CountNotice("4", "1")}}),
        Location("Count2Stays", {{"count", "2"}}, {{"count", "2"}}, {}),
        Location("BadSpawnFlagsLeaveCountToBeHandled", {{"spawnflags", "abc"}, {"count", "4"}},
                 {{"spawnflags", "abc"}, {"count", "1"}}, {{ntChangedValue, CountNotice("4", "1")}}),
        Location("BothKeysSpawnFlagsFirst", {{"count", "1"}, {"spawnflags", "1"}}, {{"count", "4"}, {"spawnflags", "16"}},
                 {{ntChangedSpawnFlag, SpawnFlagNotice("target_location", "1", "16")},
                  {ntChangedValue, CountNotice("1", "4")}}),
        RuleCase{"ClassnameCaseIgnored", k3W, {{"classname", "Target_Location"}, {"spawnflags", "8"}},
                 {{"classname", "Target_Location"}, {"spawnflags", "2"}},
                 {{ntChangedSpawnFlag, SpawnFlagNotice("Target_Location", "8", "2")}}},
        RuleCase{"OtherClassUntouched", k3W, {{"classname", "info_null"}, {"spawnflags", "1"}, {"count", "1"}},
                 {{"classname", "info_null"}, {"spawnflags", "1"}, {"count", "1"}}, {}}),
    CaseName);

RuleCase Light(const char* name, const std::string& classname, const std::string& from, const std::string& to,
               bool notice = true) {
    std::vector<Notice> notices;
    if (notice)
        notices.push_back({ntChangedRedBlueLighting, "Changed light-color from \"" + from + "\" to \"" + to + "\""});
    return {name, kLight, {{"classname", classname}, {"_color", from}}, {{"classname", classname}, {"_color", to}},
            notices};
}

// The first and third space-separated fields are exchanged and the second is kept. "1 0.5" has an
// empty third field, so it becomes " 0.5 1"; "a  b" has an empty middle field and becomes "b  a";
// a fourth field is dropped. A notice is raised even when the text ends up the same, and
// worldspawn in any case is skipped.
INSTANTIATE_TEST_SUITE_P(
    SwapLightColor, EntityRule,
    testing::Values(Light("RedBecomesBlue", "light", "1 0.5 0", "0 0.5 1"),
                    Light("SymmetricColourStillNotified", "light", "1 1 1", "1 1 1"),
                    Light("WorldColourLeftAlone", "worldspawn", "1 0.5 0", "1 0.5 0", false),
                    Light("WorldInAnyCase", "WorldSpawn", "1 0.5 0", "1 0.5 0", false),
                    Light("TwoFields", "light", "1 0.5", " 0.5 1"),
                    Light("FourthFieldDropped", "light", "1 0.5 0 9", "0 0.5 1"),
                    Light("FieldsAreNotNumbers", "func_group", "a  b", "b  a"),
                    RuleCase{"NoColour", kLight, {{"classname", "light"}}, {{"classname", "light"}}, {}}),
    CaseName);

RuleCase Team(const char* name, const std::string& from, const std::string& to) {
    std::vector<Notice> notices;
    if (from != to) notices.push_back({ntChangedTeamItem, "Changed team item \"" + from + "\" to \"" + to + "\"."});
    // The angle key is included to show that keys other than classname stay in place.
    return {name, kTeam, {{"classname", from}, {"angle", "90"}}, {{"classname", to}, {"angle", "90"}}, notices};
}

// Replacement is case-sensitive and applies to every occurrence within the class name. In the
// combined name only the blueflag part is replaced, and the redflag it produces is not turned
// back, so only one pair acts on that name. Neutral names are left alone.
INSTANTIATE_TEST_SUITE_P(
    SwapTeamItem, EntityRule,
    testing::Values(Team("RedFlag", "team_CTF_redflag", "team_CTF_blueflag"),
                    Team("BlueSpawn", "team_CTF_bluespawn", "team_CTF_redspawn"),
                    Team("RedPlayer", "team_CTF_redplayer", "team_CTF_blueplayer"),
                    Team("BlueObelisk", "team_blueobelisk", "team_redobelisk"),
                    Team("RedObelisk", "team_redobelisk", "team_blueobelisk"),
                    Team("BlueFlag", "team_CTF_blueflag", "team_CTF_redflag"),
                    Team("RedSpawn", "team_CTF_redspawn", "team_CTF_bluespawn"),
                    Team("BluePlayer", "team_CTF_blueplayer", "team_CTF_redplayer"),
                    Team("RedCube", "item_redcube", "item_bluecube"),
                    Team("BlueCube", "item_bluecube", "item_redcube"),
                    Team("DoubleDominationRed", "info_player_dd_red", "info_player_dd_blue"),
                    Team("DoubleDominationBlue", "info_player_dd_blue", "info_player_dd_red"),
                    Team("DominationRed", "info_player_dom_red", "info_player_dom_blue"),
                    Team("DominationBlue", "info_player_dom_blue", "info_player_dom_red"),
                    Team("NeutralDoubleDominationUntouched", "info_player_dd", "info_player_dd"),
                    Team("NeutralObeliskUntouched", "team_neutralobelisk", "team_neutralobelisk"),
                    Team("OtherCaseUntouched", "team_ctf_redflag", "team_ctf_redflag"),
                    Team("FirstPairWinsAndIsNotUndone", "team_CTF_redflag_team_CTF_blueflag",
                         "team_CTF_redflag_team_CTF_redflag"),
                    Team("EveryOccurrenceReplaced", "team_CTF_redspawn/team_CTF_redspawn",
                         "team_CTF_bluespawn/team_CTF_bluespawn"),
                    Team("NoTeamItem", "info_player_deathmatch", "info_player_deathmatch")),
    CaseName);

RuleCase Message(const char* name, const std::string& from, const std::string& to,
                 const std::string& classname = "target_location") {
    // No notice is expected when the text is unchanged.
    std::vector<Notice> notices;
    if (from != to)
        notices.push_back({ntChangedRedBlueMessage, "Autochanged red/blue messagevalue on entity \"" + classname +
                                                        "\", from \"" + from + "\" to \"" + to + "\"."});
    return {name, kMessage, {{"classname", classname}, {"message", from}}, {{"classname", classname}, {"message", to}},
            notices};
}

// The colour codes ^1 and ^4 are exchanged and others such as ^2 are kept, while a digit not
// preceded by a caret stays. The words red and blue are replaced even inside other words, as
// Entered shows. Lower-case and all-caps words keep their case, and any other casing becomes
// capitalised, as bLuE becomes Red. When both words occur, only blue is changed. The world's
// message is handled like any other.
INSTANTIATE_TEST_SUITE_P(
    SwapMessageColors, EntityRule,
    testing::Values(Message("CodeAndWord", "^1Red^7 base", "^4Blue^7 base"),
                    Message("TextBeforeFirstCaretKeepsIts1", "1st place ^1Red", "1st place ^4Blue"),
                    Message("CodesBothWays", "^4x^1y^2z", "^1x^4y^2z"),
                    Message("TrailingCaret", "^4^", "^1^"),
                    Message("BothColoursOnlyBlueChanges", "Red team takes the blue flag", "Red team takes the red flag"),
                    Message("WordInsideAWord", "Entered", "Enteblue"),
                    Message("UpperAndMixedCaseBlue", "BLUE base, Blue flag, bLuE", "RED base, Red flag, Red"),
                    Message("UpperAndMixedCaseRed", "RED and Red and red", "BLUE and Blue and blue"),
                    Message("LevelTitleOfTheWorld", "Blue Moon", "Red Moon", "worldspawn"),
                    Message("NothingToSwap", "1 point", "1 point"),
                    RuleCase{"NoMessage", kMessage, {{"classname", "light"}}, {{"classname", "light"}}, {}}),
    CaseName);

std::string OverrideNotice(const std::string& key, const std::string& from, const std::string& to) {
    return "Changed value on key \"" + key + "\" from \"" + from + "\" to \"" + to + "\".";
}

// A key ending in _duvra swaps values with the key named by stripping every trailing _duvra, and
// nothing happens when that key is absent. Notices follow the order of the _duvra keys, so noise
// is reported before music even though music comes first. A bare _duvra, or the suffix followed by
// more text, names no key.
INSTANTIATE_TEST_SUITE_P(
    ApplyOverrideKeys, EntityRule,
    testing::Values(
        RuleCase{"ValuesSwap", kOverride,
                 {{"classname", "worldspawn"}, {"message", "Red base"}, {"message_duvra", "The blue fortress"}},
                 {{"classname", "worldspawn"}, {"message", "The blue fortress"}, {"message_duvra", "Red base"}},
                 {{ntHonoredDuvraKeyValue, OverrideNotice("message", "Red base", "The blue fortress")}}},
        RuleCase{"WithoutItsKeyNothingHappens", kOverride,
                 {{"classname", "target_print"}, {"spawnflags_duvra", "4"}},
                 {{"classname", "target_print"}, {"spawnflags_duvra", "4"}}, {}},
        RuleCase{"InKeyOrderOfTheOverrides", kOverride,
                 {{"music", "a"}, {"noise_duvra", "x"}, {"noise", "b"}, {"music_duvra", "y"}},
                 {{"music", "y"}, {"noise_duvra", "b"}, {"noise", "x"}, {"music_duvra", "a"}},
                 {{ntHonoredDuvraKeyValue, OverrideNotice("noise", "b", "x")},
                  {ntHonoredDuvraKeyValue, OverrideNotice("music", "a", "y")}}},
        RuleCase{"EverySuffixRemoved", kOverride, {{"target", "t1"}, {"target_duvra_duvra", "t2"}},
                 {{"target", "t2"}, {"target_duvra_duvra", "t1"}},
                 {{ntHonoredDuvraKeyValue, OverrideNotice("target", "t1", "t2")}}},
        RuleCase{"SuffixAloneNamesNoKey", kOverride, {{"_duvra", "x"}, {"a_duvrax", "y"}},
                 {{"_duvra", "x"}, {"a_duvrax", "y"}}, {}}),
    CaseName);

}  // namespace

TEST(EntityRules, RunInFixedOrderSoThatTheOverrideWins) {
    Conversion conv;
    auto entity = AddEntity(*conv.map, {{"classname", "worldspawn"},
                                        {"message", "Red base"},
                                        {"message_duvra", "The blue fortress"}});
    // With every switch on, the message rule first turns Red base into Blue base, and the override
    // then swaps it with message_duvra, so the override's text ends up in message. The status
    // notices of both passes still appear, although the tables' single row swaps nothing.
    conv.Run(AllSwitches(true));
    EXPECT_EQ(KeysOf(*entity), (KeyList{{"classname", "worldspawn"},
                                        {"message", "The blue fortress"},
                                        {"message_duvra", "Blue base"}}));
    EXPECT_EQ(conv.Changes(),
              (std::vector<Notice>{
                  {ntChangedRedBlueMessage,
                   "Autochanged red/blue messagevalue on entity \"worldspawn\", from \"Red base\" to \"Blue base\"."},
                  {ntHonoredDuvraKeyValue, OverrideNotice("message", "Blue base", "The blue fortress")},
                  {ntStatus, "Checking models to swap..."},
                  {ntStatus, "Checking textures/shaders to swap..."}}));
}

TEST(EntityRules, EachRuleSeesTheEntityAsThePreviousLeftIt) {
    // The team rule renames before the message rule names the entity; the override comes after both.
    Conversion conv;
    auto entity = AddEntity(*conv.map, {{"classname", "team_CTF_redflag"},
                                        {"message", "red"},
                                        {"classname_duvra", "team_CTF_redflag"}});
    ConversionProperties cp;
    cp.AdjustTeamItems = cp.AdjustRedBlueMessage = cp.HonorDuvraKeyValue = true;
    conv.Run(cp);
    EXPECT_EQ(KeysOf(*entity), (KeyList{{"classname", "team_CTF_redflag"},
                                        {"message", "blue"},
                                        {"classname_duvra", "team_CTF_blueflag"}}));
    const auto changes = conv.Changes();
    // There are three changes: team, message and override. changes[1] names the entity
    // team_CTF_blueflag because the team rule ran first; the override then swaps classname with
    // classname_duvra, which puts the red flag name back.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].text,
              "Autochanged red/blue messagevalue on entity \"team_CTF_blueflag\", from \"red\" to \"blue\".");
}
