// One key/value pair of an entity.
#pragma once

#include <string>
#include <string_view>

#include "velkor/Export.h"

namespace velkor {

// Fails with 1013 when text holds a double quote, a NUL or a line break: a map file cannot carry it. part
// ("name" or "value") and the routine name go into the message.
VELKOR_API void CheckKeyText(std::string_view text, std::string_view part, std::string_view routine);

class VELKOR_API Key {
public:
    const std::string& Name() const noexcept { return name_; }
    // Both setters refuse a text with a double quote, a NUL or a line break (1013) and then change nothing.
    void Name(std::string name);
    const std::string& Value() const noexcept { return value_; }
    void Value(std::string value);

private:
    friend class Keys;  // adds keys whose texts it has checked once
    std::string name_;
    std::string value_;
};

}  // namespace velkor
