// The faces of a classic brush, kept compact: a map's faces are most of its memory. One allocation per brush
// holds a fixed record per face, numbers as floats where the float gives the same double back (nearly all map
// coordinates and texture values do), and after the records the values that need more: doubles that no float
// holds, a plane that is not the one made from the points, the rare texture coordinates or fourth point of a
// brush face. Texture names are shared through one table of the process. A face goes in and comes out as a
// face_t with every value as it was given, bit for bit; the plane comes out made from the points unless one
// that differs was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "velkor/Export.h"
#include "velkor/model/Records.h"

namespace velkor {

class VELKOR_API FaceStore {
public:
    FaceStore() noexcept = default;
    FaceStore(const FaceStore& other);
    FaceStore(FaceStore&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
    FaceStore& operator=(const FaceStore& other);
    FaceStore& operator=(FaceStore&& other) noexcept;
    ~FaceStore();

    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }

    // Replaces every face. planesFromPoints: the caller vouches that each face's plane is what PlaneFromPoints
    // makes of its points (the reader does), which spares checking it.
    void Assign(const face_t* faces, std::size_t count, bool planesFromPoints = false);
    void Assign(const std::vector<face_t>& faces) { Assign(faces.data(), faces.size()); }

    // Face i into out, reusing out's storage: a decoded array kept between brushes costs no allocation.
    void Read(std::size_t i, face_t& out) const;
    // Every face into out (resized to fit), as Read.
    void ReadAll(std::vector<face_t>& out) const;
    std::vector<face_t> Faces() const {
        std::vector<face_t> out;
        ReadAll(out);
        return out;
    }

    // Per-face access without a record. i < size(); a point index below PointCount(i).
    std::size_t PointCount(std::size_t i) const noexcept;
    vec3_t Point(std::size_t i, std::size_t point) const noexcept;
    const std::string& TextureName(std::size_t i) const noexcept;
    void TextureName(std::size_t i, std::string_view name);

    // Bytes the faces take here (the shared names aside).
    std::size_t Bytes() const noexcept;

private:
    std::byte* data_ = nullptr;
};

namespace detail {
// The interned texture names of the process: every distinct name ever stored, once.
VELKOR_API std::size_t InternedNameCount();
}  // namespace detail

}  // namespace velkor
