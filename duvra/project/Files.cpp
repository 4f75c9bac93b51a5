/*
 * Keeps a project's entries as shared pointers in a vector and maps the 1-based positions callers
 * use to 0-based indexes. Add and Remove check a position through Index before changing anything,
 * while Item answers null instead. The key-taking overloads exist only to answer that entries have
 * no keys.
 */
#include "duvra/project/Files.h"

#include "duvra/messages/ProgramMessages.h"

namespace duvra {

namespace {
std::size_t Index(std::int32_t position, std::int32_t count) {
    if (position < 1 || position > count) RaiseFault(velkor::ErrorCode::IndexOutOfRange);
    // Position 1 gives index 0, and position count gives the last index.
    return static_cast<std::size_t>(position - 1);
}
}  // namespace

std::shared_ptr<File> Files::Add(std::string filename, std::optional<std::int32_t> before,
                                 std::optional<std::int32_t> after) {
    std::size_t at = items_.size();
    if (before)
        at = Index(*before, count());
    else if (after)
        at = Index(*after, count()) + 1;
    auto file = std::make_shared<File>();
    file->Filename(std::move(filename));
    // When at equals the size, insert appends.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), file);
    return file;
}

std::shared_ptr<File> Files::Item(std::int32_t position) const noexcept {
    if (position < 1 || position > count()) return nullptr;
    return items_[static_cast<std::size_t>(position - 1)];
}

std::shared_ptr<File> Files::Item(std::string_view) const noexcept { return nullptr; }

void Files::Remove(std::int32_t position) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Index(position, count())));
}

void Files::Remove(std::string_view) { RaiseFault(velkor::ErrorCode::InvalidArgument); }

}  // namespace duvra
