// The brush items of an entity, in file order: brushes, patches and brush-primitive items alike.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include "velkor/Export.h"
#include "velkor/model/Brush.h"
#include "velkor/model/BrushDef.h"
#include "velkor/model/KeyedCollection.h"
#include "velkor/model/PatchDef2.h"

namespace velkor {

class VELKOR_API Brushes {
public:
    using const_iterator = KeyedCollection<BrushItem>::const_iterator;

    void Clear() noexcept { items_.Clear(); }
    // The key argument is accepted and ignored: brush items are never found by key.
    std::shared_ptr<Brush> AddBrush(std::optional<std::string_view> Key = std::nullopt);
    std::shared_ptr<PatchDef2> AddPatchDef2(std::optional<std::string_view> Key = std::nullopt);
    std::shared_ptr<BrushDef> AddBrushDef(std::optional<std::string_view> Key = std::nullopt);

    const std::shared_ptr<BrushItem>& Item(std::int32_t position) const { return items_.Item(position); }
    const std::shared_ptr<BrushItem>& Item(std::string_view key) const { return items_.Item(key); }
    std::int32_t Count() const noexcept { return items_.Count(); }
    void Remove(std::int32_t position) { items_.Remove(position); }
    void Remove(std::string_view key) { items_.Remove(key); }

    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator end() const noexcept { return items_.end(); }

    // An independent deep copy: a new item of the same kind and contents for each item.
    std::shared_ptr<Brushes> Clone() const;

    // Appends a brush item itself; an object of any other kind is ignored.
    template <class T>
    void AddSilent(const std::shared_ptr<T>& obj) {
        if constexpr (std::is_base_of_v<BrushItem, T>) {
            if (obj) items_.Add(obj);
        }
    }

private:
    KeyedCollection<BrushItem> items_;
};

}  // namespace velkor
