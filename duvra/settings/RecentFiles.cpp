/*
 * Keeps the recent-file list in items_, most recent first, and mirrors it to a SettingsStore only
 * when LoadRecent or SaveRecent is called. Each method that can change the list copies it first
 * and fires Changed only when the copy differs. Remove is the exception: it fires after every
 * removal. MaxFiles_ starts at 0, so until it is set, Add keeps nothing and LoadRecent reads
 * nothing.
 */
#include "duvra/settings/RecentFiles.h"

#include <algorithm>
#include <exception>

#include "duvra/messages/ProgramMessages.h"
#include "velkor/model/KeyedCollection.h"

namespace duvra {

namespace {

constexpr const char* kSection = "RecentFiles";

std::string KeyName(std::int32_t n) { return "File" + std::to_string(n); }

bool IsListKey(std::string_view key) noexcept {
    if (!key.starts_with("File") || key.size() == 4) return false;
    // Matches "File" plus one or more digits, with letter case counted: File12 matches, File and
    // FileA do not.
    return std::all_of(key.begin() + 4, key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

RecentFiles::RecentFiles(std::shared_ptr<SettingsStore> store) : store_(std::move(store)) {}

std::ptrdiff_t RecentFiles::Find(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (velkor::text::EqualsIgnoreCase(items_[i], name)) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::size_t RecentFiles::Index(std::int32_t position) const {
    // Positions are 1-based: with three names, only 1 to 3 pass.
    if (position < 1 || position > count()) RaiseFault(velkor::ErrorCode::IndexOutOfRange);
    return static_cast<std::size_t>(position - 1);
}

void RecentFiles::Trim() {
    // A negative limit empties the list, as zero does.
    const std::size_t limit = MaxFiles_ > 0 ? static_cast<std::size_t>(MaxFiles_) : 0;
    if (items_.size() > limit) items_.resize(limit);
}

void RecentFiles::RaiseIfChanged(const std::vector<std::string>& before) {
    if (items_ != before && Changed) Changed();
}

void RecentFiles::MaxFiles(std::int16_t value) {
    const auto before = items_;
    MaxFiles_ = value;
    Trim();
    RaiseIfChanged(before);
}

const std::string& RecentFiles::Item(std::int32_t position) const { return items_[Index(position)]; }

const std::string& RecentFiles::Item(std::string_view name) const {
    const auto i = Find(name);
    if (i < 0) RaiseFault(velkor::ErrorCode::InvalidArgument);
    return items_[static_cast<std::size_t>(i)];
}

void RecentFiles::Remove(std::int32_t position) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Index(position)));
    if (Changed) Changed();
}

void RecentFiles::Remove(std::string_view name) {
    const auto i = Find(name);
    if (i < 0) RaiseFault(velkor::ErrorCode::InvalidArgument);
    items_.erase(items_.begin() + i);
    if (Changed) Changed();
}

void RecentFiles::Add(const std::string& path) {
    const auto before = items_;
    // The old entry goes first, so the name appears once, in the spelling just given: [b, A] plus
    // a gives [a, b].
    if (const auto i = Find(path); i >= 0) items_.erase(items_.begin() + i);
    items_.insert(items_.begin(), path);
    Trim();
    // Adding the top name in its current spelling leaves the list equal, so no event fires.
    RaiseIfChanged(before);
}

void RecentFiles::Clear() {
    const auto before = items_;
    items_.clear();
    RaiseIfChanged(before);
}

void RecentFiles::ClearReg() {
    // Every stored name goes, also those behind a gap in the numbering, which would otherwise come back.
    for (const std::string& key : store_->Keys(kSection))
        if (IsListKey(key)) store_->DeleteSetting(kSection, key);
}

void RecentFiles::LoadRecent() {
    const auto before = items_;
    items_.clear();
    try {
        for (std::int32_t n = 1; n <= MaxFiles_; ++n) {
            std::string name = store_->GetSetting(kSection, KeyName(n), "");
            if (name.empty()) break;
            // A repeated stored name is skipped but still uses up its number, so fewer than
            // MaxFiles names may load.
            if (Find(name) < 0) items_.push_back(std::move(name));
        }
    } catch (const std::exception&) {
        // A store that cannot be read gives what was read so far.
    }
    RaiseIfChanged(before);
}

void RecentFiles::SaveRecent() {
    ClearReg();
    std::int32_t n = 0;
    for (const std::string& name : items_) {
        // Numbers run from File1 without gaps. ClearReg removed every old key first, including
        // those past the new count.
        if (n >= MaxFiles_) break;
        store_->SaveSetting(kSection, KeyName(++n), name);
    }
}

}  // namespace duvra
