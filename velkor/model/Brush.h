// A classic brush: its faces in file order, and two stored bounds that a load leaves alone and the geometry
// fills (velkor/geometry/BrushGeometry.h). A brush read in the Valve 220 form also holds one set of texture
// axes per face.
#pragma once

#include <vector>

#include "velkor/Export.h"
#include "velkor/model/BrushItem.h"
#include "velkor/model/Records.h"

namespace velkor {

class VELKOR_API Brush final : public BrushItem {
public:
    // Faces go in and out as copies; the brush never shares its array.
    std::vector<face_t> faces() const { return faces_; }
    void faces(std::vector<face_t> value) { faces_ = std::move(value); }

    vec3_t mins() const noexcept { return mins_; }
    void mins(const vec3_t& value) noexcept { mins_ = value; }
    vec3_t maxs() const noexcept { return maxs_; }
    void maxs(const vec3_t& value) noexcept { maxs_ = value; }

    // The Valve 220 texture axes, one per face in face order; empty for a brush in the classic form.
    std::vector<texaxes_t> TextureAxes() const { return axes_; }
    void TextureAxes(std::vector<texaxes_t> value) { axes_ = std::move(value); }
    bool IsValve220() const noexcept { return !axes_.empty(); }

    // In-place access for the library's own walkers, which would otherwise copy every face twice.
    std::vector<face_t>& facesRef() noexcept { return faces_; }
    const std::vector<face_t>& facesRef() const noexcept { return faces_; }
    std::vector<texaxes_t>& axesRef() noexcept { return axes_; }
    const std::vector<texaxes_t>& axesRef() const noexcept { return axes_; }

private:
    std::vector<face_t> faces_;
    std::vector<texaxes_t> axes_;
    vec3_t mins_;
    vec3_t maxs_;
};

}  // namespace velkor
