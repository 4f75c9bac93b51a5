// The entities of a map, in file order; found by position only.
#pragma once

#include <memory>
#include <string_view>

#include "velkor/Export.h"
#include "velkor/model/Entity.h"
#include "velkor/model/KeyedCollection.h"

namespace velkor {

class VELKOR_API Entities {
public:
    using const_iterator = KeyedCollection<Entity>::const_iterator;

    void Clear() noexcept { items_.Clear(); }
    // Appends the entity itself (shared, not copied).
    void AddSilent(std::shared_ptr<Entity> entity) { items_.Add(std::move(entity)); }
    std::shared_ptr<Entity> Add();
    const std::shared_ptr<Entity>& Item(std::int32_t position) const { return items_.Item(position); }
    // Entities carry no keys, so this always fails.
    const std::shared_ptr<Entity>& Item(std::string_view key) const { return items_.Item(key); }
    std::int32_t Count() const noexcept { return items_.Count(); }
    void Remove(std::int32_t position) { items_.Remove(position); }
    void Remove(std::string_view key) { items_.Remove(key); }

    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator end() const noexcept { return items_.end(); }

    // Exchanges the contents of the two collections; each object keeps its identity.
    void Swap(Entities& other) noexcept { items_.Swap(other.items_); }
    // An independent deep copy: new entities, keys and brush items with the same contents. An entity listed
    // twice is copied twice.
    std::shared_ptr<Entities> Clone() const;

private:
    KeyedCollection<Entity> items_;
};

}  // namespace velkor
