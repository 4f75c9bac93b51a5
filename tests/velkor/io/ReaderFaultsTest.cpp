// Hostile and broken input for the reader: every load ends with the map or a numbered error, never with a
// crash, a hang or a map left busy, and the same MapFile loads a good file afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "support/SmallMaps.h"
#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"
#include "velkor/text/MapTextRules.h"

using namespace velkor;
using testsupport::CaptureError;
using testsupport::TempDir;
using testsupport::WithBreaks;

namespace {

// Every structure the reader knows, small: comments, keys, a brush, a patch, blank lines between entities.
const std::string kMap =
    "// header comment\n"
    "{\n"
    "\"classname\" \"worldspawn\"\n"
    "\"message\" \"a // cut\"\n"
    "// brush 0\n"
    "{\n"
    "( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) base/floor 0 0 0 0.5 0.5 0 0 0\n"
    "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) base/floor 1 2 3 0.5 0.5 1 2 3\n"
    "( 0 0 0 ) ( 64 0 0 ) ( 0 0 64 ) base/floor\n"
    "}\n"
    TEST_CURVE_PATCH_ITEM
    "{\n"
    "}\n"
    "}\n"
    "   \n"
    "{\n"
    "\"classname\" \"info_player_deathmatch\"\n"
    "\"origin\" \"16 -32 24\"\n"
    "}\n";
constexpr int kMapEntities = 2;
constexpr int kMapBrushItems = 2;

const std::pair<const char*, std::string> kBreaks[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};

// The reader's own numbered errors.
bool IsReaderError(const Error& e) {
    switch (e.Number()) {
        case -2147220504:  // 1000 unexpected data
        case -2147220498:  // 1006 duplicate key
            return e.Source().starts_with("Velkor: Load") && e.Description().find("Line.nr: ") != std::string::npos;
        case -2147220503: return e.Source() == "Velkor: LoadBrushDef";  // 1001 brush primitives
        case -2147220497: return e.Source() == "Velkor: LoadFile";      // 1007 not a map file
        case -2147220496:                                                // 1008 end of file inside an item
            return e.Source().starts_with("Velkor: Load") && e.Description().find("Line.nr: ") != std::string::npos;
        default: return false;
    }
}

// Loads bytes into map and checks what every load must leave: the map idle, and either the
// content or one of the reader's numbered errors quoting the line it stopped at.
std::optional<Error> Probe(MapFile& map, const TempDir& dir, const std::string& bytes) {
    const std::string path = dir.Write("probe.map", bytes);
    std::optional<Error> error;
    try {
        map.LoadFile(path);
    } catch (const Error& e) {
        error = e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a velkor::Error: " << e.what();
    }
    EXPECT_FALSE(map.Busy());
    if (error) {
        EXPECT_TRUE(IsReaderError(*error)) << *error;
        if (error->Number() == -2147220497) {
            EXPECT_TRUE(error->Description().ends_with("Line.nr: " + map.LineNumber())) << *error;
        } else if (error->Number() == -2147220504 || error->Number() == -2147220498) {
            EXPECT_NE(error->Description().find("Line.nr: " + map.LineNumber() + ", Data: "), std::string::npos)
                << *error;
        }
    }
    return error;
}

// The same map still loads a good file completely.
void ExpectUsable(MapFile& map, const TempDir& dir) {
    map.LoadFile(dir.Write("good.map", WithBreaks(kMap, "\r\n")));
    EXPECT_EQ(map.Entities()->Count(), kMapEntities);
    EXPECT_EQ(map.TotalBrushCount(), kMapBrushItems);
}

std::vector<std::string> Lines(const std::string& lfText) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = lfText.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(lfText.substr(start, nl + 1 - start));
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l;
    return text;
}

}  // namespace

// Cut after every byte of the CR LF file, and around every line break of the LF and CR files: the entities
// read before the cut are whole and the same as in the full file; only the one the cut falls into may differ.
TEST(ReaderFaults, TruncatedAtEveryByteInEveryLineBreakKind) {
    TempDir dir;
    auto full = CreateMapFile();
    full->LoadFile(dir.Write("full.map", WithBreaks(kMap, "\r\n")));
    ASSERT_EQ(full->Entities()->Count(), kMapEntities);

    auto map = CreateMapFile();
    for (const auto& [name, brk] : kBreaks) {
        const std::string bytes = WithBreaks(kMap, brk);
        std::vector<std::size_t> cuts;
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            const bool nearBreak = (cut > 0 && bytes[cut - 1] == brk.back()) ||
                                   (cut + 1 < bytes.size() && bytes[cut + 1] == brk.back()) ||
                                   (cut < bytes.size() && bytes[cut] == brk.back());
            if (brk == "\r\n" || nearBreak) cuts.push_back(cut);
        }
        for (const std::size_t cut : cuts) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            Probe(*map, dir, bytes.substr(0, cut));
            if (HasFailure()) return;  // one broken cut tells enough
            const auto entities = map->Entities();
            ASSERT_LE(entities->Count(), kMapEntities);
            for (std::int32_t i = 1; i < entities->Count(); ++i) {
                const auto got = entities->Item(i);
                const auto want = full->Entities()->Item(i);
                ASSERT_EQ(got->Keys()->Count(), want->Keys()->Count()) << "entity " << i;
                for (std::int32_t k = 1; k <= got->Keys()->Count(); ++k)
                    EXPECT_EQ(got->Keys()->Item(k)->Value(), want->Keys()->Item(k)->Value());
                EXPECT_EQ(got->Brushes()->Count(), want->Brushes()->Count()) << "entity " << i;
            }
        }
    }
    ExpectUsable(*map, dir);
}

// Each line left out, and each line doubled: a numbered error or a load, never anything else.
TEST(ReaderFaults, EveryLineMissingOrDoubled) {
    TempDir dir;
    auto map = CreateMapFile();
    const auto lines = Lines(kMap);
    int failures = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + lines[i]);
        auto without = lines;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
        auto doubled = lines;
        doubled.insert(doubled.begin() + static_cast<std::ptrdiff_t>(i), lines[i]);
        for (const auto& variant : {without, doubled}) {
            failures += Probe(*map, dir, WithBreaks(Join(variant), "\r\n")).has_value();
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(failures, 0);  // the grammar is checked, not just skipped
    ExpectUsable(*map, dir);
}

// Random bytes drawn mostly from the characters that carry structure, and random damage to a good map.
TEST(ReaderFaults, GarbageAndDamagedMaps) {
    TempDir dir;
    auto map = CreateMapFile();
    std::mt19937 rng(20240611);
    const std::string structural = "{}()\r\n \"/0123456789.-+eE\tpatchDef2brushDef";
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int round = 0; round < 200; ++round) {
        std::string bytes(pick(2048), '\0');
        for (char& c : bytes) c = pick(4) == 0 ? static_cast<char>(rng()) : structural[pick(structural.size())];
        SCOPED_TRACE("garbage round " + std::to_string(round));
        Probe(*map, dir, bytes);
        if (HasFailure()) return;
    }
    const std::string good = WithBreaks(kMap, "\r\n");
    for (int round = 0; round < 200; ++round) {
        std::string bytes = good;
        for (std::size_t n = 1 + pick(6); n > 0; --n) {
            switch (pick(3)) {
                case 0: bytes[pick(bytes.size())] = static_cast<char>(rng()); break;
                case 1: bytes.erase(pick(bytes.size()), 1 + pick(8)); break;
                default: bytes.insert(pick(bytes.size()), 1, structural[pick(structural.size())]);
            }
        }
        SCOPED_TRACE("damage round " + std::to_string(round));
        Probe(*map, dir, bytes);
        if (HasFailure()) return;
    }
    ExpectUsable(*map, dir);
}

// No text file holds a NUL: wherever one is, the file is refused as no map, at the line that holds it.
TEST(ReaderFaults, NulBytesMarkAFileThatIsNotAMap) {
    TempDir dir;
    using namespace std::string_literals;
    auto map = CreateMapFile();
    for (const auto& [bytes, line] : std::vector<std::pair<std::string, int>>{
             {"{\0\n\"classname\" \"a\"\n}\n"s, 1},
             {"{\n\"Na\0me\" \"value\"\n}\n"s, 2},
             {"{\n{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T\0x 0 0 0 1 1 0 0 0\n}\n}\n"s, 3},
             {"// a comment\r\n// with a NUL \0\r\n"s, 2},
             {std::string(1 << 20, '\0'), 1},  // no line break at all
         }) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 40)));
        auto e = Probe(*map, dir, bytes);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Number(), -2147220497);
        EXPECT_EQ(e->Description(), "Not a map file. Line.nr: " + std::to_string(line));
    }
    ExpectUsable(*map, dir);
}

// A path is a C string to the system: a NUL inside it would name another file.
TEST(ReaderFaults, APathWithANulIsRefusedNotCut) {
    TempDir dir;
    const std::string real = dir.Write("real.map", WithBreaks(kMap, "\r\n"));
    auto map = CreateMapFile();
    auto e = CaptureError([&] { map->LoadFile(real + std::string(1, '\0') + ".other"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), EINVAL);
    EXPECT_EQ(map->Entities()->Count(), 0);
    EXPECT_EQ(map->filename(), "");
    EXPECT_FALSE(map->Busy());
}

// Ten megabytes on one line: kept whole where the grammar allows text, skipped or refused elsewhere.
TEST(ReaderFaults, TenMegabyteLines) {
    TempDir dir;
    const std::string huge(10 << 20, 'x');
    auto map = CreateMapFile();

    map->LoadFile(dir.Write("value.map", "{\r\n\"message\" \"" + huge + "\"\r\n}\r\n"));
    ASSERT_EQ(map->Entities()->Count(), 1);
    EXPECT_EQ(map->Entities()->Item(1)->Keys()->Item("message")->Value().size(), huge.size());

    map->LoadFile(dir.Write("texture.map", "{\n{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) " + huge + " 0 0 0 1 1 0 0 0\n}\n}\n"));
    EXPECT_EQ(std::dynamic_pointer_cast<Brush>(map->Entities()->Item(1)->Brushes()->Item(1))->faces()[0]
                  .texdef.texture.size(),
              huge.size());

    // A comment between entities, and a line of spaces inside one, are skipped.
    map->LoadFile(dir.Write("noise.map", "// " + huge + "\n{\n" + std::string(10 << 20, ' ') + "\n\"a\" \"b\"\n}\n"));
    ASSERT_EQ(map->Entities()->Count(), 1);
    EXPECT_EQ(map->Entities()->Item(1)->Keys()->Count(), 1);

    // A face line of ten megabytes of numbers: the first eighteen count.
    std::string numbers = "( 1 2 3 ) ( 4 5 6 ) ( 7 8 9 ) T 1 2 3 4 5 6 7 8";
    while (numbers.size() < huge.size()) numbers += " 9";
    map->LoadFile(dir.Write("numbers.map", "{\n{\n" + numbers + "\n}\n}\n"));
    EXPECT_EQ(std::dynamic_pointer_cast<Brush>(map->Entities()->Item(1)->Brushes()->Item(1))->faces()[0].texdef,
              (texdef_t{"T", 1, 2, 3, 4, 5, 6, 7, 8}));

    // A broken face line of ten megabytes fails with its number; the error quotes it.
    auto e = Probe(*map, dir, "{\n{\n" + huge + "\n}\n}\n");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), -2147220504);
    EXPECT_EQ(map->LineNumber(), "3");
    EXPECT_EQ(map->RawLine().size(), huge.size());

    // The same, with no line break at all: one line that is no map, or one comment that is an empty map.
    e = Probe(*map, dir, huge);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), -2147220497);
    EXPECT_FALSE(Probe(*map, dir, "// " + huge));
    EXPECT_EQ(map->Entities()->Count(), 0);
    EXPECT_EQ(map->FileSize(), static_cast<std::int32_t>(huge.size() + 3));
    ExpectUsable(*map, dir);
}

// A hundred thousand entities load, save and load again with every one of them.
TEST(ReaderFaults, AHundredThousandEntities) {
    TempDir dir;
    constexpr int n = 100000;
    std::string text = "{\r\n\"classname\" \"worldspawn\"\r\n}\r\n";
    for (int i = 1; i < n; ++i)
        text += "{\r\n\"classname\" \"info_null\"\r\n\"targetname\" \"t" + std::to_string(i) + "\"\r\n}\r\n";
    auto map = CreateMapFile();
    map->LoadFile(dir.Write("many.map", text));
    ASSERT_EQ(map->Entities()->Count(), n);
    EXPECT_EQ(map->HighestTarget(), n - 1);
    EXPECT_EQ(map->LineNumber(), std::to_string(3 + 4 * (n - 1)));

    const auto saved = (dir.path() / "saved.map").string();
    map->SaveFile(saved);
    auto again = CreateMapFile();
    again->LoadFile(saved);
    EXPECT_EQ(again->Entities()->Count(), n);
    EXPECT_EQ(again->Entities()->Item(n)->Keys()->Item("targetname")->Value(), "t" + std::to_string(n - 1));
}

// Keys are found by name while an entity is read: an entity with a hundred thousand of them must not take
// time that grows with the square of their number.
TEST(ReaderFaults, AnEntityWithAHundredThousandKeys) {
    TempDir dir;
    constexpr int n = 100000;
    std::string keysText = "{\n";
    for (int i = 0; i < n; ++i) keysText += "\"k" + std::to_string(i) + "\" \"v\"\n";
    const std::string text = keysText + "\"K77777\" \"duplicate\"\n}\n";
    auto map = CreateMapFile();
    auto e = Probe(*map, dir, text);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Number(), -2147220498);
    EXPECT_EQ(map->LineNumber(), std::to_string(n + 2));
    EXPECT_EQ(map->Entities()->Count(), 0);  // a failed load leaves the map as it was
    // Without the duplicate they load, found by name through the index.
    map->LoadFile(dir.Write("keys.map", keysText + "}\n"));
    const auto keys = map->Entities()->Item(1)->Keys();
    ASSERT_EQ(keys->Count(), n);
    EXPECT_EQ(keys->Item("K99999")->Value(), "v");
    EXPECT_EQ(keys->Item(n)->Name(), "k99999");
}

// Numbers beyond a double, or beyond the 32-bit fields: an error where the number is required, zero where
// it is optional, never a silent wrong value.
TEST(ReaderFaults, NumbersOutOfRange) {
    TempDir dir;
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const std::string huge = "1" + std::string(400, '0');
    auto face = [](const std::string& x, const std::string& rest) {
        return "{\n{\n( " + x + " 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T " + rest + "\n}\n}\n";
    };
    auto loaded = [&](const std::string& text) -> std::optional<face_t> {
        auto map = CreateMapFile();
        if (Probe(*map, dir, text)) return std::nullopt;
        return std::dynamic_pointer_cast<Brush>(map->Entities()->Item(1)->Brushes()->Item(1))->faces()[0];
    };

    // Required points.
    for (const std::string& bad : std::vector<std::string>{"1e999", "-1e999", huge, huge + "e-5", "1e99999999999999999999"})
        EXPECT_FALSE(loaded(face(bad, ""))) << bad;
    for (const std::string& zero :
         std::vector<std::string>{"1e-999", "-1e-400", tiny, "-" + tiny, "1e-99999999999999999999"}) {
        auto f = loaded(face(zero, ""));
        ASSERT_TRUE(f) << zero;
        EXPECT_EQ(f->planepts[0].x, 0) << zero;
    }
    auto denormal = loaded(face("4.9e-324", ""));
    ASSERT_TRUE(denormal);
    EXPECT_GT(denormal->planepts[0].x, 0);
    auto largest = loaded(face("1.7976931348623157e308", ""));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->planepts[0].x, 1.7976931348623157e308);

    // Optional fields: shifts and scales that overflow read as 0, flag words that do not fit as well.
    auto f = loaded(face("0", "1e999 " + huge + " 3 " + tiny + " 5 2147483648 -2147483649 99999999999999999999"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->texdef, (texdef_t{"T", 0, 0, 3, 0, 5, 0, 0, 0}));
    auto edges = loaded(face("0", "0 0 0 1 1 2147483647 -2147483648 2.5"));
    ASSERT_TRUE(edges);
    EXPECT_EQ(edges->texdef.ContentFlags, 2147483647);
    EXPECT_EQ(edges->texdef.SurfaceFlags, -2147483647 - 1);
    EXPECT_EQ(edges->texdef.LightingFlags, 2);

    // The patch header: width and height 0 to 255, the rest 32-bit.
    auto patch = [](const std::string& header) {
        return "{\n{\npatchDef2\n{\nT\n( " + header + " )\n(\n( ( 0 0 0 0 0 ) )\n)\n}\n}\n}\n";
    };
    for (const char* bad : {"-1 1 0 0 0", "1 256 0 0 0", "1 1 2147483648 0 0", "1 1 0 -2147483649 0",
                            "1 1 0 0 99999999999999999999", "1 1 0 0 1e999", "1 1 0 0"}) {
        auto map = CreateMapFile();
        auto e = Probe(*map, dir, patch(bad));
        ASSERT_TRUE(e) << bad;
        EXPECT_EQ(e->Source(), "Velkor: LoadPatchDef2") << bad;
    }
    auto map = CreateMapFile();
    EXPECT_FALSE(Probe(*map, dir, patch("1 1 2147483647 -2147483648 -1")));
    const auto p = std::dynamic_pointer_cast<PatchDef2>(map->Entities()->Item(1)->Brushes()->Item(1));
    EXPECT_EQ(p->contents(), 2147483647);
    EXPECT_EQ(p->flags(), -2147483647 - 1);
}

// Files broken only by CR, and files that change their line break midway: the first break rules.
TEST(ReaderFaults, CrOnlyAndMixedLineBreaks) {
    TempDir dir;
    const std::string crlf = WithBreaks(kMap, "\r\n");
    const std::string lf = WithBreaks(kMap, "\n");
    const std::string cr = WithBreaks(kMap, "\r");
    const std::size_t header = std::string("// header comment").size();
    struct Case {
        const char* name;
        std::string bytes;
        int entities;  // -1: the load fails
    };
    const Case cases[] = {
        {"CR only", cr, kMapEntities},
        {"CR LF, then LF: the rest is one line, no map", crlf.substr(0, header + 2) + lf.substr(header + 1), -1},
        {"LF, then CR LF: braces keep a CR, no map", lf.substr(0, header + 1) + crlf.substr(header + 2), -1},
        {"CR, then CR LF: the LF after a CR belongs to it", cr.substr(0, header + 1) + crlf.substr(header + 2),
         kMapEntities},
        {"CR LF, then CR", crlf.substr(0, header + 2) + cr.substr(header + 1), kMapEntities},
        {"blank lines of every kind first", "\r\n\n\r\r\n\n\n\r" + crlf, kMapEntities},
        {"CR CR LF: a blank line between faces", WithBreaks(kMap, "\r\r\n"), -1},
        {"LF CR: every line starts with a CR, no map", WithBreaks(kMap, "\n\r"), -1},
        {"a lone CR as the last byte", "{\r\n\"a\" \"b\"\r\n}\r", 1},
    };
    auto map = CreateMapFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = Probe(*map, dir, c.bytes);
        EXPECT_EQ(e.has_value(), c.entities < 0);
        if (c.entities >= 0) {
            EXPECT_EQ(map->Entities()->Count(), c.entities);
        }
        // The same bytes give the same result again.
        const auto count = map->Entities()->Count();
        auto again = Probe(*map, dir, c.bytes);
        EXPECT_EQ(e.has_value(), again.has_value());
        EXPECT_EQ(map->Entities()->Count(), count);
    }
    ExpectUsable(*map, dir);
}

// Paths that are no map file: an error of the system, the map unchanged and idle, never a wait for input
// that does not end.
TEST(ReaderFaults, PathsThatAreNoRegularFile) {
    TempDir dir;
    auto map = CreateMapFile();
    map->LoadFile(dir.Write("good.map", WithBreaks(kMap, "\r\n")));
    struct Case {
        std::string path;
        int error;
    };
    std::vector<Case> cases = {{dir.path().string(), EISDIR}, {"", ENOENT}, {dir.path() / "none" / "x.map", ENOENT}};
    const std::string fifo = (dir.path() / "fifo.map").string();
    if (::mkfifo(fifo.c_str(), 0600) == 0) cases.push_back({fifo, EINVAL});  // no writer: opening would wait
    struct stat st{};
    if (::stat("/dev/zero", &st) == 0 && S_ISCHR(st.st_mode)) cases.push_back({"/dev/zero", EINVAL});
    for (const Case& c : cases) {
        auto e = CaptureError([&] { map->LoadFile(c.path); });
        ASSERT_TRUE(e) << c.path;
        EXPECT_EQ(e->Number(), c.error) << c.path;
        EXPECT_FALSE(map->Busy());
        EXPECT_EQ(map->Entities()->Count(), kMapEntities) << c.path;
    }
    ExpectUsable(*map, dir);
}
