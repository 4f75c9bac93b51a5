// Helpers shared by the tests: temporary folders, files written from text, and error expectations.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velkor/model/Error.h"

namespace testsupport {

// A fresh folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes bytes exactly as given and returns the file's path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
// Text with "\n" line ends turned into the given break.
std::string WithBreaks(const std::string& lfText, const std::string& lineBreak);

// Runs fn and returns the error it raised; fails the test when it raises none.
std::optional<velkor::Error> CaptureError(const std::function<void()>& fn);

// Runs fn in a child process that lacks the rights with which root ignores file modes (root without those
// capabilities, or else the ordinary user "nobody"), and returns what fn returned, or the error it raised printed as by operator<<. Empty
// when those rights cannot be dropped here. The child cannot fail the test: compare what it returns.
std::optional<std::string> RunWithoutOverrideRights(const std::function<std::string()>& fn);

// A character device made in folder with the numbers of a system one (1, 3: like /dev/null; 1, 7: like
// /dev/full), for tests that write to devices as root: a fault then replaces this copy, never the system's
// own. Empty where devices cannot be made or opened there.
std::optional<std::filesystem::path> MakeDevice(const std::filesystem::path& folder, const std::string& name,
                                                unsigned major, unsigned minor);

// The folder of shared real maps, or empty when absent.
std::optional<std::filesystem::path> SharedMapsDir();
// Why a test that needs them did not run: GTEST_SKIP() << NoSharedMaps(). CTest reports the test as skipped.
std::string NoSharedMaps();

// The real maps the tests read come from two folders: the small set committed under tests/data/maps/real,
// present in every clone, and the larger set of the shared maps when present. A file in both is read from
// the committed set. Each folder has an EXPECTED.md with what the reader must give on its maps.
std::vector<std::filesystem::path> RealMapFolders();
// The .map files at the top of those folders (the classic maps), sorted by file name.
std::vector<std::filesystem::path> RealMaps();
// A real map by its path within a folder ("brushdef/fan.map"), or empty when no folder holds it.
std::optional<std::filesystem::path> RealMap(const std::string& name);

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs the command line tool with the given arguments (each quoted for the shell) and NAME=VALUE environment
// settings, and captures its output.
CommandResult RunCli(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

// The last line of a text, its final line breaks ignored.
std::string LastLine(const std::string& text);

// prefix + n + suffix, built by appending: GCC 12 at -O3 reports a false -Wrestrict for "literal" + std::string.
inline std::string Numbered(std::string_view prefix, long long n, std::string_view suffix = {}) {
    std::string text(prefix);
    text += std::to_string(n);
    text += suffix;
    return text;
}

}  // namespace testsupport

#define EXPECT_VELKOR_ERROR(statement, number, source)                                   \
    do {                                                                                \
        auto err_ = ::testsupport::CaptureError([&] { statement; });                    \
        ASSERT_TRUE(err_.has_value()) << "no error from " #statement;                   \
        EXPECT_EQ(err_->Number(), (number)) << *err_;                                   \
        EXPECT_EQ(err_->Source(), (source)) << *err_;                                   \
    } while (0)
