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

std::string Entity::Classname() const {
    if (!keys_) return {};
    auto key = keys_->Item("classname");
    return key ? key->Value() : std::string{};
}

void Entity::Classname(std::string value) {
    if (!keys_) return;
    if (auto key = keys_->Item("classname")) key->Value(std::move(value));
}

}  // namespace velkor
