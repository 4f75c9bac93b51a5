// Reading and writing the forms of today's editors: "brushDef" items, Valve 220 face lines, tab indentation.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/EditorForms.h"
#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"

using namespace velkor;
using namespace editorforms;
using testsupport::CaptureError;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Creates a map, sets whether the extended reading is on (the default here, and the mode that
// accepts brushDef items and Valve 220 face lines), and loads the file. Load errors are not
// caught, so tests wrap calls in CaptureError or EXPECT_VELKOR_ERROR.
std::shared_ptr<MapFile> Load(const std::string& path, bool extended = true) {
    auto map = CreateMapFile();
    map->ExtendedReading(extended);
    map->LoadFile(path);
    return map;
}

// Entity and item indices start at 1: a map of two entities has its second at Item(2).
// dynamic_pointer_cast yields null when the item is of another kind, so ASSERT_TRUE on the result
// checks which form the reader produced.
template <class T>
std::shared_ptr<T> ItemAs(MapFile& map, int entity, int item) {
    return std::dynamic_pointer_cast<T>(map.Entities()->Item(entity)->Brushes()->Item(item));
}

// Saves, loads and saves again; the two files must be equal. Returns the first one.
std::string RoundTrip(const TempDir& dir, const std::string& path) {
    // Only the two saved files are compared, not the source. The writer rewrites layout, such as
    // CR LF breaks and indentation, so equality shows that its output reads back into the same
    // model rather than that the input text was kept.
    auto first = Load(path);
    const std::string a = (dir.path() / "a.map").string();
    first->SaveFile(a);
    auto second = Load(a);
    const std::string b = (dir.path() / "b.map").string();
    second->SaveFile(b);
    const std::string text = ReadFile(a);
    EXPECT_EQ(text, ReadFile(b)) << path;
    return text;
}

}  // namespace

// Faces and TextureAxes are parallel arrays, so axes[3] belong to faces[3]. For the line written
// back as "[ 0.6 0.8 0 12.5 ] [ 0.8 -0.6 0 -3 ] 37 0.5 0.25 134217728 0 0", the fourth number in
// each bracket gives hShift 12.5 and vShift -3. The numbers after the brackets give rotation 37,
// scales 0.5 and 0.25, and then the flags.
TEST(EditorForms, ValveFacesKeepTheirAxesOffsetsAndNumbers) {
    TempDir dir;
    auto map = Load(dir.Write("v.map", kValveMap));
    auto brush = ItemAs<Brush>(*map, 1, 1);
    ASSERT_TRUE(brush);
    ASSERT_TRUE(brush->IsValve220());
    ASSERT_EQ(brush->faces().size(), 6u);
    ASSERT_EQ(brush->TextureAxes().size(), 6u);
    const face_t top = brush->faces()[3];
    const texaxes_t a = brush->TextureAxes()[3];
    EXPECT_EQ(top.texdef.texture, "base_wall/metal");
    EXPECT_EQ(a.u, (vec3_t{0.6, 0.8, 0}));
    EXPECT_EQ(a.v, (vec3_t{0.8, -0.6, 0}));
    EXPECT_EQ(top.texdef.hShift, 12.5);
    EXPECT_EQ(top.texdef.vShift, -3);
    EXPECT_EQ(top.texdef.Rotation, 37);
    EXPECT_EQ(top.texdef.hScale, 0.5);
    EXPECT_EQ(top.texdef.vScale, 0.25);
    EXPECT_EQ(top.texdef.ContentFlags, 134217728);
    // All three plane points of this face lie at z 16, so the plane is horizontal with dist 16.
    EXPECT_EQ(top.plane.normal, (vec3_t{0, 0, 1}));
    EXPECT_EQ(top.plane.dist, 16);
    // A classic brush next to it stays classic.
    auto classic = ItemAs<Brush>(*map, 1, 2);
    ASSERT_TRUE(classic);
    EXPECT_FALSE(classic->IsValve220());
}

// TotalBrushCount counts every item, patches included: 3 here is two brushDefs and one patchDef2.
// Each texmat_t holds the two matrix rows of three numbers, in the order they appear in the face
// line.
TEST(EditorForms, BrushDefItemsHoldFacesMatricesAndFlags) {
    TempDir dir;
    auto map = Load(dir.Write("bp.map", kBrushDefMap));
    ASSERT_EQ(map->TotalBrushCount(), 3);
    auto def = ItemAs<BrushDef>(*map, 1, 1);
    ASSERT_TRUE(def);
    ASSERT_EQ(def->faces().size(), 6u);
    ASSERT_EQ(def->TextureMatrices().size(), 6u);
    EXPECT_EQ(def->TextureMatrices()[0], (texmat_t{0.015625, 0, -0.5, 0, 0.0078125, 0.25}));
    EXPECT_EQ(def->faces()[0].texdef.texture, "common/caulk");
    EXPECT_EQ(def->faces()[5].texdef.texture, "base_floor/tile");
    EXPECT_EQ(def->faces()[5].texdef.ContentFlags, 134217728);
    EXPECT_EQ(def->faces()[5].texdef.SurfaceFlags, 4);
    // A face line without flag words (as one editor writes them) reads them as 0; a patch between items stays.
    auto quark = ItemAs<BrushDef>(*map, 1, 3);
    ASSERT_TRUE(quark);
    EXPECT_EQ(quark->faces()[0].texdef.ContentFlags, 0);
    EXPECT_TRUE(ItemAs<PatchDef2>(*map, 1, 2));
}

// Face lines that carry a "( ( … ) ( … ) )" matrix directly inside the brace, with no brushDef
// keyword, are still read as a BrushDef item.
TEST(EditorForms, TextureMatricesWithoutTheKeywordBecomeBrushDefItems) {
    TempDir dir;
    auto map = Load(dir.Write("h.map", kHybridMap));
    auto def = ItemAs<BrushDef>(*map, 1, 1);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->faces().size(), 6u);
    EXPECT_EQ(def->TextureMatrices()[4], (texmat_t{0, 0.00781, 0, -0.00781, 0, -1}));
    // Written back with the keyword: the form the map compiler reads.
    const std::string out = RoundTrip(dir, dir.Write("h2.map", kHybridMap));
    // The expected text shows the keyword and its own brace inserted between the item's brace and
    // the first face, with CR LF breaks.
    EXPECT_NE(out.find("{\r\nbrushDef\r\n{\r\n( -64 0 0 ) ( -64 64 0 ) ( -64 0 64 ) ( ( -0.00781 0 1 ) ( 0 0.00781 -1 ) ) "
                       "gothic_block/blocks17e 0 0 0\r\n"),
              std::string::npos)
        << out;
}

// The tab inside the quoted message value survives, while tabs used for indentation and between
// face numbers act as blanks. A brush of only two faces is accepted.
TEST(EditorForms, TabsAreBlanksOutsideQuotedValues) {
    TempDir dir;
    const std::string path = dir.Write("t.map", kTabbedMap);
    auto map = Load(path);
    ASSERT_EQ(map->Entities()->Count(), 2);
    EXPECT_EQ(map->Entities()->Item(1)->Keys()->Item("message")->Value(), "tab\there");
    auto brush = ItemAs<Brush>(*map, 1, 1);
    ASSERT_TRUE(brush);
    EXPECT_EQ(brush->faces().size(), 2u);
    EXPECT_EQ(brush->faces()[0].planepts[1], (vec3_t{64, 0, 64}));
    EXPECT_EQ(map->Entities()->Item(2)->Classname(), "info_player_deathmatch");
    // The classic reader finds no entity brace behind a tab and reads the lines as keys.
    EXPECT_VELKOR_ERROR(Load(path, false), -2147220498, "Velkor: LoadEntity");
}

// The two refusals report different routines and numbers, one for the brushDef item and one for
// the Valve face line.
TEST(EditorForms, TheClassicReadingRefusesBothForms) {
    TempDir dir;
    EXPECT_VELKOR_ERROR(Load(dir.Write("bp.map", kBrushDefMap), false), -2147220503, "Velkor: LoadBrushDef");
    // A Valve 220 face line would read as a classic one with its axes in the classic fields.
    EXPECT_VELKOR_ERROR(Load(dir.Write("v.map", kValveMap), false), -2147220504, "Velkor: LoadBrush");
}

TEST(EditorForms, MalformedFormsFailWithTheLineAndItsText) {
    struct Case {
        const char* what;
        std::string item;  // the lines of one brush item, after its "{"
        int line;          // the number of the failing line in the file
        const char* routine;
    };
    const std::string bpFace = "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) t/x 0 0 0\n";
    const std::string valveFace = "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) t/x [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1 0 0 0\n";
    const std::string classicFace = "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) t/x 0 0 0 1 1 0 0 0\n";
    const std::vector<Case> cases = {
        {"no brace after brushDef", "brushDef\n" + bpFace + "}\n}\n", 5, "LoadBrushDef"},
        {"a letter in the matrix", "brushDef\n{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ( ( 1 0 x ) ( 0 1 0 ) ) t/x\n}\n}\n", 6,
         "LoadBrushDef"},
        {"a short matrix row", "brushDef\n{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ( ( 1 0 ) ( 0 1 0 ) ) t/x\n}\n}\n", 6,
         "LoadBrushDef"},
        {"no texture after the matrix", "brushDef\n{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ( ( 1 0 0 ) ( 0 1 0 ) )\n}\n}\n",
         6, "LoadBrushDef"},
        {"a classic face in a brushDef", "brushDef\n{\n" + bpFace + classicFace + "}\n}\n", 7, "LoadBrushDef"},
        {"a blank line in a brushDef", "brushDef\n{\n" + bpFace + "\n}\n}\n", 7, "LoadBrushDef"},
        {"no closing brace of the item", "brushDef\n{\n" + bpFace + "}\n\"k\" \"v\"\n", 8, "LoadBrushDef"},
        {"a Valve axis without its bracket", "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) t/x [ 1 0 0 0 [ 0 -1 0 0 ] 0 1 1\n}\n",
         4, "LoadBrush"},
        {"a Valve face without scales", "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) t/x [ 1 0 0 0 ] [ 0 -1 0 0 ] 0\n}\n", 4,
         "LoadBrush"},
        {"a Valve face among classic ones", classicFace + valveFace + "}\n", 5, "LoadBrush"},
        {"a classic face among Valve ones", valveFace + classicFace + "}\n", 5, "LoadBrush"},
        {"a matrix face among classic ones", classicFace + bpFace + "}\n", 5, "LoadBrush"},
        {"a broken matrix without the keyword", "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ( ( 1 0 0 ) ( 0 1 ) ) t/x\n}\n", 4,
         "LoadBrush"},
    };
    // Every case reports the same number, -2147220504, whichever routine raised it; only Source
    // tells LoadBrush and LoadBrushDef apart.
    for (const Case& c : cases) {
        TempDir dir;
        const std::string text = "{\n\"classname\" \"worldspawn\"\n{\n" + c.item + "}\n";
        const auto err = CaptureError([&] { Load(dir.Write("m.map", text)); });
        ASSERT_TRUE(err) << c.what;
        EXPECT_EQ(err->Number(), -2147220504) << c.what << ": " << *err;
        EXPECT_EQ(err->Source(), std::string("Velkor: ") + c.routine) << c.what;
        std::string line;
        {
            std::istringstream in(text);
            // Calling getline c.line times leaves line holding that 1-based line's text, which the
            // description must quote exactly.
            for (int i = 0; i < c.line; ++i) std::getline(in, line);
        }
        EXPECT_EQ(err->Description(), "Unexpected data. Line.nr: " + std::to_string(c.line) + ", Data: " + line)
            << c.what;
    }
}

// Each form must be written in its own face syntax: Valve brackets, bare matrices under brushDef,
// or the classic fields. A classic brush in the same Valve map keeps its classic line.
TEST(EditorForms, EachFormIsWrittenBackInItsLayoutAndReachesAFixedPoint) {
    TempDir dir;
    const std::string valve = RoundTrip(dir, dir.Write("v.map", kValveMap));
    EXPECT_NE(valve.find("\r\n( 64 64 16 ) ( 64 65 16 ) ( 65 64 16 ) base_wall/metal [ 0.6 0.8 0 12.5 ] "
                         "[ 0.8 -0.6 0 -3 ] 37 0.5 0.25 134217728 0 0\r\n"),
              std::string::npos)
        << valve;
    EXPECT_NE(valve.find("\r\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\r\n"), std::string::npos);

    const std::string bp = RoundTrip(dir, dir.Write("bp.map", kBrushDefMap));
    EXPECT_NE(bp.find("// brush 0\r\n{\r\nbrushDef\r\n{\r\n( 1024 0 8 ) ( 1024 64 8 ) ( 1088 0 8 ) "
                      "( ( 0.015625 0 -0.5 ) ( 0 0.0078125 0.25 ) ) common/caulk 0 0 0\r\n"),
              std::string::npos)
        << bp;
    // The expected text shows that the writer numbers items from 0 in "// brush N" comments,
    // writes brushDef items without indentation, and indents a patchDef2 by one blank for its
    // brace and two for its keyword.
    EXPECT_NE(bp.find("base_floor/tile 134217728 4 0\r\n}\r\n}\r\n// brush 1\r\n {\r\n  patchDef2\r\n"), std::string::npos)
        << bp;
    RoundTrip(dir, dir.Write("t.map", kTabbedMap));
}

// For maps without the newer forms, the extended reading must consume exactly the same lines and
// bytes and produce byte-identical saves. test_bigbox_converted is left out because it is a tabbed
// map, and the classic reading refuses it (see the table below).
TEST(EditorForms, ClassicMapsReadTheSameInBothModes) {
    TempDir dir;
    std::vector<std::string> maps = {std::string(EXAMPLES_DIR) + "/ctf_half.map"};
    for (const auto& path : testsupport::RealMaps())
        if (path.stem() != "test_bigbox_converted") maps.push_back(path.string());
    for (const auto& path : maps) {
        auto classic = Load(path, false);
        auto extended = Load(path, true);
        EXPECT_EQ(classic->LineNumber(), extended->LineNumber()) << path;
        EXPECT_EQ(classic->BytesRead(), extended->BytesRead()) << path;
        classic->SaveFile((dir.path() / "c.map").string());
        extended->SaveFile((dir.path() / "e.map").string());
        EXPECT_TRUE(ReadFile(dir.path() / "c.map") == ReadFile(dir.path() / "e.map")) << path;
    }
}

// For each map, the entity, item, brushDef and patch counts are checked in extended mode, then the
// classic reading must fail with the listed number, then the map must round-trip.
TEST(EditorForms, RealBrushPrimitiveAndTabbedMapsLoadWithTheirCounts) {
    struct Expected {
        const char* file;
        int entities, items, brushDefs, patches;
        std::int32_t classicError;
    };
    // Counts from the maps' sources: 11 of dm6ish's brushes carry texture matrices without the keyword.
    const Expected expected[] = {
        {"brushdef/dm6ish.map", 168, 714, 670, 44, -2147220503},
        {"brushdef/fan.map", 69, 51, 51, 0, -2147220503},
        {"brushdef/tiny_structural_brush.map", 2, 7, 7, 0, -2147220503},
        {"test_bigbox_converted.map", 5, 6, 0, 0, -2147220498},
    };
    TempDir dir;
    int read = 0;
    for (const Expected& e : expected) {
        const auto found = testsupport::RealMap(e.file);
        // RealMap yields nothing when the file is not present, and such entries are skipped. The
        // check after the loop still requires at least three of the four to be read.
        if (!found) continue;  // dm6ish is in the shared set only
        ++read;
        const std::string path = found->string();
        auto map = Load(path);
        EXPECT_EQ(map->Entities()->Count(), e.entities) << e.file;
        EXPECT_EQ(map->TotalBrushCount(), e.items) << e.file;
        int defs = 0, patches = 0;
        for (const auto& entity : *map->Entities())
            for (const auto& item : *entity->Brushes()) {
                if (auto def = std::dynamic_pointer_cast<BrushDef>(item)) {
                    ++defs;
                    EXPECT_FALSE(def->facesRef().empty());
                    // Every BrushDef read from a real map has at least one face and exactly one
                    // texture matrix per face.
                    EXPECT_EQ(def->facesRef().size(), def->matricesRef().size());
                }
                // The comparison gives a bool, which adds 1 for each patch item and 0 otherwise.
                patches += std::dynamic_pointer_cast<PatchDef2>(item) != nullptr;
            }
        EXPECT_EQ(defs, e.brushDefs) << e.file;
        EXPECT_EQ(patches, e.patches) << e.file;
        const auto err = CaptureError([&] { Load(path, false); });
        ASSERT_TRUE(err) << e.file;
        EXPECT_EQ(err->Number(), e.classicError) << e.file;
        RoundTrip(dir, path);
    }
    EXPECT_GE(read, 3);
}

// The writer checks the parallel arrays. A brush with two faces but one axes set fails to save.
// After its axes are cleared, the brush no longer blocks the save, but a BrushDef with one face
// and no matrix does. Once given one matrix, the save succeeds.
TEST(EditorForms, ModelsThatCannotBeWrittenFail) {
    TempDir dir;
    auto map = CreateMapFile();
    auto world = map->Entities()->Add();
    auto brush = world->Brushes()->AddBrush();
    face_t face;
    face.planepts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    brush->faces({face, face});
    brush->TextureAxes({texaxes_t{}});  // one set of axes for two faces
    EXPECT_TRUE(CaptureError([&] { map->SaveFile((dir.path() / "x.map").string()); }));
    brush->TextureAxes({});
    auto def = world->Brushes()->AddBrushDef();
    def->faces({face});
    EXPECT_TRUE(CaptureError([&] { map->SaveFile((dir.path() / "x.map").string()); }));
    def->TextureMatrices({texmat_t{}});
    map->SaveFile((dir.path() / "x.map").string());
    auto back = Load((dir.path() / "x.map").string());
    // The BrushDef was added after the brush in the world entity, so it reads back as item 2 of
    // entity 1.
    EXPECT_EQ(ItemAs<BrushDef>(*back, 1, 2)->faces().size(), 1u);
}
