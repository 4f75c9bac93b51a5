// A classic brush: its faces in file order, and two stored bounds that a load leaves alone and the geometry
// fills (velkor/geometry/BrushGeometry.h). A brush read in the Valve 220 form also holds one set of texture
// axes per face.
#pragma once

#include <vector>

#include "velkor/Export.h"
#include "velkor/model/BrushItem.h"
#include "velkor/model/FaceStore.h"
#include "velkor/model/Records.h"

namespace velkor {

class VELKOR_API Brush final : public BrushItem {
public:
    // Faces go in and out as copies; the brush never shares its array.
    std::vector<face_t> faces() const { return store_.Faces(); }
    void faces(std::vector<face_t> value) { store_.Assign(value); }

    vec3_t mins() const noexcept { return mins_; }
    void mins(const vec3_t& value) noexcept { mins_ = value; }
    vec3_t maxs() const noexcept { return maxs_; }
    void maxs(const vec3_t& value) noexcept { maxs_ = value; }

    // The Valve 220 texture axes, one per face in face order; empty for a brush in the classic form.
    std::vector<texaxes_t> TextureAxes() const { return axes_; }
    void TextureAxes(std::vector<texaxes_t> value) { axes_ = std::move(value); }
    bool IsValve220() const noexcept { return !axes_.empty(); }

    // Where the faces live (velkor/model/FaceStore.h), for the library's own walkers: they read single values
    // there, or decode into an array they keep between brushes and store the faces back when they change them.
    FaceStore& Store() noexcept { return store_; }
    const FaceStore& Store() const noexcept { return store_; }
    std::vector<texaxes_t>& axesRef() noexcept { return axes_; }
    const std::vector<texaxes_t>& axesRef() const noexcept { return axes_; }

private:
    FaceStore store_;
    std::vector<texaxes_t> axes_;
    vec3_t mins_;
    vec3_t maxs_;
};

}  // namespace velkor
