/*
 * Every FlipMap call leaves the map untouched and raises the invalid-procedure-call error.
 */
#include "velkor/transforms/MirrorTools.h"

namespace velkor {

void MirrorTools::FlipMap(MapFile&, AxisConstants, bool, const vec3_t&) { RaiseRuntimeError(RuntimeErrors::InvalidProcedureCall); }

}  // namespace velkor
