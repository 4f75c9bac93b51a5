// Appending map text without a heap allocation per number: shared by the classic writer and the editor forms.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>

#include "velkor/text/MapTextRules.h"
#include "velkor/model/Records.h"

namespace velkor::detail {

inline void AppendNumber(std::string& out, double value) {
    char buf[maptext::kMaxNumberText];
    out.append(buf, maptext::FormatMapNumber(value, buf));
}

template <class Int>
void AppendInteger(std::string& out, Int value) {
    char buf[24];
    out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, value).ptr - buf));
}

// A face's three plane points as the classic form writes them: "( x y z ) " each.
inline void AppendPoints(std::string& out, const face_t& face) {
    for (std::size_t i = 0; i < 3; ++i) {
        const vec3_t& p = face.planepts[i];
        out += "( ";
        AppendNumber(out, p.x);
        out += ' ';
        AppendNumber(out, p.y);
        out += ' ';
        AppendNumber(out, p.z);
        out += " ) ";
    }
}

}  // namespace velkor::detail
