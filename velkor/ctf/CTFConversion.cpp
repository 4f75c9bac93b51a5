/*
 * Team conversion entry point; it always raises an invalid-procedure-call error.
 */
#include "velkor/transforms/MirrorTools.h"

namespace velkor {

void MirrorTools::CTFConversion(MapFile&, const ConversionProperties&) { RaiseRuntimeError(RuntimeErrors::InvalidProcedureCall); }

}  // namespace velkor
