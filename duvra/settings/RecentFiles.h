// The project files used last, most recent first, at most MaxFiles of them, kept in the per-user settings
// store (section "RecentFiles", values File1, File2, ...). A name occurs once; names are compared without
// regard to letter case.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "duvra/settings/SettingsStore.h"

namespace duvra {

class RecentFiles {
public:
    using const_iterator = std::vector<std::string>::const_iterator;

    // The user's settings store unless another is given.
    explicit RecentFiles(std::shared_ptr<SettingsStore> store = UserSettings());

    std::int16_t MaxFiles() const noexcept { return MaxFiles_; }
    // Drops names from the end down to the new limit.
    void MaxFiles(std::int16_t value);

    std::int16_t count() const noexcept { return static_cast<std::int16_t>(items_.size()); }
    // The name at a position (1 is the most recent) or equal to name; fails when there is none (Subscript
    // out of range for a position, Invalid procedure call for a name).
    const std::string& Item(std::int32_t position) const;
    const std::string& Item(std::string_view name) const;
    // Fails as Item does, changing nothing.
    void Remove(std::int32_t position);
    void Remove(std::string_view name);

    // Makes Filename, in this letter case, the most recent name; a name already listed moves to the top.
    void Add(const std::string& path);
    void Clear();

    // Deletes the stored list.
    void ClearReg();
    // Replaces the list by the stored one (at most MaxFiles names, up to the first missing one, each once).
    // Failures of the store are ignored.
    void LoadRecent();
    // Replaces the stored list by this one.
    void SaveRecent();

    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator end() const noexcept { return items_.end(); }

    // Raised after every change of the list, and only then.
    std::function<void()> Changed;

private:
    std::ptrdiff_t Find(std::string_view name) const noexcept;
    std::size_t Index(std::int32_t position) const;
    void Trim();
    void RaiseIfChanged(const std::vector<std::string>& before);

    std::shared_ptr<SettingsStore> store_;
    std::vector<std::string> items_;
    std::int16_t MaxFiles_ = 0;
};

}  // namespace duvra
