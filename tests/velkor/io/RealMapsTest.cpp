/*
 * Loads each map that testsupport::RealMaps lists, saves it, reloads that output and saves it
 * again. It then checks that the two saved files are byte-identical and that the reloaded model
 * matches the original. ExpectSameMap walks entities, keys and brush items by index and passes
 * brush faces and patch rows to ExpectSameFaces. ExpectSameFaces compares numbers within kRounding
 * because saving rounds them. Maps whose load throws Error are skipped, and at least one map must
 * be compared for the test to pass.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"

using namespace velkor;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Saving rounds to 8 decimals; a half goes to the even neighbour.
constexpr double kRounding = 5.001e-9;

// Faces, points and texture coordinates are compared position by position, so output that reorders
// faces fails even when the set is the same. Sizes are asserted first because an ASSERT returns
// from this function, so the indexed loops never read past the shorter vector.
void ExpectSameFaces(const std::vector<face_t>& a, const std::vector<face_t>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t f = 0; f < a.size(); ++f) {
        ASSERT_EQ(a[f].planepts.size(), b[f].planepts.size());
        ASSERT_EQ(a[f].st.size(), b[f].st.size());
        for (std::size_t i = 0; i < a[f].planepts.size(); ++i) {
            // The tolerance is just over half of the last written digit, 1e-8. For example, 1/3
            // saved as 0.33333333 is off by about 3.3e-9 and still passes.
            EXPECT_NEAR(a[f].planepts[i].x, b[f].planepts[i].x, kRounding);
            EXPECT_NEAR(a[f].planepts[i].y, b[f].planepts[i].y, kRounding);
            EXPECT_NEAR(a[f].planepts[i].z, b[f].planepts[i].z, kRounding);
        }
        for (std::size_t i = 0; i < a[f].st.size(); ++i) {
            EXPECT_NEAR(a[f].st[i].s, b[f].st[i].s, kRounding);
            EXPECT_NEAR(a[f].st[i].t, b[f].st[i].t, kRounding);
        }
        // The texture name and SurfaceFlags are compared exactly, with no tolerance.
        EXPECT_EQ(a[f].texdef.texture, b[f].texdef.texture);
        EXPECT_NEAR(a[f].texdef.hShift, b[f].texdef.hShift, kRounding);
        EXPECT_NEAR(a[f].texdef.Rotation, b[f].texdef.Rotation, kRounding);
        EXPECT_NEAR(a[f].texdef.vScale, b[f].texdef.vScale, kRounding);
        EXPECT_EQ(a[f].texdef.SurfaceFlags, b[f].texdef.SurfaceFlags);
    }
}

void ExpectSameMap(MapFile& a, MapFile& b) {
    auto ea = a.Entities();
    auto eb = b.Entities();
    ASSERT_EQ(ea->Count(), eb->Count());
    // Entity, key and brush collections are indexed from 1 to Count() inclusive.
    for (std::int32_t i = 1; i <= ea->Count(); ++i) {
        auto x = ea->Item(i);
        auto y = eb->Item(i);
        ASSERT_EQ(x->Keys()->Count(), y->Keys()->Count()) << "entity " << i;
        for (std::int32_t k = 1; k <= x->Keys()->Count(); ++k) {
            EXPECT_EQ(x->Keys()->Item(k)->Name(), y->Keys()->Item(k)->Name());
            EXPECT_EQ(x->Keys()->Item(k)->Value(), y->Keys()->Item(k)->Value());
        }
        ASSERT_EQ(x->Brushes()->Count(), y->Brushes()->Count()) << "entity " << i;
        for (std::int32_t n = 1; n <= x->Brushes()->Count(); ++n) {
            auto bx = x->Brushes()->Item(n);
            auto by = y->Brushes()->Item(n);
            // An item that is not a Brush must be a PatchDef2 on both sides. Patch rows are stored
            // as faces, so they go through the same face comparison.
            if (auto brush = std::dynamic_pointer_cast<Brush>(bx)) {
                auto other = std::dynamic_pointer_cast<Brush>(by);
                ASSERT_TRUE(other);
                ExpectSameFaces(brush->faces(), other->faces());
            } else {
                auto patch = std::dynamic_pointer_cast<PatchDef2>(bx);
                auto other = std::dynamic_pointer_cast<PatchDef2>(by);
                ASSERT_TRUE(patch && other);
                EXPECT_EQ(patch->texture(), other->texture());
                EXPECT_EQ(patch->width(), other->width());
                ExpectSameFaces(patch->facesRef(), other->facesRef());
            }
        }
    }
}

}  // namespace

TEST(RealMaps, RoundTripKeepsTheMapAndReachesAFixedPoint) {
    TempDir dir;
    int maps = 0;
    for (const auto& path : testsupport::RealMaps()) {
        SCOPED_TRACE(path.filename().string());
        auto original = CreateMapFile();
        try {
            original->LoadFile(path.string());
        } catch (const Error&) {
            continue;  // maps the reader refuses have their own test
        }
        // Both output files live in one temporary folder and are overwritten for each map.
        const auto first = (dir.path() / "first.map").string();
        const auto second = (dir.path() / "second.map").string();
        original->SaveFile(first);
        auto reloaded = CreateMapFile();
        reloaded->LoadFile(first);
        reloaded->SaveFile(second);
        // Equal bytes show a fixed point: once a map has been saved, reading it and saving it
        // again changes nothing.
        EXPECT_EQ(ReadFile(first), ReadFile(second));
        // The model is compared with the original load, not with the first save, so loss during
        // the first save is caught.
        ExpectSameMap(*original, *reloaded);
        ++maps;
    }
    // Without this check, a run in which no map was found or every map was refused would pass
    // without comparing anything.
    EXPECT_GT(maps, 0);
}
