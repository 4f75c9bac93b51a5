// Flip and rotate of the forms of today's editors; the classic walk hands these items over.
#include "velkor/operations/detail/MirrorToolsImpl.h"
#include "velkor/transforms/BrushFormMath.h"

namespace velkor {

void MirrorTools::Impl::TransformEditorForm(Brush& brush, AxisConstants axis, bool rotate, double degrees,
                                            bool TextureLock, const vec3_t& origin) {
    // The faces are copied into a per-thread buffer, turned together with the brush's texture
    // axes, and then stored back. The buffer's storage carries over from one brush to the next on
    // the same thread.
    thread_local std::vector<face_t> faces;
    brush.Store().ReadAll(faces);
    if (rotate)
        brushforms::RotateValveFaces(faces, brush.axesRef(), axis, degrees, TextureLock, origin);
    else
        brushforms::FlipValveFaces(faces, brush.axesRef(), axis, TextureLock, origin);
    brush.Store().Assign(faces);
}

void MirrorTools::Impl::TransformEditorForm(BrushDef& item, AxisConstants axis, bool rotate, double degrees,
                                            bool TextureLock, const vec3_t& origin) {
    // Brush-primitive faces and their texture matrices are changed in place through references,
    // with no copy.
    if (rotate)
        brushforms::RotateBrushDefFaces(item.facesRef(), item.matricesRef(), axis, degrees, TextureLock, origin);
    else
        brushforms::FlipBrushDefFaces(item.facesRef(), item.matricesRef(), axis, TextureLock, origin);
}

}  // namespace velkor
