// A classic brush: its faces in file order, and two stored bounds that nothing computes.
#pragma once

#include <vector>

#include "velkor/model/BrushItem.h"
#include "velkor/model/Records.h"

namespace velkor {

class Brush final : public BrushItem {
public:
    // Faces go in and out as copies; the brush never shares its array.
    std::vector<face_t> faces() const { return faces_; }
    void faces(std::vector<face_t> value) { faces_ = std::move(value); }

    vec3_t mins() const noexcept { return mins_; }
    void mins(const vec3_t& value) noexcept { mins_ = value; }
    vec3_t maxs() const noexcept { return maxs_; }
    void maxs(const vec3_t& value) noexcept { maxs_ = value; }

    // In-place access for the library's own walkers, which would otherwise copy every face twice.
    std::vector<face_t>& facesRef() noexcept { return faces_; }
    const std::vector<face_t>& facesRef() const noexcept { return faces_; }

private:
    std::vector<face_t> faces_;
    vec3_t mins_;
    vec3_t maxs_;
};

}  // namespace velkor
