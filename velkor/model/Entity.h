// One entity of a map: its keys and its brush items, each collection made on first access.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "velkor/Export.h"
#include "velkor/model/Brushes.h"
#include "velkor/model/Keys.h"

namespace velkor {

class VELKOR_API Entity {
public:
    const std::shared_ptr<velkor::Brushes>& Brushes();
    const std::shared_ptr<velkor::Keys>& Keys();

    // The "classname" value, or empty when the entity has none.
    std::string Classname() const;
    // Changes an existing "classname" only; an entity without one stays without.
    void Classname(std::string value);

    // The key of that name (case-insensitive), or null; never creates the key collection.
    std::shared_ptr<Key> FindKey(std::string_view name) const noexcept;

    // An independent deep copy of the entity with its keys and brush items.
    std::shared_ptr<Entity> Clone() const;

    // Read-only peeks that do not create the collections; null when never made.
    const velkor::Keys* KeysIfAny() const noexcept { return keys_.get(); }
    const velkor::Brushes* BrushesIfAny() const noexcept { return brushes_.get(); }

private:
    std::shared_ptr<velkor::Keys> keys_;
    std::shared_ptr<velkor::Brushes> brushes_;
};

}  // namespace velkor
