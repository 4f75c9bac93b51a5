// Saves that cannot finish: a full disk, folders the user may not write, paths that are no file, aborts at
// every check point. The previous target stays byte for byte, no temporary file stays beside it, and the
// map saves again afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "duvra/jobs/JobsTestSupport.h"
#include "support/SteppingClock.h"
#include "support/TestSupport.h"
#include "velkor/io/AtomicFileWriter.h"
#include "velkor/io/MapFile.h"

using namespace velkor;
using testsupport::CaptureError;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

const std::string kPrevious = "// the user's previous map\r\n{\r\n\"classname\" \"worldspawn\"\r\n}\r\n";

std::shared_ptr<MapFile> ExampleMap() {
    auto map = CreateMapFile();
    map->LoadFile(std::string(EXAMPLES_DIR) + "/ctf_half.map");
    return map;
}

// A map of many brushes, several megabytes when written: the writer flushes while it goes.
std::shared_ptr<MapFile> LargeMap() {
    auto map = CreateMapFile();
    auto world = map->Entities()->Add();
    world->Keys()->Add("classname", "worldspawn");
    face_t f;
    f.planepts = {{0, 0, 64}, {64, 0, 64}, {0, 64, 64}};
    f.texdef.texture = "base_wall/a_texture_name_of_some_length";
    f.texdef.hScale = f.texdef.vScale = 0.5;
    for (int i = 0; i < 6000; ++i) world->Brushes()->AddBrush()->faces(std::vector<face_t>(6, f));
    return map;
}

std::vector<std::string> FolderContent(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The map is idle and can still be saved in full.
void ExpectSavesAgain(MapFile& map, const TempDir& dir) {
    EXPECT_FALSE(map.Busy());
    const auto path = (dir.path() / "afterwards.map").string();
    map.SaveFile(path);
    auto reread = CreateMapFile();
    reread->LoadFile(path);
    EXPECT_EQ(reread->TotalBrushCount(), map.TotalBrushCount());
    std::filesystem::remove(path);
}

}  // namespace

// A write that fails with the disk full, at the end or in the middle of a large map, and a full device.
TEST(WriterFaults, AFullDiskKeepsThePreviousTarget) {
    TempDir dir;
    for (const auto& item : {std::pair{"small map, failing at the end", ExampleMap()},
                             std::pair{"large map, failing midway", LargeMap()}}) {
        SCOPED_TRACE(item.first);
        const auto& map = item.second;
        const auto target = dir.Write("target.map", kPrevious);
        std::optional<Error> e;
        {
            jobstest::FileSizeLimit limit(4096);
            e = CaptureError([&] { map->SaveFile(target); });
        }
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Number(), EFBIG) << *e;
        EXPECT_EQ(ReadFile(target), kPrevious);
        EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"target.map"});
        ExpectSavesAgain(*map, dir);
    }

    // A device that is always full, made here so that a fault never replaces the system's own.
    const auto full = testsupport::MakeDevice(dir.path(), "full", 1, 7);
    if (!full) GTEST_SKIP() << "no device can be made here";
    auto map = ExampleMap();
    auto e = CaptureError([&] { map->SaveFile(full->string()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), ENOSPC);
    ExpectSavesAgain(*map, dir);
}

// Files written together: each is written whole and synced before any replaces its target, so a failure of
// one leaves every target as it was.
TEST(WriterFaults, FilesWrittenTogetherAreFinishedBeforeAnyIsCommitted) {
    TempDir dir;
    const auto first = dir.Write("first.txt", "old first");
    const auto second = dir.Write("second.txt", "old second");
    {
        AtomicFileWriter a, b;
        a.Open(first);
        b.Open(second);
        a.Write("new first");
        b.Write(std::string(8192, 'x'));  // below the writer's buffer: nothing reaches the disk before Finish
        a.Finish();
        jobstest::FileSizeLimit limit(4096);
        auto e = CaptureError([&] { b.Finish(); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Number(), EFBIG) << *e;
    }
    EXPECT_EQ(ReadFile(first), "old first");
    EXPECT_EQ(ReadFile(second), "old second");
    EXPECT_EQ(FolderContent(dir.path()), (std::vector<std::string>{"first.txt", "second.txt"}));

    AtomicFileWriter a;
    a.Open(first);
    a.Write("new first");
    a.Finish();
    EXPECT_EQ(ReadFile(first), "old first");
    a.Commit();
    EXPECT_EQ(ReadFile(first), "new first");
    EXPECT_EQ(FolderContent(dir.path()), (std::vector<std::string>{"first.txt", "second.txt"}));
}

// What a signal handler that ends the program calls: the new files of open writers go, their targets stay.
TEST(WriterFaults, NewFilesAreRemovedForAProgramThatEnds) {
    TempDir dir;
    const auto target = dir.Write("target.txt", "old");
    AtomicFileWriter writer;
    writer.Open(target);
    writer.Write("new");
    ASSERT_EQ(FolderContent(dir.path()).size(), 2u);
    AtomicFileWriter::RemoveNewFiles();
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"target.txt"});
    EXPECT_EQ(ReadFile(target), "old");
}

// Folders and files the user may not write. Root ignores file modes, so the saves run in a child process
// as an ordinary user.
TEST(WriterFaults, ReadOnlyFoldersAndFiles) {
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);  // others may enter the scratch folder
    const auto readOnly = dir.path() / "read-only";
    const auto writable = dir.path() / "writable";
    std::filesystem::create_directories(readOnly);
    std::filesystem::create_directories(writable);
    const auto inReadOnly = dir.Write("read-only/existing.map", kPrevious);
    const auto lockedFile = dir.Write("writable/locked.map", kPrevious);
    ::chmod(inReadOnly.c_str(), 0666);   // the file itself may be written...
    ::chmod(readOnly.c_str(), 0555);     // ...but nothing may be created beside it
    ::chmod(writable.c_str(), 0777);
    ::chmod(lockedFile.c_str(), 0444);

    auto map = ExampleMap();
    auto save = [&](const std::filesystem::path& path) {
        return testsupport::RunWithoutOverrideRights([&] {
            map->SaveFile(path.string());
            return std::string("saved");
        });
    };
    const auto control = save(writable / "new.map");
    if (!control) GTEST_SKIP() << "cannot run as an ordinary user here (no right to change the user id)";
    EXPECT_EQ(*control, "saved");  // the child writes where it may

    // The error names what refused: a read-only file itself; a read-only folder where the new file would be
    // made, the file in it being writable or not there yet.
    const auto denied = [](const std::filesystem::path& path) {
        return "error 13 (System): Permission denied: " + path.string();
    };
    EXPECT_EQ(save(readOnly / "new.map"), denied(readOnly));
    EXPECT_EQ(save(inReadOnly), denied(readOnly));
    EXPECT_EQ(save(lockedFile), denied(lockedFile));
    EXPECT_EQ(ReadFile(inReadOnly), kPrevious);
    EXPECT_EQ(ReadFile(lockedFile), kPrevious);
    EXPECT_EQ(FolderContent(readOnly), std::vector<std::string>{"existing.map"});
    EXPECT_EQ(FolderContent(writable), (std::vector<std::string>{"locked.map", "new.map"}));
}

// Paths that name no file that could be written.
TEST(WriterFaults, PathsThatAreNoFile) {
    TempDir dir;
    const auto plain = dir.Write("plain.map", kPrevious);
    auto map = ExampleMap();
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {
        {dir.path().string(), EISDIR},
        {dir.path().string() + "/", EISDIR},
        {dir.path().string() + "/.", EISDIR},
        {"", ENOENT},
        {plain + "/inside.map", ENOTDIR},
        {(dir.path() / "missing" / "x.map").string(), ENOENT},
        {plain + std::string(1, '\0') + ".bak", EINVAL},  // would have replaced plain.map
    };
    for (const Case& c : cases) {
        auto e = CaptureError([&] { map->SaveFile(c.path); });
        ASSERT_TRUE(e) << c.path;
        EXPECT_EQ(e->Number(), c.error) << c.path << ": " << *e;
        EXPECT_EQ(map->filename(), c.path);
    }
    EXPECT_EQ(ReadFile(plain), kPrevious);
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"plain.map"});
    ExpectSavesAgain(*map, dir);
}

// Abort pressed at each check point of a save in turn.
TEST(WriterFaults, AbortAtEveryCheckPoint) {
    TempDir dir;
    auto map = ExampleMap();
    const auto target = dir.Write("target.map", kPrevious);
    testsupport::SteppingClock clock;  // every check point raises its progress event
    int calls = 0;
    int abortAt = 0;
    map->FileSaving = [&](std::uint8_t, std::int32_t, std::int32_t, bool&) {
        if (map->Busy() && ++calls == abortAt) map->Abort();
    };
    map->SaveFile((dir.path() / "count.map").string());
    const int checkPoints = calls;
    ASSERT_EQ(checkPoints, map->Entities()->Count() + map->TotalBrushCount());
    const std::string complete = ReadFile(dir.path() / "count.map");
    std::filesystem::remove(dir.path() / "count.map");

    for (abortAt = 1; abortAt <= checkPoints; ++abortAt) {
        calls = 0;
        auto e = CaptureError([&] { map->SaveFile(target); });
        ASSERT_TRUE(e) << "check point " << abortAt;
        EXPECT_EQ(*e, Error(-2147220501, "Velkor: ", "Aborted action..."));
        EXPECT_EQ(calls, abortAt);
        ASSERT_EQ(ReadFile(target), kPrevious) << "check point " << abortAt;
        ASSERT_EQ(FolderContent(dir.path()), std::vector<std::string>{"target.map"}) << "check point " << abortAt;
        ASSERT_FALSE(map->Busy());
    }
    abortAt = 0;
    map->SaveFile(target);
    EXPECT_EQ(ReadFile(target), complete);
}

// Another program takes the target's place with a folder during a save: the save ends with that failure and
// cleans up after itself.
TEST(WriterFaults, AFolderInTheTargetsPlaceDuringASave) {
    TempDir dir;
    auto map = ExampleMap();
    testsupport::SteppingClock clock;
    const auto moved = (dir.path() / "replaced.map").string();
    bool done = false;
    map->FileSaving = [&](std::uint8_t, std::int32_t, std::int32_t, bool&) {
        if (std::exchange(done, true)) return;
        std::filesystem::create_directory(moved);
    };
    auto e = CaptureError([&] { map->SaveFile(moved); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), EISDIR) << *e;
    EXPECT_TRUE(std::filesystem::is_directory(moved));
    EXPECT_EQ(FolderContent(dir.path()), std::vector<std::string>{"replaced.map"});
    map->FileSaving = nullptr;
    ExpectSavesAgain(*map, dir);
}
