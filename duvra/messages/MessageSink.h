// What the program's core needs from its front end to put a message before the user: a message box with a
// set of buttons and an icon that answers with the button pressed. The core names them in its own small
// types; the desktop program shows them as Qt's message boxes (duvra/ui/Prompts.cpp).
#pragma once

#include <string>

namespace duvra {

enum class MessageButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MessageIcon { None, Critical, Question, Warning, Information };
// The button pressed.
enum class MessageAnswer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

struct MessageStyle {
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    friend bool operator==(const MessageStyle&, const MessageStyle&) = default;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows text under caption with the style's buttons and icon; returns the button pressed (a front end
    // that cannot ask answers as the user would by closing the box: Cancel, or the only button).
    virtual MessageAnswer ShowMessageBox(const std::string& text, MessageStyle style, const std::string& caption) = 0;
};

}  // namespace duvra
