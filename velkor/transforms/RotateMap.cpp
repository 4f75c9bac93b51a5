/*
 * Every RotateMap call ignores its arguments, leaves the map untouched and raises the
 * invalid-procedure-call error.
 */
#include "velkor/transforms/MirrorTools.h"

namespace velkor {

void MirrorTools::RotateMap(MapFile&, AxisConstants, double, bool, const vec3_t&) {
    RaiseRuntimeError(RuntimeErrors::InvalidProcedureCall);
}

}  // namespace velkor
