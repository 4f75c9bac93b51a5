/*
 * Checks KeyedCollection's contract. Positions are one-based and keys match in any case. A
 * duplicate key is refused with the count left unchanged, and any missing position or key raises
 * an error. Enumeration follows insertion order, and Clear releases only the collection's own
 * references, so an element held elsewhere survives.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "velkor/model/KeyedCollection.h"

using velkor::KeyedCollection;

TEST(KeyedCollection, FindsByPositionAndCaseInsensitiveKeyAndRefusesDuplicates) {
    KeyedCollection<int> c;
    c.Add(std::make_shared<int>(1), "Alpha");
    // An element added without a key still takes a position, so Item(2) finds it between the two
    // keyed ones.
    c.Add(std::make_shared<int>(2));
    c.Add(std::make_shared<int>(3), "beta");
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(*c.Item(2), 2);
    EXPECT_EQ(*c.Item("ALPHA"), 1);
    EXPECT_EQ(*c.Item("Beta"), 3);

    auto dup = testsupport::CaptureError([&] { c.Add(std::make_shared<int>(4), "alpha"); });
    ASSERT_TRUE(dup);
    // 457 is the number the error table gives a duplicate key; "alpha" collides with "Alpha"
    // because keys compare without case.
    EXPECT_EQ(dup->Number(), 457);
    EXPECT_EQ(c.Count(), 3);

    c.Remove("alpha");
    // Removing the first element shifts the rest down, so the unkeyed 2 moves from position 2 to
    // position 1.
    EXPECT_EQ(*c.Item(1), 2);
    EXPECT_FALSE(c.Exists("alpha"));
}

TEST(KeyedCollection, MissingElementsFail) {
    KeyedCollection<int> c;
    c.Add(std::make_shared<int>(1), "a");
    // 0 and -1 lie below the one-based range and 2 lies past the single element; each must fail
    // for both Item and Remove.
    for (std::int32_t bad : {0, 2, -1}) {
        EXPECT_TRUE(testsupport::CaptureError([&] { (void)c.Item(bad); })) << bad;
        EXPECT_TRUE(testsupport::CaptureError([&] { c.Remove(bad); })) << bad;
    }
    EXPECT_TRUE(testsupport::CaptureError([&] { (void)c.Item("b"); }));
    EXPECT_TRUE(testsupport::CaptureError([&] { c.Remove("b"); }));
    EXPECT_EQ(c.Count(), 1);
}

TEST(KeyedCollection, EnumeratesInOrderAndClearDropsOnlyReferences) {
    KeyedCollection<int> c;
    auto kept = std::make_shared<int>(7);
    for (int i = 0; i < 3; ++i) c.Add(std::make_shared<int>(i));
    c.Add(kept);
    std::vector<int> seen;
    for (const auto& e : c) seen.push_back(*e);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 7}));
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(*kept, 7);
    EXPECT_EQ(kept.use_count(), 1);
}
