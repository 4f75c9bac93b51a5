// What a terminal shows: progress bars that leave no trace once a line of text is printed, which entry of a
// project is worked on, and one closing summary of a transform.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <vector>

#include "support/TestSupport.h"

using testsupport::TempDir;

namespace {

struct TerminalRun {
    int status = -1;
    std::string raw;                  // the bytes the terminal received
    std::vector<std::string> screen;  // the lines left on it
};

// Runs duvra-cli with stdout and stderr on a pseudo-terminal, of the given width when that is not 0.
TerminalRun RunOnTerminal(const std::vector<std::string>& args, unsigned short columns = 0) {
    TerminalRun run;
    int master = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, columns ? &size : nullptr);
    if (child < 0) return run;
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(DUVRA_CLI_PATH)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(DUVRA_CLI_PATH, argv.data());
        ::_exit(127);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            run.raw.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the child has closed the terminal
        }
    }
    ::close(master);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A carriage return goes back to the line's start, and what follows overwrites what stood there.
    std::string line;
    std::size_t column = 0;
    for (char c : run.raw) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            run.screen.push_back(line.substr(0, line.find_last_not_of(' ') + 1));  // blanks are not seen
            line.clear();
            column = 0;
        } else {
            if (column < line.size()) {
                line[column] = c;
            } else {
                line += c;
            }
            ++column;
        }
    }
    if (line.find_first_not_of(' ') != std::string::npos) run.screen.push_back(line);
    return run;
}

const std::regex kBar(R"(\[[# ]{30}\] +[0-9]+%)");

std::filesystem::path CopyExample(const TempDir& dir) {
    for (const char* name : {"ctf_half.map", "ctf_twin.dvr", "textures.txt", "models.txt"})
        std::filesystem::copy_file(std::filesystem::path(EXAMPLES_DIR) / name, dir.path() / name);
    return dir.path() / "ctf_twin.dvr";
}

}  // namespace

TEST(CliTerminal, ConvertShowsTheEntryAndLeavesNoStaleBar) {
    TempDir dir;
    const auto project = CopyExample(dir);
    const TerminalRun run = RunOnTerminal({"convert", project.string()});
    ASSERT_EQ(run.status, 0) << run.raw;
    EXPECT_NE(run.raw.find("entry 1 of 2"), std::string::npos) << run.raw;
    EXPECT_NE(run.raw.find("entry 2 of 2"), std::string::npos) << run.raw;
    ASSERT_TRUE(std::regex_search(run.raw, kBar)) << "no progress bar was drawn:\n" << run.raw;
    for (const auto& line : run.screen) EXPECT_FALSE(std::regex_search(line, kBar)) << "a stale bar: " << line;
    EXPECT_NE(std::find(run.screen.begin(), run.screen.end(), "Conversion complete"), run.screen.end());
}

TEST(CliTerminal, TransformsEndWithOneSummaryLine) {
    TempDir dir;
    const std::string in = (std::filesystem::path(EXAMPLES_DIR) / "ctf_half.map").string();
    const std::string out = (dir.path() / "out.map").string();
    const TerminalRun flip = RunOnTerminal({"flip", "--axis", "x", in, out});
    ASSERT_EQ(flip.status, 0) << flip.raw;
    ASSERT_TRUE(std::regex_search(flip.raw, kBar)) << "no progress bar was drawn:\n" << flip.raw;
    EXPECT_EQ(flip.screen,
              std::vector<std::string>{"saved " + out + ": 15 entities, 9 brush items; notices: 6 angles changed"});

    const TerminalRun ctf =
        RunOnTerminal({"ctf", "--team-items", "--lighting", "--swap-textures",
                       (std::filesystem::path(EXAMPLES_DIR) / "textures.txt").string(), in, out});
    ASSERT_EQ(ctf.status, 0) << ctf.raw;
    EXPECT_EQ(ctf.screen, std::vector<std::string>{"saved " + out +
                                                   ": 15 entities, 9 brush items; notices: 5 team items changed, 1 "
                                                   "lighting changed, 18 textures swapped"});
}

// A line as wide as the terminal wraps, and "\r" no longer returns to the bar's start: every update would
// leave a line behind. The bar fits whatever the width.
TEST(CliTerminal, TheProgressBarFitsTheTerminal) {
    TempDir dir;
    const auto project = CopyExample(dir);
    const std::string in = (std::filesystem::path(EXAMPLES_DIR) / "ctf_half.map").string();
    for (const unsigned short columns : {std::uint16_t{40}, std::uint16_t{24}, std::uint16_t{12}}) {
        SCOPED_TRACE(columns);
        for (const auto& args : {std::vector<std::string>{"convert", "--yes", project.string()},
                                 std::vector<std::string>{"rotate", "--axis", "z", "--degrees", "90", in,
                                                          (dir.path() / "out.map").string()}}) {
            const TerminalRun run = RunOnTerminal(args, columns);
            ASSERT_EQ(run.status, 0) << run.raw;
            EXPECT_NE(run.raw.find('%'), std::string::npos) << "no progress was shown:\n" << run.raw;
            // What the bar draws: the text between line starts, apart from the status and summary lines.
            std::size_t start = 0;
            for (std::size_t i = 0; i <= run.raw.size(); ++i) {
                if (i < run.raw.size() && run.raw[i] != '\r' && run.raw[i] != '\n') continue;
                const std::string piece = run.raw.substr(start, i - start);
                if (piece.find('%') != std::string::npos) {
                    EXPECT_LT(piece.size(), columns) << "\"" << piece << "\"";
                }
                start = i + 1;
            }
        }
    }
}
