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
    // "  flip --axis ..." opens a command; "      [--swap-..." (a second synopsis line) continues it. Description
    // lines, indented to the description column, are not part of the synopsis.
    return Collect(r.out, std::regex(R"(^  ([a-z]+) )"), std::regex(R"(^      \[)"));
}

Synopsis FromReadme() {
    return Collect(ReadText(std::string(SOURCE_DIR) + "/README.md"), std::regex(R"(^    duvra-cli ([a-z]+) ?)"),
                   std::regex(R"(^                  \[)"));
}

Synopsis FromManualPage() {
    std::string page = ReadText(std::string(SOURCE_DIR) + "/doc/man/duvra-cli.1");
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    const auto from = page.find(".SH SYNOPSIS"), to = page.find(".SH DESCRIPTION");
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    return Collect(page.substr(from, to - from), std::regex(R"(^\.B duvra-cli ([a-z]+))"),
                   std::regex(R"(^\.(RB|BR|B|I|IR|BI))"));
}

}  // namespace

TEST(CommandLineDocs, HelpReadmeAndManualPageAgreeOnCommandsAndOptions) {
    const Synopsis help = FromHelp();
    ASSERT_TRUE(help.count("convert")) << "the help text lists no convert command";
    EXPECT_EQ(FromReadme(), help) << "README's command-line section differs from duvra-cli --help";
    EXPECT_EQ(FromManualPage(), help) << "doc/man/duvra-cli.1 differs from duvra-cli --help";
}

TEST(CommandLineDocs, VersionNamesProgramAndLibrary) {
    auto r = testsupport::RunCli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(duvra-cli \d+\.\d+\.\d+ \(Velkor \d+\.\d+\.\d+\)\n)"))) << r.out;
}
