// Real CTF levels merged with a turned, team-converted copy of themselves: the halves must not interfere.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/TestSupport.h"
#include "velkor/ctf/ConversionProperties.h"
#include "velkor/merge/MapMerge.h"
#include "velkor/model/KeyedCollection.h"
#include "velkor/operations/MirrorTools.h"

using namespace velkor;

// The real CTF levels, each merged with a copy of itself turned 180 degrees about z and team-converted: the
// halves share no link name and no team, and every link of the level links the same entities in both halves.
TEST(MergeRealLevels, TwinsOfRealCtfLevelsDoNotInterfere) {
    for (const char* name : {"oacmpctf1", "oacmpctf2", "oacmpctf3", "ctfmoon15", "czest2ctf", "ps37ctf",
                             "q3strong2018", "071oasago2"}) {
        SCOPED_TRACE(name);
        const auto found = testsupport::RealMap(std::string(name) + ".map");
        if (!found) continue;
        const std::string path = found->string();
        std::vector<std::shared_ptr<MapFile>> maps{CreateMapFile(), CreateMapFile()};
        for (const auto& map : maps) map->LoadFile(path);
        auto tools = CreateMirrorTools();
        tools->RotateMap(*maps[1], zAxis, 180, true, {0, 0, 0});
        ConversionProperties cp;
        cp.AdjustTeamItems = cp.AdjustSpawnFlags = cp.AdjustRedBlueLighting = cp.AdjustRedBlueMessage = true;
        tools->CTFConversion(*maps[1], cp);
        const auto merged = MergeMaps(maps).Map;

        auto source = CreateMapFile();
        source->LoadFile(path);
        std::vector<std::shared_ptr<Entity>> own;  // the level's entities but its world
        for (const auto& e : *source->Entities())
            if (e != source->GetWorldspawn()) own.push_back(e);
        const auto n = static_cast<std::int32_t>(own.size());
        auto level = [&](std::int32_t i) { return own[static_cast<std::size_t>(i)]; };
        ASSERT_EQ(merged->Entities()->Count(), 1 + 2 * n);

        auto value = [](const std::shared_ptr<Entity>& e, const char* key) {
            auto k = e->Keys()->Item(key);
            return k ? k->Value() : std::string();
        };
        // Positions (from 0 within the level, or within the merged map) by targetname, in lower case.
        auto byTargetname = [&](auto begin, std::int32_t count, std::int32_t first) {
            std::map<std::string, std::set<std::int32_t>> names;
            for (std::int32_t i = 0; i < count; ++i) {
                const std::string v = value(begin(i), "targetname");
                if (!v.empty()) names[text::ToLowerAscii(v)].insert(first + i);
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
                    if (!v.empty()) links[half].insert(text::ToLowerAscii(v));
                    if (v.empty() || std::string(key) == "targetname") continue;
                    // The entities this link reaches in the level, moved into this half.
                    std::set<std::int32_t> expected;
                    const auto reached = sourceNames.find(text::ToLowerAscii(value(level(i), key)));
                    if (reached != sourceNames.end())
                        for (std::int32_t p : reached->second) expected.insert(p + half * n);
                    const auto it = mergedNames.find(text::ToLowerAscii(v));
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
