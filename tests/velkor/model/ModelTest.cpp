/*
 * Exercises the map object model. Keys lower-cases names on Add and finds them in any case, while
 * AddSilent appends an entry by position without entering it in the name lookup. Entities and
 * Brushes are looked up by position only, brush faces are copied in and out, and one brush object
 * can be shared by two entities. New records start zeroed, texts a map file cannot hold are
 * refused, and Clone copies deeply. Several tests pin that the name a key was indexed under and
 * the key's current name can differ, so the index and the field must be changed separately.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/TestSupport.h"
#include "velkor/model/Entities.h"

using namespace velkor;

TEST(Keys, NamesAreLowerCasedAndFoundInAnyCase) {
    Keys keys;
    auto key = keys.Add("Origin", "1 2 3");
    EXPECT_EQ(key->Name(), "origin");
    EXPECT_EQ(key->Value(), "1 2 3");
    // Lookup folds case as well, so both spellings return the very pointer Add gave back.
    EXPECT_EQ(keys.Item("ORIGIN"), key);
    EXPECT_EQ(keys.Item("origin"), key);
    // The duplicate check runs on the lowered name, so "origin" collides with "Origin" and nothing
    // is added.
    EXPECT_TRUE(testsupport::CaptureError([&] { keys.Add("origin", "x"); }));
    EXPECT_EQ(keys.Count(), 1);
}

TEST(Keys, MissingNameAnswersNoObjectButRemoveFails) {
    Keys keys;
    keys.Add("a", "1");
    // Unlike KeyedCollection, Keys answers a missing name or position with nullptr instead of an
    // error; only Remove still fails.
    EXPECT_EQ(keys.Item("nothing"), nullptr);
    EXPECT_EQ(keys.Item(5), nullptr);
    EXPECT_FALSE(keys.Exists("nothing"));
    EXPECT_TRUE(testsupport::CaptureError([&] { keys.Remove("nothing"); }));
}

TEST(Keys, AddSilentIsInvisibleToNameLookups) {
    Keys keys;
    auto angle = std::make_shared<Key>();
    angle->Name("angle");
    angle->Value("90");
    keys.AddSilent(angle);
    // Adding the same pointer twice is accepted because silent adds bypass the name index; the
    // loop below finds both entries.
    keys.AddSilent(angle);  // never a duplicate
    EXPECT_FALSE(keys.Exists("angle"));
    EXPECT_EQ(keys.Item("angle"), nullptr);
    // The silent entry is reachable only by position, here the last one, which equals Count().
    EXPECT_EQ(keys.Item(keys.Count()), angle);
    EXPECT_TRUE(testsupport::CaptureError([&] { keys.Remove("angle"); }));
    int seen = 0;
    for (const auto& k : keys) seen += k == angle;
    EXPECT_EQ(seen, 2);
    // A later Add under that name is found by name; the silent ones are still not.
    auto added = keys.Add("Angle", "180");
    // Add enters "angle" into the index, so the name now resolves to the new key, while the two
    // silent entries stay outside it.
    EXPECT_EQ(keys.Item("angle"), added);
}

TEST(Keys, RenamingDoesNotMoveTheLookupName) {
    Keys keys;
    auto key = keys.Add("light", "300");
    // Renaming changes only the key's own field; the index keeps the name the key was added under.
    key->Name("other");
    EXPECT_EQ(keys.Item("light"), key);
    EXPECT_EQ(keys.Item("other"), nullptr);
}

TEST(Entities, FoundByPositionOnly) {
    Entities entities;
    auto e = entities.Add();
    EXPECT_EQ(entities.Item(1), e);
    // Entities has no name index, so a string lookup fails, as do positions 0 and 2 around the
    // single entity.
    for (auto fn : std::vector<std::function<void()>>{[&] { (void)entities.Item("worldspawn"); },
                                                       [&] { (void)entities.Item(0); },
                                                       [&] { (void)entities.Item(2); }})
        EXPECT_TRUE(testsupport::CaptureError(fn));
}

TEST(Entity, ClassnameReadsAndWritesOnlyAnExistingKey) {
    Entity entity;
    EXPECT_EQ(entity.Classname(), "");
    // With no classname key present, the setter creates none, which is why the count below is
    // still 0.
    entity.Classname("light");
    EXPECT_EQ(entity.Classname(), "");
    EXPECT_EQ(entity.Keys()->Count(), 0);
    // Add stores the name lower-cased, and that key is the one Classname then reads and writes.
    entity.Keys()->Add("Classname", "info_null");
    entity.Classname("light");
    EXPECT_EQ(entity.Classname(), "light");
}

TEST(Brushes, CountsAllKindsAndIgnoresKeysAndForeignObjects) {
    Brushes brushes;
    auto brush = brushes.AddBrush("first");
    brushes.AddPatchDef2();
    brushes.AddBrushDef("x");
    EXPECT_EQ(brushes.Count(), 3);
    // Brushes accepts no string lookup, not even the name passed to AddBrush.
    EXPECT_TRUE(testsupport::CaptureError([&] { (void)brushes.Item("first"); }));
    EXPECT_EQ(brushes.Item(1), brush);
    EXPECT_NE(std::dynamic_pointer_cast<PatchDef2>(brushes.Item(2)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<BrushDef>(brushes.Item(3)), nullptr);

    // An Entity, a Key and a null BrushItem leave Count unchanged, while a real brush is counted
    // even when it is already listed.
    brushes.AddSilent(std::make_shared<Entity>());
    brushes.AddSilent(std::make_shared<Key>());
    brushes.AddSilent(std::shared_ptr<BrushItem>());
    EXPECT_EQ(brushes.Count(), 3);
    brushes.AddSilent(brush);
    EXPECT_EQ(brushes.Count(), 4);
}

TEST(Brush, FacesAreCopiedInAndOut) {
    Brush brush;
    face_t face;
    face.planepts = {{0, 0, 64}, {64, 0, 64}, {0, 64, 64}};
    face.texdef.texture = "base_wall/concrete";
    // The setter keeps its own copy and the getter returns another, so neither the later edit to
    // copy nor the one to face reaches the brush until copy is passed back in.
    brush.faces({face});
    auto copy = brush.faces();
    copy[0].texdef.texture = "changed";
    copy[0].planepts[0].x = 99;
    EXPECT_EQ(brush.faces()[0], face);
    face.texdef.texture = "after";
    EXPECT_EQ(brush.faces()[0].texdef.texture, "base_wall/concrete");
    brush.faces(copy);
    EXPECT_EQ(brush.faces()[0].planepts[0].x, 99);
}

TEST(Brushes, OneObjectSharedByTwoEntities) {
    Entity a, b;
    auto brush = a.Brushes()->AddBrush();
    // b lists the very object a created; Clear on a drops only a's reference, so b still holds it.
    b.Brushes()->AddSilent(brush);
    EXPECT_EQ(b.Brushes()->Item(1), a.Brushes()->Item(1));
    a.Brushes()->Clear();
    EXPECT_EQ(a.Brushes()->Count(), 0);
    EXPECT_EQ(b.Brushes()->Item(1), brush);
}

TEST(Records, NewRecordsAreZeroAndEmpty) {
    face_t face;
    EXPECT_TRUE(face.planepts.empty());
    EXPECT_TRUE(face.st.empty());
    EXPECT_EQ(face.plane, plane_t{});
    PatchDef2 patch;
    EXPECT_EQ(patch.width(), 0);
    EXPECT_TRUE(patch.faces().empty());
    Brush brush;
    EXPECT_EQ(brush.mins(), vec3_t{});
}

// A map file quotes names and values and ends a line at a line break: a key holding either would be written as
// a file that reads back changed or not at all, so every way of setting one refuses it.
TEST(Keys, TextsAMapFileCannotHoldAreRefusedWherevertheyAreSet) {
    struct Case {
        const char* what;
        std::string text;
        std::string shown;  // as the message quotes it
    };
    const Case cases[] = {
        {"double quote", "say \"hi\"", "say \"hi\""},
        {"NUL", std::string("a\0b", 3), "a\\0b"},
        {"LF", "two\nlines", "two\\nlines"},
        {"CR", "two\rlines", "two\\rlines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keys keys;
        auto key = keys.Add("message", "fine");
        // Four setters cover the key's own Name and Value and both arguments of Keys::Add; part is
        // the word the message uses.
        const std::pair<const char*, std::function<void()>> setters[] = {
            {"value", [&] { key->Value(c.text); }},
            {"name", [&] { key->Name(c.text); }},
            {"name", [&] { keys.Add(c.text, "x"); }},
            {"value", [&] { keys.Add("other", c.text); }},
        };
        for (const auto& [part, set] : setters) {
            const auto e = testsupport::CaptureError(set);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->Number(), -2147220491);  // 0x80040000 + 1013
            EXPECT_EQ(e->Description(), "Invalid key " + std::string(part) + ": " + c.shown +
                                            ". A key holds no double quote, NUL or line break.");
        }
        // A refused text leaves everything as it was: no key is added, and the existing key keeps
        // its name and value.
        EXPECT_EQ(keys.Count(), 1);
        EXPECT_EQ(key->Name(), "message");
        EXPECT_EQ(key->Value(), "fine");
    }
    // Everything else goes, tabs and single quotes included.
    Keys keys;
    // "\t" is a real tab, so a tab and an apostrophe both pass through unchanged.
    EXPECT_EQ(keys.Add("noise", "it's\there")->Value(), "it's\there");
}

TEST(Entities, CloneIsDeepAndKeepsWhatNamesFindAKey) {
    Entities entities;
    auto world = entities.Add();
    world->Keys()->Add("classname", "worldspawn");
    auto silent = std::make_shared<Key>();
    silent->Name("angle");
    world->Keys()->AddSilent(silent);
    world->Brushes()->AddBrush()->faces({face_t{}});
    world->Brushes()->AddPatchDef2()->width(3);
    world->Brushes()->AddBrushDef();
    entities.AddSilent(world);  // listed twice: copied twice

    // Clone copies each listed entry separately, so the world listed twice becomes two distinct
    // entities.
    const auto copy = entities.Clone();
    ASSERT_EQ(copy->Count(), 2);
    const auto& copied = copy->Item(1);
    EXPECT_NE(copied, world);
    EXPECT_NE(copy->Item(2), copied);
    EXPECT_EQ(copied->Classname(), "worldspawn");
    EXPECT_TRUE(copied->Keys()->Exists("classname"));
    // The silent "angle" key is copied at its position but stays outside the name index, as it was
    // in the source.
    EXPECT_FALSE(copied->Keys()->Exists("angle"));
    EXPECT_EQ(copied->Keys()->Item(2)->Name(), "angle");
    ASSERT_EQ(copied->Brushes()->Count(), 3);
    // Brushes are new objects too, not shared with the source entity.
    EXPECT_NE(copied->Brushes()->Item(1), world->Brushes()->Item(1));
    EXPECT_EQ(std::dynamic_pointer_cast<Brush>(copied->Brushes()->Item(1))->faces().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<PatchDef2>(copied->Brushes()->Item(2))->width(), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<BrushDef>(copied->Brushes()->Item(3)));

    // Editing the copy's key leaves the source's classname alone, which shows that keys are copied
    // rather than shared.
    copied->Keys()->Item("classname")->Value("func_group");
    EXPECT_EQ(world->Classname(), "worldspawn");
}
