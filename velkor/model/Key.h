// One key/value pair of an entity.
#pragma once

#include <string>

#include "velkor/Export.h"

namespace velkor {

class VELKOR_API Key {
public:
    const std::string& Name() const noexcept { return name_; }
    void Name(std::string name) { name_ = std::move(name); }
    const std::string& Value() const noexcept { return value_; }
    void Value(std::string value) { value_ = std::move(value); }

private:
    std::string name_;
    std::string value_;
};

}  // namespace velkor
