// The exported aggregates are plain structs that callers build and read in their own code, so their layout is
// part of the library's binary interface. A change here must raise the major version (and with it the SONAME),
// then these figures are written anew. The figures hold for 64-bit builds with libstdc++.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "velkor/Version.h"
#include "velkor/ctf/ConversionProperties.h"
#include "velkor/ctf/TeamClasses.h"
#include "velkor/geometry/BrushGeometry.h"
#include "velkor/merge/BrushForms.h"
#include "velkor/merge/MapMerge.h"
#include "velkor/model/Records.h"

namespace {

struct Layout {
    std::string_view type;
    std::size_t size;
    std::size_t expectedSize;
    std::size_t align;
    std::size_t expectedAlign;
};

#define VELKOR_LAYOUT(T, size, align) Layout{#T, sizeof(velkor::T), size, alignof(velkor::T), align}

TEST(BinaryInterface, ExportedAggregatesKeepTheirLayoutWithinAMajorVersion) {
#if defined(__GLIBCXX__) && UINTPTR_MAX == UINT64_MAX
    const Layout layouts[] = {
        VELKOR_LAYOUT(vec3_t, 24, 8),
        VELKOR_LAYOUT(st_t, 16, 8),
        VELKOR_LAYOUT(texdef_t, 88, 8),
        VELKOR_LAYOUT(plane_t, 40, 8),
        VELKOR_LAYOUT(face_t, 232, 8),
        VELKOR_LAYOUT(texmat_t, 48, 8),
        VELKOR_LAYOUT(texaxes_t, 48, 8),
        VELKOR_LAYOUT(faces_t, 24, 8),
        VELKOR_LAYOUT(texture_t, 168, 8),
        VELKOR_LAYOUT(ConversionProperties, 72, 8),
        VELKOR_LAYOUT(TeamClassPair, 32, 8),
        VELKOR_LAYOUT(geometry::Bounds, 56, 8),
        VELKOR_LAYOUT(geometry::BrushShape, 104, 8),
        VELKOR_LAYOUT(geometry::PatchShape, 80, 8),
        VELKOR_LAYOUT(geometry::EntityBounds, 64, 8),
        VELKOR_LAYOUT(geometry::MapBounds, 136, 8),
        VELKOR_LAYOUT(TextureSize, 8, 4),
        VELKOR_LAYOUT(BrushFormCounts, 24, 8),
        VELKOR_LAYOUT(BrushDefConversion, 32, 8),
        VELKOR_LAYOUT(MergeOptions, 152, 8),
        VELKOR_LAYOUT(MergeFindings, 224, 8),
        VELKOR_LAYOUT(MergeResult, 320, 8),
    };
    // The figures below are those of this major version.
    ASSERT_EQ(velkor::version::Major, 2);
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.type);
        EXPECT_EQ(layout.size, layout.expectedSize) << "raise the major version with this change";
        EXPECT_EQ(layout.align, layout.expectedAlign) << "raise the major version with this change";
    }
#else
    GTEST_SKIP() << "the recorded layouts are those of 64-bit libstdc++ builds";
#endif
}

}  // namespace
