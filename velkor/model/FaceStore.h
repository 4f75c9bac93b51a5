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
#include <cstring>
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

    std::size_t size() const noexcept {  // the first word of the allocation
        std::uint32_t count = 0;
        if (data_) std::memcpy(&count, data_, sizeof count);
        return count;
    }
    bool empty() const noexcept { return size() == 0; }

    // How Assign takes the faces' planes. Check: kept where they differ from what PlaneFromPoints makes of the
    // points, made on access elsewhere. FromPoints: the caller vouches that each is what PlaneFromPoints makes
    // (the reader's are), which spares the check. AsGiven: kept as given, unchecked; for a transform that moves
    // the points of faces read here and leaves their planes as they were (as loaded), which spares making
    // every plane again on every transform.
    enum class Planes { Check, FromPoints, AsGiven };
    // Replaces every face.
    void Assign(const face_t* faces, std::size_t count, Planes planes = Planes::Check);
    void Assign(const std::vector<face_t>& faces, Planes planes = Planes::Check) {
        Assign(faces.data(), faces.size(), planes);
    }

    // What a walker needs of its faces: everything, everything but the plane (it may be left as it was), or
    // the points alone (the rest of each face may be left as it was).
    enum class Parts { All, NoPlane, Points };
    // Face i into out, reusing out's storage: a decoded array kept between brushes costs no allocation.
    void Read(std::size_t i, face_t& out, Parts parts = Parts::All) const;
    // Every face into out (resized to fit), as Read.
    void ReadAll(std::vector<face_t>& out, Parts parts = Parts::All) const;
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

    // Bytes the faces take here (the shared names and any room to spare aside).
    std::size_t Bytes() const noexcept;

private:
    std::byte* data_ = nullptr;
};

namespace detail {
// The interned texture names of the process: every distinct name ever stored, once.
VELKOR_API std::size_t InternedNameCount();
}  // namespace detail

}  // namespace velkor
