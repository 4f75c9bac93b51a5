/*
 * Checks what MapFile::SaveFile writes and how it fails. It covers the exact bytes for a
 * hand-built model, the header alone for an empty map, models that cannot be written, system error
 * numbers for unwritable paths, saves through a symbolic link, a load-and-save fixed point, and a
 * full device. SaveToText saves to out.map in a TempDir and returns the file's text. After a
 * failure, several tests also check that Busy is false and that the previous file content
 * survived.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>

#include "support/TestSupport.h"
#include "velkor/Version.h"
#include "velkor/io/MapFile.h"

using namespace velkor;
using testsupport::CaptureError;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Every saved file starts with this line, and the empty map test shows it is the whole output when
// there are no entities. Lines end in CR LF throughout.
const std::string kHeader = std::string("// Rendered by Velkor, v2.0, by ") + version::Company + "\r\n";

// Other texdef fields keep their face_t defaults. In the expected text these appear as "T 0 0 0
// 0.5 0.5 0 0 0": two shifts, rotation, two scales, then three flag values.
face_t Face(std::vector<vec3_t> pts, std::string texture, double scale = 0.5) {
    face_t f;
    f.planepts = std::move(pts);
    f.texdef.texture = std::move(texture);
    f.texdef.hScale = f.texdef.vScale = scale;
    return f;
}

std::string SaveToText(MapFile& map, const TempDir& dir) {
    const auto path = (dir.path() / "out.map").string();
    map.SaveFile(path);
    return ReadFile(path);
}

}  // namespace

TEST(Writer, WritesTheFixedLayoutByteForByte) {
    TempDir dir;
    auto map = CreateMapFile();
    auto world = map->Entities()->Add();
    // The expected text writes this key as "classname", so the key name does not keep this casing.
    world->Keys()->Add("Classname", "worldspawn");
    world->Keys()->Add("message", "a 'b' c");  // written unchanged, nothing escaped
    auto brush = world->Brushes()->AddBrush();
    brush->faces({Face({{0, 0, 64}, {64, 0, 64}, {0, 64, 64}}, "T")});
    // This empty BrushDef writes nothing, yet it still takes position 1. That is why the expected
    // comments jump from brush 0 to brush 2.
    world->Brushes()->AddBrushDef();
    auto second = world->Brushes()->AddBrush();
    // Each coordinate traces to the expected text: -1/3 becomes -0.33333333 and 2/3 becomes
    // 0.66666667. 0.000000004 rounds to 0 at 8 decimals, 1e-7 is written as 1E-07, and 0.1+0.2
    // becomes 0.3.
    face_t f = Face({{-1.0 / 3, 2.0 / 3, 0.000000004}, {1e-7, -0.5, 128}, {0.1 + 0.2, 1024, -64}}, "base/x", 1);
    f.texdef.hShift = 1.0 / 3;
    f.texdef.Rotation = -90;
    f.texdef.ContentFlags = -1;
    f.texdef.SurfaceFlags = 134217728;
    f.texdef.LightingFlags = 7;
    second->faces({f});
    // The patch is written as an indented block. Its header "( 3 3 -2 4 5 )" holds width, height,
    // contents, flags and Value, and each face becomes a row of (x y z s t) tuples.
    auto patch = world->Brushes()->AddPatchDef2();
    patch->texture("base/curve");
    patch->width(3);
    patch->height(3);
    patch->contents(-2);
    patch->flags(4);
    patch->Value(5);
    face_t row;
    row.planepts = {{0, 0, 0}, {64, 0, 0}, {128, 0, 0}};
    row.st = {{0, 0}, {0.5, 0}, {1, 0}};
    patch->faces({row, row});
    // An entity with no keys and no brushes is still written, with its own comment line and an
    // empty pair of braces.
    map->Entities()->Add();  // no keys, no brushes

    EXPECT_EQ(SaveToText(*map, dir),
              kHeader +
                  "// entity 0\r\n{\r\n"
                  "\"classname\" \"worldspawn\"\r\n"
                  "\"message\" \"a 'b' c\"\r\n"
                  "// brush 0\r\n{\r\n"
                  "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 0 0 0 0.5 0.5 0 0 0\r\n"
                  "}\r\n"
                  "// brush 2\r\n{\r\n"
                  "( -0.33333333 0.66666667 0 ) ( 1E-07 -0.5 128 ) ( 0.3 1024 -64 ) base/x 0.33333333 0 -90 1 1 -1 "
                  "134217728 7\r\n"
                  "}\r\n"
                  "// brush 3\r\n {\r\n  patchDef2\r\n  {\r\n   base/curve\r\n   ( 3 3 -2 4 5 )\r\n(\r\n"
                  "( ( 0 0 0 0 0 ) ( 64 0 0 0.5 0 ) ( 128 0 0 1 0 ) )\r\n"
                  "( ( 0 0 0 0 0 ) ( 64 0 0 0.5 0 ) ( 128 0 0 1 0 ) )\r\n"
                  ")\r\n  }\r\n }\r\n"
                  "}\r\n"
                  "// entity 1\r\n{\r\n}\r\n");
    // The expected text has 29 lines, and the last one is "}". After the save, LineNumber and
    // RawLine report that last line, while BytesRead stays "0".
    EXPECT_EQ(map->LineNumber(), "29");
    EXPECT_EQ(map->FileSize(), static_cast<std::int32_t>(ReadFile(dir.path() / "out.map").size()));
    EXPECT_EQ(map->BytesRead(), "0");
    EXPECT_EQ(map->RawLine(), "}");
    EXPECT_EQ(map->filename(), (dir.path() / "out.map").string());
}

TEST(Writer, EmptyMapWritesOnlyTheHeader) {
    TempDir dir;
    auto map = CreateMapFile();
    EXPECT_EQ(SaveToText(*map, dir), kHeader);
    EXPECT_EQ(map->LineNumber(), "1");
}

// Each case builds a model that the writer must refuse: a brush with no faces, a face with only
// two points, a patch left at height 0, a row shorter than the patch's width, and a NaN
// coordinate.
TEST(Writer, ModelThatCannotBeWrittenFailsAndKeepsTheOldFile) {
    TempDir dir;
    const auto path = dir.Write("out.map", "precious");
    struct Case {
        const char* name;
        std::function<void(Brushes&)> fill;
    };
    const Case cases[] = {
        {"brush without faces", [](Brushes& b) { b.AddBrush(); }},
        {"face with two points", [](Brushes& b) { b.AddBrush()->faces({Face({{0, 0, 0}, {1, 1, 1}}, "T")}); }},
        {"patch of height 0", [](Brushes& b) { b.AddPatchDef2()->faces({face_t{}}); }},
        {"short patch row",
         [](Brushes& b) {
             auto p = b.AddPatchDef2();
             p->height(2);
             face_t row;
             row.planepts = {{0, 0, 0}};
             row.st = {{0, 0}};
             p->faces({row});
         }},
        {"not a number", [](Brushes& b) { b.AddBrush()->faces({Face({{0, 0, 0}, {1, 1, 1}, {std::nan(""), 0, 0}}, "T")}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = CreateMapFile();
        c.fill(*map->Entities()->Add()->Brushes());
        EXPECT_TRUE(CaptureError([&] { map->SaveFile(path); }));
        EXPECT_FALSE(map->Busy());
        EXPECT_EQ(ReadFile(path), "precious");
        // Exactly one entry in the folder means the refused save left no extra file beside
        // out.map.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
}

// The filename is updated to the attempted path even when the save fails.
TEST(Writer, UnwritablePathsFailWithTheSystemErrorAndKeepTheFilename) {
    TempDir dir;
    auto map = CreateMapFile();
    map->Entities()->Add();
    const auto missing = (dir.path() / "no" / "such" / "x.map").string();
    auto e = CaptureError([&] { map->SaveFile(missing); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), ENOENT);
    EXPECT_EQ(map->filename(), missing);
    EXPECT_FALSE(map->Busy());

    if (::geteuid() != 0) {  // root writes anything
        const auto readOnly = dir.Write("ro.map", "keep");
        ::chmod(readOnly.c_str(), 0444);
        auto ro = CaptureError([&] { map->SaveFile(readOnly); });
        ASSERT_TRUE(ro);
        EXPECT_EQ(ro->Number(), EACCES);
        EXPECT_EQ(ReadFile(readOnly), "keep");
    }
    // Saving to the folder itself fails with EISDIR.
    auto isDir = CaptureError([&] { map->SaveFile(dir.path().string()); });
    ASSERT_TRUE(isDir);
    EXPECT_EQ(isDir->Number(), EISDIR);
}

// Saving through the link replaces the linked file's content. The link stays a link, and the mode
// 0640 set before the save is kept.
TEST(Writer, ReplacesAnExistingFileKeepingItsPermissionsAndWritesThroughLinks) {
    TempDir dir;
    const auto target = dir.Write("t.map", "old");
    ::chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, dir.path() / "link.map");
    auto map = CreateMapFile();
    map->SaveFile((dir.path() / "link.map").string());
    EXPECT_EQ(ReadFile(target), kHeader);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.map"));
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// One save is enough: the output of the first save, reloaded and saved again, gives the same
// bytes.
TEST(Writer, RoundTripReachesAFixedPointAfterOneSave) {
    TempDir dir;
    auto map = CreateMapFile();
    map->LoadFile(std::string(EXAMPLES_DIR) + "/ctf_half.map");
    const auto first = (dir.path() / "1.map").string();
    const auto second = (dir.path() / "2.map").string();
    map->SaveFile(first);
    auto again = CreateMapFile();
    again->LoadFile(first);
    again->SaveFile(second);
    EXPECT_EQ(ReadFile(first), ReadFile(second));
    EXPECT_EQ(again->Entities()->Count(), map->Entities()->Count());
    EXPECT_EQ(again->TotalBrushCount(), map->TotalBrushCount());
}

TEST(Writer, AFullDiskFailsWithTheSystemErrorAndDevicesStayDevices) {
    struct stat st{};
    // The test skips when /dev/full is missing or is not a character device, since ENOSPC could
    // not be provoked.
    if (::stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full";
    auto map = CreateMapFile();
    map->LoadFile(std::string(EXAMPLES_DIR) + "/ctf_half.map");
    auto e = CaptureError([&] { map->SaveFile("/dev/full"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), ENOSPC);
    EXPECT_FALSE(map->Busy());
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));  // written in place, never renamed over
}
