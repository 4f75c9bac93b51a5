#include "velkor/io/MapTextRules.h"
#include "velkor/operations/MirrorTools.h"
#include "velkor/transforms/detail/VectorMath.h"

namespace velkor {

void MirrorTools::RotateMap(MapFile& map, AxisConstants axis, double Degrees, bool TextureLock,
                            const vec3_t& Origin) {
    CheckTransformArguments("RotateMap", axis, Degrees, Origin);
    TransformMap(map, axis, true, Degrees, TextureLock, Origin);
}

void MirrorTools::RotateEntityAngle(Entity& entity, AxisConstants axis, double degrees) {
    // "angle" is a direction in the horizontal plane: only a turn about z changes it.
    if (axis != zAxis) return;
    const auto key = entity.FindKey("angle");
    double value = 0;
    if (!key || !maptext::TryParseMapNumber(key->Value(), value)) return;
    const std::string oldText = key->Value();
    const std::string newText = maptext::FormatMapNumber(vecmath::NormalizeDegrees(value - degrees));
    NotifyAngleChange(entity, oldText, newText);  // for every numeric angle, changed or not
    key->Value(newText);
}

}  // namespace velkor
