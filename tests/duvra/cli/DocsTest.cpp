// The command line's own help, the README and the manual page describe the same commands and options.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/TestSupport.h"

namespace {

using Synopsis = std::map<std::string, std::set<std::string>>;  // command -> its options
const std::string kGlobal = "(before the command)";

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void AddOptions(std::set<std::string>& to, const std::string& text) {
    static const std::regex option(R"(--[a-z0-9][a-z0-9-]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        to.insert(it->str());
}

// Blocks start at a line that names a command (after `lead`); lines indented deeper continue the block.
Synopsis Collect(const std::string& text, const std::regex& start, const std::regex& continuation) {
    Synopsis result;
    std::istringstream in(text);
    std::string line, current;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, start)) {
            current = m[1];
            AddOptions(result[current], m.suffix());
        } else if (!current.empty() && std::regex_search(line, continuation)) {
            AddOptions(result[current], line);
        } else {
            current.clear();
        }
    }
    return result;
}

Synopsis FromHelp() {
    auto r = testsupport::RunCli({"--help"});
    EXPECT_EQ(r.status, 0);
    // "  flip --axis ..." opens a command; a line indented by six ("      [--swap-...") continues its synopsis.
    // Description lines, indented to the description column, are not part of the synopsis.
    Synopsis result = Collect(r.out, std::regex(R"(^  ([a-z]+) )"), std::regex(R"(^      [^ ])"));
    // Global options stand between the program's name and "<command>" in the usage line.
    std::smatch m;
    if (std::regex_search(r.out, m, std::regex(R"(usage: duvra-cli (.*)<command>)")))
        AddOptions(result[kGlobal], m[1]);
    return result;
}

Synopsis FromReadme() {
    const std::string readme = ReadText(std::string(SOURCE_DIR) + "/README.md");
    Synopsis result =
        Collect(readme, std::regex(R"(^    duvra-cli ([a-z]+) ?)"), std::regex(R"(^                  \[)"));
    static const std::regex global(R"(\n    duvra-cli (--[a-z][a-z-]*) COMMAND)");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), global); it != std::sregex_iterator(); ++it)
        result[kGlobal].insert((*it)[1]);
    return result;
}

// Each synopsis line (up to ".br") reads "duvra-cli [global options] command [options]" once the markup is gone.
Synopsis FromManualPage() {
    std::string page = ReadText(std::string(SOURCE_DIR) + "/doc/man/duvra-cli.1");
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    const auto from = page.find(".SH SYNOPSIS"), to = page.find(".SH DESCRIPTION");
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    std::istringstream in(page.substr(from, to - from));
    Synopsis result;
    std::string line, text;
    auto finish = [&] {
        static const std::regex shape(R"(^duvra-cli ((?:\[ --[a-z-]+ \] )*)([a-z]+)(.*))");
        std::smatch m;
        if (std::regex_search(text, m, shape)) {
            AddOptions(result[kGlobal], m[1]);
            AddOptions(result[m[2]], m[3]);
        }
        text.clear();
    };
    while (std::getline(in, line)) {
        if (line == ".br") {
            finish();
        } else if (line.rfind(".SH", 0) != 0) {
            const auto space = line.find(' ');
            if (line.rfind('.', 0) == 0) line = space == std::string::npos ? "" : line.substr(space + 1);
            text += (text.empty() ? "" : " ") + line;
        }
    }
    finish();
    return result;
}

}  // namespace

TEST(CommandLineDocs, HelpReadmeAndManualPageAgreeOnCommandsAndOptions) {
    const Synopsis help = FromHelp();
    ASSERT_TRUE(help.count("convert")) << "the help text lists no convert command";
    ASSERT_TRUE(help.count(kGlobal)) << "the usage line names no global option";
    EXPECT_EQ(FromReadme(), help) << "README's command-line section differs from duvra-cli --help";
    EXPECT_EQ(FromManualPage(), help) << "doc/man/duvra-cli.1 differs from duvra-cli --help";
}

// Each command's own help lists the options its parser knows: they are the options of its synopsis.
TEST(CommandLineDocs, EachCommandsHelpListsTheOptionsOfItsSynopsis) {
    for (const auto& [command, options] : FromHelp()) {
        if (command == kGlobal) continue;
        SCOPED_TRACE(command);
        // A group ("project") lists its commands' usage; each of them has its own help.
        auto group = testsupport::RunCli({command, "--help"});
        EXPECT_EQ(group.status, 0);
        std::vector<std::vector<std::string>> helps;
        static const std::regex member(R"(^usage: duvra-cli \[--classic-only\] [a-z]+ ([a-z]+) )");
        std::istringstream lines(group.out);
        std::smatch m;
        for (std::string line; std::getline(lines, line);)
            if (std::regex_search(line, m, member)) helps.push_back({command, m[1], "--help"});
        if (helps.empty()) helps.push_back({command, "--help"});
        std::set<std::string> known;
        for (const auto& args : helps) {
            auto r = testsupport::RunCli(args);
            EXPECT_EQ(r.status, 0);
            const auto listed = r.out.find("\noptions:\n");
            ASSERT_NE(listed, std::string::npos) << r.out;
            std::istringstream rows(r.out.substr(listed + 10));
            static const std::regex name(R"(^  (?:-[a-z], )?(--[a-z0-9-]+))");
            for (std::string row; std::getline(rows, row);)
                if (std::regex_search(row, m, name) && m[1] != "--help") known.insert(m[1]);
        }
        EXPECT_EQ(known, options);
    }
}

TEST(CommandLineDocs, VersionNamesProgramAndLibrary) {
    auto r = testsupport::RunCli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(duvra-cli \d+\.\d+\.\d+ \(Velkor \d+\.\d+\.\d+\)\n)"))) << r.out;
}
