/*
 * Keeps an entity's key and brush collections unmade until a non-const getter first asks for one,
 * which then creates it empty. FindKey, Classname and Clone only read what already exists.
 */
#include "velkor/model/Entity.h"

namespace velkor {

const std::shared_ptr<velkor::Brushes>& Entity::Brushes() {
    if (!brushes_) brushes_ = std::make_shared<velkor::Brushes>();
    return brushes_;
}

const std::shared_ptr<velkor::Keys>& Entity::Keys() {
    if (!keys_) keys_ = std::make_shared<velkor::Keys>();
    return keys_;
}

std::shared_ptr<Entity> Entity::Clone() const {
    auto copy = std::make_shared<Entity>();
    // A collection never made stays null in the copy, so the copy too makes it on first access.
    if (keys_) copy->keys_ = keys_->Clone();
    if (brushes_) copy->brushes_ = brushes_->Clone();
    return copy;
}

std::shared_ptr<Key> Entity::FindKey(std::string_view name) const noexcept {
    return keys_ ? keys_->Item(name) : nullptr;
}

std::string Entity::Classname() const {
    auto key = FindKey("classname");
    return key ? key->Value() : std::string{};
}

void Entity::Classname(std::string value) {
    if (auto key = FindKey("classname")) key->Value(std::move(value));
}

}  // namespace velkor
