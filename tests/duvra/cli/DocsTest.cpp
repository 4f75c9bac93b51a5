// The command line's own help, the README and the manual page describe the same commands and options.
#include <gtest/gtest.h>

#include <filesystem>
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

// The manual page's text with the markup that hides plain text gone: "\\-" is "-", font changes vanish.
std::string Unmarked(std::string page) {
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(page, std::regex(R"(\\\(dq)"), "\"");
}

// One section of the manual page, unmarked, from its heading to the next.
std::string ManualPageSection(const std::string& heading) {
    const std::string page = Unmarked(ReadText(std::string(SOURCE_DIR) + "/doc/man/duvra-cli.1"));
    const auto from = page.find(".SH " + heading + "\n");
    EXPECT_NE(from, std::string::npos) << heading;
    if (from == std::string::npos) return {};
    const auto to = page.find("\n.SH ", from + 1);
    return page.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// A command's own help, or each of a group's commands' ("project" lists its commands' usage).
std::vector<std::string> OwnHelps(const std::string& command) {
    auto group = testsupport::RunCli({command, "--help"});
    EXPECT_EQ(group.status, 0);
    std::vector<std::string> helps;
    static const std::regex member(R"(^usage: duvra-cli \[--classic-only\] [a-z]+ ([a-z]+) )");
    std::istringstream lines(group.out);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_search(line, m, member)) continue;
        auto help = testsupport::RunCli({command, m[1], "--help"});
        EXPECT_EQ(help.status, 0);
        helps.push_back(help.out);
    }
    if (helps.empty()) helps.push_back(group.out);
    return helps;
}

// The options a help text lists under "options:", short forms included ("-y", "--yes").
std::set<std::string> ListedOptions(const std::string& help) {
    std::set<std::string> options;
    const auto listed = help.find("\noptions:\n");
    EXPECT_NE(listed, std::string::npos) << help;
    if (listed == std::string::npos) return options;
    std::istringstream rows(help.substr(listed + 10));
    static const std::regex names(R"(^  (?:(-[a-z]), )?(--[a-z0-9-]+))");
    std::smatch m;
    for (std::string row; std::getline(rows, row);) {
        if (!std::regex_search(row, m, names)) continue;
        if (m[1].matched) options.insert(m[1]);
        options.insert(m[2]);
    }
    return options;
}

// Runs the program in another folder while it lives, so that the files it names are named as the documents do.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path previous_;
};

const char* const kBrushDefMap =
    "{\n\"classname\" \"worldspawn\"\n{\nbrushDef\n{\n"
    "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) base_wall/concrete 0 0 0\n"
    "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) base_wall/concrete 0 0 0\n"
    "( 0 0 0 ) ( 64 0 0 ) ( 0 0 64 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) base_wall/concrete 0 0 0\n"
    "( 64 64 0 ) ( 0 64 0 ) ( 64 64 64 ) ( ( 0.015625 0 0 ) ( 0 0.015625 0 ) ) base_wall/concrete 0 0 0\n"
    "}\n}\n}\n";

// The last lines of the failures the documents show, with the documents' file names. A document that quotes
// another failure needs its case here.
std::set<std::string> PrintedErrorLines() {
    testsupport::TempDir dir;
    dir.Write("brushdef.map", kBrushDefMap);
    dir.Write("notes.txt", "hello\n");
    dir.Write("cut.map", "{\n\"classname\" \"worldspawn\"\n{\n"
                         "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base_wall/redmet 0 0 0 0.5 0.5 0 0 0\n");
    dir.Write("valve.map", "{\n\"classname\" \"worldspawn\"\n{\n"
                           "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) b [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1 0 0 0\n}\n}\n");
    const InFolder here(dir.path());
    std::set<std::string> lines;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"info", "gone.map"},
             {"--classic-only", "info", "brushdef.map"},
             {"info", "notes.txt"},
             {"info", "cut.map"},
             {"--classic-only", "info", "valve.map"},
         }) {
        auto r = testsupport::RunCli(args);
        EXPECT_EQ(r.status, 1) << r.err;
        lines.insert(testsupport::LastLine(r.err));
    }
    return lines;
}

// The kinds of the notices that a full team conversion and a locked turn write, one of each kind at least.
std::set<std::string> WrittenNoticeKinds() {
    testsupport::TempDir dir;
    const std::string half = dir.Write("half.map",
                                       "{\n\"classname\" \"worldspawn\"\n\"message\" \"Entered the ^1Red base\"\n{\n"
                                       "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base_wall/redmet 0 0 0 0.5 0.5 0 0 0\n"
                                       "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base_wall/redmet 0 0 0 0.5 0.5 0 0 0\n"
                                       "( 0 0 0 ) ( 64 0 0 ) ( 0 0 64 ) base_wall/redmet 0 0 0 0.5 0.5 0 0 0\n"
                                       "}\n}\n"
                                       "{\n\"classname\" \"team_CTF_redflag\"\n\"origin\" \"0 0 0\"\n}\n"
                                       "{\n\"classname\" \"item_guard\"\n\"spawnflags\" \"2\"\n\"model\" \"models/red.md3\"\n}\n"
                                       "{\n\"classname\" \"light\"\n\"_color\" \"1 0 0\"\n\"light\" \"200\"\n"
                                       "\"light_duvra\" \"300\"\n}\n"
                                       "{\n\"classname\" \"target_location\"\n\"count\" \"1\"\n}\n");
    // A face with zero scales has no texture direction to lock.
    const std::string door = dir.Write("door.map",
                                       "{\n\"classname\" \"func_door\"\n\"angle\" \"0\"\n{\n"
                                       "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) b 0 0 0 0 0 0 0 0\n}\n}\n");
    const std::string textures = dir.Write("textures.txt", "base_wall/redmet\tbase_wall/bluemet\n");
    const std::string models = dir.Write("models.txt", "models/red.md3\tmodels/blue.md3\n");
    const std::string notices = (dir.path() / "notices.txt").string();
    const std::string out = (dir.path() / "out.map").string();
    std::set<std::string> kinds;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"ctf", "--team-items", "--spawnflags", "--lighting", "--3w-alliance", "--messages",
              "--honor-duvra-keys", "--swap-textures", textures, "--swap-models", models, "--notices", notices,
              half, out},
             {"rotate", "--axis", "z", "--degrees", "45", "--texture-lock", "--notices", notices, door, out},
         }) {
        auto r = testsupport::RunCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::istringstream lines(testsupport::ReadFile(notices));
        for (std::string line; std::getline(lines, line);) kinds.insert(line.substr(0, line.find('\t')));
    }
    return kinds;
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
        std::set<std::string> known;
        for (const std::string& help : OwnHelps(command))
            for (const std::string& option : ListedOptions(help))
                if (option.rfind("--", 0) == 0 && option != "--help") known.insert(option);
        EXPECT_EQ(known, options);
    }
}

// The manual page's option list names every option of the usage texts, short forms included, once.
TEST(CommandLineDocs, ManualPageListsEveryOptionOnce) {
    std::map<std::string, int> expected;
    auto overview = testsupport::RunCli({"--help"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(overview.out, m, std::regex(R"(usage: duvra-cli (.*)<command>)")));
    std::set<std::string> global;
    AddOptions(global, m[1]);
    for (const auto& option : global) expected[option] = 1;
    std::istringstream rows(overview.out);
    for (std::string row; std::getline(rows, row);)
        if (std::regex_search(row, m, std::regex(R"(^  (--[a-z0-9-]+) )"))) expected[m[1]] = 1;
    for (const auto& [command, options] : FromHelp()) {
        if (command == kGlobal) continue;
        for (const std::string& help : OwnHelps(command))
            for (const std::string& option : ListedOptions(help)) expected[option] = 1;
    }
    ASSERT_TRUE(expected.count("-y")) << "no command lists -y";

    std::map<std::string, int> listed;
    std::istringstream in(ManualPageSection("OPTIONS"));
    static const std::regex name(R"((?:^|[ ",])(--?[a-z0-9][a-z0-9-]*))");
    for (std::string line; std::getline(in, line);) {
        if (line != ".TP" || !std::getline(in, line)) continue;  // the line after .TP is the entry's tag
        for (auto it = std::sregex_iterator(line.begin(), line.end(), name); it != std::sregex_iterator(); ++it)
            ++listed[(*it)[1]];
    }
    EXPECT_EQ(listed, expected) << "each option once, as a tag of the OPTIONS section of doc/man/duvra-cli.1";
}

// Every line "error <number> (<source>): ..." the documents quote is one the program prints, and every error
// number they name is one it prints.
TEST(CommandLineDocs, QuotedErrorLinesAreTheOnesTheProgramPrints) {
    const std::set<std::string> printed = PrintedErrorLines();
    std::set<std::string> numbers;
    for (const auto& line : printed) numbers.insert(line.substr(6, line.find(' ', 6) - 6));
    const std::pair<std::string, std::string> documents[] = {
        {"README.md", ReadText(std::string(SOURCE_DIR) + "/README.md")},
        {"doc/man/duvra-cli.1", Unmarked(ReadText(std::string(SOURCE_DIR) + "/doc/man/duvra-cli.1"))},
    };
    // A quoted line ends at the end of its code span or of its line.
    static const std::regex mention(R"(error (-?[0-9]+)( \([^`\n]*)?)");
    for (const auto& [name, text] : documents) {
        SCOPED_TRACE(name);
        int quoted = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), mention); it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            if (m[2].matched) {
                ++quoted;
                EXPECT_TRUE(printed.count(m.str())) << "quoted, not printed: " << m.str();
            } else {
                EXPECT_TRUE(numbers.count(m[1])) << "no printed error has the number of \"" << m.str() << "\"";
            }
        }
        EXPECT_GE(quoted, 1) << "no quoted error line found";
    }
}

// The documents describe every kind of notice a notices file holds.
TEST(CommandLineDocs, EveryNoticeKindIsDescribed) {
    const std::set<std::string> written = WrittenNoticeKinds();
    ASSERT_TRUE(written.count("10")) << "the fixtures raise no notice of every kind";

    std::set<std::string> readme;
    const std::string readmeText = ReadText(std::string(SOURCE_DIR) + "/README.md");
    std::istringstream rows(readmeText);
    std::smatch m;
    for (std::string row; std::getline(rows, row);)
        if (std::regex_search(row, m, std::regex(R"(^\| (-?[0-9]+) \| `nt[A-Za-z]+` \|)"))) readme.insert(m[1]);
    EXPECT_EQ(readme, written) << "README's table of notice kinds";

    std::set<std::string> manual;
    std::istringstream lines(ManualPageSection("NOTICES"));
    for (std::string line; std::getline(lines, line);)
        if (line == ".TP" && std::getline(lines, line) && std::regex_match(line, m, std::regex(R"(\.B (-?[0-9]+))")))
            manual.insert(m[1]);
    EXPECT_EQ(manual, written) << "the NOTICES section of doc/man/duvra-cli.1";
}

// The refusals and warnings the documents quote are printed in their words: each case runs in a folder with the
// documents' file names, and the line it prints must stand in the document, wrapped or not. The project's folder
// is named /p there.
TEST(CommandLineDocs, QuotedRefusalsAndWarningsAreTheOnesTheProgramPrints) {
    const auto oneLine = [](const std::string& text) {
        return std::regex_replace(text, std::regex(R"(\s+)"), " ");
    };
    const std::string readme = oneLine(ReadText(std::string(SOURCE_DIR) + "/README.md"));
    const std::string manual = oneLine(Unmarked(ReadText(std::string(SOURCE_DIR) + "/doc/man/duvra-cli.1")));

    testsupport::TempDir dir;
    const InFolder here(dir.path());
    dir.Write("mymap.map", "// entity 0\n{\n\"classname\" \"worldspawn\"\n}\n");
    std::filesystem::create_directory(dir.path() / "somedir");
    ASSERT_EQ(testsupport::RunCli({"project", "new", "p.dvr", "--target", "out.map"}).status, 0);
    ASSERT_EQ(testsupport::RunCli({"project", "add", "p.dvr", "mymap.map", "--swap-textures"}).status, 0);
    const std::string folder = std::filesystem::current_path().string();

    struct Case {
        std::vector<std::string> args;
        const char* textures;  // the lists folder's texture list, or none
        const char* starts;    // the stderr line quoted
        bool inReadme, inManual;
    };
    const Case cases[] = {
        {{"project", "show", "mymap.map"}, nullptr, "duvra-cli: mymap.map is not a project file", true, true},
        {{"convert", "p.dvr", "--log", "somedir"}, nullptr, "duvra-cli: --log somedir", true, false},
        {{"convert", "p.dvr", "--yes"}, nullptr, "duvra-cli: warning: the texture list", true, false},
        {{"convert", "p.dvr", "--yes"}, "", "duvra-cli: warning: the texture list", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
        std::filesystem::remove("textures.txt");
        if (c.textures) dir.Write("textures.txt", c.textures);
        const auto r = testsupport::RunCli(c.args);
        std::istringstream lines(r.err);
        std::string quoted;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(c.starts, 0) == 0) quoted = line;
        ASSERT_FALSE(quoted.empty()) << r.err;
        for (auto at = quoted.find(folder); at != std::string::npos; at = quoted.find(folder))
            quoted.replace(at, folder.size(), "/p");
        if (c.inReadme) {
            EXPECT_NE(readme.find(quoted), std::string::npos) << "README.md does not quote: " << quoted;
        }
        if (c.inManual) {
            EXPECT_NE(manual.find(quoted), std::string::npos) << "doc/man/duvra-cli.1 does not quote: " << quoted;
        }
    }
}

TEST(CommandLineDocs, VersionNamesProgramAndLibrary) {
    auto r = testsupport::RunCli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(duvra-cli \d+\.\d+\.\d+ \(Velkor \d+\.\d+\.\d+\)\n)"))) << r.out;
}
