// The keys of one entity: in file order, found by position or by lower-cased name.
#pragma once

#include <memory>
#include <string_view>

#include "velkor/Export.h"
#include "velkor/model/Key.h"
#include "velkor/model/KeyedCollection.h"

namespace velkor {

class VELKOR_API Keys {
public:
    using const_iterator = KeyedCollection<Key>::const_iterator;

    void Clear() noexcept { items_.Clear(); }
    // Appends the key itself, without a name to find it by.
    void AddSilent(std::shared_ptr<Key> key) { items_.Add(std::move(key)); }
    bool Exists(std::int32_t position) const noexcept { return items_.Exists(position); }
    bool Exists(std::string_view name) const noexcept { return items_.Exists(name); }
    // Name is stored and found in lower case; fails with the duplicate-key error when present, and with 1013
    // when the name or the value holds a double quote, a NUL or a line break (CheckKeyText).
    std::shared_ptr<Key> Add(std::string_view Name, std::string Value);
    // Null when nothing matches; never fails.
    std::shared_ptr<Key> Item(std::int32_t position) const noexcept { return items_.Find(position); }
    std::shared_ptr<Key> Item(std::string_view name) const noexcept { return items_.FindKey(name); }
    std::int32_t Count() const noexcept { return items_.Count(); }
    void Remove(std::int32_t position) { items_.Remove(position); }
    void Remove(std::string_view name) { items_.Remove(name); }

    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator end() const noexcept { return items_.end(); }

    // An independent deep copy: new keys, each found by the name (or not found, as added by AddSilent) as here.
    std::shared_ptr<Keys> Clone() const;

private:
    KeyedCollection<Key> items_;
};

}  // namespace velkor
