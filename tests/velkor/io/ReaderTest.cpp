/*
 * Tests the map reader through CreateMapFile and LoadFile: each test writes bytes into a TempDir,
 * loads them and checks the entities, keys, brushes, patches, counters or error that result.
 * Loaded and LoadText wrap that write, load and inspect path for the plain cases. Two
 * parameterized suites, ReaderErrors and InputFiles, run tables of bad or unusual inputs through a
 * single test body each. WithBreaks recasts LF text with another line break, so the same input is
 * checked under LF, CR LF and CR. Every collection is indexed from 1.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "support/SmallMaps.h"
#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"

using namespace velkor;
using testsupport::CaptureError;
using testsupport::TempDir;
using testsupport::WithBreaks;

namespace {

// Two entities: worldspawn holds a brush and the patch item, and the second holds only keys. The
// leading comment and the "// brush 0" line must be skipped, and the double space in "two  spaces"
// must survive. The text is 27 lines long, which the counter tests rely on.
const char* const kSmallMap =
    "// a comment before everything\n"
    "{\n"
    "\"classname\" \"worldspawn\"\n"
    "\"message\" \"two  spaces\"\n"
    "// brush 0\n"
    "{\n"
    "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
    "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
    "}\n"
    TEST_CURVE_PATCH_ITEM
    "}\n"
    "\n"
    "{\n"
    "\"classname\" \"info_player_deathmatch\"\n"
    "\"origin\" \"16 -32 24\"\n"
    "}\n";

// Holds a fresh map and reads it back by 1-based index, so entity(1) is the first entity in the
// file.
struct Loaded {
    std::shared_ptr<MapFile> map = CreateMapFile();
    std::shared_ptr<Entities> entities() { return map->Entities(); }
    std::shared_ptr<Entity> entity(int i) { return map->Entities()->Item(i); }
    std::string key(int e, const char* name) {
        auto k = entity(e)->Keys()->Item(name);
        return k ? k->Value() : "<none>";
    }
};

Loaded LoadText(const TempDir& dir, const std::string& bytes) {
    Loaded l;
    l.map->LoadFile(dir.Write("m.map", bytes));
    return l;
}

}  // namespace

// Points out the left-handed plane: the points (0 0 64), (64 0 64) and (0 64 64) give the normal
// (0 0 -1), and its dot product with any of the points is -1*64 = -64, the expected dist.
TEST(Reader, LoadsEntitiesKeysBrushesAndPatchesInFileOrder) {
    TempDir dir;
    auto l = LoadText(dir, WithBreaks(kSmallMap, "\r\n"));
    ASSERT_EQ(l.entities()->Count(), 2);
    EXPECT_EQ(l.key(1, "classname"), "worldspawn");
    EXPECT_EQ(l.key(1, "message"), "two  spaces");
    EXPECT_EQ(l.key(2, "origin"), "16 -32 24");

    auto brushes = l.entity(1)->Brushes();
    ASSERT_EQ(brushes->Count(), 2);
    // Brushes() also holds patches, so the cast is what tells a brush from a patch; item 1 is the
    // brush and item 2 the patch, in file order.
    auto brush = std::dynamic_pointer_cast<Brush>(brushes->Item(1));
    ASSERT_TRUE(brush);
    auto faces = brush->faces();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].planepts, (std::vector<vec3_t>{{0, 0, 64}, {64, 0, 64}, {0, 64, 64}}));
    EXPECT_EQ(faces[0].texdef.texture, "base/floor");
    EXPECT_EQ(faces[0].texdef.hScale, 0.5);
    EXPECT_EQ(faces[0].plane.normal, (vec3_t{0, 0, -1}));
    EXPECT_EQ(faces[0].plane.dist, -64);
    // A classic face carries no texture coordinates, so st stays empty; only the patch rows below
    // fill st.
    EXPECT_TRUE(faces[0].st.empty());

    auto patch = std::dynamic_pointer_cast<PatchDef2>(brushes->Item(2));
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->texture(), "base/curve");
    EXPECT_EQ(patch->width(), 3);
    EXPECT_EQ(patch->height(), 3);
    auto rows = patch->faces();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].planepts[1], (vec3_t{64, 0, 0}));
    EXPECT_EQ(rows[0].st[1], (st_t{0.5, 0}));
    EXPECT_EQ(rows[2].st[2], (st_t{1, 1}));
}

// The file is loaded once per line-break kind, so one rule must hold whether a break is one byte
// or two.
TEST(Reader, LineBreakKindsLoadAlikeWithTheirCounters) {
    TempDir dir;
    const int lines = 27;
    for (const char* brk : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(brk)));
        auto l = LoadText(dir, WithBreaks(kSmallMap, brk));
        EXPECT_EQ(l.entities()->Count(), 2);
        EXPECT_EQ(l.map->TotalBrushCount(), 2);
        // 27 is the number of lines in kSmallMap, so the counter must end on the last line for
        // every break kind.
        EXPECT_EQ(l.map->LineNumber(), std::to_string(lines));
        // The bytes read, whatever the breaks' length: a whole file is read to its size, never past it.
        EXPECT_EQ(std::stoll(l.map->BytesRead()), l.map->FileSize());
    }
}

// The first break found sets the break for the whole file; these cases show what happens to a
// different break met later.
TEST(Reader, FirstBreakGovernsTheWholeFile) {
    TempDir dir;
    // LF first: the later CR LF lines keep their CR, so "{\r" is no brace, and no map.
    auto map = CreateMapFile();
    auto e = CaptureError([&] { map->LoadFile(dir.Write("m.map", "// x\n{\r\n\"classname\" \"worldspawn\"\r\n}\r\n")); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Description(), "Not a map file. Line.nr: 2");
    // CR first: a lone LF later is an ordinary character of the line, which a key leaves out as no key can
    // hold it.
    auto m = LoadText(dir, "{\r\"a\" \"b\nc\"\r}\r");
    ASSERT_EQ(m.entities()->Count(), 1);
    EXPECT_EQ(m.key(1, "a"), "bc");
}

// An open error leaves everything as it was: entities, filename, line counter, no FileLoading
// event fired and the map not Busy.
TEST(Reader, AMissingFileLeavesTheMapUnchangedAndIsNamed) {
    TempDir dir;
    auto l = LoadText(dir, WithBreaks(kSmallMap, "\n"));
    const std::string name = l.map->filename();
    int events = 0;
    l.map->FileLoading = [&](auto...) { ++events; };
    const std::string missing = (dir.path() / "missing.map").string();
    auto e = CaptureError([&] { l.map->LoadFile(missing); });
    ASSERT_TRUE(e);
    // A missing file is reported with the system errno and source "System", and the path in the
    // message.
    EXPECT_EQ(e->Number(), ENOENT);
    EXPECT_EQ(e->Source(), "System");
    EXPECT_EQ(e->Description(), "No such file or directory: " + missing);
    EXPECT_EQ(l.entities()->Count(), 2);
    EXPECT_EQ(l.map->filename(), name);
    EXPECT_EQ(l.map->LineNumber(), "27");
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(l.map->Busy());
}

// Surrounding lines that hold only spaces or a tab count as blank. The brace line keeps its brace
// once its comment is cut.
TEST(Reader, KeyLinesAndBlankLines) {
    TempDir dir;
    auto l = LoadText(dir,
                      "  \n"
                      "{ // the comment goes, the brace stays\n"
                      "Classname worldspawn\n"
                      "\"message\" \"see //here\"\n"
                      "\"lonely\"\n"
                      "\"quoted\" \"a \"b\" c\"\n"
                      "\n"
                      "{\n"
                      "}\n"
                      "}\n"
                      "\t\n");
    ASSERT_EQ(l.entities()->Count(), 1);
    EXPECT_EQ(l.key(1, "classname"), "worldspawn");
    EXPECT_EQ(l.key(1, "message"), "see");  // the cut line is trimmed
    EXPECT_EQ(l.key(1, "lonely"), "");
    // The inner quotes around b are dropped and the words kept.
    EXPECT_EQ(l.key(1, "quoted"), "a b c");
    EXPECT_EQ(l.entity(1)->Keys()->Item(1)->Name(), "classname");
    EXPECT_EQ(l.map->TotalBrushCount(), 0);  // "{" then "}" adds no item
}

// Shows how missing or unreadable numbers after the texture are handled.
TEST(Reader, OptionalFaceFieldsDefaultToZero) {
    TempDir dir;
    auto l = LoadText(dir,
                      "{\n{\n"
                      "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 1 2 3 0.5 0.5\n"
                      "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T\n"
                      "( 0 0 64 )  (64 0 64)   ( 0 64 64 ) T x 2 y 4 5 -7 z 9 extra tokens\n"
                      "( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 ) collinear 0 0 0 1 1 0 0 0\n"
                      "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 )\n"
                      "}\n}\n");
    auto faces = std::dynamic_pointer_cast<Brush>(l.entity(1)->Brushes()->Item(1))->faces();
    ASSERT_EQ(faces.size(), 5u);
    EXPECT_EQ(faces[0].texdef, (texdef_t{"T", 1, 2, 3, 0.5, 0.5, 0, 0, 0}));
    EXPECT_EQ(faces[1].texdef, (texdef_t{"T", 0, 0, 0, 0, 0, 0, 0, 0}));
    // A token that is not a number gives 0 and still takes its position, so 2 and 4 land in the
    // second and fourth fields. Tokens after the ninth field are ignored, and parentheses without
    // spaces around them still parse.
    EXPECT_EQ(faces[2].texdef, (texdef_t{"T", 0, 2, 0, 4, 5, -7, 0, 9}));
    EXPECT_EQ(faces[2].planepts[2], (vec3_t{0, 64, 64}));
    // Collinear points give the all-zero plane rather than an error.
    EXPECT_EQ(faces[3].plane, plane_t{});
    EXPECT_EQ(faces[4].texdef, texdef_t{});
}

// One row of the ReaderErrors table.
struct ErrorCase {
    const char* name;
    std::string text;     // LF text; loaded with CR LF breaks
    std::int32_t number;
    const char* source;
    int line;             // expected line number in the message, 0 when the error has none
    int entities;         // entities read before the failure, of which the map keeps none
};

// Makes gtest print a failing parameter by its name alone.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ReaderErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ReaderErrors, FailWithNumberSourceLineAndRawLine) {
    const ErrorCase& c = GetParam();
    TempDir dir;
    auto map = CreateMapFile();
    const std::string bytes = WithBreaks(c.text, "\r\n");
    auto e = CaptureError([&] { map->LoadFile(dir.Write("bad.map", bytes)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), c.number) << *e;
    EXPECT_EQ(e->Source(), c.source) << *e;
    // For a case with a line, both the map's counter and the message must agree on it. The message
    // must also quote the raw line after "Data: ".
    if (c.line) {
        EXPECT_EQ(map->LineNumber(), std::to_string(c.line));
        // The BrushDef case's description is not held to the line and raw data, so only its
        // number, source and counter are checked.
        if (c.number != -2147220503) {
            EXPECT_NE(e->Description().find("Line.nr: " + std::to_string(c.line) + ", Data: " + map->RawLine()),
                      std::string::npos)
                << *e;
        }
    }
    EXPECT_FALSE(map->Busy());
    // A failed load leaves the map as it was, however much it had read.
    EXPECT_EQ(map->Entities()->Count(), 0) << c.entities << " read";
}

const std::string kFace = "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 0 0 0 1 1 0 0 0\n";

// Each case names its own test. The line is where the reader stops, such as a blank or comment
// line found between faces.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ReaderErrors,
    testing::Values(
        ErrorCase{"DuplicateKey", "{\n\"Classname\" \"a\"\n\"classname\" \"b\"\n}\n", -2147220498, "Velkor: LoadEntity", 3, 1},
        ErrorCase{"LetterInPoints", "{\n{\n( 0 0 a ) ( 64 0 64 ) ( 0 64 64 ) T\n}\n}\n", -2147220504, "Velkor: LoadBrush", 3, 1},
        ErrorCase{"EightNumbers", "{\n{\n( 0 0 ) ( 64 0 64 ) ( 0 64 64 ) T\n}\n}\n", -2147220504, "Velkor: LoadBrush", 3, 1},
        ErrorCase{"BlankBetweenFaces", "{\n{\n" + kFace + "\n" + kFace + "}\n}\n", -2147220504, "Velkor: LoadBrush", 4, 1},
        ErrorCase{"CommentBetweenFaces", "{\n{\n" + kFace + "// c\n}\n}\n", -2147220504, "Velkor: LoadBrush", 4, 1},
        ErrorCase{"PatchNoBrace", "{\n{\npatchDef2\nT\n}\n}\n", -2147220504, "Velkor: LoadPatchDef2", 4, 1},
        ErrorCase{"PatchBadHeader", "{\n{\npatchDef2\n{\nT\n( 3 x 0 0 0 )\n", -2147220504, "Velkor: LoadPatchDef2", 6, 1},
        ErrorCase{"PatchDoubleSpaceHeader", "{\n{\npatchDef2\n{\nT\n( 3  3 0 0 0 )\n", -2147220504, "Velkor: LoadPatchDef2", 6, 1},
        ErrorCase{"PatchWidth256", "{\n{\npatchDef2\n{\nT\n( 256 3 0 0 0 )\n", -2147220504, "Velkor: LoadPatchDef2", 6, 1},
        ErrorCase{"PatchNoParen", "{\n{\npatchDef2\n{\nT\n( 3 3 0 0 0 )\nx\n", -2147220504, "Velkor: LoadPatchDef2", 7, 1},
        ErrorCase{"PatchShortRow", "{\n{\npatchDef2\n{\nT\n( 3 2 0 0 0 )\n(\n( ( 0 0 0 0 0 ) ( 1 1 1 1 ) )\n)\n}\n}\n}\n",
                  -2147220504, "Velkor: LoadPatchDef2", 8, 1},
        ErrorCase{"PatchHeightZero", "{\n{\npatchDef2\n{\nT\n( 3 0 0 0 0 )\n(\n( )\n)\n}\n}\n}\n", -2147220504,
                  "Velkor: LoadPatchDef2", 8, 1},
        ErrorCase{"BrushDef", "{\n\"classname\" \"worldspawn\"\n}\n{\n{\nbrushDef\n{\n", -2147220503, "Velkor: LoadBrushDef", 6, 2}),
    [](const auto& param) { return std::string(param.param.name); });

// The failing item (a brush without faces, which the writer cannot write) never reaches the map: a failed load
// leaves it as it was. The file name is the failed file's.
TEST(Reader, FailedLoadLeavesNoItemWithoutFaces) {
    // The first brush is whole. The second fails on its second face, so that brush would have a
    // single face.
    TempDir dir;
    auto map = CreateMapFile();
    auto e = CaptureError([&] {
        map->LoadFile(dir.Write("bad.map", "{\n{\n" + kFace + "}\n{\n" + kFace + "( 1 2 x ) ( 0 0 0 ) ( 0 0 0 ) T\n}\n}\n"));
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(map->Entities()->Count(), 0);
    EXPECT_EQ(map->TotalBrushCount(), 0);
    EXPECT_EQ(map->filename(), dir.path() / "bad.map");
}

// Holders of the Entities collection keep the same object across a load, and what it held before
// is gone.
TEST(Reader, LoadingReplacesTheContentOfTheSameCollection) {
    TempDir dir;
    auto map = CreateMapFile();
    auto held = map->Entities();
    auto old = held->Add();
    map->LoadFile(dir.Write("m.map", WithBreaks(kSmallMap, "\n")));
    EXPECT_EQ(map->Entities(), held);
    EXPECT_EQ(held->Count(), 2);
    EXPECT_NE(held->Item(1), old);
}

namespace {

// One row of the InputFiles table.
struct InputCase {
    const char* name;
    // A raw case is written byte for byte and run only once, in the LF pass.
    std::string text;          // LF text, loaded with each kind of line break; bytes as they are when raw
    bool raw = false;
    bool extended = false;     // read with the editors' forms
    // Ending with '*', only the text before the star must match.
    std::string error;         // "" when it loads
    int entities = 0;          // when it loads
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

// A xorshift generator from a fixed seed, so the megabyte of noise is the same on each run and the
// failure repeats.
std::string RandomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

const std::string kCutFace = "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 0 0 0 1 1 0 0 0\n";
// A face with a texture matrix between the points and the texture name, the form used inside
// brushDef.
const std::string kMatrixFace = "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ( ( 0.5 0 0 ) ( 0 0.5 0 ) ) T 0 0 0\n";
// A face whose texture axes are given in square brackets, which only the extended reading accepts.
const std::string kValveFace = "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1 0 0 0\n";
// Common start of the messages in the cut-file cases, each of which adds its own source and text.
const std::string kEnd = "error -2147220496 (Velkor: ";

class InputFiles : public testing::TestWithParam<InputCase> {};

}  // namespace

// Whatever a user hands the reader: a map, an empty map, or a numbered error that says what is wrong and where.
// The file size is the file's whatever the outcome, and a failed load leaves no item without faces to save.
TEST_P(InputFiles, LoadAsAMapOrFailWithWhereTheyStopBeingOne) {
    const InputCase& c = GetParam();
    TempDir dir;
    // Each pass builds a fresh map, so one pass cannot carry into the next.
    for (const std::string brk : {"\n", "\r\n", "\r"}) {
        if (c.raw && brk != "\n") continue;
        SCOPED_TRACE(testing::PrintToString(brk));
        const std::string bytes = c.raw ? c.text : WithBreaks(c.text, brk);
        const std::string path = dir.Write("input.map", bytes);
        auto map = CreateMapFile();
        map->ExtendedReading(c.extended);
        // This entity is present before the load, so a successful load only gives c.entities if
        // the content is replaced rather than appended.
        map->Entities()->Add();  // what a load replaces
        auto e = CaptureError([&] { map->LoadFile(path); });
        EXPECT_FALSE(map->Busy());
        EXPECT_EQ(map->filename(), path);
        // FileSize must equal the bytes written whether the load succeeds or fails.
        EXPECT_EQ(map->FileSize(), static_cast<std::int32_t>(bytes.size()));
        if (c.error.empty()) {
            EXPECT_FALSE(e) << *e;
            EXPECT_EQ(map->Entities()->Count(), c.entities);
            continue;
        }
        ASSERT_TRUE(e);
        std::ostringstream shown;
        shown << *e;
        // A trailing '*' marks an expectation whose line number cannot be known, as with the
        // random bytes.
        if (c.error.back() == '*')
            EXPECT_EQ(shown.str().substr(0, c.error.size() - 1), c.error.substr(0, c.error.size() - 1));
        else
            EXPECT_EQ(shown.str(), c.error);
    }
}

// Cut cases name the item's kind and the line of its opening brace, not the line where the file
// ends.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InputFiles,
    testing::Values(
        InputCase{"Empty", "", false, false, "", 0},
        InputCase{"BlankLines", "\n  \n\t\n", false, false, "", 0},
        InputCase{"CommentsOnly", "// one\n   // two\n", false, false, "", 0},
        InputCase{"OneCommentWithoutLineBreak", "// a map to come", true, false, "", 0},
        InputCase{"ClosingBraceLast", "{\n\"classname\" \"worldspawn\"\n}", true, false, "", 1},
        InputCase{"RandomBytes", RandomBytes(1 << 20), true, false,
                  "error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: *"},
        InputCase{"PngHeader", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20), true, false,
                  "error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: 1"},
        InputCase{"ProjectFile", "[General]\nTargetMapFile=out.map\n", false, false,
                  "error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: 1"},
        InputCase{"TextAfterAComment", "// maps\nhello\n", false, false,
                  "error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: 2"},
        InputCase{"TopLevelClosingBrace", "{\n}\n}\n", false, false,
                  "error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: 3"},
        InputCase{"TabBeforeBraceInTheClassicReading", "\t{\n}\n", false, false,
                  "error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: 1"},
        InputCase{"NulByte", std::string("{\n\"classname\" \"world\0spawn\"\n}\n", 30), true, false,
                  "error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: 2"},
        // Editors on some systems begin a UTF-8 file with a byte-order mark: the map begins after it, also
        // where the first line is a comment. Further on it is no map text.
        InputCase{"ByteOrderMarkFirst", "\xEF\xBB\xBF{\n\"classname\" \"worldspawn\"\n}\n", false, false, "", 1},
        InputCase{"ByteOrderMarkBeforeAComment", "\xEF\xBB\xBF// made elsewhere\n{\n}\n{\n}\n", false, false, "",
                  2},
        InputCase{"ByteOrderMarkOnTheSecondLine", "\n\xEF\xBB\xBF{\n}\n", false, false,
                  "error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: 2"},
        InputCase{"JunkWithoutLineBreak", std::string(100000, 'x'), true, false,
                  "error -2147220497 (Velkor: LoadFile): Not a map file. Line.nr: 1"},
        InputCase{"CutInsideEntity", "{\n\"classname\" \"worldspawn\"\n{\n" + kCutFace + "}\n", false, false,
                  kEnd + "LoadEntity): Unexpected end of file inside the entity beginning at Line.nr: 1"},
        InputCase{"CutRightAfterItemBrace", "{\n}\n{\n\"a\" \"b\"\n{\n", false, false,
                  kEnd + "LoadEntity): Unexpected end of file inside the brush beginning at Line.nr: 5"},
        InputCase{"CutInsideBrush", "{\n{\n" + kCutFace + kCutFace, false, false,
                  kEnd + "LoadBrush): Unexpected end of file inside the brush beginning at Line.nr: 2"},
        InputCase{"CutInsideBrushMidLine", "{\n{\n" + kCutFace + "( ", false, false,
                  kEnd + "LoadBrush): Unexpected end of file inside the brush beginning at Line.nr: 2"},
        InputCase{"CutInsideBrushExtended", "{\n{\n" + kValveFace, false, true,
                  kEnd + "LoadBrush): Unexpected end of file inside the brush beginning at Line.nr: 2"},
        InputCase{"CutInsidePatchRows", "{\n{\npatchDef2\n{\nT\n( 3 1 0 0 0 )\n(\n( ( 0 0 0 0 0 ) )\n", false, false,
                  kEnd + "LoadPatchDef2): Unexpected end of file inside the patchDef2 beginning at Line.nr: 2"},
        InputCase{"CutAfterPatchMatrix", "{\n{\npatchDef2\n{\nT\n( 3 1 0 0 0 )\n(\n( ( 0 0 0 0 0 ) )\n)\n}\n",
                  false, false,
                  kEnd + "LoadPatchDef2): Unexpected end of file inside the patchDef2 beginning at Line.nr: 2"},
        InputCase{"CutInsidePatchHeader", "{\n{\npatchDef2\n{\nT", false, false,
                  kEnd + "LoadPatchDef2): Unexpected end of file inside the patchDef2 beginning at Line.nr: 2"},
        InputCase{"CutInsideBrushDef", "{\n{\nbrushDef\n{\n" + kMatrixFace, false, true,
                  kEnd + "LoadBrushDef): Unexpected end of file inside the brushDef beginning at Line.nr: 2"},
        InputCase{"CutBeforeBrushDefItemCloses", "{\n{\nbrushDef\n{\n" + kMatrixFace + "}\n", false, true,
                  kEnd + "LoadBrushDef): Unexpected end of file inside the brushDef beginning at Line.nr: 2"},
        InputCase{"ValveFaceInTheClassicReading", "{\n{\n" + kValveFace + "}\n}\n", false, false,
                  "error -2147220504 (Velkor: LoadBrush): Unexpected data. Line.nr: 3, Data: " +
                      kValveFace.substr(0, kValveFace.size() - 1)},
        InputCase{"ValveFaceInTheExtendedReading", "{\n{\n" + kValveFace + "}\n}\n", false, true, "", 1}),
    [](const auto& param) { return std::string(param.param.name); });
