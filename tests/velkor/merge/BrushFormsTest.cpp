// Maps of different brush forms brought to one form, the one that loses nothing, every face keeping its texture
// placement as the map compiler projects it.
#include <gtest/gtest.h>

#include <map>

#include "support/CompilerProjection.h"
#include "support/EditorForms.h"
#include "support/TestSupport.h"
#include "velkor/merge/MapMerge.h"
#include "velkor/model/MessageTable.h"

using namespace velkor;
using testsupport::TempDir;

namespace {

// Keeps the TempDir alive for as long as the loaded maps. Each added text goes to its own file,
// numbered by the list size before the push. ExtendedReading is set before LoadFile so that it
// applies to that load.
struct Maps {
    TempDir dir;
    std::vector<std::shared_ptr<MapFile>> maps;
    std::shared_ptr<MapFile> Add(const std::string& text) {
        auto map = CreateMapFile();
        map->ExtendedReading(true);
        map->LoadFile(dir.Write(testsupport::Numbered("m", static_cast<long long>(maps.size()), ".map"), text));
        maps.push_back(map);
        return map;
    }
};

// Returns nullopt for any texture not in the table. When asked is given, every queried name is
// recorded in order, which lets a test check how often each texture was looked up.
TextureSizeLookup Sizes(std::map<std::string, TextureSize> sizes, std::vector<std::string>* asked = nullptr) {
    return [sizes = std::move(sizes), asked](const std::string& texture) -> std::optional<TextureSize> {
        if (asked) asked->push_back(texture);
        const auto it = sizes.find(texture);
        if (it == sizes.end()) return std::nullopt;
        return it->second;
    };
}

// Expects the first item of the first entity to be a Brush.
std::vector<face_t> FirstBrushFaces(MapFile& map) {
    return std::dynamic_pointer_cast<Brush>(map.Entities()->Item(1)->Brushes()->Item(1))->faces();
}

}  // namespace

// A classic map and a brushDef map are merged. brushDef needs image sizes, so the lookup supplies
// base/floor at 128x64 and base/wall at 256x256.
TEST(BrushForms, ClassicAndBrushPrimitivesMergeIntoBrushPrimitivesKeepingEveryTexture) {
    Maps m;
    const auto classicFaces = FirstBrushFaces(*m.Add(editorforms::kClassicMap));
    m.Add(editorforms::kBrushDefMap);
    std::vector<std::string> steps;
    MergeOptions options;
    std::vector<std::string> asked;
    options.TextureSizes = Sizes({{"base/floor", {128, 64}}, {"base/wall", {256, 256}}}, &asked);
    options.Status = [&](const std::string& text) { steps.push_back(text); };
    const MergeResult result = MergeMaps(m.maps, options);

    const std::vector<std::string> expected{
        "Brush forms differ (1 classic, 0 Valve 220, 2 brushDef); the map compiler reads one form per file",
        "Converted 1 classic and Valve 220 brushes to brush primitives (nothing lost)"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(result.BrushFormSteps, expected);
    // The lookup is queried for each texture once, in this order, even though several faces share
    // a texture.
    EXPECT_EQ(asked, (std::vector<std::string>{"base/floor", "base/wall"})) << "each texture asked for once";
    const auto world = result.Map->Entities()->Item(1);
    ASSERT_EQ(world->Brushes()->Count(), 4);
    for (const auto& item : *world->Brushes())
        EXPECT_TRUE(std::dynamic_pointer_cast<BrushDef>(item) || std::dynamic_pointer_cast<PatchDef2>(item));
    const auto converted = std::dynamic_pointer_cast<BrushDef>(world->Brushes()->Item(1));
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->faces().size(), classicFaces.size());
    // For each of the three plane points, the texel the compiler projects for the classic face,
    // divided by the image size, must equal the brushDef coordinate within 1e-6. For example, a
    // texel s of 64 on base/floor gives 64/128 = 0.5.
    for (std::size_t i = 0; i < classicFaces.size(); ++i) {
        const face_t& before = classicFaces[i];
        const double w = before.texdef.texture == "base/floor" ? 128 : 256;
        const double h = before.texdef.texture == "base/floor" ? 64 : 256;
        const face_t after = converted->faces()[i];
        EXPECT_EQ(after.texdef.texture, before.texdef.texture);
        for (const vec3_t& p : {before.planepts[0], before.planepts[1], before.planepts[2]}) {
            const auto texels = testsupport::CompilerTexelAt(p, testsupport::CompilerNormal(before), before.texdef);
            const st_t st = editorforms::BrushDefCoords(converted->matricesRef()[i], testsupport::CompilerNormal(after), p);
            EXPECT_NEAR(texels.s / w, st.s, 1e-6) << "face " << i;
            EXPECT_NEAR(texels.t / h, st.t, 1e-6) << "face " << i;
        }
    }
}

// Valve 220 axes work in texels, so converting classic brushes to them needs no image sizes and no
// lookup is given.
TEST(BrushForms, ClassicAndValveMergeIntoValveWithoutImageSizes) {
    Maps m;
    const auto classicFaces = FirstBrushFaces(*m.Add(editorforms::kClassicMap));
    m.Add(editorforms::kValveMap);
    const MergeResult result = MergeMaps(m.maps);  // no lookup: none needed
    EXPECT_EQ(result.BrushFormSteps.back(), "Converted 2 classic brushes to Valve 220 texture axes (nothing lost)");
    const auto world = result.Map->Entities()->Item(1);
    ASSERT_EQ(world->Brushes()->Count(), 3);
    for (const auto& item : *world->Brushes()) EXPECT_TRUE(std::dynamic_pointer_cast<Brush>(item)->IsValve220());
    const auto converted = std::dynamic_pointer_cast<Brush>(world->Brushes()->Item(1));
    for (std::size_t i = 0; i < classicFaces.size(); ++i) {
        const texaxes_t& a = converted->axesRef()[i];
        const texdef_t d = converted->faces()[i].texdef;
        // Besides two plane points, an arbitrary point {17, -3, 29} is checked, so the whole
        // projection must match, not only the face's own points. Texels are compared unscaled
        // here.
        for (const vec3_t& p : {classicFaces[i].planepts[0], classicFaces[i].planepts[1], vec3_t{17, -3, 29}}) {
            const auto texels =
                testsupport::CompilerTexelAt(p, testsupport::CompilerNormal(classicFaces[i]), classicFaces[i].texdef);
            const st_t st = editorforms::ValveCoords(d, a, p);
            EXPECT_NEAR(texels.s, st.s, 1e-6) << "face " << i;
            EXPECT_NEAR(texels.t, st.t, 1e-6) << "face " << i;
        }
    }
}

// The test runs once with a lookup that lacks base/wall and once with no lookup. In both runs
// MergeMaps must throw MissingTextureSizes naming exactly the sizes it could not get.
TEST(BrushForms, AMissingImageSizeLeavesEveryMapAsItWas) {
    for (const bool anyLookup : {true, false}) {
        SCOPED_TRACE(anyLookup ? "a size missing" : "no lookup at all");
        Maps m;
        auto classic = m.Add(editorforms::kClassicMap);
        m.Add(editorforms::kBrushDefMap);
        const auto before = FirstBrushFaces(*classic);
        MergeOptions options;
        if (anyLookup) options.TextureSizes = Sizes({{"base/floor", {128, 64}}});
        try {
            MergeMaps(m.maps, options);
            // Reached only if MergeMaps returns instead of throwing.
            FAIL() << "merged without image sizes";
        } catch (const MissingTextureSizes& e) {
            const std::vector<std::string> missing =
                anyLookup ? std::vector<std::string>{"base/wall"} : std::vector<std::string>{"base/floor", "base/wall"};
            EXPECT_EQ(e.Textures(), missing);
            EXPECT_EQ(e.Number(), messages::ErrorBase + messages::msgMissingTextureSizes);
            EXPECT_EQ(e.Source(), "Velkor: UnifyBrushForms");
            if (anyLookup) {
                EXPECT_EQ(e.Description(), "Cannot convert classic brushes to brush primitives without the image sizes "
                                           "of 1 textures (base/wall)");
            }
        }
        // After the failed merge, the input classic map still holds a Brush with the faces it had
        // before.
        const auto item = classic->Entities()->Item(1)->Brushes()->Item(1);
        ASSERT_TRUE(std::dynamic_pointer_cast<Brush>(item));
        EXPECT_EQ(std::dynamic_pointer_cast<Brush>(item)->faces(), before);
    }
}

// A brushDef map and a hybrid map already share one form, so UnifyBrushForms reports no steps and
// the counts stay {0, 0, 3}.
TEST(BrushForms, MapsOfOneFormStayUntouchedAndSharedBrushesConvertOnce) {
    Maps m;
    m.Add(editorforms::kBrushDefMap);
    m.Add(editorforms::kHybridMap);
    EXPECT_TRUE(UnifyBrushForms(m.maps, {}).empty());
    EXPECT_EQ(CountBrushForms(m.maps), (BrushFormCounts{0, 0, 3}));

    // One map twice in the list: its brushes are converted once, not twice over.
    Maps twice;
    // The classic map is pushed a second time. ConvertClassicToValve still returns 2, the count
    // the single-listing merge reports, and CountBrushForms then finds no classic form left in it.
    auto classic = twice.Add(editorforms::kClassicMap);
    twice.Add(editorforms::kValveMap);
    twice.maps.push_back(classic);
    EXPECT_EQ(ConvertClassicToValve(twice.maps), 2);
    EXPECT_EQ(CountBrushForms({classic}), (BrushFormCounts{0, 1, 0}));
}
