#include "velkor/model/Records.h"

#include <ostream>

namespace velkor {

std::ostream& operator<<(std::ostream& os, const vec3_t& v) {
    return os << '(' << v.x << ' ' << v.y << ' ' << v.z << ')';
}

std::ostream& operator<<(std::ostream& os, const st_t& v) { return os << '(' << v.s << ' ' << v.t << ')'; }

std::ostream& operator<<(std::ostream& os, const texdef_t& v) {
    return os << '"' << v.texture << "\" shift " << v.hShift << ' ' << v.vShift << " rot " << v.Rotation
              << " scale " << v.hScale << ' ' << v.vScale << " flags " << v.ContentFlags << ' '
              << v.SurfaceFlags << ' ' << v.LightingFlags;
}

std::ostream& operator<<(std::ostream& os, const plane_t& v) {
    return os << "normal " << v.normal << " dist " << v.dist << " type " << int{v.type};
}

std::ostream& operator<<(std::ostream& os, const face_t& v) {
    os << "face{pts";
    for (const auto& p : v.planepts) os << ' ' << p;
    if (!v.st.empty()) {
        os << " st";
        for (const auto& s : v.st) os << ' ' << s;
    }
    return os << "; " << v.texdef << "; " << v.plane << '}';
}

}  // namespace velkor
