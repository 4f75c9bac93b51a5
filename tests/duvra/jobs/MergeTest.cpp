// The merge keeps the maps it joins apart: link names and teams that would clash are renamed, and the report
// says what was renamed and what looks wrong in the result.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "JobFixture.h"
#include "duvra/jobs/TextEncoding.h"
#include "velkor/model/KeyedCollection.h"

using namespace jobstest;
using testsupport::ReadFile;

namespace {

const std::string kWorld = Entity("\"classname\" \"worldspawn\"\n");

std::string Keyed(const std::string& classname, const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string text = "\"classname\" \"" + classname + "\"\n";
    for (const auto& [name, value] : keys) text += "\"" + name + "\" \"" + value + "\"\n";
    return Entity(text);
}

// "key=value" of the link keys of the entities from position first on, each entity's in the merge's order.
std::vector<std::string> Links(velkor::MapFile& map, std::int32_t first) {
    std::vector<std::string> links;
    for (std::int32_t i = first; i <= map.Entities()->Count(); ++i)
        for (const char* key : {"target", "killtarget", "targetname"})
            if (auto k = map.Entities()->Item(i)->Keys()->Item(key))
                links.push_back(std::string(key) + "=" + k->Value());
    return links;
}

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

void TurnAndConvert(File& entry) {
    entry.RotateMap(true);
    entry.RotateAxis(2);
    entry.RotateDegrees(180);
    entry.AdjustTeamItems(true);
}

}  // namespace

TEST(MergeLinks, RenumberedWhenNumberedNamesWereMergedOrANameIsTaken) {
    const std::string doorA = Keyed("func_button", {{"target", "door"}}) + Keyed("func_door", {{"targetname", "door"}});
    struct Case {
        const char* what;
        std::vector<std::string> maps;       // each after a world entity; the last one's links are checked
        std::vector<std::string> expected;   // its links after the merge
    };
    const Case cases[] = {
        {"numbered names only: above the highest merged",
         {Keyed("target_relay", {{"target", "t2"}}) + Keyed("target_print", {{"targetname", "t2"}}),
          Keyed("target_relay", {{"target", "t2"}}) + Keyed("target_print", {{"targetname", "t2"}})},
         {"target=t3", "targetname=t3"}},
        {"unnumbered names that clash with nothing stay",
         {doorA, Keyed("func_button", {{"target", "gate"}}) + Keyed("func_door", {{"targetname", "gate"}})},
         {"target=gate", "targetname=gate"}},
        {"unnumbered names that clash: the whole map from 1, first met first",
         {doorA, Keyed("func_button", {{"target", "gate"}}) + Keyed("func_door", {{"targetname", "door"}}) +
                     Keyed("func_door", {{"targetname", "gate"}})},
         {"target=t1", "targetname=t2", "targetname=t1"}},
        {"a numbered name merged before renumbers unnumbered ones above it",
         {Keyed("target_relay", {{"target", "t4"}}) + Keyed("func_door", {{"targetname", "lift"}}),
          Keyed("func_button", {{"target", "lift"}}) + Keyed("func_door", {{"targetname", "lift"}})},
         {"target=t5", "targetname=t5"}},
        {"a kill target is renamed with the targetname it names",
         {Keyed("target_delay", {{"targetname", "boom"}}),
          Keyed("trigger_multiple", {{"target", "x"}, {"killtarget", "Boom"}}) +
              Keyed("target_delay", {{"targetname", "boom"}})},
         {"target=t1", "killtarget=t2", "targetname=t2"}},
        {"a kill target's number counts for the highest",
         {Keyed("trigger_once", {{"killtarget", "t7"}}),
          Keyed("func_button", {{"target", "gate"}}) + Keyed("func_door", {{"targetname", "gate"}})},
         {"target=t8", "targetname=t8"}},
        {"a clash with an earlier kill target",
         {Keyed("trigger_once", {{"killtarget", "mover"}}), Keyed("func_door", {{"targetname", "mover"}})},
         {"targetname=t1"}},
        {"names clash whatever their letter case",
         {doorA, Keyed("func_button", {{"target", "DOOR"}}) + Keyed("func_door", {{"targetname", "dOOr"}})},
         {"target=t1", "targetname=t1"}},
        {"a third copy goes above the second",
         {doorA, doorA, doorA},
         {"target=t2", "targetname=t2"}},
        {"a name past the 32-bit numbers is not counted, but never handed out twice",
         {Keyed("target_relay", {{"target", "t2147483647"}}), doorA, doorA},
         {"target=t2147483649", "targetname=t2147483649"}},
        {"empty names link nothing and are left alone",
         {Keyed("func_button", {{"target", ""}}), Keyed("func_button", {{"target", ""}})},
         {"target="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        std::int32_t first = 2;  // the world entity, then the maps before the last
        for (std::size_t i = 0; i < c.maps.size(); ++i) {
            f.Add(testsupport::Numbered("m", static_cast<long long>(i), ".map"), kWorld + c.maps[i]);
            if (i + 1 < c.maps.size()) first += static_cast<std::int32_t>(Occurrences(c.maps[i], "\"classname\""));
        }
        ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();
        auto map = f.Result();
        EXPECT_EQ(Links(*map, first), c.expected);
        // One log line per key changed.
        std::int32_t changed = 0;
        for (const auto& row : f.job.Report().RenamedLinks) changed += row.Keys;
        EXPECT_EQ(Occurrences(ReadFile(f.logPath), "Renamed target"), changed);
    }
}

TEST(MergeTeams, ClashingTeamsGetNamesOfTheirOwnAndKeepTheirGroups) {
    const std::string teams = Keyed("func_door", {{"team", "d"}}) + Keyed("func_door", {{"team", "d"}}) +
                              Keyed("func_door", {{"team", "e"}}) + Keyed("func_plat", {{"team", "Lift"}});
    const std::string second = Keyed("func_door", {{"team", "d"}}) + Keyed("func_door", {{"team", "d"}}) +
                               Keyed("func_door", {{"team", "e"}}) + Keyed("func_door", {{"team", "d_2"}}) +
                               Keyed("func_plat", {{"team", "lift"}});
    Fixture f;
    f.Add("a.map", kWorld + teams);
    f.Add("b.map", kWorld + second);
    f.Add("c.map", kWorld + second);
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();
    // "d_2" is a team of the second map itself, so its "d" goes one further; teams compare exactly, as the game
    // compares them, so "lift" of the second map does not clash with "Lift".
    EXPECT_EQ(Values(*f.Result(), "team"),
              (std::vector<std::string>{"d", "d", "e", "Lift",                           //
                                        "d_2_2", "d_2_2", "e_2", "d_2", "lift",           //
                                        "d_3", "d_3", "e_3", "d_2_3", "lift_3"}));
    using R = MergeReport::Renamed;
    EXPECT_EQ(f.job.Report().RenamedTeams,
              (std::vector<R>{{2, "d", "d_2_2", 2}, {2, "e", "e_2", 1}, {3, "d", "d_3", 2}, {3, "e", "e_3", 1},
                              {3, "d_2", "d_2_3", 1}, {3, "lift", "lift_3", 1}}));
    const std::string log = ReadFile(f.logPath);
    EXPECT_EQ(Occurrences(log, "Renamed team"), 8);
    EXPECT_NE(log.find("Renamed team &quot;d&quot; to &quot;d_2_2&quot;.<br>\r\n"), std::string::npos);
    EXPECT_TRUE(f.job.Report().RenamedLinks.empty());
}

TEST(MergeReport, AHandMadeTwinWithADoubledItemAndADanglingLink) {
    const std::string half =
        kWorld + Keyed("team_CTF_redflag", {{"origin", "512 0 0"}}) +
        Keyed("team_CTF_redspawn", {{"origin", "400 100 0"}}) + Keyed("team_CTF_redspawn", {{"origin", "400 -100 0"}}) +
        Keyed("team_CTF_redplayer", {{"origin", "450 0 0"}}) +
        Keyed("item_quad", {{"origin", "0 0 16"}}) +  // on the turning axis: both copies put it there
        Keyed("trigger_push", {{"target", "pad"}}) +
        Keyed("target_position", {{"targetname", "pad"}, {"origin", "300 0 64"}}) +
        Keyed("target_relay", {{"target", "nowhere"}}) + Keyed("func_door", {{"team", "gate"}});
    Fixture f;
    f.Add("half.map", half);
    TurnAndConvert(*f.Add("half.map", half));
    EXPECT_EQ(f.job.Report(), MergeReport{});
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();

    const MergeReport& report = f.job.Report();
    EXPECT_EQ(report.Red, (MergeReport::TeamCounts{1, 2, 1}));
    EXPECT_EQ(report.Blue, (MergeReport::TeamCounts{1, 2, 1}));
    EXPECT_TRUE(report.HasWarnings());
    EXPECT_EQ(report.Text(),
              "Merge report\n"
              "Red team: 1 flag, 2 team spawn points, 1 team player start\n"
              "Blue team: 1 flag, 2 team spawn points, 1 team player start\n"
              "Link names renamed: 2 (3 keys changed)\n"
              "  entry 2: \"pad\" -> \"t1\" (2 keys)\n"
              "  entry 2: \"nowhere\" -> \"t2\" (1 key)\n"
              "Teams renamed: 1 (1 key changed)\n"
              "  entry 2: \"gate\" -> \"gate_2\" (1 key)\n"
              "Links that point nowhere: 2\n"
              "  entry 1: target_relay target \"nowhere\"\n"
              "  entry 2: target_relay target \"t2\"\n"
              "Entities of one class at one origin from different entries: 1\n"
              "  item_quad at 0 0 16 from entries 1, 2\n"
              "Warnings: 2 links point nowhere; 1 entity doubled\n");

    // Without the team conversion both flags are red.
    Fixture g;
    g.Add("half.map", half);
    auto turned = g.Add("half.map", half);
    turned->RotateMap(true);
    turned->RotateDegrees(180);
    ASSERT_EQ(g.job.Run(ConversionRequest::Of(g.project)), JobResult::Completed) << g.ui.StatusText();
    EXPECT_EQ(g.job.Report().Red, (MergeReport::TeamCounts{2, 4, 2}));
    EXPECT_EQ(g.job.Report().Blue, (MergeReport::TeamCounts{}));
    EXPECT_NE(g.job.Report().Text().find(
                  "Warnings: the red and the blue team differ; 2 red flags and 0 blue flags where a CTF level has "
                  "one of each; 2 links point nowhere; 1 entity doubled\n"),
              std::string::npos)
        << g.job.Report().Text();

    // A run that ends on the abort path leaves no report of a map it did not write.
    g.project.TargetMapFile((g.dir.path() / "missing" / "out.map").string());
    EXPECT_EQ(g.job.Run(ConversionRequest::Of(g.project)), JobResult::Aborted);
    EXPECT_EQ(g.job.Report(), MergeReport{});
}

TEST(MergeReport, ALevelWithoutTeamItemsOrProblemsHasNoWarnings) {
    MergeReport report;
    EXPECT_FALSE(report.HasWarnings());
    EXPECT_EQ(report.Text(),
              "Merge report\n"
              "Red team: 0 flags, 0 team spawn points, 0 team player starts\n"
              "Blue team: 0 flags, 0 team spawn points, 0 team player starts\n"
              "Link names renamed: none\n"
              "Teams renamed: none\n"
              "Links that point nowhere: none\n"
              "Entities of one class at one origin from different entries: none\n"
              "Warnings: none\n");
}

TEST(ConversionLogText, UnicodeFolderNamesAndEightBitMapTextReadBackAsUtf8) {
    Fixture f;
    const std::string folder = "K\xC3\xA4rtchen \xE2\x82\xAC";  // "Kärtchen €" in UTF-8
    std::filesystem::create_directory(f.dir.path() / folder);
    // One name written in Windows-1252 ("caf" and e acute), one in UTF-8.
    const std::string map = kWorld + Keyed("target_print", {{"targetname", "caf\xE9"}}) +
                            Keyed("target_print", {{"targetname", "caf\xC3\xA9"}});
    const std::string path = f.dir.Write(folder + "/a.map", map);
    f.project.Files()->Add(path);
    TurnAndConvert(*f.project.Files()->Add(path));
    ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();

    const std::string log = ReadFile(f.logPath);
    EXPECT_TRUE(duvra::textencoding::IsValidUtf8(log));
    EXPECT_NE(log.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("<b>Loading " + path + "</b>"), std::string::npos);
    EXPECT_NE(log.find("Performing map-rotation (180\xC2\xB0 around Z-axis"), std::string::npos);
    EXPECT_NE(log.find("Renamed target &quot;caf\xC3\xA9&quot; to &quot;t1&quot;."), std::string::npos);
    EXPECT_NE(log.find("Renamed target &quot;caf\xC3\xA9&quot; to &quot;t2&quot;."), std::string::npos);
    // The map keeps the author's bytes.
    EXPECT_EQ(Values(*f.Result(), "targetname"), (std::vector<std::string>{"caf\xE9", "caf\xC3\xA9", "t1", "t2"}));
}

TEST(TextEncoding, ValidUtf8StaysAndEverythingElseIsReadAsWindows1252) {
    using duvra::textencoding::ToUtf8;
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain ASCII & <markup>", "plain ASCII & <markup>"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // kept
        {"90\xB0 caf\xE9", "90\xC2\xB0 caf\xC3\xA9"},                                                  // Latin-1 range
        {"\x80\x8A\x9F", "\xE2\x82\xAC\xC5\xA0\xC5\xB8"},                                              // 0x80-0x9F
        {"\x81", "\xEF\xBF\xBD"},                     // undefined in the code page
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},             // an overlong slash is no UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // nor is a surrogate
        {"caf\xC3", "caf\xC3\x83"},                    // nor a sequence cut off
        // A program message around a name in UTF-8: each part read as what it is.
        {"caf\xC3\xA9 90\xB0 \xE2\x82\xAC\x80", "caf\xC3\xA9 90\xC2\xB0 \xE2\x82\xAC\xE2\x82\xAC"},
        {"\xE9\xC3\xA9\xF0\x9F\x98", "\xC3\xA9\xC3\xA9\xC3\xB0\xC5\xB8\xCB\x9C"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUtf8(c.in), c.out) << c.in;
        // The window shows the same characters.
        EXPECT_EQ(duvra::textencoding::ToQString(c.in), QString::fromStdString(c.out)) << c.in;
    }
}

// The real CTF levels, each merged with a copy of itself turned 180 degrees about z and team-converted: the
// halves share no link name and no team, and every link of the level links the same entities in both halves.
TEST(MergeRealLevels, TwinsOfRealCtfLevelsDoNotInterfere) {
    auto shared = testsupport::SharedMapsDir();
    if (!shared) GTEST_SKIP() << testsupport::NoSharedMaps();
    for (const char* name : {"oacmpctf1", "oacmpctf2", "oacmpctf3", "ctfmoon15", "czest2ctf", "ps37ctf",
                             "q3strong2018", "071oasago2"}) {
        SCOPED_TRACE(name);
        const std::string path = (*shared / "real" / (std::string(name) + ".map")).string();
        if (!std::filesystem::exists(path)) continue;
        Fixture f;
        f.project.Files()->Add(path);
        auto copy = f.project.Files()->Add(path);
        TurnAndConvert(*copy);
        copy->AdjustSpawnFlags(true);
        copy->AdjustRedBlueLighting(true);
        copy->AdjustRedBlueMessage(true);
        ASSERT_EQ(f.job.Run(ConversionRequest::Of(f.project)), JobResult::Completed) << f.ui.StatusText();

        auto source = velkor::CreateMapFile();
        source->LoadFile(path);
        std::vector<std::shared_ptr<velkor::Entity>> own;  // the level's entities but its world
        for (const auto& e : *source->Entities())
            if (e != source->GetWorldspawn()) own.push_back(e);
        const auto n = static_cast<std::int32_t>(own.size());
        auto level = [&](std::int32_t i) { return own[static_cast<std::size_t>(i)]; };
        auto merged = f.Result();
        ASSERT_EQ(merged->Entities()->Count(), 1 + 2 * n);

        auto value = [](const std::shared_ptr<velkor::Entity>& e, const char* key) {
            auto k = e->Keys()->Item(key);
            return k ? k->Value() : std::string();
        };
        // Positions (from 0 within the level, or within the merged map) by targetname, in lower case.
        auto byTargetname = [&](auto begin, std::int32_t count, std::int32_t first) {
            std::map<std::string, std::set<std::int32_t>> names;
            for (std::int32_t i = 0; i < count; ++i) {
                const std::string v = value(begin(i), "targetname");
                if (!v.empty()) names[velkor::text::ToLowerAscii(v)].insert(first + i);
            }
            return names;
        };
        const auto sourceNames = byTargetname(level, n, 0);
        const auto mergedNames =
            byTargetname([&](std::int32_t i) { return merged->Entities()->Item(2 + i); }, 2 * n, 0);

        std::set<std::string> links[2], teams[2];
        std::map<std::string, std::string> teamOf[2], sourceOf[2];
        int resolved = 0;
        for (int half = 0; half < 2; ++half) {
            for (std::int32_t i = 0; i < n; ++i) {
                const auto& e = merged->Entities()->Item(2 + half * n + i);
                for (const char* key : {"target", "killtarget", "targetname"}) {
                    const std::string v = value(e, key);
                    if (half == 0) {
                        EXPECT_EQ(v, value(level(i), key)) << "the first copy keeps its names";
                    }
                    if (!v.empty()) links[half].insert(velkor::text::ToLowerAscii(v));
                    if (v.empty() || std::string(key) == "targetname") continue;
                    // The entities this link reaches in the level, moved into this half.
                    std::set<std::int32_t> expected;
                    const auto reached = sourceNames.find(velkor::text::ToLowerAscii(value(level(i), key)));
                    if (reached != sourceNames.end())
                        for (std::int32_t p : reached->second) expected.insert(p + half * n);
                    const auto it = mergedNames.find(velkor::text::ToLowerAscii(v));
                    EXPECT_EQ(it == mergedNames.end() ? std::set<std::int32_t>{} : it->second, expected)
                        << key << " " << v << " of entity " << i << " in half " << half;
                    resolved += !expected.empty();
                }
                const std::string team = value(e, "team"), was = value(level(i), "team");
                EXPECT_EQ(team.empty(), was.empty());
                if (team.empty()) continue;
                teams[half].insert(team);
                // One team of the level is one team of each half, and two are two.
                EXPECT_EQ(teamOf[half].try_emplace(was, team).first->second, team) << was;
                EXPECT_EQ(sourceOf[half].try_emplace(team, was).first->second, was) << team;
            }
        }
        for (const auto& link : links[1]) EXPECT_EQ(links[0].count(link), 0u) << "link name in both halves: " << link;
        for (const auto& team : teams[1]) EXPECT_EQ(teams[0].count(team), 0u) << "team in both halves: " << team;
        EXPECT_GT(resolved, 0);
    }
}
