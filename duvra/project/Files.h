// The entries of a project in project order, at positions 1 to count. Entries carry no keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "duvra/project/File.h"

namespace duvra {

class Files {
public:
    using const_iterator = std::vector<std::shared_ptr<File>>::const_iterator;

    // A new entry with the defaults and this Filename: before position Before if given, else after position
    // After if given, else at the end. A position outside 1 to count fails (Subscript out of range) and adds
    // nothing.
    std::shared_ptr<File> Add(std::string filename, std::optional<std::int32_t> before = std::nullopt,
                              std::optional<std::int32_t> after = std::nullopt);
    // The entry at that position; null, never a failure, when there is none.
    std::shared_ptr<File> Item(std::int32_t position) const noexcept;
    // Entries have no keys: always null.
    std::shared_ptr<File> Item(std::string_view key) const noexcept;
    std::int32_t count() const noexcept { return static_cast<std::int32_t>(items_.size()); }
    // Fails (Subscript out of range) for a position that holds no entry.
    void Remove(std::int32_t position);
    // Entries have no keys: always fails (Invalid procedure call).
    void Remove(std::string_view key);
    // Starts a new empty list; entries still held elsewhere live on.
    void Clear() noexcept { items_ = {}; }

    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator end() const noexcept { return items_.end(); }

private:
    std::vector<std::shared_ptr<File>> items_;
};

}  // namespace duvra
