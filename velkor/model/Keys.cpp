#include "velkor/model/Keys.h"

namespace velkor {

std::shared_ptr<Key> Keys::Add(std::string_view Name, std::string Value) {
    std::string lower = text::ToLowerAscii(Name);
    auto key = std::make_shared<Key>();
    key->Value(std::move(Value));
    items_.Add(key, lower);  // fails before anything is stored
    key->Name(std::move(lower));
    return key;
}

}  // namespace velkor
