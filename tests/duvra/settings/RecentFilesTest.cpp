/*
 * Checks RecentFiles, a list of file names with the most recent first, kept in a settings store
 * under the RecentFiles group as File1, File2 and so on. The fixture gives the list an in-memory
 * store and counts every Changed call, so each test sees both the names and how many changes were
 * reported. Names match without regard to letter case, the list never grows past MaxFiles (which
 * starts at 0), and only real changes fire Changed. The last test runs save and load through the
 * QSettings-based user store in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "duvra/settings/RecentFiles.h"
#include "duvra/settings/SettingsStore.h"
#include "support/TestSupport.h"

using duvra::MemorySettingsStore;
using duvra::RecentFiles;

namespace {

// Copies the names in iteration order, top entry first.
std::vector<std::string> Names(const RecentFiles& list) { return {list.begin(), list.end()}; }

class RecentList : public ::testing::Test {
protected:
    // The list shares store_ with the fixture, so tests can put values into the store and read
    // them back directly.
    RecentList() : store_(std::make_shared<MemorySettingsStore>()), list_(store_) {
        list_.Changed = [this] { ++changed_; };
    }

    // Writes each key/value pair into the RecentFiles group before the list reads it.
    void Store(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (auto [k, v] : values) store_->SaveSetting("RecentFiles", k, v);
    }
    // Returns a copy of the RecentFiles group, or an empty map when that group was never written.
    std::map<std::string, std::string> Stored() const {
        auto it = store_->Values().find("RecentFiles");
        return it == store_->Values().end() ? std::map<std::string, std::string>{} : it->second;
    }

    std::shared_ptr<MemorySettingsStore> store_;
    RecentFiles list_;
    int changed_ = 0;
};

}  // namespace

TEST_F(RecentList, AddMovesANameToTheTopInTheLetterCaseOfTheLastAdd) {
    list_.MaxFiles(4);
    list_.Add("C:\\a.dvr");
    list_.Add("C:\\b.dvr");
    // "C:\A.DVR" matches "C:\a.dvr" when case is ignored, so the entry moves to the top with the
    // new spelling instead of becoming a third name; all three Adds reported a change.
    list_.Add("C:\\A.DVR");
    EXPECT_EQ(Names(list_), (std::vector<std::string>{"C:\\A.DVR", "C:\\b.dvr"}));
    EXPECT_EQ(list_.count(), 2);
    EXPECT_EQ(changed_, 3);
    // Positions count from 1 at the top. A lookup by name also ignores case and returns the stored
    // spelling.
    EXPECT_EQ(list_.Item(1), "C:\\A.DVR");
    EXPECT_EQ(list_.Item("c:\\B.dvr"), "C:\\b.dvr");

    list_.Add("C:\\A.DVR");  // already on top, same spelling: nothing changes
    EXPECT_EQ(changed_, 3);
    list_.Add("c:\\a.dvr");  // the spelling changes
    EXPECT_EQ(changed_, 4);
    EXPECT_EQ(list_.Item(1), "c:\\a.dvr");
}

TEST_F(RecentList, MaxFilesLimitsTheList) {
    list_.Add("/lost.dvr");  // the limit starts at 0
    EXPECT_EQ(list_.count(), 0);
    EXPECT_EQ(changed_, 0);

    // Raising the limit on an empty list changes nothing and fires no event.
    list_.MaxFiles(4);
    EXPECT_EQ(changed_, 0);
    for (const char* name : {"/1", "/2", "/3", "/4", "/5"}) list_.Add(name);
    EXPECT_EQ(Names(list_), (std::vector<std::string>{"/5", "/4", "/3", "/2"}));

    changed_ = 0;
    // Lowering the limit drops the oldest names and reports one change; raising it again brings
    // nothing back and reports nothing.
    list_.MaxFiles(2);
    EXPECT_EQ(Names(list_), (std::vector<std::string>{"/5", "/4"}));
    EXPECT_EQ(changed_, 1);
    list_.MaxFiles(4);
    EXPECT_EQ(changed_, 1);
    EXPECT_EQ(list_.MaxFiles(), 4);
}

TEST_F(RecentList, RemoveAndItemFailForMissingNamesWithoutAnEvent) {
    list_.MaxFiles(4);
    list_.Add("/a");
    list_.Add("/b");
    changed_ = 0;
    // An unknown name and the positions 3 and 0 all raise; with positions counting from 1, 0 is
    // out of range.
    for (auto fails : std::vector<std::function<void()>>{
             [&] { list_.Remove("/c"); }, [&] { list_.Remove(3); }, [&] { list_.Remove(0); },
             [&] { (void)list_.Item("/c"); }, [&] { (void)list_.Item(3); }})
        EXPECT_TRUE(testsupport::CaptureError(fails));
    EXPECT_EQ(changed_, 0);
    EXPECT_EQ(list_.count(), 2);

    // Removal by name ignores case, so "/A" removes "/a".
    list_.Remove("/A");
    EXPECT_EQ(Names(list_), (std::vector<std::string>{"/b"}));
    list_.Remove(1);
    EXPECT_EQ(changed_, 2);
    list_.Clear();  // already empty
    EXPECT_EQ(changed_, 2);
    list_.Add("/x");
    list_.Clear();
    // The Add and the Clear of a non-empty list each count, so 2 + 2 = 4.
    EXPECT_EQ(changed_, 4);
}

TEST_F(RecentList, SaveReplacesTheStoredList) {
    // Saving two names must overwrite File1 and File2 and remove the stale File3 and File4, but
    // keep the unrelated Other key.
    Store({{"File1", "/1"}, {"File2", "/2"}, {"File3", "/3"}, {"File4", "/4"}, {"Other", "kept"}});
    list_.MaxFiles(4);
    list_.Add("/b");
    list_.Add("/a");
    list_.SaveRecent();
    EXPECT_EQ(Stored(),
              (std::map<std::string, std::string>{{"File1", "/a"}, {"File2", "/b"}, {"Other", "kept"}}));

    // ClearReg removes the numbered File keys even past a gap in the numbering, here File5, and
    // still keeps Other.
    Store({{"File5", "/behind a gap"}});
    list_.ClearReg();
    EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{"Other", "kept"}}));
}

TEST_F(RecentList, LoadStopsAtAGapSkipsDuplicatesAndHonoursMaxFiles) {
    // File2 is missing, so loading stops after File1 and /c is never read.
    Store({{"File1", "/a"}, {"File3", "/c"}});
    list_.MaxFiles(4);
    list_.LoadRecent();
    EXPECT_EQ(Names(list_), (std::vector<std::string>{"/a"}));
    EXPECT_EQ(changed_, 1);
    list_.LoadRecent();  // the same list again
    EXPECT_EQ(changed_, 1);

    // With a limit of 3, only File1 to File3 are read. File1 still holds /a, and /A in File2 is a
    // duplicate by case, so it takes a slot without adding a name: the result is /a, /b.
    Store({{"File2", "/A"}, {"File3", "/b"}, {"File4", "/c"}, {"File5", "/d"}});
    list_.MaxFiles(3);
    list_.LoadRecent();
    EXPECT_EQ(Names(list_), (std::vector<std::string>{"/a", "/b"}));

    list_.MaxFiles(4);
    // Without File1 the numbering starts with a gap, so the load gives an empty list and replaces
    // the names it held before.
    store_->DeleteSetting("RecentFiles", "File1");
    list_.LoadRecent();
    EXPECT_EQ(list_.count(), 0);
}

TEST(UserSettingsStore, RecentFilesRoundTripThroughQSettingsInAPrivateFolder) {
    testsupport::TempDir dir;
    // Test mode and setPath redirect native user-scope settings into the temporary folder.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir.path().string()));
    {
        RecentFiles list(duvra::UserSettings());
        list.MaxFiles(4);
        list.Add("/maps/b.dvr");
        list.Add("/maps/a.dvr");
        list.SaveRecent();
    }
    {
        RecentFiles list(duvra::UserSettings());
        list.MaxFiles(4);
        list.LoadRecent();
        EXPECT_EQ(Names(list), (std::vector<std::string>{"/maps/a.dvr", "/maps/b.dvr"}));
        list.Remove(1);
        list.SaveRecent();
    }
    // Only File1 is left after removing the top entry and saving, which shows SaveRecent deleted
    // the stale File2.
    auto store = duvra::UserSettings();
    EXPECT_EQ(store->GetSetting("RecentFiles", "File1"), "/maps/b.dvr");
    EXPECT_EQ(store->GetSetting("RecentFiles", "File2", "none"), "none");
    // The store is released before the check; after that, the settings file must exist in a Duvra
    // subfolder of the temporary folder.
    store.reset();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Duvra" / "Duvra :::.conf"));
}
