// Common base of the three kinds of brush item (Brush, PatchDef2, BrushDef); they share no members.
#pragma once

#include "velkor/Export.h"

namespace velkor {

class VELKOR_API BrushItem {
public:
    virtual ~BrushItem() = default;

protected:
    BrushItem() = default;
    BrushItem(const BrushItem&) = default;
    BrushItem& operator=(const BrushItem&) = default;
};

}  // namespace velkor
