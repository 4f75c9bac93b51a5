// A brush in the brush-primitives form: face lines with a texture matrix each. Only a map read with the
// extended forms holds faces here; otherwise the item is empty and is neither read nor written.
#pragma once

#include <vector>

#include "velkor/Export.h"
#include "velkor/model/BrushItem.h"
#include "velkor/model/Records.h"

namespace velkor {

class VELKOR_API BrushDef final : public BrushItem {
public:
    // Each face's points, texture name, flag words and plane (its shifts, rotation and scales are unused);
    // copies in and out, as for Brush.
    std::vector<face_t> faces() const { return faces_; }
    void faces(std::vector<face_t> value) { faces_ = std::move(value); }
    // One texture matrix per face, in face order.
    std::vector<texmat_t> TextureMatrices() const { return matrices_; }
    void TextureMatrices(std::vector<texmat_t> value) { matrices_ = std::move(value); }

    std::vector<face_t>& facesRef() noexcept { return faces_; }
    const std::vector<face_t>& facesRef() const noexcept { return faces_; }
    std::vector<texmat_t>& matricesRef() noexcept { return matrices_; }
    const std::vector<texmat_t>& matricesRef() const noexcept { return matrices_; }

private:
    std::vector<face_t> faces_;
    std::vector<texmat_t> matrices_;
};

}  // namespace velkor
