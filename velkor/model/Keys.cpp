#include "velkor/model/Keys.h"

#include "velkor/model/MessageTable.h"

namespace velkor {

namespace {
// The text of a key in a message: its line breaks and NULs shown, so that the message stays one line.
std::string Shown(std::string_view text) {
    std::string shown;
    for (char c : text) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return shown;
}
}  // namespace

void CheckKeyText(std::string_view text, std::string_view part, std::string_view routine) {
    // A writer quotes names and values and ends lines there: these would come back changed, or not at all.
    if (text.find_first_of(std::string_view("\"\0\r\n", 4)) == std::string_view::npos) return;
    messages::RaiseError(messages::msgInvalidKeyText, routine, {std::string(part), Shown(text)});
}

void Key::Name(std::string name) {
    CheckKeyText(name, "name", "Name");
    name_ = std::move(name);
}

void Key::Value(std::string value) {
    CheckKeyText(value, "value", "Value");
    value_ = std::move(value);
}

std::shared_ptr<Key> Keys::Add(std::string_view Name, std::string Value) {
    CheckKeyText(Name, "name", "Add");
    CheckKeyText(Value, "value", "Add");
    std::string lower = text::ToLowerAscii(Name);
    auto key = std::make_shared<Key>();
    key->value_ = std::move(Value);
    items_.Add(key, lower);  // fails before anything is stored
    key->name_ = std::move(lower);
    return key;
}

std::shared_ptr<Keys> Keys::Clone() const {
    auto copy = std::make_shared<Keys>();
    copy->items_ = items_.CopyWith([](const std::shared_ptr<Key>& key) { return std::make_shared<Key>(*key); });
    return copy;
}

}  // namespace velkor
