// The command line on maps in the forms of today's editors, and --classic-only.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/EditorForms.h"
#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"

using testsupport::LastLine;
using testsupport::ReadFile;
using testsupport::RunCli;
using testsupport::TempDir;

namespace {

// Counts overlapping matches, because each search resumes one character after the last hit:
// Count("aaa", "aa") is 2.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

}  // namespace

// Runs every map-writing command on a Valve 220 map and on a brushDef map, and checks that each
// result keeps its form and matches what info reported for the input.
TEST(CliEditorForms, EveryMapCommandWorksOnBothForms) {
    TempDir dir;
    // A texture swap list for ctf --swap-textures: one tab-separated pair per line, with CRLF line
    // ends.
    dir.Write("textures.txt", "base_wall/metal\tbase_wall/bluemetal\r\ncommon/caulk\tcommon/nodraw\r\n");
    const std::string list = (dir.path() / "textures.txt").string();
    struct Form {
        const char* name;
        const char* text;
        const char* mark;  // what each face line of the form carries
        int faces;
    };
    // The Valve 220 map holds a classic brush as well: written back, it carries axes too.
    const Form forms[] = {{"valve", editorforms::kValveMap, " [ ", 16}, {"bp", editorforms::kBrushDefMap, ") ) ", 12}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string in = dir.Write(std::string(form.name) + ".map", form.text);
        auto info = RunCli({"info", in});
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find("brush items: "), std::string::npos);
        const std::vector<std::vector<std::string>> commands = {
            {"resave"},
            {"flip", "--axis", "y", "--origin", "0 8 0", "--texture-lock"},
            {"rotate", "--axis", "z", "--degrees", "30", "--texture-lock"},
            {"rotate", "--axis", "x", "--degrees", "90"},
            {"ctf", "--swap-textures", list},
        };
        // args is taken by value so that appending the two paths leaves the command list unchanged
        // for the next form.
        for (auto args : commands) {
            SCOPED_TRACE(args[0]);
            // Every command writes to the same out.map, so each check reads only the file the
            // command just wrote.
            const std::string out = (dir.path() / "out.map").string();
            args.push_back(in);
            args.push_back(out);
            auto r = RunCli(args);
            ASSERT_EQ(r.status, 0) << r.err;
            const std::string text = ReadFile(out);
            // The mark count stays the same after every command, so no command changes a face line
            // into another form.
            EXPECT_EQ(Count(text, form.mark), form.faces);
            auto back = RunCli({"info", out});
            // Everything before "lines:" must match the input's info output, and the rest comes
            // from the result itself. Only the lines count and what follows it may differ after a
            // rewrite.
            EXPECT_EQ(back.out, info.out.substr(0, info.out.find("lines:")) + back.out.substr(back.out.find("lines:")));
        }
    }
}

// With --classic-only, only the classic reader is used. Each of the three editor forms fails with
// status 1 and its own error, and the option is only accepted before a command.
TEST(CliEditorForms, ClassicOnlyRestoresTheClassicReader) {
    TempDir dir;
    const std::string bp = dir.Write("bp.map", editorforms::kBrushDefMap);
    const std::string tabs = dir.Write("t.map", editorforms::kTabbedMap);
    auto r = RunCli({"--classic-only", "info", bp});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(LastLine(r.err), "error -2147220503 (Velkor: LoadBrushDef): Brush primitives not supported...");
    // Valve 220 axes would land in the classic fields: the face line is refused.
    r = RunCli({"--classic-only", "resave", dir.Write("v.map", editorforms::kValveMap), (dir.path() / "o.map").string()});
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 is a starts-with test, because the error line goes on past the face
    // data shown here.
    EXPECT_EQ(LastLine(r.err).rfind("error -2147220504 (Velkor: LoadBrush): Unexpected data. Line.nr: 6, Data: ( -64", 0), 0u)
        << r.err;
    // A refused resave leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "o.map"));
    r = RunCli({"--classic-only", "resave", tabs, (dir.path() / "o.map").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(LastLine(r.err).find("error -2147220498 (Velkor: LoadEntity)"), std::string::npos);
    EXPECT_EQ(RunCli({"info", tabs}).status, 0);
    // The option goes before the command.
    EXPECT_EQ(RunCli({"info", "--classic-only", bp}).status, 2);
    EXPECT_EQ(RunCli({"--classic-only"}).status, 2);
}

// The map compiler reads one brush form per file: a file that mixes them is written in one, as convert does.
TEST(CliEditorForms, AFileOfMixedFormsIsWrittenInOne) {
    TempDir dir;
    const std::string classicBrush =
        "{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/floor 0 0 0 0.5 0.5 0 0 0\n}\n";
    const std::string brushDef =
        "{\nbrushDef\n{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) base/floor 0 0 0\n"
        "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) base/floor 0 0 0\n}\n}\n";
    // One worldspawn holding one classic brush and one brushDef brush, each with two faces.
    const std::string classicAndBrushDef = "{\n\"classname\" \"worldspawn\"\n" + classicBrush + brushDef + "}\n";
    // A TGA header of a 64 x 64 image: all that the conversion to brush primitives needs of it.
    std::string tga(18, '\0');
    // Bytes 12 and 14 are the low bytes of the TGA width and height fields, which are
    // little-endian, so the image is 64 by 64.
    tga[12] = tga[14] = 64;
    const std::string out = (dir.path() / "out.map").string();
    struct Case {
        const char* name;
        std::string map;
        bool image;            // the texture's image lies under textures/ beside the map
        std::string lines;     // what the command prints before its closing line, or the error
        const char* unified;   // what every face line of the result carries
        int faces;
    };
    // The counts describe kValveMap, which holds one brush in each form, as the first case shows.
    const std::string differ = "Brush forms differ (1 classic, 1 Valve 220, 0 brushDef); the map compiler reads one "
                               "form per file\n";
    const std::vector<Case> cases = {
        {"classic and Valve 220", editorforms::kValveMap, false,
         differ + "Converted 1 classic brushes to Valve 220 texture axes (nothing lost)\n", " [ ", 8},
        {"classic and brushDef", classicAndBrushDef, true,
         "Brush forms differ (1 classic, 0 Valve 220, 1 brushDef); the map compiler reads one form per file\n"
         "Converted 1 classic and Valve 220 brushes to brush primitives (nothing lost)\n",
         ") ) ", 4},
        {"classic and brushDef without the image", classicAndBrushDef, false,
         "error 0 (Duvra ::: UnifyBrushForms): Cannot convert classic brushes to brush primitives without the image "
         "sizes of 1 textures (base/floor); put their images under textures/ beside the maps' folder",
         nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed on every case: otherwise the image written for the second case would still be
        // there for the third, which must fail for lack of it.
        std::filesystem::remove_all(dir.path() / "textures");
        if (c.image) dir.Write("textures/base/floor.tga", tga);
        const std::string in = dir.Write("mixed.map", c.map);
        for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
                 {"resave", in, out},
                 {"flip", "--axis", "x", in, out},
                 {"rotate", "--axis", "z", "--degrees", "90", in, out},
                 {"ctf", "--team-items", in, out}}) {
            SCOPED_TRACE(command[0]);
            std::filesystem::remove(out);
            auto r = RunCli(command);
            if (!c.unified) {
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(LastLine(r.err), c.lines);
                EXPECT_FALSE(std::filesystem::exists(out));
                continue;
            }
            ASSERT_EQ(r.status, 0) << r.err;
            // Only the start of stdout is compared, so the command's closing line may vary.
            EXPECT_EQ(r.out.substr(0, c.lines.size()), c.lines);
            const std::string text = ReadFile(out);
            int faces = 0;
            // Face lines are the lines that start with "( " after a CRLF. The written map uses
            // CRLF line ends, so the first line of the file is never counted.
            for (std::size_t at = text.find("\r\n( "); at != std::string::npos; at = text.find("\r\n( ", at + 1)) {
                ++faces;
                // at + 2 skips the CRLF, and the line runs to the next '\r'.
                const std::string line = text.substr(at + 2, text.find('\r', at + 2) - at - 2);
                EXPECT_NE(line.find(c.unified), std::string::npos) << line;
            }
            EXPECT_EQ(faces, c.faces);
        }
    }
}

TEST(CliEditorForms, ConvertMergesAClassicAndABrushPrimitiveMap) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "maps");
    std::filesystem::create_directories(dir.path() / "textures" / "base");
    std::string tga(18, '\0');
    // Byte 2 is the TGA image type; 2 is uncompressed true-colour. Bytes 12 and 14 make the image
    // 64 by 64.
    tga[2] = 2, tga[12] = 64, tga[14] = 64;
    dir.Write("textures/base/floor.tga", tga);
    dir.Write("maps/classic.map",
              "{\n\"classname\" \"worldspawn\"\n{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/floor 16 8 30 0.5 0.5 0 0 0\n"
              "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/floor 0 0 0 0.5 0.5 0 0 0\n}\n}\n");
    dir.Write("maps/bp.map", editorforms::kBrushDefMap);
    // RotateAxis=2 is z, as in the project test where z:180 saves axis 2. The brushDef entry is
    // turned 90 degrees with texture lock.
    const std::string project = dir.Write(
        "maps/p.dvr", "[Global]\r\nTargetMapfile=out.map\r\n[File1]\r\nFilename=classic.map\r\n[File2]\r\n"
                      "Filename=bp.map\r\nRotateMap=1\r\nRotateAxis=2\r\nRotateDegrees=90\r\nRotateLockTextures=1\r\n");
    auto r = RunCli({"convert", project});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Converted 1 classic and Valve 220 brushes to brush primitives (nothing lost)\n"),
              std::string::npos)
        << r.out;
    const std::string text = ReadFile(dir.path() / "maps" / "out.map");
    // Every brush of the merged file is written as brushDef, including the classic one.
    EXPECT_EQ(Count(text, "brushDef"), 3);
    // Both classic faces end in "0 0 0", including the first: its shift of 16 8 and rotation of 30
    // end up in the texture matrix, not in the trailing fields.
    EXPECT_EQ(Count(text, "base/floor 0 0 0"), 2);
    auto map = velkor::CreateMapFile();
    // The core reader that velkor::CreateMapFile makes reports an error on the merged file,
    // because the file now holds brush primitives.
    EXPECT_TRUE(testsupport::CaptureError([&] { map->LoadFile((dir.path() / "maps" / "out.map").string()); }));

    // out.map from the first run is still there, and --yes is passed with it.
    r = RunCli({"--classic-only", "convert", project, "--yes"});
    EXPECT_EQ(r.status, 1);
    // The map that failed to load is named.
    EXPECT_NE(r.out.find("Aborted...: " + (dir.path() / "maps" / "bp.map").string() +
                         ": Brush primitives not supported..."),
              std::string::npos)
        << r.out;
}
