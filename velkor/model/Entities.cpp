/*
 * Appends fresh empty entities and deep-copies the collection entity by entity through
 * Entity::Clone. A null slot stays null in the copy.
 */
#include "velkor/model/Entities.h"

namespace velkor {

std::shared_ptr<Entity> Entities::Add() {
    auto entity = std::make_shared<Entity>();
    items_.Add(entity);
    return entity;
}

std::shared_ptr<Entities> Entities::Clone() const {
    auto copy = std::make_shared<Entities>();
    copy->items_ =
        items_.CopyWith([](const std::shared_ptr<Entity>& entity) { return entity ? entity->Clone() : entity; });
    return copy;
}

}  // namespace velkor
