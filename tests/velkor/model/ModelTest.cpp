#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "velkor/model/Entities.h"

using namespace velkor;

TEST(Keys, NamesAreLowerCasedAndFoundInAnyCase) {
    Keys keys;
    auto key = keys.Add("Origin", "1 2 3");
    EXPECT_EQ(key->Name(), "origin");
    EXPECT_EQ(key->Value(), "1 2 3");
    EXPECT_EQ(keys.Item("ORIGIN"), key);
    EXPECT_EQ(keys.Item("origin"), key);
    EXPECT_TRUE(testsupport::CaptureError([&] { keys.Add("origin", "x"); }));
    EXPECT_EQ(keys.Count(), 1);
}

TEST(Keys, MissingNameAnswersNoObjectButRemoveFails) {
    Keys keys;
    keys.Add("a", "1");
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
    keys.AddSilent(angle);  // never a duplicate
    EXPECT_FALSE(keys.Exists("angle"));
    EXPECT_EQ(keys.Item("angle"), nullptr);
    EXPECT_EQ(keys.Item(keys.Count()), angle);
    EXPECT_TRUE(testsupport::CaptureError([&] { keys.Remove("angle"); }));
    int seen = 0;
    for (const auto& k : keys) seen += k == angle;
    EXPECT_EQ(seen, 2);
    // A later Add under that name is found by name; the silent ones are still not.
    auto added = keys.Add("Angle", "180");
    EXPECT_EQ(keys.Item("angle"), added);
}

TEST(Keys, RenamingDoesNotMoveTheLookupName) {
    Keys keys;
    auto key = keys.Add("light", "300");
    key->Name("other");
    EXPECT_EQ(keys.Item("light"), key);
    EXPECT_EQ(keys.Item("other"), nullptr);
}

TEST(Entities, FoundByPositionOnly) {
    Entities entities;
    auto e = entities.Add();
    EXPECT_EQ(entities.Item(1), e);
    for (auto fn : std::vector<std::function<void()>>{[&] { (void)entities.Item("worldspawn"); },
                                                       [&] { (void)entities.Item(0); },
                                                       [&] { (void)entities.Item(2); }})
        EXPECT_TRUE(testsupport::CaptureError(fn));
}

TEST(Entity, ClassnameReadsAndWritesOnlyAnExistingKey) {
    Entity entity;
    EXPECT_EQ(entity.Classname(), "");
    entity.Classname("light");
    EXPECT_EQ(entity.Classname(), "");
    EXPECT_EQ(entity.Keys()->Count(), 0);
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
    EXPECT_TRUE(testsupport::CaptureError([&] { (void)brushes.Item("first"); }));
    EXPECT_EQ(brushes.Item(1), brush);
    EXPECT_NE(std::dynamic_pointer_cast<PatchDef2>(brushes.Item(2)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<BrushDef>(brushes.Item(3)), nullptr);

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
