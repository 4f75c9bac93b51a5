// The job's side of merging maps of different brush forms: the image sizes found beside the maps, the steps
// shown and logged, and a missing image stopping the job before anything is written.
#include <gtest/gtest.h>

#include <algorithm>

#include "duvra/jobs/ImageSizes.h"
#include "duvra/jobs/ConversionJob.h"
#include "JobFixture.h"
#include "support/EditorForms.h"
#include "support/TestSupport.h"

using namespace duvra;
using namespace velkor;
using testsupport::TempDir;

namespace {

// A game folder: maps in maps/, images in textures/.
struct Game {
    // Each Game owns its own temporary folder, so the two Games in one test below never see each
    // other's maps, images or target.
    TempDir dir;
    jobstest::RecordingObserver ui;
    DuvraFile project;
    // The merged map is written into maps/ beside the input maps, which is where the job looks for
    // textures/ relative to the game folder passed in Run.
    std::string target = (dir.path() / "maps" / "out.map").string();

    Game() {
        // maps/ must exist before any map or the target is placed there.
        std::filesystem::create_directories(dir.path() / "maps");
        project.TargetMapFile(target);
    }
    void AddMap(const std::string& name, const std::string& text) {
        project.Files()->Add(dir.Write("maps/" + name, text));
    }
    void AddImage(const std::string& texture, int width, int height) {
        std::filesystem::create_directories((dir.path() / "textures" / texture).parent_path());
        // An 18-byte TGA header with no pixel data, enough for ImageSize to read the dimensions.
        std::string header(18, '\0');
        // Image type 2 is uncompressed true-colour.
        header[2] = 2;
        // Width and height are stored little-endian: 256 gives byte 12 = 0 and byte 13 = 1; 128
        // gives byte 12 = 128 and byte 13 = 0.
        header[12] = static_cast<char>(width & 0xFF);
        header[13] = static_cast<char>(width >> 8);
        header[14] = static_cast<char>(height & 0xFF);
        header[15] = static_cast<char>(height >> 8);
        header[16] = 32;
        dir.Write("textures/" + texture + ".tga", header);
    }
    // A fresh ConversionJob per call, but the same observer, so statuses pile up across runs of
    // one Game; extended=false makes the job read maps in the classic way only.
    JobResult Run(bool extended = true) {
        ConversionJob job(ui, (dir.path() / "log.html").string(), dir.path().string());
        job.ExtendedReading(extended);
        return job.Run(ConversionRequest::Of(project));
    }
    // The target is reloaded with extended reading, since a merge of mixed forms writes brushDef
    // brushes a classic reading refuses.
    std::shared_ptr<MapFile> Result() {
        auto map = CreateMapFile();
        map->ExtendedReading(true);
        map->LoadFile(target);
        return map;
    }
    // Matches a substring of any status reported so far.
    bool Shown(const std::string& part) const {
        for (const auto& s : ui.statuses)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST(BrushForms, ImagesBesideTheMapsGiveTheSizesAndTheStepsComeBeforeTheMerge) {
    Game g;
    g.AddMap("classic.map", editorforms::kClassicMap);
    g.AddMap("bp.map", editorforms::kBrushDefMap);
    g.AddImage("base/floor", 128, 64);
    g.AddImage("base/wall", 256, 256);
    ASSERT_EQ(g.Run(), JobResult::Completed) << g.ui.StatusText();
    const std::vector<std::string> steps{
        "Brush forms differ (1 classic, 0 Valve 220, 2 brushDef); the map compiler reads one form per file",
        "Converted 1 classic and Valve 220 brushes to brush primitives (nothing lost)", "Merging mapfiles..."};
    // Each search starts at the previous match, so the steps must appear in this order; once one
    // is missing, every later search fails too.
    auto at = g.ui.statuses.begin();
    for (const auto& step : steps) {
        at = std::find(at, g.ui.statuses.end(), step);
        EXPECT_NE(at, g.ui.statuses.end()) << step;
    }
    const auto result = g.Result();
    // After conversion, entity 1 may hold only brushDef brushes or patches.
    for (const auto& item : *result->Entities()->Item(1)->Brushes())
        EXPECT_TRUE(std::dynamic_pointer_cast<BrushDef>(item) || std::dynamic_pointer_cast<PatchDef2>(item));
}

TEST(BrushForms, AMissingImageSizeStopsTheJobBeforeAnythingIsWritten) {
    Game g;
    g.AddMap("classic.map", editorforms::kClassicMap);
    g.AddMap("bp.map", editorforms::kBrushDefMap);
    // Only base/floor gets an image, so base/wall has no size and is named in the abort.
    g.AddImage("base/floor", 128, 64);
    EXPECT_EQ(g.Run(), JobResult::Aborted);
    EXPECT_NE(g.ui.StatusText().find("Aborted...: Cannot convert classic brushes to brush primitives without the "
                                     "image sizes of 1 textures (base/wall)"),
              std::string::npos)
        << g.ui.StatusText();
    // The target is never created, not even partly.
    EXPECT_FALSE(std::filesystem::exists(g.target));
}

TEST(BrushForms, MapsOfOneFormMergeUntouchedAndTheClassicReadingRefusesBrushPrimitives) {
    Game g;
    g.AddMap("a.map", editorforms::kBrushDefMap);
    // Both maps already share one form, so no conversion step is announced.
    g.AddMap("b.map", editorforms::kHybridMap);
    ASSERT_EQ(g.Run(), JobResult::Completed) << g.ui.StatusText();
    EXPECT_FALSE(g.Shown("Brush forms differ"));
    EXPECT_EQ(g.Result()->TotalBrushCount(), 4);

    Game classicOnly;
    classicOnly.AddMap("a.map", editorforms::kBrushDefMap);
    // Classic reading refuses a brushDef map at load, before any merge.
    EXPECT_EQ(classicOnly.Run(false), JobResult::Aborted);
    // The map that failed to load is named.
    EXPECT_TRUE(classicOnly.ui.StatusText().starts_with("Aborted...: "));
    EXPECT_TRUE(classicOnly.ui.StatusText().ends_with("a.map: Brush primitives not supported..."))
        << classicOnly.ui.StatusText();
}

TEST(BrushForms, ImageSizesComeFromTheHeadersOfTgaPngAndJpeg) {
    TempDir dir;
    std::string tga(18, '\0');
    // Width is byte 12 (64), height bytes 14 and 15 as 0 + 1 × 256 = 256.
    tga[2] = 2, tga[12] = 64, tga[14] = 0, tga[15] = 1;
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x02\0\0\0\0\x80", 24);
    const std::string jpeg = std::string("\xff\xd8\xff\xe0\0\x04xx\xff\xc0\0\x11\x08\0\x20\x01\x00", 18);
    EXPECT_EQ(ImageSize(dir.Write("a.tga", tga)), (std::pair{64, 256}));
    EXPECT_EQ(ImageSize(dir.Write("b.png", png)), (std::pair{512, 128}));
    EXPECT_EQ(ImageSize(dir.Write("c.jpg", jpeg)), (std::pair{256, 32}));
    // A JPEG cut off after three bytes yields no size, as does a missing file.
    EXPECT_FALSE(ImageSize(dir.Write("d.jpg", "\xff\xd8\xff")));
    EXPECT_FALSE(ImageSize((dir.path() / "missing.tga").string()));
}
