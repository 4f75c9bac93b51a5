/*
 * Makes new brush items and deep-copies the collection. Each Add method builds an empty item of
 * its kind, appends it at the end and returns that same object, so the caller fills it in place.
 * The unnamed key argument never reaches the collection.
 */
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

std::shared_ptr<Brushes> Brushes::Clone() const {
    auto copy = std::make_shared<Brushes>();
    // Each item is rebuilt through its own kind's copy constructor. An item of none of the three
    // kinds is kept shared rather than copied.
    copy->items_ = items_.CopyWith([](const std::shared_ptr<BrushItem>& item) -> std::shared_ptr<BrushItem> {
        if (const auto* brush = dynamic_cast<const Brush*>(item.get())) return std::make_shared<Brush>(*brush);
        if (const auto* patch = dynamic_cast<const PatchDef2*>(item.get()))
            return std::make_shared<PatchDef2>(*patch);
        if (const auto* def = dynamic_cast<const BrushDef*>(item.get())) return std::make_shared<BrushDef>(*def);
        return item;
    });
    return copy;
}

}  // namespace velkor
