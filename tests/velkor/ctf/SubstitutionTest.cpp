// The model and texture passes: which names change, which do not, their notices and the "not initialized" errors.
#include <gtest/gtest.h>

#include "CTFTestSupport.h"
#include "support/TestSupport.h"
#include "velkor/model/MessageTable.h"

using namespace velkor;
using namespace ctftest;
using testsupport::CaptureError;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Rows are added in the order given, and that order matters: a name is swapped by the first row
// holding it on either side, so {{"a", "b"}, {"b", "c"}} sends "b" to "a" and never reaches the
// second row.
SubstitutionTable Table(const Rows& rows) {
    SubstitutionTable table;
    for (const auto& [a, b] : rows) table.AddRow(a, b);
    return table;
}

// The exact text expected for one swapped face or patch; notices are compared whole, so any change
// to the wording must be made here too.
std::string TextureNotice(const std::string& from, const std::string& to) {
    return "Changed texture/shader from \"" + from + "\" to \"" + to + "\".";
}

// key is the entity key that changed, "model" or "model2", so the notice tells which of the two
// the model pass took.
std::string ModelNotice(const std::string& key, const std::string& from, const std::string& to) {
    return "Changed \"" + key + "\" from \"" + from + "\" to \"" + to + "\".";
}

// One texture pass run: rows fill the table, before is the name given to the first brush face and
// to the patch, after is the name both should end with, and notice says whether swap notices are
// expected.
struct TextureCase {
    const char* name;
    Rows rows;
    std::string before;
    std::string after;
    bool notice;
};

void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.name; }
// Supplies the suffix of each generated test's name, so every case name must be unique and a valid
// identifier.
std::string TextureCaseName(const testing::TestParamInfo<TextureCase>& info) { return info.param.name; }

class TexturePass : public testing::TestWithParam<TextureCase> {};

// A world with a brush (the name under test and a name no row holds) and a patch with the name under test.
void BuildTextureMap(MapFile& map, const std::string& name) {
    auto world = AddEntity(map, {{"classname", "worldspawn"}});
    AddBrush(*world, {name, "common/caulk"});
    AddPatch(*world, name);
}

TEST_P(TexturePass, SwapsBrushFaceAndPatchNamesOnly) {
    const TextureCase& c = GetParam();
    Conversion conv;
    BuildTextureMap(*conv.map, c.before);
    const std::string original = Snapshot(*conv.map);
    std::vector<std::string> atNotices;
    // Takes a picture of the map at each texture notice so the test can tell whether the notice
    // came before or after the change it reports.
    conv.onNotice = [&](const Notice& n, bool&) {
        if (n.nt == ntSwappedTexture) atNotices.push_back(Snapshot(*conv.map));
    };
    ConversionProperties cp;
    cp.SwapTextures = true;
    cp.Textures = Table(c.rows);
    conv.Run(cp);

    Conversion expected;
    BuildTextureMap(*expected.map, c.after);
    EXPECT_EQ(Snapshot(*conv.map), Snapshot(*expected.map));  // points, (s, t), shifts, scales and flags kept
    std::vector<Notice> notices{{ntStatus, "Checking textures/shaders to swap..."}};
    if (c.notice) {
        // Two identical notices: one for the brush face and one for the patch; the caulk face,
        // held by no row, gets none.
        notices.push_back({ntSwappedTexture, TextureNotice(c.before, c.after)});
        notices.push_back({ntSwappedTexture, TextureNotice(c.before, c.after)});
        ASSERT_EQ(atNotices.size(), 2u);
        // Only the first picture can equal the original: by the second notice the brush face has
        // already been swapped.
        EXPECT_EQ(atNotices[0], original) << "the face notice must come before its change";
    }
    EXPECT_EQ(conv.Changes(), notices);
}

// "FirstMatchingRowWins" turns "b" into "a" through the first row, so b/c is never used;
// "LaterRowBackwards" turns "c" into "b" because only the second row holds it; the empty row turns
// "" into "" and still reports it; "a " and the mixed-case name match nothing, so names are
// compared exactly.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TexturePass,
    testing::Values(
        TextureCase{"AToB", {{"base_wall/red_trim", "base_wall/blue_trim"}}, "base_wall/red_trim", "base_wall/blue_trim", true},
        TextureCase{"BToA", {{"base_wall/red_trim", "base_wall/blue_trim"}}, "base_wall/blue_trim", "base_wall/red_trim", true},
        TextureCase{"LetterCaseMatters", {{"base_wall/red_trim", "base_wall/blue_trim"}}, "Base_Wall/Red_Trim",
                    "Base_Wall/Red_Trim", false},
        TextureCase{"NothingTrimmed", {{"a", "b"}}, "a ", "a ", false},
        TextureCase{"FirstMatchingRowWins", {{"a", "b"}, {"b", "c"}}, "b", "a", true},
        TextureCase{"LaterRowBackwards", {{"a", "b"}, {"b", "c"}}, "c", "b", true},
        TextureCase{"EmptyRowMatchesAnEmptyName", {{"", ""}}, "", "", true}),
    TextureCaseName);

// One model pass run on a single entity: before and after are its whole key list in order, and
// notices are those expected after the status line.
struct ModelCase {
    const char* name;
    Rows rows;
    KeyList before;
    KeyList after;
    std::vector<Notice> notices;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }
std::string ModelCaseName(const testing::TestParamInfo<ModelCase>& info) { return info.param.name; }

class ModelPass : public testing::TestWithParam<ModelCase> {};

TEST_P(ModelPass, SwapsModelOrElseModel2) {
    const ModelCase& c = GetParam();
    Conversion conv;
    auto entity = AddEntity(*conv.map, c.before);
    KeyList atNotice;
    conv.onNotice = [&](const Notice& n, bool&) {
        // Records the keys as they stand when the swap notice goes out; they are checked below to
        // be the keys from before the change.
        if (n.nt == ntSwappedModel) atNotice = KeysOf(*entity);
    };
    ConversionProperties cp;
    cp.SwapModels = true;
    cp.Models = Table(c.rows);
    conv.Run(cp);

    EXPECT_EQ(KeysOf(*entity), c.after);
    std::vector<Notice> notices{{ntStatus, "Checking models to swap..."}};
    notices.insert(notices.end(), c.notices.begin(), c.notices.end());
    EXPECT_EQ(conv.Changes(), notices);
    if (!c.notices.empty()) {
        EXPECT_EQ(atNotice, c.before);
    }
}

// "model" is judged whenever the entity has it, and "model2" only without it: in
// "OnlyModelIsJudged" the unmatched "x" keeps "model2" = "y" from being swapped. The {"", ""} row
// matches only an empty value, and a matching value under another key such as "noise" is ignored.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ModelPass,
    testing::Values(
        ModelCase{"BToA", {{"A", "B"}}, {{"model", "B"}}, {{"model", "A"}}, {{ntSwappedModel, ModelNotice("model", "B", "A")}}},
        ModelCase{"OnlyModelIsJudged", {{"y", "z"}}, {{"model", "x"}, {"model2", "y"}}, {{"model", "x"}, {"model2", "y"}}, {}},
        ModelCase{"Model2WithoutModel", {{"y", "z"}}, {{"classname", "misc_model"}, {"model2", "y"}},
                  {{"classname", "misc_model"}, {"model2", "z"}}, {{ntSwappedModel, ModelNotice("model2", "y", "z")}}},
        ModelCase{"FirstMatchingRowWins", {{"a", "b"}, {"b", "c"}}, {{"model", "b"}}, {{"model", "a"}},
                  {{ntSwappedModel, ModelNotice("model", "b", "a")}}},
        ModelCase{"EmptyRowAndEmptyModel", {{"", ""}}, {{"model", ""}}, {{"model", ""}},
                  {{ntSwappedModel, ModelNotice("model", "", "")}}},
        ModelCase{"EmptyRowAndAModel", {{"", ""}}, {{"model", "m"}}, {{"model", "m"}}, {}},
        ModelCase{"NoModelKey", {{"a", "b"}}, {{"classname", "light"}, {"noise", "a"}}, {{"classname", "light"}, {"noise", "a"}},
                  {}}),
    ModelCaseName);

}  // namespace

TEST(TexturePass, EveryFaceOnceInOrderAndBrushDefsOnlyCount) {
    Conversion conv;
    auto world = AddEntity(*conv.map, {{"classname", "worldspawn"}});
    AddBrush(*world, {"r", "x", "b", "r"});
    // A brush def adds no notice and no change, though it still counts among the items for the
    // progress figures.
    world->Brushes()->AddBrushDef();
    AddPatch(*world, "b");
    ConversionProperties cp;
    cp.SwapTextures = true;
    cp.Textures = Table({{"r", "b"}});
    conv.Run(cp);

    Conversion expected;
    auto w = AddEntity(*expected.map, {{"classname", "worldspawn"}});
    // Each face is swapped on its own in both directions: r becomes b and b becomes r, while x,
    // held by no row, stays.
    AddBrush(*w, {"b", "x", "r", "b"});
    w->Brushes()->AddBrushDef();
    AddPatch(*w, "r");
    EXPECT_EQ(Snapshot(*conv.map), Snapshot(*expected.map));
    // Items total 3 * 1 + 3, less the entity's share of the model pass: the patch comes after two of five.
    EXPECT_EQ(conv.Changes(), (std::vector<Notice>{{ntStatus, "Checking textures/shaders to swap...", 20},
                                                   {ntSwappedTexture, TextureNotice("r", "b"), 20},
                                                   {ntSwappedTexture, TextureNotice("b", "r"), 20},
                                                   {ntSwappedTexture, TextureNotice("r", "b"), 20},
                                                   {ntSwappedTexture, TextureNotice("b", "r"), 60}}));
    // conv.notices holds every notice, including the closing progress-only one at 100 that
    // Changes() leaves out.
    EXPECT_EQ(conv.notices.back(), (Notice{ntProgressOnly, "", 100}));
}

namespace {

// Adds a message number to messages::ErrorBase to give the full code an Error is expected to
// carry.
std::int32_t Own(std::int32_t message) { return messages::ErrorBase + message; }

}  // namespace

TEST(SubstitutionErrors, ModelsNotInitializedFailsBeforeTheTexturePassKeepingTheRules) {
    Conversion conv;
    conv.tools.ProgressInterval(50);
    auto flag = AddEntity(*conv.map, {{"classname", "team_CTF_redflag"}, {"model", "a"}});
    AddBrush(*flag, {"a"});
    // AllSwitches(true) turns on every pass, so the team item pass runs before the model pass and
    // its change is seen here.
    ConversionProperties cp = AllSwitches(true);
    // A default-constructed table counts as not initialized, unlike SubstitutionTable(0), which is
    // initialized with no rows.
    cp.Models = SubstitutionTable();
    cp.Textures = Table({{"a", "b"}});
    auto e = CaptureError([&] { conv.Run(cp); });
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, Error(Own(1004), "Velkor: CTFConversion", "Models-array not initialized..."));
    // The team item pass's change to the flag's classname stays in the map after the failure.
    EXPECT_EQ(flag->Classname(), "team_CTF_blueflag");
    // The "model" key, second in the list, still holds "a": nothing was swapped before the
    // failure.
    EXPECT_EQ(KeysOf(*flag)[1].second, "a");
    const auto changes = conv.Changes();
    // No texture status line follows, so the failure comes before the texture pass starts.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].nt, ntChangedTeamItem);
    EXPECT_EQ(changes[1], (Notice{ntStatus, "Checking models to swap..."}));
}

TEST(SubstitutionErrors, TexturesNotInitializedFailsAtTheFirstBrushOrPatch) {
    for (const bool patch : {false, true}) {
        SCOPED_TRACE(patch ? "patch" : "brush");
        Conversion conv;
        conv.tools.ProgressInterval(50);
            auto first = AddEntity(*conv.map, {{"classname", "misc_model"}, {"model", "a"}});
        auto second = AddEntity(*conv.map, {{"classname", "func_group"}});
        second->Brushes()->AddBrushDef();  // never reads the table
        if (patch)
            AddPatch(*second, "t");
        else
            AddBrush(*second, {"t"});
        ConversionProperties cp = AllSwitches(true);
        cp.Models = Table({{"a", "b"}});
        cp.Textures = SubstitutionTable();
        auto e = CaptureError([&] { conv.Run(cp); });
        ASSERT_TRUE(e);
        EXPECT_EQ(*e, Error(Own(1005), "Velkor: CTFConversion", "Textures-array not initialized..."));
        EXPECT_EQ(KeysOf(*first)[1].second, "b") << "the model pass ran before and its change stays";
        // The texture status line comes before the error, so the table is checked only when the
        // first brush or patch is reached, not when the pass begins.
        EXPECT_EQ(conv.Changes(), (std::vector<Notice>{{ntStatus, "Checking models to swap..."},
                                                       {ntSwappedModel, ModelNotice("model", "a", "b")},
                                                       {ntStatus, "Checking textures/shaders to swap..."}}));
    }
}

TEST(SubstitutionErrors, TablesThatAreNeverReachedAreNotChecked) {
    struct Case {
        const char* name;
        std::function<void(MapFile&)> build;
        bool swapModels;
        bool swapTextures;
        // Expected size of conv.notices, progress-only notices included; the map without entities
        // expects none at all.
        std::size_t notices;
    };
    const Case cases[] = {
        {"ModelsOnAMapWithoutEntities", [](MapFile&) {}, true, false, 0},
        {"TexturesOnAMapWithoutBrushItems", [](MapFile& m) { AddEntity(m, {{"classname", "worldspawn"}}); }, false,
         true, 2},
        {"TexturesOnBrushDefsOnly",
         [](MapFile& m) { AddEntity(m, {{"classname", "worldspawn"}})->Brushes()->AddBrushDef(); }, false, true, 2},
        {"BothSwitchedOff", [](MapFile& m) { AddBrush(*AddEntity(m, {{"classname", "worldspawn"}}), {"a"}); }, false,
         false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion conv;
        c.build(*conv.map);
        // Models and Textures stay default-constructed, that is not initialized, so any read of
        // them would fail the run.
        ConversionProperties cp;
        cp.SwapModels = c.swapModels;
        cp.SwapTextures = c.swapTextures;
        EXPECT_NO_THROW(conv.Run(cp));
        EXPECT_EQ(conv.notices.size(), c.notices);
        // Guarded because the map without entities produces no notices, and back() on an empty
        // vector is undefined.
        if (!conv.notices.empty()) {
            EXPECT_EQ(conv.notices.back(), (Notice{ntProgressOnly, "", 100}));
        }
    }
}

TEST(SubstitutionErrors, AnInitializedTableWithoutRowsMatchesNothing) {
    Conversion conv;
    auto world = AddEntity(*conv.map, {{"classname", "worldspawn"}, {"model", ""}});
    AddBrush(*world, {""});
    const std::string before = Snapshot(*conv.map);
    ConversionProperties cp;
    cp.SwapModels = cp.SwapTextures = true;
    // Zero rows but initialized: the run goes through, and even the empty model and empty face
    // name, which an {"", ""} row would match, stay unreported.
    cp.Models = cp.Textures = SubstitutionTable(0);
    conv.Run(cp);
    EXPECT_EQ(Snapshot(*conv.map), before);
    EXPECT_EQ(conv.Changes().size(), 2u);  // the two status lines
}
