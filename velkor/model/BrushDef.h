// Stands for a brush in the brush-primitives form, which is neither read nor written.
#pragma once

#include "velkor/model/BrushItem.h"

namespace velkor {

class BrushDef final : public BrushItem {};

}  // namespace velkor
