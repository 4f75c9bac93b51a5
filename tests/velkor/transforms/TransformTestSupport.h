// Faces, boxes and an independent texture projection for the transform tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "support/CompilerProjection.h"
#include "support/TestSupport.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Records.h"
#include "velkor/operations/MirrorTools.h"
#include "velkor/transforms/detail/VectorMath.h"

namespace transformtest {

using velkor::face_t;
using velkor::texdef_t;
using velkor::vec3_t;

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline face_t Face(vec3_t p0, vec3_t p1, vec3_t p2, texdef_t tex = {}) {
    face_t f;
    f.planepts = {p0, p1, p2};
    f.texdef = std::move(tex);
    velkor::PlaneFromPoints(f);
    return f;
}

inline texdef_t Tex(double hShift, double vShift, double rotation, double hScale, double vScale) {
    return {"base/wall", hShift, vShift, rotation, hScale, vScale, 0, 0, 0};
}

// The six faces of an axis-aligned box from (x, y, z) with edge s, wound so that their normals point out.
inline std::vector<face_t> Box(double x, double y, double z, double s, const texdef_t& tex) {
    return {Face({x, y, z}, {x, y + s, z}, {x, y, z + s}, tex),
            Face({x + s, y, z}, {x + s, y, z + s}, {x + s, y + s, z}, tex),
            Face({x, y, z}, {x, y, z + s}, {x + s, y, z}, tex),
            Face({x, y + s, z}, {x + s, y + s, z}, {x, y + s, z + s}, tex),
            Face({x, y, z}, {x + s, y, z}, {x, y + s, z}, tex),
            Face({x, y, z + s}, {x, y + s, z + s}, {x + s, y, z + s}, tex)};
}

inline vec3_t Normal(const face_t& f) {
    face_t copy = f;
    velkor::PlaneFromPoints(copy);
    return copy.plane.normal;
}

// Texel coordinates of a point on a face as the Quake III map compiler projects them (its axis choice with
// the 0.0001 margin included), written from the compiler's description, not from the library's code.
using testsupport::Texel;
inline Texel TexelAt(const vec3_t& p, const vec3_t& normal, const texdef_t& tex) {
    return testsupport::CompilerTexelAt(p, normal, tex);
}

// Texel coordinates agree up to whole periods of the shift wrap (a texture of up to 2048 texels repeats).
inline ::testing::AssertionResult SameTexel(const Texel& a, const Texel& b, double period = 0) {
    auto off = [period](double x, double y) {
        double d = x - y;
        if (period > 0) d = std::remainder(d, period);
        return std::fabs(d);
    };
    if (off(a.s, b.s) < 1e-6 && off(a.t, b.t) < 1e-6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "texel (" << a.s << ", " << a.t << ") vs (" << b.s << ", " << b.t << ")";
}

inline ::testing::AssertionResult Near(const vec3_t& a, const vec3_t& b, double eps = 1e-9) {
    if (std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

// A map loaded from text, with short ways to its entities, keys and brush items.
struct LoadedMap {
    std::shared_ptr<velkor::MapFile> map = velkor::CreateMapFile();

    explicit LoadedMap(const std::string& text) {
        testsupport::TempDir dir;
        map->LoadFile(dir.Write("m.map", text));
    }
    std::shared_ptr<velkor::Entity> entity(int i) const { return map->Entities()->Item(i); }
    std::string key(int e, const char* name) const {
        const auto k = entity(e)->Keys()->Item(name);
        return k ? k->Value() : "<none>";
    }
    std::shared_ptr<velkor::Brush> brush(int e, int b) const {
        return std::dynamic_pointer_cast<velkor::Brush>(entity(e)->Brushes()->Item(b));
    }
    std::shared_ptr<velkor::PatchDef2> patch(int e, int b) const {
        return std::dynamic_pointer_cast<velkor::PatchDef2>(entity(e)->Brushes()->Item(b));
    }
};

// Every notice a MirrorTools raises, in order.
struct Notice {
    std::string text;
    int percent;
    velkor::NotificationType nt;
    friend bool operator==(const Notice&, const Notice&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Notice& n) {
        return os << '{' << n.nt << ", " << n.percent << ", \"" << n.text << "\"}";
    }
};
inline std::vector<Notice>& Record(velkor::MirrorTools& tools, std::vector<Notice>& into) {
    tools.Notification = [&into](const std::string& text, std::uint8_t percent, velkor::NotificationType nt, bool&) {
        into.push_back({text, percent, nt});
    };
    return into;
}
inline std::vector<Notice> WithoutProgress(const std::vector<Notice>& all) {
    std::vector<Notice> out;
    for (const auto& n : all)
        if (n.nt != velkor::ntProgressOnly) out.push_back(n);
    return out;
}

}  // namespace transformtest
