#include "velkor/io/MapTextRules.h"
#include "velkor/operations/detail/MirrorToolsImpl.h"
#include "velkor/transforms/detail/VectorMath.h"

namespace velkor {

std::optional<MirrorTools::Impl::AngleChange> MirrorTools::Impl::RotatedAngle(const Entity& entity,
                                                                              AxisConstants axis, double degrees) {
    // "angle" is a direction in the horizontal plane: only a turn about z changes it.
    if (axis != zAxis) return std::nullopt;
    const auto key = entity.FindKey("angle");
    double value = 0;
    if (!key || !maptext::TryParseMapNumber(key->Value(), value)) return std::nullopt;
    // Told for every numeric angle, changed or not.
    return AngleChange{key, key->Value(), maptext::FormatMapNumber(vecmath::NormalizeDegrees(value - degrees)), true};
}

}  // namespace velkor
