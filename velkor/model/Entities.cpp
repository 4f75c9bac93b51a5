#include "velkor/model/Entities.h"

namespace velkor {

std::shared_ptr<Entity> Entities::Add() {
    auto entity = std::make_shared<Entity>();
    items_.Add(entity);
    return entity;
}

}  // namespace velkor
