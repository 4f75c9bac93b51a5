#include "velkor/model/Brushes.h"

namespace velkor {

std::shared_ptr<Brush> Brushes::AddBrush(std::optional<std::string_view>) {
    auto item = std::make_shared<Brush>();
    items_.Add(item);
    return item;
}

std::shared_ptr<PatchDef2> Brushes::AddPatchDef2(std::optional<std::string_view>) {
    auto item = std::make_shared<PatchDef2>();
    items_.Add(item);
    return item;
}

std::shared_ptr<BrushDef> Brushes::AddBrushDef(std::optional<std::string_view>) {
    auto item = std::make_shared<BrushDef>();
    items_.Add(item);
    return item;
}

}  // namespace velkor
