// Insertion-ordered list of shared elements at positions 1..Count, each with an optional unique key that is
// compared without regard to letter case. Entities, Keys and Brushes (and the program's lists) build on it.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "velkor/Export.h"
#include "velkor/model/Error.h"

namespace velkor {

namespace text {
// ASCII letters only: keys are 8-bit text in the system code page.
inline char LowerAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
VELKOR_API std::string ToLowerAscii(std::string_view s);
VELKOR_API bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;
// The first place of from (given in lower case) in text at or after start, in any letter case; npos if none.
VELKOR_API std::size_t FindIgnoreCase(std::string_view text, std::string_view from, std::size_t start = 0) noexcept;
// Every occurrence of from in text, left to right and not overlapping, replaced by to: in exact letter case, or
// in any case (from given in lower case). An empty from changes nothing.
VELKOR_API void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
VELKOR_API void ReplaceAllIgnoreCase(std::string& text, std::string_view from, std::string_view to);

// Hashing and comparing without regard to letter case, for lookups by string_view without a copy.
struct IgnoreCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        std::size_t h = 14695981039346656037ull;
        for (char c : s) h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
        return h;
    }
};
struct IgnoreCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return EqualsIgnoreCase(a, b); }
};
}  // namespace text

template <class T>
class KeyedCollection {
public:
    using Element = std::shared_ptr<T>;

private:
    struct Slot {
        Element element;
        std::string key;
        bool hasKey;
    };

public:
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(items_.size()); }

    void Clear() noexcept {
        items_ = {};
        DropIndex();
    }

    // Fails with the duplicate-key error (adding nothing) when key is already present.
    void Add(Element element, std::optional<std::string_view> key = std::nullopt) {
        if (key) {
            if (Find(*key)) Raise(ErrorCode::DuplicateKey);
            items_.push_back({std::move(element), std::string(*key), true});
            if (indexed_) {
                try {
                    index_.emplace(items_.back().key, items_.size() - 1);
                } catch (...) {
                    DropIndex();  // found by searching in order instead
                }
            }
        } else {
            items_.push_back({std::move(element), {}, false});
        }
    }

    const Element& Item(std::int32_t position) const { return items_[Index(position)].element; }
    const Element& Item(std::string_view key) const {
        const Slot* slot = Find(key);
        if (!slot) Raise(ErrorCode::InvalidArgument);
        return slot->element;
    }

    bool Exists(std::int32_t position) const noexcept { return position >= 1 && position <= Count(); }
    bool Exists(std::string_view key) const noexcept { return Find(key) != nullptr; }

    // Null when nothing matches, for callers that must not fail.
    Element Find(std::int32_t position) const noexcept { return Exists(position) ? Item(position) : nullptr; }
    Element FindKey(std::string_view key) const noexcept {
        const Slot* slot = Find(key);
        return slot ? slot->element : nullptr;
    }

    void Remove(std::int32_t position) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Index(position)));
        DropIndex();
    }
    void Remove(std::string_view key) {
        const Slot* slot = Find(key);
        if (!slot) Raise(ErrorCode::InvalidArgument);
        items_.erase(items_.begin() + (slot - items_.data()));
        DropIndex();
    }

    // Enumeration in order, yielding the shared elements.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;
        using pointer = const Element*;
        using reference = const Element&;
        const_iterator() = default;
        explicit const_iterator(const void* slot) : slot_(static_cast<const Slot*>(slot)) {}
        reference operator*() const { return slot_->element; }
        pointer operator->() const { return &slot_->element; }
        const_iterator& operator++() {
            ++slot_;
            return *this;
        }
        const_iterator operator++(int) {
            auto copy = *this;
            ++slot_;
            return copy;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        const Slot* slot_ = nullptr;
    };
    const_iterator begin() const noexcept { return const_iterator(items_.data()); }
    const_iterator end() const noexcept { return const_iterator(items_.data() + items_.size()); }

    void Reserve(std::size_t n) { items_.reserve(n); }

    void Swap(KeyedCollection& other) noexcept {
        items_.swap(other.items_);
        index_.swap(other.index_);
        std::swap(indexed_, other.indexed_);
    }

    // A copy whose elements are copy(element), each under its element's key (or none, as the element had).
    template <class Copy>
    KeyedCollection CopyWith(Copy&& copy) const {
        KeyedCollection result;
        result.items_.reserve(items_.size());
        for (const Slot& slot : items_) result.items_.push_back({copy(slot.element), slot.key, slot.hasKey});
        return result;
    }

private:

    std::size_t Index(std::int32_t position) const {
        if (position < 1 || position > Count()) Raise(ErrorCode::IndexOutOfRange);
        return static_cast<std::size_t>(position - 1);
    }
    const Slot* Find(std::string_view key) const noexcept {
        // Searching in order is fastest for the few keys of an entity, but an entity of a hostile file may
        // hold very many: past a few, keys are found through an index, so that adding n keys is not n².
        if (items_.size() >= kIndexFrom && (indexed_ || BuildIndex())) {
            const auto it = index_.find(key);
            return it == index_.end() ? nullptr : &items_[it->second];
        }
        for (const Slot& slot : items_)
            if (slot.hasKey && text::EqualsIgnoreCase(slot.key, key)) return &slot;
        return nullptr;
    }

    bool BuildIndex() const noexcept {
        try {
            index_.reserve(items_.size());
            for (std::size_t i = 0; i < items_.size(); ++i)
                if (items_[i].hasKey) index_.emplace(items_[i].key, i);
            indexed_ = true;
        } catch (...) {
            DropIndex();
        }
        return indexed_;
    }
    void DropIndex() const noexcept {
        index_.clear();
        indexed_ = false;
    }

    static constexpr std::size_t kIndexFrom = 16;
    std::vector<Slot> items_;
    // Key to slot, for large collections; dropped whenever positions move.
    mutable std::unordered_map<std::string, std::size_t, text::IgnoreCaseHash, text::IgnoreCaseEqual> index_;
    mutable bool indexed_ = false;
};

}  // namespace velkor
